'use strict';
// Makes a package folder look like the next version of the package: appends a comment to one of
// its builder files, lists the file's new size and SHA-256 in builder/contract.json and gives the
// contract the build key of that content, as a release would.
// Usage: node reseal_contract.js <package folder> <builder file, relative> <comment>
const fs = require('node:fs');
const path = require('node:path');

const [folder, relative, comment] = process.argv.slice(2);
const { CONTRACT_PATH, computeBuildKey, hashFile } = require(path.join(folder, 'builder', 'tools', 'lib', 'contract'));
fs.appendFileSync(path.join(folder, relative), `\n// ${comment}\n`);
const contractFile = path.join(folder, CONTRACT_PATH);
const contract = JSON.parse(fs.readFileSync(contractFile, 'utf8'));
const entry = contract.files.find((file) => file.path === relative);
Object.assign(entry, hashFile(path.join(folder, relative)));
contract.buildKey = computeBuildKey(contract);
fs.writeFileSync(contractFile, JSON.stringify(contract, null, 2) + '\n');

#!/usr/bin/env node
'use strict';
// Assembles a package folder: the launcher, the reference builder with the sample game, the
// package's own Node.js, README.txt (and THIRD-PARTY-NOTICES.txt when given), and builder/contract.json, which lists the builder and
// toolchain files and the sample disc's five files by size and SHA-256 and carries the build key
// derived from them. Files already in place and unchanged are left alone, and nothing else in the
// folder is touched, so a player's saves and settings in it survive a re-assembly.
// Usage: assemble-package.js --out <folder> --launcher <exe> --node <node> --node-name <node|node.exe>
//                            --game <exe> --readme <README.txt> --build-id <text> [--notices <file>]
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { CONTRACT_PATH, computeBuildKey, hashFile } = require('../package/builder/tools/lib/contract');
const { sampleDiscFiles } = require('./sample-disc');

const BUILDER_SOURCE = path.join(__dirname, '..', 'package', 'builder', 'tools');

function parseArguments(argv) {
  const names = ['out', 'launcher', 'node', 'node-name', 'game', 'readme', 'build-id'];
  const optional = ['notices'];
  const options = {};
  for (let i = 0; i + 1 < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    if (!names.includes(name) && !optional.includes(name)) throw new Error(`unknown argument ${argv[i]}`);
    options[name] = argv[i + 1];
  }
  const missing = names.filter((name) => !options[name]);
  if (missing.length > 0) throw new Error(`missing --${missing.join(', --')}`);
  return options;
}

// Copies unless the target already has the source's size and is not older; keeps it executable.
function copyFile(source, target) {
  const from = fs.statSync(source);
  const to = fs.statSync(target, { throwIfNoEntry: false });
  if (!to || to.size !== from.size || to.mtimeMs < from.mtimeMs) {
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.copyFileSync(source, target);
  }
  fs.chmodSync(target, from.mode & 0o777);
}

// Every file below a folder, as '/'-separated paths relative to it, sorted.
function listFiles(folder, prefix = '') {
  return fs
    .readdirSync(folder, { withFileTypes: true })
    .flatMap((entry) =>
      entry.isDirectory() ? listFiles(path.join(folder, entry.name), `${prefix}${entry.name}/`) : [`${prefix}${entry.name}`],
    )
    .sort();
}

function assemble(options) {
  const out = path.resolve(options.out);
  copyFile(options.launcher, path.join(out, path.basename(options.launcher)));
  copyFile(options.readme, path.join(out, 'README.txt'));
  if (options.notices) copyFile(options.notices, path.join(out, 'THIRD-PARTY-NOTICES.txt'));

  // The builder folder holds exactly what this package ships.
  fs.rmSync(path.join(out, 'builder'), { recursive: true, force: true });
  for (const file of listFiles(BUILDER_SOURCE)) {
    copyFile(path.join(BUILDER_SOURCE, ...file.split('/')), path.join(out, 'builder', 'tools', ...file.split('/')));
  }
  const program = `builder/game/${path.basename(options.game)}`;
  copyFile(options.game, path.join(out, ...program.split('/')));
  const nodePath = `toolchain/node/${options['node-name']}`;
  copyFile(options.node, path.join(out, ...nodePath.split('/')));

  const shipped = listFiles(path.join(out, 'builder'))
    .map((file) => `builder/${file}`)
    .concat([nodePath]);
  const contract = {
    buildKey: '',
    buildId: options['build-id'],
    game: { program },
    files: shipped.map((file) => ({ path: file, ...hashFile(path.join(out, ...file.split('/'))) })),
    discFiles: sampleDiscFiles().map(({ name, content }) => ({ name, ...hashContent(content) })),
  };
  contract.buildKey = computeBuildKey(contract);
  fs.writeFileSync(path.join(out, ...CONTRACT_PATH.split('/')), JSON.stringify(contract, null, 2) + '\n');
}

function hashContent(content) {
  return { bytes: content.length, sha256: crypto.createHash('sha256').update(content).digest('hex') };
}

function main(argv) {
  try {
    assemble(parseArguments(argv));
    return 0;
  } catch (error) {
    process.stderr.write(`assemble-package: ${error.message}\n`);
    return 1;
  }
}

if (require.main === module) process.exitCode = main(process.argv.slice(2));

module.exports = { assemble };

'use strict';
// The package contract (builder/contract.json): which files make up the package and which disc
// files the build needs, each by size and SHA-256, and the build key that names the result.
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

const CONTRACT_PATH = 'builder/contract.json';

// SHA-256 and size of one file, read in blocks so that large files cost little memory.
function hashFile(file) {
  const hash = crypto.createHash('sha256');
  const block = Buffer.alloc(1 << 20);
  const fd = fs.openSync(file, 'r');
  let bytes = 0;
  try {
    for (;;) {
      const read = fs.readSync(fd, block, 0, block.length, null);
      if (read === 0) break;
      hash.update(block.subarray(0, read));
      bytes += read;
    }
  } finally {
    fs.closeSync(fd);
  }
  return { bytes, sha256: hash.digest('hex') };
}

// The build key is the SHA-256 of everything that decides what the builder produces: the game
// program it installs, every listed package file and every disc file, in the contract's order.
function computeBuildKey(contract) {
  const lines = [`game ${contract.game.program}`];
  for (const file of contract.files) lines.push(`file ${file.path} ${file.bytes} ${file.sha256}`);
  for (const file of contract.discFiles) lines.push(`disc ${file.name} ${file.bytes} ${file.sha256}`);
  return crypto.createHash('sha256').update(lines.join('\n') + '\n').digest('hex');
}

// A contract path is relative, uses forward slashes and never climbs out of its folder.
function isSafeRelativePath(text) {
  return (
    typeof text === 'string' &&
    text.length > 0 &&
    !text.startsWith('/') &&
    !text.includes('\\') &&
    !text.includes(':') &&
    text.split('/').every((part) => part !== '' && part !== '.' && part !== '..')
  );
}

class ContractError extends Error {
  constructor(message, details) {
    super(message);
    this.details = details;
  }
}

const DAMAGED_PACKAGE = 'The game package is damaged. Please extract the complete package again.';

// Reads and checks the shape of the contract; throws ContractError when it is unusable.
function readContract(installDir) {
  const file = path.join(installDir, CONTRACT_PATH);
  let contract;
  try {
    contract = JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (error) {
    throw new ContractError(DAMAGED_PACKAGE, `${CONTRACT_PATH}: ${error.message}`);
  }
  const entryOk = (entry, name) =>
    entry && isSafeRelativePath(entry[name]) && Number.isSafeInteger(entry.bytes) && /^[0-9a-f]{64}$/.test(entry.sha256);
  const shapeOk =
    contract &&
    typeof contract.buildKey === 'string' &&
    contract.game &&
    isSafeRelativePath(contract.game.program) &&
    Array.isArray(contract.files) &&
    contract.files.every((entry) => entryOk(entry, 'path')) &&
    Array.isArray(contract.discFiles) &&
    contract.discFiles.length > 0 &&
    contract.discFiles.every((entry) => entryOk(entry, 'name') && !entry.name.includes('/'));
  if (!shapeOk) throw new ContractError(DAMAGED_PACKAGE, `${CONTRACT_PATH}: unexpected content`);
  if (computeBuildKey(contract) !== contract.buildKey) {
    throw new ContractError(DAMAGED_PACKAGE, `${CONTRACT_PATH}: the build key does not match the listed files`);
  }
  return contract;
}

// Compares one file with its contract entry; returns a line for the log, or '' when it matches.
function fileMismatch(file, entry, shownName) {
  let actual;
  try {
    actual = hashFile(file);
  } catch (error) {
    return `${shownName}: ${error.code === 'ENOENT' ? 'missing' : error.message}`;
  }
  if (actual.bytes !== entry.bytes) return `${shownName}: ${actual.bytes} bytes, expected ${entry.bytes}`;
  if (actual.sha256 !== entry.sha256) return `${shownName}: SHA-256 ${actual.sha256}, expected ${entry.sha256}`;
  return '';
}

module.exports = {
  CONTRACT_PATH,
  ContractError,
  DAMAGED_PACKAGE,
  computeBuildKey,
  fileMismatch,
  hashFile,
  isSafeRelativePath,
  readContract,
};

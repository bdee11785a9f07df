'use strict';
// The builder's side of the game cache: build folders below builds/, and current.json, the
// record the launcher reads. Every path it writes is checked to lie inside the cache.
const fs = require('node:fs');
const path = require('node:path');

// Build folder names: the first 16 digits of the build key and a counter. Only these are ever
// removed, and only such names (letters, digits, '-') go into current.json, so its paths need no
// JSON escapes and pass the launcher's checks (no "..", no ':' or backslash).
const BUILD_NAME = /^[0-9a-f]{16}-[0-9]+$/;
const PARTIAL_SUFFIX = '.partial';
// A record is a few hundred bytes: a longer current.json is none a builder wrote.
const LONGEST_RECORD = 1 << 20;

class GameCache {
  constructor(root) {
    this.root = path.resolve(root);
  }

  // An absolute path for a '/'-separated path relative to the cache; throws when it would leave it.
  resolve(relative) {
    const full = path.resolve(this.root, ...relative.split('/'));
    if (!full.startsWith(this.root + path.sep)) throw new Error(`refusing to use a path outside the game cache: ${relative}`);
    return full;
  }

  // The record in current.json, or null when it is missing or unreadable. Only a regular file of
  // at most LONGEST_RECORD bytes is read; it is opened without blocking, so that a FIFO under the
  // name is refused by its type instead of waiting for a writer.
  readRecord() {
    let fd;
    try {
      fd = fs.openSync(this.resolve('current.json'), fs.constants.O_RDONLY | (fs.constants.O_NONBLOCK ?? 0));
      const info = fs.fstatSync(fd);
      if (!info.isFile() || info.size > LONGEST_RECORD) return null;
      const record = JSON.parse(fs.readFileSync(fd, 'utf8'));
      return record && typeof record === 'object' ? record : null;
    } catch {
      return null;
    } finally {
      if (fd !== undefined) fs.closeSync(fd);
    }
  }

  // The build folder ("builds/<name>") a record's exe lies in, when it is one of ours and exists.
  recordedBuildFolder(record) {
    const match = record && typeof record.exe === 'string' && /^builds\/([^/]+)\/[^/]+$/.exec(record.exe);
    if (!match || !BUILD_NAME.test(match[1])) return null;
    return fs.existsSync(this.resolve(`builds/${match[1]}`)) ? `builds/${match[1]}` : null;
  }

  // Whether the record names a ready build for buildKey: the executable exists with its size.
  isReady(record, buildKey) {
    if (!record || record.buildKey !== buildKey || !this.recordedBuildFolder(record)) return false;
    try {
      const stat = fs.statSync(this.resolve(record.exe));
      return stat.isFile() && stat.size > 0 && stat.size === record.exeBytes;
    } catch {
      return false;
    }
  }

  // A fresh build folder name for buildKey: the lowest counter not in use.
  newBuildName(buildKey) {
    for (let counter = 1; ; ++counter) {
      const name = `${buildKey.slice(0, 16)}-${counter}`;
      if (!fs.existsSync(this.resolve(`builds/${name}`))) return name;
    }
  }

  // Removes what interrupted builds left behind.
  removeInterruptedBuilds() {
    this.removeBuilds((name) => name.endsWith(PARTIAL_SUFFIX));
  }

  // Removes every build of ours except those kept ("builds/<name>").
  pruneBuilds(keep) {
    this.removeBuilds((name) => !keep.includes(`builds/${name}`));
  }

  removeBuilds(shouldRemove) {
    let names;
    try {
      names = fs.readdirSync(this.resolve('builds'));
    } catch {
      return;
    }
    for (const name of names) {
      const base = name.endsWith(PARTIAL_SUFFIX) ? name.slice(0, -PARTIAL_SUFFIX.length) : name;
      if (BUILD_NAME.test(base) && shouldRemove(name)) {
        fs.rmSync(this.resolve(`builds/${name}`), { recursive: true, force: true });
      }
    }
  }

  // Writes current.json whole or not at all: a temporary file, flushed, renamed over the record.
  writeRecord(record) {
    for (const key of ['exe', 'previous']) {
      const value = record[key];
      if (value !== null && JSON.stringify(value) !== `"${value}"`) throw new Error(`${key} would need escapes: ${value}`);
    }
    const target = this.resolve('current.json');
    const temporary = `${target}.tmp`;
    const fd = fs.openSync(temporary, 'w');
    try {
      fs.writeSync(fd, JSON.stringify(record, null, 2) + '\n');
      fs.fsyncSync(fd);
    } finally {
      fs.closeSync(fd);
    }
    fs.renameSync(temporary, target);
    syncFolder(this.root);
  }
}

// Makes a rename in a folder durable where the system allows opening folders (not on Windows).
function syncFolder(folder) {
  if (process.platform === 'win32') return;
  const fd = fs.openSync(folder, 'r');
  try {
    fs.fsyncSync(fd);
  } finally {
    fs.closeSync(fd);
  }
}

module.exports = { BUILD_NAME, GameCache, PARTIAL_SUFFIX };

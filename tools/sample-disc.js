#!/usr/bin/env node
'use strict';
// Makes the sample disc: a stand-in for the supported release with the layout the launcher
// accepts (SYSTEM.CNF naming the boot file SCUS_930.16, and the three game archives at the root)
// and deterministic filler content, so every run gives the same files and the package contract
// can list them.
// Usage: sample-disc.js [--files <folder>] [--iso <file.iso>] [--chd <file.chd>]
const childProcess = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

// Every file and image gets this time stamp (2026-01-01), so the images are byte for byte alike.
const FIXED_EPOCH = 1767225600;
const BOOT_FILE = 'SCUS_930.16';

// Odd sizes, so that the files end inside a sector.
const FILLER_FILES = [
  { name: BOOT_FILE, bytes: 98765, magic: '\x7fELF' },
  { name: 'CORE.QVB', bytes: 524301, magic: 'QVB1' },
  { name: 'DIRECTOR.QVB', bytes: 262147, magic: 'QVB1' },
  { name: 'PLAYMAIN.QVB', bytes: 1048583, magic: 'QVB1' },
];

const SYSTEM_CNF = `BOOT2 = cdrom0:\\${BOOT_FILE};1\r\nVER = 1.00\r\nVMODE = NTSC\r\n`;

// Filler bytes: the magic, a line saying what this is, then SHA-256 in counter mode of the name.
function fillerContent({ name, bytes, magic }) {
  const head = Buffer.from(`${magic}VORN-Cairn2 sample disc file ${name}: filler bytes, no game data.\n`, 'latin1');
  const blocks = [head];
  for (let counter = 0, size = head.length; size < bytes; ++counter, size += 32) {
    blocks.push(crypto.createHash('sha256').update(`${name}:${counter}`).digest());
  }
  return Buffer.concat(blocks).subarray(0, bytes);
}

// The five files as { name, content }, SYSTEM.CNF first.
function sampleDiscFiles() {
  return [{ name: 'SYSTEM.CNF', content: Buffer.from(SYSTEM_CNF, 'latin1') }].concat(
    FILLER_FILES.map((file) => ({ name: file.name, content: fillerContent(file) })),
  );
}

function writeSampleDiscFiles(folder) {
  fs.mkdirSync(folder, { recursive: true });
  for (const file of sampleDiscFiles()) {
    const target = path.join(folder, file.name);
    fs.writeFileSync(target, file.content);
    fs.utimesSync(target, FIXED_EPOCH, FIXED_EPOCH);
  }
}

function run(program, args, env) {
  const result = childProcess.spawnSync(program, args, { env: { ...process.env, ...env }, encoding: 'utf8' });
  if (result.status !== 0) {
    throw new Error(`${program} failed: ${result.error ? result.error.message : result.stderr}`);
  }
}

// The disc search passes over .iso files below 500,000,000 bytes, as no real disc is that small.
const SEARCHABLE_ISO_SECTORS = Math.ceil(500000000 / 2048);

// A plain ISO 9660 image (no Joliet or Rock Ridge, as on the real discs) of the five files,
// padded with zero sectors (a sparse file) to a size the disc search accepts.
function makeIso(isoFile, { padded = true } = {}) {
  const staging = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-sample-disc-'));
  try {
    writeSampleDiscFiles(staging);
    fs.utimesSync(staging, FIXED_EPOCH, FIXED_EPOCH);
    fs.rmSync(isoFile, { force: true });
    run(
      'xorriso',
      ['-as', 'mkisofs', '-quiet', '-iso-level', '1', '-V', 'ORNATH_WARDEN', '-sysid', 'PLAYSTATION', '-o', isoFile, staging],
      { SOURCE_DATE_EPOCH: String(FIXED_EPOCH) },
    );
    if (padded) fs.truncateSync(isoFile, SEARCHABLE_ISO_SECTORS * 2048);
  } finally {
    fs.rmSync(staging, { recursive: true, force: true });
  }
}

// The same image, unpadded, as a DVD CHD, with chdman from the project's npm tools unless CHDMAN
// says otherwise. It is far smaller than a real disc's CHD, so the search skips it; --iso names it.
function makeChd(chdFile) {
  const chdman = process.env.CHDMAN || path.join(__dirname, '..', 'build', 'npm', 'node_modules', '.bin', 'chdman');
  const iso = `${chdFile}.iso`;
  try {
    makeIso(iso, { padded: false });
    fs.rmSync(chdFile, { force: true });
    run(chdman, ['createdvd', '-i', iso, '-o', chdFile]);
  } finally {
    fs.rmSync(iso, { force: true });
  }
}

function main(argv) {
  const makers = { '--files': writeSampleDiscFiles, '--iso': makeIso, '--chd': makeChd };
  if (argv.length === 0 || argv.length % 2 !== 0 || argv.some((arg, i) => i % 2 === 0 && !(arg in makers))) {
    process.stderr.write('usage: sample-disc.js [--files <folder>] [--iso <file.iso>] [--chd <file.chd>]\n');
    return 2;
  }
  for (let i = 0; i < argv.length; i += 2) {
    const target = path.resolve(argv[i + 1]);
    fs.mkdirSync(path.dirname(target), { recursive: true });
    makers[argv[i]](target);
  }
  return 0;
}

if (require.main === module) process.exitCode = main(process.argv.slice(2));

module.exports = { BOOT_FILE, SYSTEM_CNF, sampleDiscFiles, writeSampleDiscFiles };

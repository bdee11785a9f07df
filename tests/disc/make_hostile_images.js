// Writes the hostile disc images: small files (a few KiB, or sparse) whose headers and records
// claim what no real disc needs, each of which the launcher must refuse quickly and in little
// memory. The CHD images are written here directly, so that a claim of gigabytes costs no
// gigabytes to make.
//   node make_hostile_images.js <small ISO with SYSTEM.CNF> <output folder> [<seed folder>]
// With a seed folder it also writes small seeds of the same claims for the disc reader's fuzz
// target: a first byte that chooses the kind (1: CHD, 0: plain), then the image.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [isoPath, out] = process.argv.slice(2);
const SECTOR = 2048;
const GIB4 = 0xfffff800; // the largest whole-sector size a 32-bit record holds
const sparseSize = 4.5e9; // room for a 4 GiB extent behind the records

// --- ISO 9660: the records to patch.
const iso = fs.readFileSync(isoPath);
const rootSector = iso.readUInt32LE(16 * SECTOR + 158);
function systemCnfRecord(image) {
  const root = rootSector * SECTOR;
  for (let at = root; at < root + SECTOR && image[at] !== 0; at += image[at]) {
    const name = image.toString('latin1', at + 33, at + 33 + image[at + 32]);
    if (name.startsWith('SYSTEM.CNF')) return at;
  }
  throw new Error('no SYSTEM.CNF in the root of ' + isoPath);
}
function withSize(image, at, size) { // both-endian 32-bit size at at (little) and at + 4 (big)
  const copy = Buffer.from(image);
  copy.writeUInt32LE(size, at);
  copy.writeUInt32BE(size, at + 4);
  return copy;
}
const systemCnf4GiB = withSize(iso, systemCnfRecord(iso) + 10, GIB4);
const root4GiB = withSize(iso, 16 * SECTOR + 166, GIB4);

// --- CHD v5 with a compressed map: the ISO's sectors in zlib hunks, then one zero hunk that
// every later hunk repeats (self references, in runs of 274 hunks).
const crcTable = new Uint16Array(256).map((_, x) => {
  let crc = x << 8;
  for (let bit = 0; bit < 8; bit++) crc = crc & 0x8000 ? ((crc << 1) ^ 0x1021) & 0xffff : (crc << 1) & 0xffff;
  return crc;
});
function crc16(bytes, crc = 0xffff) {
  for (const b of bytes) crc = ((crc << 8) & 0xffff) ^ crcTable[(crc >> 8) ^ b];
  return crc;
}
class Bits {
  constructor() { this.bytes = []; this.acc = 0; this.used = 0; }
  put(value, width) { // most significant bit first
    for (let i = width - 1; i >= 0; i--) {
      this.acc = (this.acc << 1) | (Math.floor(value / 2 ** i) & 1);
      if (++this.used === 8) { this.bytes.push(this.acc); this.acc = 0; this.used = 0; }
    }
  }
  finish() { if (this.used > 0) this.put(0, 8 - this.used); return Buffer.from(this.bytes); }
}
function be(value, width) { // big-endian bytes of a number up to 2^53
  const b = Buffer.alloc(width);
  for (let i = width - 1; i >= 0; i--, value = Math.floor(value / 256)) b[i] = value % 256;
  return b;
}

function chd({ data, logical, hunkBytes, unitBytes = 2048, metadata = 'dvd', padTo = 0 }) {
  const hunks = Math.ceil(logical / hunkBytes);
  const stored = [];
  for (let at = 0; at < data.length; at += hunkBytes) {
    const hunk = Buffer.alloc(hunkBytes);
    data.copy(hunk, 0, at, Math.min(data.length, at + hunkBytes));
    stored.push(hunk);
  }
  stored.push(Buffer.alloc(hunkBytes)); // the zero hunk the rest repeat
  const zeroHunk = stored.length - 1;
  const compressed = stored.map((hunk) => zlib.deflateRawSync(hunk, { level: 9 }));

  // Metadata at 124: 'DVD ', or an entry of another tag whose next link is itself.
  const meta = Buffer.concat([Buffer.from(metadata === 'dvd' ? 'DVD ' : 'XXXX', 'latin1'),
    Buffer.from([1]), be(1, 3), be(metadata === 'dvd' ? 0 : 124, 8), Buffer.from([0])]);
  const mapOffset = 124 + meta.length;

  // Map pass 1: one type symbol per hunk; every symbol has a 4-bit code equal to its value.
  const bits = new Bits();
  bits.put(1, 4); bits.put(4, 4); bits.put(16 - 3, 4); // all 16 code lengths are 4
  const types = [];
  for (let h = 0; h < stored.length && h < hunks; h++) types.push(0);
  if (hunks > stored.length) types.push(5);
  let runs = Math.max(0, hunks - stored.length - 1);
  if (runs > 0) { types.push(9); runs--; }
  for (const t of types) bits.put(t, 4);
  while (runs > 0) { // repeats of the last type (9: the same self reference)
    const n = Math.min(runs, 274);
    if (n >= 19) { bits.put(8, 4); bits.put((n - 19) >> 4, 4); bits.put((n - 19) & 15, 4); }
    else if (n >= 3) { bits.put(7, 4); bits.put(n - 3, 4); }
    else { for (let i = 0; i < n; i++) bits.put(9, 4); }
    runs -= n;
  }
  // Pass 2: the fields, and the 12-byte records the map's CRC covers.
  const lengthBits = 24;
  const selfBits = 24;
  let crc = 0xffff;
  const record = Buffer.alloc(12);
  const addRecord = (type, length, offset, hunkCrc) => {
    record[0] = type; be(length, 3).copy(record, 1); be(offset, 6).copy(record, 4); be(hunkCrc, 2).copy(record, 10);
    crc = crc16(record, crc);
  };
  let offset = 0; // relative to the first data offset, fixed below
  const fields = [];
  for (let h = 0; h < Math.min(stored.length, hunks); h++) {
    fields.push([compressed[h].length, crc16(stored[h]), offset]);
    offset += compressed[h].length;
  }
  for (const [length, hunkCrc] of fields) { bits.put(length, lengthBits); bits.put(hunkCrc, 16); }
  if (hunks > stored.length) bits.put(zeroHunk, selfBits);
  const stream = bits.finish();
  const firstData = mapOffset + 16 + stream.length;
  for (const [length, hunkCrc, at] of fields) addRecord(0, length, firstData + at, hunkCrc);
  if (hunks > stored.length) {
    record.fill(0); record[0] = 5; be(zeroHunk, 6).copy(record, 4);
    for (let h = stored.length; h < hunks; h++) crc = crc16(record, crc);
  }
  const mapHeader = Buffer.concat([be(stream.length, 4), be(firstData, 6), be(crc, 2),
    Buffer.from([lengthBits, selfBits, 0, 0])]);

  const header = Buffer.alloc(124);
  header.write('MComprHD', 0, 'latin1');
  header.writeUInt32BE(124, 8);
  header.writeUInt32BE(5, 12);
  header.write('zlib', 16, 'latin1');
  be(logical, 8).copy(header, 32);
  be(mapOffset, 8).copy(header, 40);
  be(124, 8).copy(header, 48);
  header.writeUInt32BE(hunkBytes, 56);
  header.writeUInt32BE(unitBytes, 60);
  const file = Buffer.concat([header, meta, mapHeader, stream,
    ...compressed.slice(0, Math.min(stored.length, hunks))]);
  return { file, padTo };
}

function write(name, bytes, size = bytes.length) {
  const file = path.join(out, name);
  fs.writeFileSync(file, bytes);
  if (size > bytes.length) fs.truncateSync(file, size); // sparse: only the size is claimed
}
function writeChd(name, image) { write(name, image.file, image.padTo); }

fs.mkdirSync(out, { recursive: true });
const head = (image) => image.subarray(0, Math.min(image.length, 64 * SECTOR));
// A CHD image's hunk count may be up to eight per byte of file: the CHD images are padded
// (sparse) to 1 MB, so that only their other claims can refuse them.
const oneMB = (image) => ({ ...image, padTo: 1e6 });
// SYSTEM.CNF, or the root directory, claims 4 GiB of a disc that holds them.
write('system-cnf-4gib.iso', systemCnf4GiB, sparseSize);
write('root-4gib.iso', root4GiB, sparseSize);
writeChd('system-cnf-4gib.chd', oneMB(chd({ data: head(systemCnf4GiB), logical: sparseSize, hunkBytes: 64 * 1024 })));
writeChd('root-4gib.chd', oneMB(chd({ data: head(root4GiB), logical: sparseSize, hunkBytes: 64 * 1024 })));
// More logical bytes than any disc holds.
writeChd('larger-than-a-disc.chd', oneMB(chd({ data: head(iso), logical: 17e9, hunkBytes: 64 * 1024 })));
// Hunks of less than a sector: 15.6 million of them, in a file padded (sparse) to hold their
// map at one bit a hunk.
writeChd('many-small-hunks.chd',
  { ...chd({ data: head(iso), logical: 8e9, hunkBytes: 512, unitBytes: 512 }), padTo: 2e6 });
// The most hunks an image may have: 9,000,000,000 bytes in 2048-byte hunks, a valid map.
writeChd('most-hunks.chd', oneMB(chd({ data: head(iso), logical: 9e9, hunkBytes: 2048 })));
// A metadata entry that links to itself: every tag looked for walks the loop.
writeChd('cyclic-metadata.chd', chd({ data: head(iso), logical: 64e6, hunkBytes: 64 * 1024, metadata: 'cyclic' }));
// Hunks larger than any chdman writes (it writes at most 1 MiB), up to the largest the reader
// takes: 16 of each, in files of a few KiB.
for (const mib of [2, 8, 16]) {
  writeChd(`hunks-${mib}mib.chd`, chd({ data: head(iso), logical: 16 * mib * 2 ** 20, hunkBytes: mib * 2 ** 20 }));
}

// --- gzip: the ISO's records followed by gigabytes of zeros, which deflate shrinks about 1030
// times, with SYSTEM.CNF placed beyond them. The zeros are one stretch of 16 MiB deflated once,
// flushed so that it refers to nothing before it, and repeated. The trailer is left zero: the
// reader never gets that far.
const ZEROS = 16 * 2 ** 20;
function gzipBomb(systemCnfAt, zeroStretches) {
  const image = Buffer.from(iso);
  const record = systemCnfRecord(image);
  const sector = systemCnfAt / SECTOR;
  image.writeUInt32LE(sector, record + 2);
  image.writeUInt32BE(sector, record + 6);
  const flushed = { level: 9, finishFlush: zlib.constants.Z_FULL_FLUSH };
  const zeros = zlib.deflateRawSync(Buffer.alloc(ZEROS), flushed);
  const gzipHeader = Buffer.from([0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3]);
  const lastBlock = Buffer.from([3, 0]); // an empty final block
  return Buffer.concat([gzipHeader, zlib.deflateRawSync(image, flushed), ...Array(zeroStretches).fill(zeros),
    lastBlock, Buffer.alloc(8)]);
}
// 9.7 GB of zeros in 9.5 MB, SYSTEM.CNF at 9.5 GB; 1 GiB of zeros in 1 MB, SYSTEM.CNF at 1.5 GiB.
write('zeros-10mb.iso.gz', gzipBomb(9.5e9 - (9.5e9 % SECTOR), 580));
write('zeros-1mb.iso.gz', gzipBomb(1.5 * 2 ** 30, 64));

const seeds = process.argv[4];
if (seeds) {
  fs.mkdirSync(seeds, { recursive: true });
  const seed = (name, kind, bytes) => fs.writeFileSync(path.join(seeds, name), Buffer.concat([Buffer.from([kind]), bytes]));
  // The ISO up to its last record, and CHDs in 1 MiB hunks: few enough for a small file.
  const isoHead = (image) => image.subarray(0, (rootSector + 4) * SECTOR);
  seed('system-cnf-4gib.iso', 0, isoHead(systemCnf4GiB));
  seed('root-4gib.iso', 0, isoHead(root4GiB));
  const small = (image, logical) => chd({ data: head(image), logical, hunkBytes: 1 << 20 }).file;
  seed('system-cnf-4gib.chd', 1, small(systemCnf4GiB, sparseSize));
  seed('root-4gib.chd', 1, small(root4GiB, sparseSize));
  seed('system-cnf-4gib-no-workers.chd', 3, small(systemCnf4GiB, sparseSize));
  seed('larger-than-a-disc.chd', 1, small(iso, 17e9));
  seed('cyclic-metadata.chd', 1, chd({ data: head(iso), logical: 64e6, hunkBytes: 64 * 1024, metadata: 'cyclic' }).file);
}

'use strict';
// The build proper, for this sample package: check the extracted disc files against the contract,
// then put the game program and its data (the disc files) into the new build folder.
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { ByteProgress } = require('./protocol');

const WRONG_DISC_FILES =
  'The files taken from the disc image do not match this game package. Make the image again from your original disc and try again.';

class BuildError extends Error {
  constructor(playerMessage, details) {
    super(playerMessage);
    this.playerMessage = playerMessage;
    this.details = details;
  }
}

// Runs the async tasks with at most `limit` of them at a time.
async function runLimited(tasks, limit) {
  let next = 0;
  const worker = async () => {
    while (next < tasks.length) await tasks[next++]();
  };
  await Promise.all(Array.from({ length: Math.min(limit, tasks.length) }, worker));
}

// Streams a file through `onChunk`, returning its size and SHA-256.
async function streamFile(file, onChunk) {
  const hash = crypto.createHash('sha256');
  let bytes = 0;
  for await (const chunk of fs.createReadStream(file, { highWaterMark: 1 << 20 })) {
    hash.update(chunk);
    bytes += chunk.length;
    await onChunk(chunk);
  }
  return { bytes, sha256: hash.digest('hex') };
}

// Copies one file while hashing it, so the copy is known to be exactly what was checked.
async function copyHashed(source, target, progress) {
  const out = await fs.promises.open(target, 'w');
  try {
    const result = await streamFile(source, async (chunk) => {
      await out.write(chunk);
      progress.add(chunk.length);
    });
    await out.sync();
    return result;
  } finally {
    await out.close();
  }
}

async function installGame({ contract, installDir, extractDir, buildDir, exeName, jobs, reporter }) {
  reporter.step('check-disc', 'Checking the disc files');
  const discBytes = contract.discFiles.reduce((sum, entry) => sum + entry.bytes, 0);
  const checking = new ByteProgress(reporter, discBytes);
  const mismatches = [];
  await runLimited(
    contract.discFiles.map((entry) => async () => {
      let actual;
      try {
        actual = await streamFile(path.join(extractDir, entry.name), async (chunk) => checking.add(chunk.length));
      } catch (error) {
        mismatches.push(`${entry.name}: ${error.code === 'ENOENT' ? 'missing' : error.message}`);
        return;
      }
      if (actual.bytes !== entry.bytes || actual.sha256 !== entry.sha256) {
        mismatches.push(`${entry.name}: ${actual.bytes} bytes, SHA-256 ${actual.sha256}; expected ${entry.bytes} bytes, ${entry.sha256}`);
      }
    }),
    jobs,
  );
  if (mismatches.length > 0) throw new BuildError(WRONG_DISC_FILES, mismatches.sort().join('\n'));

  reporter.step('install', 'Building the game');
  const program = path.join(installDir, ...contract.game.program.split('/'));
  const programBytes = fs.statSync(program).size;
  const installing = new ByteProgress(reporter, programBytes + discBytes);
  fs.mkdirSync(path.join(buildDir, 'data'), { recursive: true });
  const copies = [{ source: program, target: path.join(buildDir, exeName) }].concat(
    contract.discFiles.map((entry) => ({
      source: path.join(extractDir, entry.name),
      target: path.join(buildDir, 'data', entry.name),
      entry,
    })),
  );
  await runLimited(
    copies.map((copy) => async () => {
      const result = await copyHashed(copy.source, copy.target, installing);
      // The disc files could have changed since they were checked.
      if (copy.entry && result.sha256 !== copy.entry.sha256) {
        throw new BuildError(WRONG_DISC_FILES, `${copy.entry.name} changed while the game was being built`);
      }
    }),
    jobs,
  );
  fs.chmodSync(path.join(buildDir, exeName), 0o755);
}

module.exports = { BuildError, WRONG_DISC_FILES, installGame, runLimited };

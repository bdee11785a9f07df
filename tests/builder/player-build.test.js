'use strict';
// The reference builder, run as the launcher runs it, on a package assembled by the package tool
// (with small stand-ins for the launcher, Node.js and the game) and the sample disc's files.
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const { assemble } = require('../../tools/assemble-package');
const { writeSampleDiscFiles } = require('../../tools/sample-disc');
const { jobCount } = require('../../package/builder/tools/player-build');

const worlds = [];
process.on('exit', () => worlds.forEach((root) => fs.rmSync(root, { recursive: true, force: true })));

function makeWorld() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vorn-builder-test-'));
  worlds.push(root);
  const stand = (name, text) => {
    fs.writeFileSync(path.join(root, name), text);
    return path.join(root, name);
  };
  const install = path.join(root, 'package');
  assemble({
    out: install,
    launcher: stand('VORN-Cairn2', 'launcher'),
    node: stand('node-stand-in', 'node'),
    'node-name': 'node',
    game: stand('sample-game', 'sample game program'),
    readme: stand('README.txt', 'readme'),
    'build-id': 'test-build',
  });
  for (const name of ['VORN-Cairn2', 'node-stand-in', 'sample-game', 'README.txt']) fs.rmSync(path.join(root, name));
  const cache = path.join(root, 'cache');
  writeSampleDiscFiles(path.join(cache, 'work', 'extract'));
  const contract = JSON.parse(fs.readFileSync(path.join(install, 'builder', 'contract.json'), 'utf8'));
  return { root, install, cache, contract };
}

function runBuilder(world, ...extra) {
  const script = path.join(world.install, 'builder', 'tools', 'player-build.js');
  const args = [script, '--install', world.install, '--cache', world.cache, '--json', '--jobs', '2', ...extra];
  const result = childProcess.spawnSync(process.execPath, args, { encoding: 'utf8', timeout: 120000 });
  const events = result.stdout
    .split('\n')
    .filter((line) => line.startsWith('{'))
    .map((line) => JSON.parse(line));
  return { code: result.status, events, last: events[events.length - 1] };
}

// Every file below a folder with its size and modification time, to see what a run changed.
function snapshot(folder) {
  return fs
    .readdirSync(folder, { recursive: true })
    .sort()
    .map((name) => {
      const stat = fs.statSync(path.join(folder, name));
      return `${name} ${stat.size} ${stat.mtimeMs}`;
    });
}

function readRecord(world) {
  const text = fs.readFileSync(path.join(world.cache, 'current.json'), 'utf8');
  assert.ok(!text.includes('\\'), 'current.json holds no escapes');
  return JSON.parse(text);
}

test('check mode verifies the package and names its build key', () => {
  const world = makeWorld();
  assert.match(world.contract.buildKey, /^[0-9a-f]{64}$/);
  const run = runBuilder(world, '--check-package');
  assert.equal(run.code, 0);
  assert.deepEqual(run.last, { ev: 'checked', buildKey: world.contract.buildKey });
});

test('check mode refuses a damaged package', async (t) => {
  const cases = {
    'a changed builder file': (world) => fs.appendFileSync(path.join(world.install, 'builder/tools/lib/protocol.js'), ' '),
    'a missing toolchain': (world) => fs.rmSync(path.join(world.install, 'toolchain'), { recursive: true }),
    'an edited build key': (world) => {
      const file = path.join(world.install, 'builder/contract.json');
      fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replace(world.contract.buildKey, 'f'.repeat(64)));
    },
    'an unreadable contract': (world) => fs.writeFileSync(path.join(world.install, 'builder/contract.json'), '{'),
  };
  for (const [name, damage] of Object.entries(cases)) {
    await t.test(name, () => {
      const world = makeWorld();
      damage(world);
      const run = runBuilder(world, '--check-package');
      assert.equal(run.code, 1);
      assert.equal(run.last.ev, 'error');
      assert.equal(run.last.msg, 'The game package is damaged. Please extract the complete package again.');
      assert.notEqual(run.last.log, '');
      assert.ok(!run.events.some((event) => event.ev === 'checked'));
    });
  }
});

test('build mode installs the game and its data and records it', () => {
  const world = makeWorld();
  const installBefore = snapshot(world.install);
  const run = runBuilder(world);
  assert.equal(run.code, 0);
  assert.deepEqual(run.last, { ev: 'done' });
  assert.deepEqual(
    run.events.filter((event) => event.ev === 'step').map((event) => event.step),
    ['check-disc', 'install', 'record'],
  );
  // The launcher keeps the bar where a step leaves it: each step empties it at once, and within
  // a step it only fills.
  let bar = 0;
  run.events.forEach((event, i) => {
    if (event.ev === 'step') {
      assert.deepEqual(run.events[i + 1], { ev: 'progress', frac: 0 }, `the event after step ${event.step}`);
    } else if (event.ev === 'progress') {
      assert.ok(event.frac >= 0 && event.frac <= 1, `frac ${event.frac}`);
      assert.ok(event.eta === undefined || event.eta >= 0, `eta ${event.eta}`);
      if (run.events[i - 1].ev !== 'step') assert.ok(event.frac >= bar, `frac ${event.frac} after ${bar}`);
      bar = event.frac;
    }
  });

  const record = readRecord(world);
  assert.equal(record.buildKey, world.contract.buildKey);
  assert.match(record.exe, /^builds\/[0-9a-f]{16}-1\/sample-game$/);
  assert.equal(record.exeBytes, fs.statSync(path.join(world.cache, record.exe)).size);
  assert.equal(record.previous, null);
  const buildDir = path.join(world.cache, path.dirname(record.exe));
  assert.equal(fs.readFileSync(path.join(buildDir, 'sample-game'), 'utf8'), 'sample game program');
  for (const entry of world.contract.discFiles) {
    assert.deepEqual(
      fs.readFileSync(path.join(buildDir, 'data', entry.name)),
      fs.readFileSync(path.join(world.cache, 'work', 'extract', entry.name)),
    );
  }
  // Only the game cache was written.
  assert.deepEqual(snapshot(world.install), installBefore);
  assert.deepEqual(fs.readdirSync(world.root).sort(), ['cache', 'package']);
  assert.deepEqual(fs.readdirSync(world.cache).sort(), ['builds', 'current.json', 'work']);
});

test('a ready build is kept unless --force; a forced build keeps the one before it', () => {
  const world = makeWorld();
  assert.equal(runBuilder(world).code, 0);
  const first = readRecord(world);

  const again = runBuilder(world);
  assert.equal(again.code, 0);
  assert.deepEqual(readRecord(world), first);

  fs.mkdirSync(path.join(world.cache, 'builds', `${'0'.repeat(16)}-9.partial`));
  assert.equal(runBuilder(world, '--force').code, 0);
  const second = readRecord(world);
  assert.notEqual(second.exe, first.exe);
  assert.equal(second.previous, path.posix.dirname(first.exe));

  assert.equal(runBuilder(world, '--force').code, 0);
  const third = readRecord(world);
  assert.equal(third.previous, path.posix.dirname(second.exe));
  // The build before the previous one and the interrupted one are gone.
  assert.deepEqual(
    fs.readdirSync(path.join(world.cache, 'builds')).sort(),
    [path.posix.basename(third.previous), path.posix.basename(path.posix.dirname(third.exe))].sort(),
  );
});

test('a failed build leaves every earlier build and the record alone', () => {
  const world = makeWorld();
  assert.equal(runBuilder(world).code, 0);
  assert.equal(runBuilder(world, '--force').code, 0);
  const record = readRecord(world);
  const builds = fs.readdirSync(path.join(world.cache, 'builds')).sort();
  assert.equal(builds.length, 2);

  fs.appendFileSync(path.join(world.cache, 'work', 'extract', 'CORE.QVB'), 'x');
  assert.equal(runBuilder(world, '--force').code, 1);
  assert.deepEqual(readRecord(world), record);
  assert.deepEqual(fs.readdirSync(path.join(world.cache, 'builds')).sort(), builds);
});

// A current.json that is no record a builder wrote: a ready build's record padded past any
// record's length, and a FIFO (where the system has them), which must not be waited for. Neither
// is read: the build runs and writes a record of its own.
test('a current.json too long or not a file is no record, and is not waited for', async (t) => {
  const cases = {
    'a ready record padded past 1 MiB': (world, file) => {
      assert.equal(runBuilder(world).code, 0);
      fs.appendFileSync(file, ' '.repeat(1 << 20));
    },
  };
  if (process.platform !== 'win32') cases['a FIFO'] = (world, file) => childProcess.execFileSync('mkfifo', [file]);
  for (const [name, plant] of Object.entries(cases)) {
    await t.test(name, () => {
      const world = makeWorld();
      const file = path.join(world.cache, 'current.json');
      plant(world, file);
      assert.equal(runBuilder(world).code, 0);
      assert.ok(fs.statSync(file).isFile() && fs.statSync(file).size < 1 << 20, 'a record of its own');
      assert.equal(readRecord(world).buildKey, world.contract.buildKey);
    });
  }
});

test('build mode refuses disc files that do not match the contract', async (t) => {
  const cases = {
    'a changed archive': (extract) => fs.appendFileSync(path.join(extract, 'PLAYMAIN.QVB'), 'x'),
    'a missing archive': (extract) => fs.rmSync(path.join(extract, 'PLAYMAIN.QVB')),
  };
  for (const [name, spoil] of Object.entries(cases)) {
    await t.test(name, () => {
      const world = makeWorld();
      spoil(path.join(world.cache, 'work', 'extract'));
      const run = runBuilder(world);
      assert.equal(run.code, 1);
      assert.equal(run.last.ev, 'error');
      assert.match(run.last.msg, /^The files taken from the disc image do not match this game package\./);
      assert.match(run.last.log, /^PLAYMAIN\.QVB: /);
      assert.ok(!fs.existsSync(path.join(world.cache, 'current.json')));
    });
  }
});

test('wrong arguments are an error event and exit code 2', () => {
  const world = makeWorld();
  const run = runBuilder(world, '--bogus');
  assert.equal(run.code, 2);
  assert.equal(run.last.ev, 'error');
  assert.match(run.last.log, /unknown argument: --bogus/);
});

test('--jobs takes a positive count and anything else means every processor', () => {
  const processors = Math.max(1, os.availableParallelism());
  assert.equal(jobCount('3'), 3);
  for (const text of ['', '0', 'abc', '-2', '1.5']) assert.equal(jobCount(text), processors, text);
});

#!/usr/bin/env node
'use strict';
// The package's reference builder. The launcher runs it twice per preparation:
//   --check-package  verify the package against builder/contract.json, answer with `checked`;
//   (build mode)     verify the five disc files in <cache>/work/extract, install the game into a
//                    new folder below <cache>/builds/ and record it in <cache>/current.json.
// Usage: player-build.js --install <folder> --cache <folder> [--json] [--check-package]
//                        [--jobs <count>] [--force]
// Exit code 0 only on success; every failure is also an `error` event with `msg` and `log`.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { ContractError, DAMAGED_PACKAGE, fileMismatch, readContract } = require('./lib/contract');
const { GameCache, PARTIAL_SUFFIX } = require('./lib/game-cache');
const { installGame } = require('./lib/install-game');
const { Reporter } = require('./lib/protocol');

const EXIT_FAILED = 1;
const EXIT_USAGE = 2;
const USAGE =
  'usage: player-build.js --install <folder> --cache <folder> [--json] [--check-package] [--jobs <count>] [--force]';

class UsageError extends Error {}

function parseArguments(argv) {
  const options = { install: '', cache: '', json: false, checkPackage: false, jobs: '', force: false };
  const valued = { '--install': 'install', '--cache': 'cache', '--jobs': 'jobs' };
  const flags = { '--json': 'json', '--check-package': 'checkPackage', '--force': 'force' };
  for (let i = 0; i < argv.length; ++i) {
    const arg = argv[i];
    if (arg in valued) {
      if (i + 1 >= argv.length) throw new UsageError(`${arg} needs a value`);
      options[valued[arg]] = argv[++i];
    } else if (arg in flags) {
      options[flags[arg]] = true;
    } else {
      throw new UsageError(`unknown argument: ${arg}`);
    }
  }
  if (!options.install) throw new UsageError('--install is required');
  if (!options.cache && !options.checkPackage) throw new UsageError('--cache is required');
  return options;
}

// --jobs is passed through from the player's environment unchecked; anything that is not a
// positive count means "as many as there are processors".
function jobCount(text) {
  const count = /^[0-9]+$/.test(text) ? Number(text) : 0;
  return count >= 1 ? Math.min(count, 64) : Math.max(1, os.availableParallelism());
}

function checkPackage(options, reporter) {
  reporter.step('check-package', 'Checking the game package');
  const contract = readContract(options.install);
  const mismatches = contract.files
    .map((entry) => fileMismatch(path.join(options.install, ...entry.path.split('/')), entry, entry.path))
    .filter(Boolean);
  if (mismatches.length > 0) throw new ContractError(DAMAGED_PACKAGE, mismatches.join('\n'));
  reporter.checked(contract.buildKey);
}

async function build(options, reporter) {
  const contract = readContract(options.install);
  const cache = new GameCache(options.cache);
  const current = cache.readRecord();
  if (!options.force && cache.isReady(current, contract.buildKey)) {
    reporter.step('ready', 'The game is already prepared');
    reporter.done();
    return;
  }
  const previous = cache.recordedBuildFolder(current);
  cache.removeInterruptedBuilds();

  const name = cache.newBuildName(contract.buildKey);
  const staging = cache.resolve(`builds/${name}${PARTIAL_SUFFIX}`);
  const exeName = path.posix.basename(contract.game.program);
  await installGame({
    contract,
    installDir: options.install,
    extractDir: cache.resolve('work/extract'),
    buildDir: staging,
    exeName,
    jobs: jobCount(options.jobs),
    reporter,
  });

  reporter.step('record', 'Recording the build');
  fs.renameSync(staging, cache.resolve(`builds/${name}`));
  const exe = `builds/${name}/${exeName}`;
  cache.writeRecord({
    buildKey: contract.buildKey,
    exe,
    exeBytes: fs.statSync(cache.resolve(exe)).size,
    previous,
    buildId: typeof contract.buildId === 'string' ? contract.buildId : null,
  });
  // Only now that the new build is recorded may the ones before the previous one go: until then
  // they may still be the fallback the launcher offers.
  cache.pruneBuilds([`builds/${name}`, previous]);
  reporter.done();
}

async function main(argv) {
  let options;
  try {
    options = parseArguments(argv);
  } catch (error) {
    new Reporter(argv.includes('--json')).error('The game builder was started with wrong arguments.', `${error.message}\n${USAGE}`);
    return EXIT_USAGE;
  }
  const reporter = new Reporter(options.json);
  try {
    if (options.checkPackage) {
      checkPackage(options, reporter);
    } else {
      await build(options, reporter);
    }
    return 0;
  } catch (error) {
    if (error instanceof ContractError) {
      reporter.error(error.message, error.details);
    } else if (error.playerMessage) {
      reporter.error(error.playerMessage, error.details);
    } else if (error.code) {
      reporter.error(
        'Could not write the game into the game cache. Check that the drive is not full or read-only.',
        error.message,
      );
    } else {
      reporter.error('Preparing the game failed unexpectedly.', error.stack || String(error));
    }
    return EXIT_FAILED;
  }
}

if (require.main === module) {
  // exitCode rather than exit(): on Windows the pipe is written asynchronously, and leaving
  // through the event loop lets every event reach the launcher.
  main(process.argv.slice(2)).then((code) => {
    process.exitCode = code;
  });
}

module.exports = { jobCount, main, parseArguments };

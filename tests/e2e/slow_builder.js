'use strict';
// A builder for the cancel test, put in place of the package's player-build.js: the check passes
// with the contract's build key; the build starts two children, each with a grandchild, all
// marked on their command lines with the marker below (which the test makes its own run's),
// reports a step and then waits for ever.
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const argv = process.argv.slice(2);
const install = argv[argv.indexOf('--install') + 1];
const contract = JSON.parse(fs.readFileSync(path.join(install, 'builder', 'contract.json'), 'utf8'));
const send = (event) => process.stdout.write(JSON.stringify(event) + '\n');

if (argv.includes('--check-package')) {
  send({ ev: 'checked', buildKey: contract.buildKey });
} else {
  const marker = 'vorn-e2e-sleeper';
  const grandchild = `require('node:child_process').spawn(process.execPath, ['-e', 'setTimeout(() => {}, 300000) /* ${marker} */'], { stdio: 'ignore' }); setTimeout(() => {}, 300000); /* ${marker} */`;
  for (let i = 0; i < 2; ++i) childProcess.spawn(process.execPath, ['-e', grandchild], { stdio: 'ignore' });
  send({ ev: 'step', step: 'build', label: 'Building the game' });
  send({ ev: 'progress', frac: 0.25, label: 'Building the game', eta: 600 });
  setTimeout(() => {}, 300000);
}

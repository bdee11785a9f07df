'use strict';
// Times `launcher` and `game --data-dir <data>` (the command line the launcher gives the game)
// alternately, and prints the medians and their difference.
// Usage: node measure.js <runs> <launcher> <game> <data folder>
const { spawnSync } = require('node:child_process');

const [runs, launcher, game, data] = [Number(process.argv[2]), ...process.argv.slice(3)];
const options = { stdio: 'ignore', env: { ...process.env } };
delete options.env.VORN_HIDDENWINDOW;

function timeOnce(program, args) {
  const start = process.hrtime.bigint();
  const result = spawnSync(program, args, options);
  const elapsed = Number(process.hrtime.bigint() - start) / 1e6;
  if (result.status !== 0) throw new Error(`${program} exited with ${result.status}`);
  return elapsed;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const viaLauncher = [];
const direct = [];
for (let i = 0; i < 10; ++i) { // warm the page cache
  timeOnce(launcher, []);
  timeOnce(game, ['--data-dir', data]);
}
for (let i = 0; i < runs; ++i) {
  viaLauncher.push(timeOnce(launcher, []));
  direct.push(timeOnce(game, ['--data-dir', data]));
}
const [l, d] = [median(viaLauncher), median(direct)];
console.log(`runs: ${runs} of each`);
console.log(`game started directly:       median ${d.toFixed(2)} ms`);
console.log(`game started by the launcher: median ${l.toFixed(2)} ms`);
console.log(`launcher overhead: ${(l - d).toFixed(2)} ms (goal: at most 10 ms); ratio ${(l / d).toFixed(2)}x`);

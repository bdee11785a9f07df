'use strict';
// The line protocol the launcher reads on the builder's standard output: one JSON object per
// line. Without --json the same events go out as plain text for a person at a terminal. Of a line
// longer than 1 MiB the launcher keeps at most 1 MiB of each member it reads; a `log` cut so
// gets a line of its own at its end, "(... log cut at 1 MiB)".

class Reporter {
  constructor(json, out = process.stdout) {
    this.json = json;
    this.out = out;
  }

  send(event) {
    if (this.json) {
      this.out.write(JSON.stringify(event) + '\n');
    } else if (event.ev === 'error') {
      this.out.write(`error: ${event.msg}\n${event.log ? event.log + '\n' : ''}`);
    } else if (event.ev !== 'progress') {
      this.out.write(`${event.ev}: ${event.label || event.buildKey || ''}\n`);
    }
  }

  // A step leaves the launcher's bar where the step before it ended, so every step begins with
  // an empty bar of its own instead of a full one that drops back at its first progress.
  step(step, label) {
    this.send({ ev: 'step', step, label });
    this.progress(0);
  }

  progress(frac, eta, label) {
    const event = { ev: 'progress', frac: Number(frac.toFixed(4)) };
    if (eta !== undefined) event.eta = Math.round(eta);
    if (label) event.label = label;
    this.send(event);
  }

  done() {
    this.send({ ev: 'done' });
  }

  checked(buildKey) {
    this.send({ ev: 'checked', buildKey });
  }

  error(msg, log) {
    this.send({ ev: 'error', msg, log: log || '' });
  }
}

// Turns bytes done out of a known total into progress events with an estimate of the seconds
// left, at most one per percent and per 100 ms, so the pipe is never flooded.
class ByteProgress {
  constructor(reporter, totalBytes, now = () => Date.now()) {
    this.reporter = reporter;
    this.total = Math.max(totalBytes, 1);
    this.done = 0;
    this.now = now;
    this.started = now();
    this.lastPercent = -1;
    this.lastSent = -Infinity;
  }

  add(bytes) {
    this.done = Math.min(this.done + bytes, this.total);
    const frac = this.done / this.total;
    const percent = Math.floor(frac * 100);
    const time = this.now();
    if (percent === this.lastPercent || (time - this.lastSent < 100 && frac < 1)) return;
    this.lastPercent = percent;
    this.lastSent = time;
    const elapsed = (time - this.started) / 1000;
    // Too early an estimate is noise; leave the time left empty until 2% are done, and once
    // all is done.
    const eta = frac >= 0.02 && frac < 1 ? (elapsed * (1 - frac)) / frac : undefined;
    this.reporter.progress(frac, eta);
  }
}

module.exports = { ByteProgress, Reporter };

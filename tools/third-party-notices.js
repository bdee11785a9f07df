#!/usr/bin/env node
'use strict';
// Writes THIRD-PARTY-NOTICES.txt of the Windows package: the licence of every library and
// run-time object the linker took from outside the build (read from the executable's link map),
// and Node.js's licence. Each text is the one its package ships: the Debian copyright file of the
// installed package that holds the file, or, for the libraries scripts/setup.sh builds into its
// mingw prefix, the copyright file it kept of their source package; plus the common licence
// texts those files refer to. A linked file whose licence is not known ends the run with an error,
// so a package never ships without the notice of something it contains.
// Usage: third-party-notices.js --map <link map> --binary <name> --mingw-prefix <folder>
//                               --node <node.exe> --out <file>
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const NODE_LICENSE_FALLBACK = '/usr/share/doc/nodejs/LICENSE';
const COMMON_LICENSES = /\/usr\/share\/common-licenses\/[A-Za-z0-9+-]+(?:[.][0-9]+)*/g;

function parseArguments(argv) {
  const names = ['map', 'binary', 'mingw-prefix', 'node', 'out'];
  const options = {};
  for (let i = 0; i + 1 < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    if (!names.includes(name)) throw new Error(`unknown argument ${argv[i]}`);
    options[name] = argv[i + 1];
  }
  const missing = names.filter((name) => !options[name]);
  if (missing.length > 0) throw new Error(`missing --${missing.join(', --')}`);
  return options;
}

// The files the linker loaded from outside the build folder (whose own objects and libraries
// are named relative to it), by real path, sorted.
function linkedExternalFiles(mapText) {
  const files = new Set();
  for (const line of mapText.split('\n')) {
    const match = /^LOAD (\/.*)$/.exec(line);
    if (match) files.add(fs.realpathSync(match[1]));
  }
  return [...files].sort();
}

// The source packages that scripts/setup.sh built into the prefix, by the library files each
// provides (real paths).
function prefixLicences(prefix) {
  const byFile = new Map();
  const folder = path.join(prefix, 'share', 'licenses');
  for (const source of fs.existsSync(folder) ? fs.readdirSync(folder).sort() : []) {
    const kept = path.join(folder, source);
    const owner = {
      title: fs.readFileSync(path.join(kept, 'source'), 'utf8').trim(),
      licence: path.join(kept, 'copyright'),
    };
    for (const library of fs.readFileSync(path.join(kept, 'libraries'), 'utf8').split('\n').filter(Boolean)) {
      const file = path.join(prefix, library);
      if (fs.existsSync(file)) byFile.set(fs.realpathSync(file), owner);
    }
  }
  return byFile;
}

// The installed Debian packages that hold the files, by file; a file of no package is left out.
function debianOwners(files) {
  if (files.length === 0) return new Map();
  const result = childProcess.spawnSync('dpkg-query', ['--search', ...files], { encoding: 'utf8' });
  const packageOf = new Map();
  for (const line of result.stdout.split('\n')) {
    const match = /^([^:,]+)(?::[^:]+)?: (\/.*)$/.exec(line);
    if (match) packageOf.set(match[2], match[1]);
  }
  const owners = new Map();
  for (const [file, name] of packageOf) {
    const source = childProcess.execFileSync('dpkg-query', ['--show', '--showformat=${source:Package} ${source:Version}', name], {
      encoding: 'utf8',
    });
    owners.set(file, { title: source.trim(), licence: `/usr/share/doc/${name}/copyright` });
  }
  return owners;
}

// Node.js's licence: the LICENSE of the npm package that holds node.exe, or else that of the
// installed Node.js of the same version, which is the same text.
function nodeLicence(nodeExe) {
  const packageFolder = path.dirname(path.dirname(nodeExe));
  const version = JSON.parse(fs.readFileSync(path.join(packageFolder, 'package.json'), 'utf8')).version;
  const own = path.join(packageFolder, 'LICENSE');
  if (fs.existsSync(own)) return { version, licence: own };
  const installed = childProcess
    .spawnSync('dpkg-query', ['--show', '--showformat=${Version}', 'nodejs'], { encoding: 'utf8' })
    .stdout.trim();
  if (installed.startsWith(`${version}-`) && fs.existsSync(NODE_LICENSE_FALLBACK)) {
    return { version, licence: NODE_LICENSE_FALLBACK };
  }
  throw new Error(`no licence of Node.js ${version}: neither ${own} nor the installed nodejs ${installed || '(none)'}`);
}

function section(title, text) {
  const rule = '='.repeat(78);
  return `${rule}\n${title}\n${rule}\n\n${text.trimEnd()}\n\n`;
}

function notices(options) {
  const files = linkedExternalFiles(fs.readFileSync(options.map, 'utf8'));
  const fromPrefix = prefixLicences(options['mingw-prefix']);
  const fromDebian = debianOwners(files.filter((file) => !fromPrefix.has(file)));
  const byLicence = new Map();
  for (const file of files) {
    const owner = fromPrefix.get(file) || fromDebian.get(file);
    if (!owner || !fs.existsSync(owner.licence)) {
      throw new Error(`no licence known for ${file}, linked into ${options.binary}; keep its copyright file (scripts/setup.sh)`);
    }
    // Packages of one source may share one copyright file through a linked doc folder.
    const licence = fs.realpathSync(owner.licence);
    const entry = byLicence.get(licence) || { title: owner.title, files: [] };
    entry.files.push(path.basename(file));
    byLicence.set(licence, entry);
  }
  const node = nodeLicence(options.node);

  let text =
    `${options.binary} contains code of the libraries below, linked into it, and the package ships\n` +
    `Node.js (toolchain/node/${path.basename(options.node)}). Each section names the files taken\n` +
    'and gives the licence as the software\'s package states it; the licence texts those refer\n' +
    'to follow at the end.\n\n';
  const referred = new Set();
  const entries = [...byLicence].sort(([, a], [, b]) => a.title.localeCompare(b.title));
  for (const [licence, { title, files: linked }] of entries) {
    const body = fs.readFileSync(licence, 'utf8');
    for (const match of body.matchAll(COMMON_LICENSES)) referred.add(match[0]);
    text += section(`${title}\nLinked into ${options.binary}: ${[...new Set(linked)].sort().join(', ')}`, body);
  }
  text += section(`Node.js ${node.version}\nShipped as toolchain/node/${path.basename(options.node)}`, fs.readFileSync(node.licence, 'utf8'));
  // Names that lead to the same text (GPL is GPL-3) give it once, under all of them.
  const texts = new Map();
  for (const licence of [...referred].sort().filter((name) => fs.existsSync(name))) {
    const real = fs.realpathSync(licence);
    texts.set(real, (texts.get(real) || []).concat(licence));
  }
  for (const [real, names] of texts) {
    text += section(`The licence text referred to above as ${names.join(' and ')}`, fs.readFileSync(real, 'utf8'));
  }
  return text;
}

function main(argv) {
  try {
    const options = parseArguments(argv);
    const text = notices(options);
    fs.writeFileSync(`${options.out}.partial`, text);
    fs.renameSync(`${options.out}.partial`, options.out);
    return 0;
  } catch (error) {
    process.stderr.write(`third-party-notices: ${error.message}\n`);
    return 1;
  }
}

if (require.main === module) process.exitCode = main(process.argv.slice(2));

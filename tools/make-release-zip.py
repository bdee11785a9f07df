#!/usr/bin/env python3
"""Writes a zip archive of a folder that is the same byte for byte whenever the folder's content
is: entries sorted by name, every time stamp the given one, modes 0755 for folders and
executables and 0644 for other files, no owners or extra fields.

Usage: make-release-zip.py <folder> <time stamp (seconds since 1970)> <archive>
The archive holds the folder itself as its one top folder.
"""
import os
import stat
import sys
import time
import zipfile

# The earliest time a zip entry can hold.
EARLIEST_ZIP_TIME = (1980, 1, 1, 0, 0, 0)


def entry(name, date_time, mode):
    info = zipfile.ZipInfo(name, date_time)
    info.create_system = 3  # the modes below are Unix modes
    info.external_attr = mode << 16
    if not name.endswith('/'):
        info.compress_type = zipfile.ZIP_DEFLATED
    else:
        info.external_attr |= 0x10  # the folder flag of MS-DOS, for Windows' own extractor
    return info


def names_below(folder):
    top = os.path.basename(os.path.normpath(folder))
    names = [(top + '/', folder)]
    for current, folders, files in os.walk(folder):
        relative = os.path.relpath(current, folder)
        prefix = top + '/' if relative == '.' else top + '/' + relative.replace(os.sep, '/') + '/'
        names += [(prefix + name + '/', os.path.join(current, name)) for name in folders]
        names += [(prefix + name, os.path.join(current, name)) for name in files]
    return sorted(names)


def main(folder, stamp, archive):
    date_time = max(time.gmtime(int(stamp))[:6], EARLIEST_ZIP_TIME)
    with zipfile.ZipFile(archive, 'w', compression=zipfile.ZIP_DEFLATED, compresslevel=9) as out:
        for name, path in names_below(folder):
            if name.endswith('/'):
                out.writestr(entry(name, date_time, stat.S_IFDIR | 0o755), b'')
                continue
            executable = os.stat(path).st_mode & stat.S_IXUSR
            mode = stat.S_IFREG | (0o755 if executable else 0o644)
            with open(path, 'rb') as source:
                out.writestr(entry(name, date_time, mode), source.read())


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit('usage: make-release-zip.py <folder> <time stamp> <archive>')
    main(*sys.argv[1:])

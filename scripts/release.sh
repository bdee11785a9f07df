#!/usr/bin/env bash
# Makes what a player downloads: builds the Windows package in the release-windows preset
# (optimised, stripped, the launcher's debug information kept apart), signs the launcher when
# asked, and writes <out>/VORN-Cairn2-<version>-windows-x64.zip, its SHA-256 line (.sha256) and
# VORN-Cairn2.exe.debug beside it. The version is the CMake project's. Every time stamp comes
# from the last commit (SOURCE_DATE_EPOCH, unless it is set), so two runs from the same commit
# give the same bytes wherever the source is checked out.
# Usage: scripts/release.sh [--sign <certificate.pfx> [--password-file <file>]] [--out <folder>]
#   The certificate's password is read from --password-file, else from VORN_SIGN_PASSWORD; it
#   never appears on a command line. --out defaults to build/release-windows.
#   CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default: every processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build="$root/build/release-windows"

fail() { printf 'release: %s\n' "$*" >&2; exit 1; }

certificate="" password_file="" out="$build"
while [ $# -gt 0 ]; do
  case "$1" in
    --sign) [ $# -ge 2 ] || fail "--sign needs a certificate file"; certificate=$2; shift 2 ;;
    --password-file) [ $# -ge 2 ] || fail "--password-file needs a file"; password_file=$2; shift 2 ;;
    --out) [ $# -ge 2 ] || fail "--out needs a folder"; out=$2; shift 2 ;;
    *) fail "unknown argument $1 (usage: release.sh [--sign <certificate.pfx> [--password-file <file>]] [--out <folder>])" ;;
  esac
done

# Bad input ends the run before anything is built.
if [ -n "$certificate" ]; then
  [ -f "$certificate" ] && [ -r "$certificate" ] || fail "the certificate $certificate cannot be read"
  if [ -n "$password_file" ]; then
    [ -f "$password_file" ] && [ -r "$password_file" ] || fail "the password file $password_file cannot be read"
  elif [ -z "${VORN_SIGN_PASSWORD+set}" ]; then
    fail "--sign needs the certificate's password in --password-file or VORN_SIGN_PASSWORD"
  fi
elif [ -n "$password_file" ]; then
  fail "--password-file is only for --sign"
fi
mkdir -p "$out" 2>/dev/null || fail "the output folder $out cannot be made"
# Everything is put together in a folder of its own beside the results and moved into place
# whole at the end, so that a failed run leaves no part of an archive under its final name.
stage=$(mktemp -d "$out/.release.XXXXXX" 2>/dev/null) || fail "the output folder $out is not writable"
trap 'rm -rf "$stage"' EXIT

export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null)}"
[ -n "$SOURCE_DATE_EPOCH" ] || fail "SOURCE_DATE_EPOCH is not set and there is no git commit to take it from"
log="$stage/build.log"
{ cmake --preset release-windows -DVORN_WARNINGS_AS_ERRORS=ON -DVORN_SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" &&
  cmake --build --preset release-windows -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"; } >"$log" 2>&1 ||
  { cat "$log" >&2; fail "the build failed"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
name="VORN-Cairn2-$version-windows-x64.zip"

cp -r "$build/package/VORN-Cairn2" "$stage/VORN-Cairn2"
# The folder the README tells the player to put the disc image into.
mkdir "$stage/VORN-Cairn2/disc"
exe="$stage/VORN-Cairn2/VORN-Cairn2.exe"
if [ -n "$certificate" ]; then
  # The signing time is the commit's too, so that a signed release is as reproducible.
  sign=(osslsigncode sign -pkcs12 "$certificate" -h sha256 -n VORN-Cairn2 -time "$SOURCE_DATE_EPOCH"
    -in "$exe" -out "$exe.signed")
  if [ -n "$password_file" ]; then
    "${sign[@]}" -readpass "$password_file" >"$stage/sign.log" 2>&1
  else
    printf '%s' "$VORN_SIGN_PASSWORD" | "${sign[@]}" -readpass - >"$stage/sign.log" 2>&1
  fi || fail "VORN-Cairn2.exe could not be signed with $certificate (wrong password, or not a PKCS#12 certificate with its key)"
  mv "$exe.signed" "$exe"
  signed="signed with $certificate"
else
  signed="not signed (no --sign given)"
fi

python3 "$root/tools/make-release-zip.py" "$stage/VORN-Cairn2" "$SOURCE_DATE_EPOCH" "$stage/$name" ||
  fail "the archive could not be written"
(cd "$stage" && sha256sum "$name" >"$name.sha256")
cp "$build/VORN-Cairn2.exe.debug" "$stage/VORN-Cairn2.exe.debug"
for file in VORN-Cairn2.exe.debug "$name.sha256" "$name"; do
  mv -f "$stage/$file" "$out/$file" || fail "$out/$file could not be written"
done

while read -r binary linked stripped; do
  printf 'release: %s: %s bytes linked, %s bytes stripped\n' "$binary" "$linked" "$stripped"
done < <(cat "$build/binary-sizes/"*.txt)
printf 'release: VORN-Cairn2.exe in the archive: %s bytes, %s\n' "$(stat -c %s "$exe")" "$signed"
printf 'release: %s\n' "$out/$name"
cat "$out/$name.sha256"

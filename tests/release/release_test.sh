#!/usr/bin/env bash
# The release as a player gets it. Runs scripts/release.sh here and, at the same time, in a clone
# at another path, and compares the two launchers and archives byte for byte; signs with a
# throw-away certificate and verifies the signature, also on a copy with one byte changed; ends
# release.sh with bad input; extracts the archive into a folder whose path has a space and
# non-ASCII letters and plays it under Wine from a .chd, then a .cso, in the Downloads folder of a
# test home.
# The clone and both build folders stay under build/ between runs, so a later run rebuilds only
# what changed.
# Usage: release_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
emulator=("$root/scripts/wine-run.sh")
source "$here/../support/script_checks.sh"
work=$(mktemp -d)
readonly_out="$work/read-only"
trap 'umount "$readonly_out" 2>/dev/null; rm -rf "$work"' EXIT
started=$(date +%s)

fails() { ! "$@"; }
# Runs the command; when it fails, shows the file that says why.
or_show() { # file command...
  local file=$1
  shift
  "$@" && return 0
  sed 's/^/    /' "$file" >&2
  return 1
}

export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
jobs=$(nproc)
half=$(((jobs + 1) / 2))

# The clone: the repository's last commit with this checkout's changes, committed or not.
clone="$root/build/release-check/elsewhere/VORN-Cairn2"
if [ ! -d "$clone/.git" ]; then
  rm -rf "$clone"
  git clone --quiet --no-hardlinks "$root" "$clone" || exit 1
fi
git -C "$clone" fetch --quiet "$root" HEAD && git -C "$clone" checkout --quiet --force --detach FETCH_HEAD &&
  git -C "$clone" clean --quiet -fdx -e /build || exit 1
git -C "$root" diff --binary HEAD | git -C "$clone" apply --allow-empty || exit 1
(cd "$root" && git ls-files --others --exclude-standard -z | xargs -0r cp --parents -t "$clone") || exit 1
# The set-up's libraries and npm packages are the same for both; only the sources move.
mkdir -p "$clone/build"
for shared in deps npm; do ln -sfn "$(readlink -f "$root/build/$shared")" "$clone/build/$shared"; done

# Both releases at once, each with half the processors.
echo "release: building here and in $clone"
CMAKE_BUILD_PARALLEL_LEVEL=$half bash "$root/scripts/release.sh" >"$work/here.out" 2>"$work/here.err" &
here_build=$!
CMAKE_BUILD_PARALLEL_LEVEL=$half bash "$clone/scripts/release.sh" >"$work/clone.out" 2>"$work/clone.err" &
clone_build=$!
wait "$here_build"
here_code=$?
wait "$clone_build"
clone_code=$?
for side in here clone; do sed "s/^/  $side: /" "$work/$side.out"; done
check "the release builds here" or_show "$work/here.err" [ "$here_code" -eq 0 ]
check "the release builds in the clone" or_show "$work/clone.err" [ "$clone_code" -eq 0 ]
[ "$here_code" -eq 0 ] && [ "$clone_code" -eq 0 ] || { finish_checks; exit 1; }

version=$(sed -n 's/^project(VORN-Cairn2 VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
name="VORN-Cairn2-$version-windows-x64.zip"
archive="$root/build/release-windows/$name"
clone_archive="$clone/build/release-windows/$name"
check "the archive is named after the project version" [ -f "$archive" ]
sha() { sha256sum "$1" | cut -d' ' -f1; }
exe_sha() { unzip -p "$1" VORN-Cairn2/VORN-Cairn2.exe | sha256sum | cut -d' ' -f1; }
echo "release: VORN-Cairn2.exe $(exe_sha "$archive") here, $(exe_sha "$clone_archive") in the clone"
echo "release: $name $(sha "$archive") here, $(sha "$clone_archive") in the clone"
check "the two launchers are the same" [ "$(exe_sha "$archive")" = "$(exe_sha "$clone_archive")" ]
check "the two archives are the same" [ "$(sha "$archive")" = "$(sha "$clone_archive")" ]
check "the SHA-256 line is right" bash -c "cd '$root/build/release-windows' && sha256sum --quiet -c '$name.sha256'"
check "the debug information lies beside the archive" [ -s "$root/build/release-windows/VORN-Cairn2.exe.debug" ]
check "unsigned, and said so" grep -qx "release: VORN-Cairn2.exe in the archive: .* bytes, not signed (no --sign given)" \
  "$work/here.out"

# What is inside: one top folder with the package, its notices, a stripped launcher that names its
# debug file.
unzip -Z1 "$archive" >"$work/listing"
check "one top folder" [ "$(cut -d/ -f1 "$work/listing" | sort -u)" = VORN-Cairn2 ]
for file in VORN-Cairn2.exe README.txt THIRD-PARTY-NOTICES.txt builder/contract.json toolchain/node/node.exe \
  builder/game/vorn-sample-game.exe disc/; do
  check "the archive holds $file" grep -qxF "VORN-Cairn2/$file" "$work/listing"
done
check "the entries are sorted" bash -c "LC_ALL=C sort -c '$work/listing'"
# Each entry's time is the commit's and its mode one of two, whenever and wherever it was built.
entry_stamps() {
  python3 -c 'import sys, zipfile
for entry in zipfile.ZipFile(sys.argv[1]).infolist():
    print("%04d-%02d-%02d %02d:%02d:%02d" % entry.date_time, oct(entry.external_attr >> 16))' "$1" | LC_ALL=C sort -u
}
commit_time=$(date -u -d "@$((SOURCE_DATE_EPOCH / 2 * 2))" '+%Y-%m-%d %H:%M:%S')
check "every entry has the commit's time and a fixed mode" [ "$(entry_stamps "$archive")" = \
  "$(printf '%s 0o100644\n%s 0o100755\n%s 0o40755' "$commit_time" "$commit_time" "$commit_time")" ]
unzip -p "$archive" VORN-Cairn2/VORN-Cairn2.exe >"$work/unsigned.exe"
unzip -p "$archive" VORN-Cairn2/builder/game/vorn-sample-game.exe >"$work/game.exe"
objdump=x86_64-w64-mingw32-objdump
debug_sections() { $objdump -h "$1" | grep -q '\.debug_'; }
check "the launcher has no debug sections" fails debug_sections "$work/unsigned.exe"
check "the sample game has no debug sections" fails debug_sections "$work/game.exe"
check "the launcher links its debug file" bash -c \
  "x86_64-w64-mingw32-objcopy --dump-section .gnu_debuglink='$work/link' '$work/unsigned.exe' '$work/scratch.exe' &&
   grep -qa 'VORN-Cairn2.exe.debug' '$work/link'"
header_time() { $objdump -p "$1" | sed -n 's/^Time\/Date[[:space:]]*//p'; }
check "the launcher's header time is the commit's" \
  [ "$(header_time "$work/unsigned.exe")" = "$(LC_ALL=C date -d "@$SOURCE_DATE_EPOCH" '+%a %b %e %H:%M:%S %Y')" ]

# Signing with a throw-away certificate; the password comes from the environment.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 2 \
  -subj "/CN=VORN-Cairn2 test signer" >/dev/null 2>&1
printf 'a test password' >"$work/password"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/cert.pem" -out "$work/cert.pfx" \
  -passout "file:$work/password" >/dev/null 2>&1
VORN_SIGN_PASSWORD='a test password' bash "$root/scripts/release.sh" --sign "$work/cert.pfx" --out "$work/signed" \
  >"$work/signed.out" 2>"$work/signed.err"
check "signing exits 0" or_show "$work/signed.err" [ $? -eq 0 ]
check "signed, and said so" grep -qx "release: VORN-Cairn2.exe in the archive: .* bytes, signed with $work/cert.pfx" \
  "$work/signed.out"
unzip -p "$work/signed/$name" VORN-Cairn2/VORN-Cairn2.exe >"$work/signed.exe"
verify() { osslsigncode verify -in "$1" -CAfile "$work/cert.pem" -time "$(date +%s)" >"$work/verify.out" 2>&1; }
check "the signature verifies" or_show "$work/verify.out" verify "$work/signed.exe"
cp "$work/signed.exe" "$work/changed.exe"
printf '\xcc' | dd of="$work/changed.exe" bs=1 seek=4096 conv=notrunc status=none
check "one changed byte fails the verification" fails verify "$work/changed.exe"

# Bad input: one line, a non-zero exit, and no archive under its final name.
mkdir -p "$readonly_out"
if [ "$(id -u)" -eq 0 ]; then mount -t tmpfs -o ro tmpfs "$readonly_out"; else chmod 555 "$readonly_out"; fi
printf 'not the password' >"$work/wrong-password"
one_release_line() { [ "$(wc -l <"$1")" -eq 1 ] && grep -q '^release: ' "$1"; }
bad_cases=(
  "a missing certificate|$work/bad-1|--sign $work/missing.pfx"
  "a wrong password|$work/bad-2|--sign $work/cert.pfx --password-file $work/wrong-password"
  "an unwritable output folder|$readonly_out|--sign $work/cert.pfx --password-file $work/password"
)
for bad in "${bad_cases[@]}"; do
  IFS='|' read -r what out arguments <<<"$bad"
  # shellcheck disable=SC2086 # the arguments hold no spaces
  bash "$root/scripts/release.sh" $arguments --out "$out" >"$work/bad.out" 2>"$work/bad.err"
  code=$?
  check "$what exits non-zero" [ "$code" -ne 0 ]
  check "$what says so in one line" or_show "$work/bad.err" one_release_line "$work/bad.err"
  check "$what leaves nothing in the output folder" [ -z "$(ls -A "$out" 2>/dev/null)" ]
done

# As a player: extracted where the path has a space and non-ASCII letters, the image in Downloads.
node "$root/tools/sample-disc.js" --iso "$work/sample.iso" --chd "$work/sample.chd" >/dev/null || exit 1
"$root/build/npm/node_modules/.bin/maxcso" --quiet "$work/sample.iso" -o "$work/sample.cso" || exit 1
played() { [ "$1" -eq 0 ] && grep -q '^VORN-Cairn2 sample game: ' "$2"; } # exit-code out
for kind in chd cso; do
  player="$work/player $kind"
  folder="$player/Spiele für Øre"
  mkdir -p "$folder" "$player/home/Downloads" "$player/desktop"
  unzip -q "$archive" -d "$folder"
  # Padded (sparse) to the smallest size the search considers for a compressed image.
  cp "$work/sample.$kind" "$player/home/Downloads/Ornath Warden.$kind"
  truncate -s 200000000 "$player/home/Downloads/Ornath Warden.$kind"
  play() { # out err
    (cd "$player/desktop" && env VORN_HIDDENWINDOW= VORN_LAUNCHER_LOG=1 HOME="$player/home" \
      "${emulator[@]}" "$folder/VORN-Cairn2/VORN-Cairn2.exe" >"$1" 2>"$2" </dev/null)
  }
  play "$work/first.out" "$work/first.err"
  code=$?
  check "$kind: the first start plays" or_show "$work/first.err" played "$code" "$work/first.out"
  check "$kind: found in Downloads" grep -qxF \
    "[main] disc found: $(native_path "$player/home/Downloads/Ornath Warden.$kind")" "$work/first.err"
  check "$kind: prepared on the first start" grep -q '^ready in ' "$work/first.out"
  play "$work/second.out" "$work/second.err"
  code=$?
  check "$kind: the second start plays" or_show "$work/second.err" played "$code" "$work/second.out"
  check "$kind: the second start prepares nothing" fails grep -q '^ready in ' "$work/second.out"
  check "$kind: the second start looks for no disc" fails grep -q 'disc search' "$work/second.err"
done

echo "release: the release test took $(($(date +%s) - started)) s"
finish_checks

#!/usr/bin/env bash
# Runs a command with its output in a file, then prints that file and passes the exit code on.
# Node.js under Wine cannot write to the pipes ctest gives it, but writes to files.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1 </dev/null
code=$?
cat "$out"
exit $code

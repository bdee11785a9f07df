# Shared by the script tests of the built launcher: counted checks and paths as the launcher
# prints them. Source it after setting the array `emulator` (empty when run natively); end the
# script with finish_checks.
passed=0
failed=0

check() { # name condition...: counts the condition, and returns its outcome for `if check ...`
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name" >&2
    return 1
  fi
}

# The path as the launcher prints it: the Windows form under Wine.
native_path() {
  if [ ${#emulator[@]} -gt 0 ]; then "${emulator[@]}" winepath -w "$1" 2>/dev/null | tr -d '\r'; else echo "$1"; fi
}

finish_checks() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

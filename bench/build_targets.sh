# shellcheck shell=bash
# Sourced by the benchmarks, from the repository's folder: configures a preset's build tree
# (build/<preset>; its log shown only when that fails) and builds the given targets in it with
# every processor of the machine.
build_targets() { # preset target...
  local tree="build/$1"
  mkdir -p build
  cmake --preset "$1" >"$tree.configure.log" 2>&1 || { cat "$tree.configure.log"; exit 1; }
  cmake --build "$tree" --target "${@:2}" -j "$(nproc)" >"$tree.build.log" 2>&1 ||
    { tail -20 "$tree.build.log"; exit 1; }
}

#!/usr/bin/env bash
# The version and the commit where they show: --version of scenario-view
# and scenario-sweep is "NAME VERSION", with " (COMMIT)" after it when the
# source tree is a git one, COMMIT its `git describe --always --dirty
# --tags` (a tree changed since the build may differ in "-dirty" alone); the
# manual pages in the build carry the version in their .TH lines, and those
# of the source tree the project's name alone.
#
# Usage: version_test.sh VERSION SOURCE_DIR BUILD_DIR GIT|"" PROGRAM...
set -uo pipefail
version=$1 source=$2 build=$3 git=$4
shift 4
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

commit=""
if [ -n "$git" ] && [ -e "$source/.git" ]; then
  commit=$("$git" -C "$source" describe --always --dirty --tags 2>/dev/null)
fi
for program in "$@"; do
  name=$(basename "$program")
  said=$("$program" --version)
  case "$said" in
    "$name $version") [ -z "$commit" ] ||
      fail "$name --version says '$said', without the commit $commit" ;;
    "$name $version ("*")")
      built=${said#"$name $version ("}
      built=${built%)}
      [ -n "$commit" ] ||
        fail "$name --version says '$said', a commit outside git"
      [ "${built%-dirty}" = "${commit%-dirty}" ] ||
        fail "$name --version says '$said', the tree is at $commit" ;;
    *) fail "$name --version says '$said', not '$name $version ...'" ;;
  esac
done
for page in scenarios scenario-view scenario-sweep; do
  th=$(head -n 1 "$build/man/$page.1")
  case "$th" in
    ".TH "*" \"scenarios $version\" "*) ;;
    *) fail "build/man/$page.1 does not give the version $version: $th" ;;
  esac
  th=$(head -n 1 "$source/docs/$page.1")
  case "$th" in
    ".TH "*" \"scenarios\" "*) ;;
    *) fail "docs/$page.1 names more than the project in .TH: $th" ;;
  esac
done
[ "$failures" -eq 0 ] && echo "version: $version${commit:+ ($commit)}"
[ "$failures" -eq 0 ]

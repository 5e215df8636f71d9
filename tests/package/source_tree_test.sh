#!/usr/bin/env bash
# The source tree the package scripts build from (scripts/source-tree.sh):
# the tracked files with their changes, committed or not, and nothing else,
# with the same modes whatever the umask; also from a work tree whose index
# no longer matches its files' records, as a tree copied with cp -a has it.
#
#   tests/package/source_tree_test.sh WORKDIR
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
command -v git >/dev/null || { echo "git is not installed"; exit 77; }
rm -rf "$work"
mkdir -p "$work/first"
cd "$work/first"
git init -q
printf 'build/\n' >.gitignore
printf 'one\n' >committed
printf 'two\n' >changed
git add .gitignore committed changed
git -c user.name=test -c user.email=test@example.invalid commit -q -m first
cd "$work"
cp -a first copied
cd copied

# shellcheck source=scripts/source-tree.sh
. "$here/scripts/source-tree.sh"
failed=0
expect() { # what, then a test
    if ! "${@:2}"; then
        echo "FAILED: $1"
        failed=1
    fi
}

# Nothing changed since the commit, but the copy's index is stale.
if (umask 077 && copy_source_tree "$work/clean"); then
    expect "a stale index: the committed file is there" grep -qx two "$work/clean/changed"
else
    expect "a stale index: the tree is copied" false
fi

printf 'two, changed\n' >changed
printf 'three\n' >untracked
mkdir build && printf 'four\n' >build/ignored
(umask 077 && copy_source_tree "$work/tree")
expect "the committed file is there" grep -qx one "$work/tree/committed"
expect "the change not yet committed is taken" grep -qx 'two, changed' "$work/tree/changed"
expect "an untracked file is left out" test ! -e "$work/tree/untracked"
expect "an ignored build is left out" test ! -e "$work/tree/build"
expect "the files are readable by all, whatever the umask" test "$(stat -c %a "$work/tree/committed")" = 644
exit "$failed"

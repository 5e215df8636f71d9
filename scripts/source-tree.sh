# shellcheck shell=bash
# Sourced by scripts/package, scripts/cross and scripts/chroot-test: the
# source tree they build a package from, as this work tree has it.

# Copies the files git tracks, with their changes, committed or not, and
# without untracked files or builds, into the new folder $1, with the same
# modes whatever the caller's umask, so that the same tree gives the same
# source package every time.
copy_source_tree() {
    local snapshot
    # git stash create fails, saying nothing, where the index's record of the
    # files is stale (a tree copied with cp -a, or its files touched).
    git update-index -q --refresh >/dev/null || true
    snapshot=$(git stash create) || return
    (umask 022 && mkdir "$1" &&
        git archive --format=tar "${snapshot:-HEAD}" | tar -x --no-same-permissions -C "$1")
}

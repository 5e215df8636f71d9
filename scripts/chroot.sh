# shellcheck shell=bash
# Sourced by the scripts that build or test in a clean chroot of a Debian
# release (scripts/chroot-test, scripts/debian-checks, scripts/cross,
# scripts/host-test): where the chroots come from, how they are made and
# kept, how many jobs a build there runs, and the subordinate ids that
# sbuild's and autopkgtest's unshare modes need.

# The Debian archive that chroots are made from: RAILSHOW_MIRROR if set, else
# the first archive labelled Debian among this machine's apt sources, so that
# a local mirror or a proxy set up for apt serves the chroots too. Prints
# nothing when apt knows of none (its lists never fetched): mmdebstrap then
# takes its own default.
debian_mirror() {
    if [ -n "${RAILSHOW_MIRROR:-}" ]; then
        echo "$RAILSHOW_MIRROR"
        return
    fi
    # shellcheck disable=SC2016 # apt's own fields
    apt-get indextargets --format '$(REPO_URI)' 'Label: Debian' 'Target-Of: deb' 2>/dev/null | head -n 1
}

# mmdebstrap's options for release $1's archive, as $archive_opts: its
# unstable may be a frozen snapshot, whose Release file is past its
# Valid-Until date, and apt in the chroot is told to take it as it is.
archive_options() {
    archive_opts=()
    [ "$1" != unstable ] || archive_opts=(--aptopt='Acquire::Check-Valid-Until "false"')
}

# Makes the tarball $2 of release $1 with mmdebstrap in unshare mode, the rest
# being mmdebstrap's options, unless it is there already, less than a week
# old and made by the same command from the same archive; chroot_refresh=true
# makes it again all the same. $2 may also be a folder (no tarball's
# extension), for a chroot that commands run in. Its log goes next to it, as
# TARBALL.log, and the command that made it as TARBALL.recipe. One caller at a
# time per tarball; others wait for it and then take what it made.
release_chroot() {
    local release=$1 tarball=$2 mirror recipe archive_opts
    # Named as the tarball is, so that mmdebstrap takes the same format.
    local made
    made=$(dirname "$tarball")/.new.$(basename "$tarball")
    shift 2
    mirror=$(debian_mirror)
    archive_options "$release"
    recipe=(mmdebstrap --mode=unshare "${archive_opts[@]}" "$@" "$release" "$made" ${mirror:+"$mirror"})
    mkdir -p "$(dirname "$tarball")"
    (
        # A descriptor above 9, leaving the low ones to mmdebstrap: Debian
        # 13's passes one of its own to a dash command, and dash names
        # descriptors by one digit only.
        local lock
        exec {lock}>"$tarball.lock"
        flock "$lock"
        if [ "${chroot_refresh:-false}" != true ] && [ -e "$tarball" ] && [ -f "$tarball.recipe" ] &&
            [ -z "$(find "$tarball.recipe" -mtime +6)" ] && printf '%s\n' "${recipe[@]}" | cmp -s - "$tarball.recipe"; then
            exit 0
        fi
        rm -rf "$made"
        local start=$SECONDS
        echo "== $release: making the chroot $tarball${mirror:+ from $mirror} ==" >&2
        # The caller's low descriptors closed for it too (ctest leaves its
        # log open to every test).
        if ! "${recipe[@]}" >"$tarball.log" 2>&1 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; then
            rm -rf "$made"
            tail -n 30 "$tarball.log" >&2
            echo "mmdebstrap could not make the $release chroot (log: $tarball.log)" >&2
            exit 1
        fi
        rm -rf "$tarball" "$tarball.recipe"
        mv "$made" "$tarball"
        printf '%s\n' "${recipe[@]}" >"$tarball.recipe"
        echo "$release: chroot made in $((SECONDS - start))s" >&2
    )
}

# How many jobs a package build in a chroot runs, as $jobs: parallel=N in
# DEB_BUILD_OPTIONS, else CMAKE_BUILD_PARALLEL_LEVEL, else every processor;
# and as $build_options, DEB_BUILD_OPTIONS for it: the caller's options, but
# nocheck, with parallel=$jobs.
build_jobs() {
    jobs=$(sed -n 's/.*\bparallel=\([0-9]*\).*/\1/p' <<<"${DEB_BUILD_OPTIONS:-}")
    jobs=${jobs:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}}
    build_options=$(tr ' ' '\n' <<<"${DEB_BUILD_OPTIONS:-}" | grep -Ev '^(parallel=.*|nocheck|)$' | tr '\n' ' ' || true)
    build_options="${build_options}parallel=$jobs"
}

# The package's build dependencies for a build with its tests, the first of
# any alternatives, and what sbuild adds to them.
build_depends() {
    perl -MDpkg::Control::Info -MDpkg::Deps -e '
        my $source = Dpkg::Control::Info->new("debian/control")->get_source;
        my $deps = deps_parse($source->{"Build-Depends"}, build_dep => 1,
                              reduce_restrictions => 1, build_profiles => []);
        print join(",", map { ($_->isa("Dpkg::Deps::OR") ? ($_->get_deps)[0] : $_)->{package} }
                            $deps->get_deps), ",fakeroot\n";'
}

# The chroot that the package is built and checked in, release $1's, as the
# tarball $2 (release_chroot): the buildd variant with the package's build
# dependencies, its apt lists kept, and lintian's packages downloaded but not
# installed.
package_chroot() {
    # shellcheck disable=SC2016 # mmdebstrap's hooks take the chroot as $1
    release_chroot "$1" "$2" --variant=buildd --include="$(build_depends)" \
        --skip=cleanup/apt/lists --skip=cleanup/apt/cache \
        --customize-hook='chroot "$1" apt-get clean' \
        --customize-hook='chroot "$1" apt-get install --download-only -y -q lintian'
}

# Runs its arguments with a range of subordinate ids for root, which sbuild's
# and autopkgtest's unshare modes ask newuidmap for, seen through a mount
# namespace of its own when /etc/subuid has none: the machine's files stay as
# they are. Another user must have a range of their own (see
# need_subordinate_ids).
with_ids() {
    if [ "$(id -u)" -ne 0 ] || { grep -q '^root:' /etc/subuid && grep -q '^root:' /etc/subgid; } 2>/dev/null; then
        "$@"
        return
    fi
    local first ids status=0
    first=$(awk -F: 'BEGIN { end = 100000 } $2 + $3 > end { end = $2 + $3 } END { print end }' \
        /etc/subuid /etc/subgid 2>/dev/null)
    ids=$(mktemp "${TMPDIR:-/tmp}/railshow-ids.XXXXXX")
    echo "root:$first:65536" >"$ids"
    # shellcheck disable=SC2016 # the inner shell's arguments
    unshare --mount --propagation private -- sh -c \
        'mount --bind "$0" /etc/subuid && mount --bind "$0" /etc/subgid && exec "$@"' "$ids" "$@" || status=$?
    rm -f "$ids"
    return "$status"
}

# Fails, saying what to do, for a user other than root without a range of
# subordinate ids.
need_subordinate_ids() {
    [ "$(id -u)" -eq 0 ] && return
    { grep -q "^$(id -un):" /etc/subuid && grep -q "^$(id -un):" /etc/subgid; } 2>/dev/null && return
    echo "$(id -un) has no subordinate ids in /etc/subuid and /etc/subgid;" \
        "as root: usermod --add-subuids 100000-165535 --add-subgids 100000-165535 $(id -un)" >&2
    return 1
}

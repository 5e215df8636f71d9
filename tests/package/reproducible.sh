#!/usr/bin/env bash
# Builds the packages twice with scripts/package, one build after the other,
# in scratch folders at different depths, under different time zones,
# locales and umasks, and fails unless the two give the same bytes: both
# .deb files and the source package. The timestamps come from
# debian/changelog (SOURCE_DATE_EPOCH), and no build path may reach them.
#
#   tests/package/reproducible.sh WORKDIR
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$1
rm -rf "$work"
mkdir -p "$work/tmp" "$work/other/scratch/folder"

build() {
    local name=$1 tmp=$2 mask=$3
    shift 3
    echo "== build $name: $(date -u '+%F %T') UTC, TMPDIR=$tmp, umask $mask, $* =="
    (umask "$mask" && env TMPDIR="$tmp" "$@" "$source_dir/scripts/package" --out "$work/$name")
}
build first "$work/tmp" 022 TZ=UTC LC_ALL=C.UTF-8
build second "$work/other/scratch/folder" 002 TZ=Pacific/Kiritimati LC_ALL=C

status=0
for file in "$work"/first/*.{deb,dsc,tar.xz}; do
    name=${file##*/}
    first=$(sha256sum <"$file")
    second=$(sha256sum <"$work/second/$name")
    echo "$name: first build  ${first%% *}"
    echo "$name: second build ${second%% *}"
    if [ "$first" != "$second" ]; then
        status=1
        echo "$name differs between the two builds" >&2
        if command -v diffoscope >/dev/null; then
            diffoscope "$file" "$work/second/$name" >&2 || true
        else
            echo "(diffoscope shows how: apt-get install diffoscope)" >&2
        fi
    fi
done
exit "$status"

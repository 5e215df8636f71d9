# shellcheck shell=bash
# Sourced by scripts/cross and scripts/chroot-test: the fixed runs of the show,
# whose bytes must be the same wherever the program is built, and the host's
# own build that plays them first. Inside a chroot only play_fixed_runs is
# used, with bash and coreutils alone.

# The draws, the option and the screen size of each, and a name to report
# them by. 0.3 as the first draw gives 16 cars, which x87 arithmetic once
# made 15.
fixed_runs=(
    "return|0.3,0.9,0.25||80|24"
    "passengers|0.7,0.2,0.1|-a|132|43"
    "short|0.15,0.6,0.5|-l|80|24"
    "flight|0.55,0.1,0.9|-F|100|30"
)
run_names=()
for run in "${fixed_runs[@]}"; do run_names+=("${run%%|*}"); done

# Plays each fixed run of the program $1 into a file in $4, with the test
# library $2 fixing the clock and the draws and skipping the pauses, and the
# terminal descriptions in $3; the rest is the emulator's command, if any.
play_fixed_runs() {
    local program=$1 testlib=$2 terminfo=$3 out=$4 emulator=("${@:5}") run name draws option cols lines
    mkdir -p "$out"
    local preload=(env "LD_PRELOAD=$testlib")
    # qemu hands the preload to the target's loader, not to its own.
    [ "${#emulator[@]}" -gt 0 ] && preload=(env -u LD_PRELOAD "${emulator[@]}" -E "LD_PRELOAD=$testlib")
    for run in "${fixed_runs[@]}"; do
        IFS='|' read -r name draws option cols lines <<<"$run"
        local args=()
        [ -n "$option" ] && args=("$option")
        TERM=xterm-256color TERMINFO=$terminfo COLUMNS="$cols" LINES="$lines" LC_ALL=C \
            RAILSHOW_TEST_DRAWS="$draws" RAILSHOW_TEST_TIME=1700000000 \
            "${preload[@]}" "$program" "${args[@]}" >"$out/$name" </dev/null
    done
}

# One sha256 over the fixed runs' bytes in folder $1, in order.
run_digest() {
    (cd "$1" && cat "${run_names[@]}") | sha256sum | cut -d' ' -f1
}

# Whether the fixed runs in folder $1 are the host's; names those that differ.
same_as_host() {
    local name same=0
    for name in "${run_names[@]}"; do
        if ! cmp -s "$host/fixed-runs/$name" "$1/$name"; then
            echo "$1: the fixed run '$name' differs from the host's" >&2
            same=1
        fi
    done
    return "$same"
}

# The fixed runs in folder $1 against the host's, in words for a report;
# fails when they differ.
compared_with_host() {
    if same_as_host "$1"; then
        echo "fixed runs $(run_digest "$1") identical to the host's"
    else
        echo "fixed runs $(run_digest "$1"), DIFFERENT from the host's $(run_digest "$host/fixed-runs")"
        return 1
    fi
}

# A build folder $1 of this work tree set up afresh, with the rest as cmake's
# arguments; warnings are errors in CI.
configure() {
    local dir=$1 werror=OFF
    shift
    [ "${CI:-}" = "true" ] && werror=ON
    cmake --fresh -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAILSHOW_WERROR="$werror" "$@" >"$dir.configure.log" 2>&1 || {
        cat "$dir.configure.log" >&2
        return 1
    }
}

# The host's program, test library and pinned terminal descriptions in
# build/cross/host, and its fixed runs in build/cross/host/fixed-runs, played
# on those descriptions, as every other build's are. One at a time: every
# caller shares the host's build. $1 is the number of jobs.
host=$PWD/build/cross/host
host_fixed_runs() {
    mkdir -p build/cross
    (
        flock 9
        configure "$host"
        cmake --build "$host" -j "$1" --target railshow railshow_testlib railshow_terminfo >"$host.build.log" 2>&1 || {
            tail -n 40 "$host.build.log" >&2
            exit 1
        }
        play_fixed_runs "$host/railshow" "$host/tests/harness/railshow_testlib.so" "$host/terminfo" "$host/fixed-runs"
    ) 9>build/cross/host.lock
}

# Sourced by scripts/play and scripts/test: makes sure the tools and libraries
# they need are there, installing Debian packages when this machine lets us,
# and otherwise naming exactly what is missing.
#
# Usage: need "<check command>" <debian-package> ...   (pairs), then need_done.

missing_packages=()
missing_checks=()

need() {
    while [ "$#" -ge 2 ]; do
        if ! eval "$1" >/dev/null 2>&1; then
            missing_packages+=("$2")
            missing_checks+=("$1")
        fi
        shift 2
    done
}

can_install() {
    command -v apt-get >/dev/null 2>&1 || return 1
    [ "$(id -u)" -eq 0 ] && return 0
    command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null
}

need_done() {
    [ "${#missing_packages[@]}" -eq 0 ] && return 0
    if can_install; then
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
        echo "Installing Debian packages: ${missing_packages[*]}" >&2
        $sudo apt-get update -qq >&2 || true
        if DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing_packages[@]}" >&2; then
            local still=()
            local i
            for i in "${!missing_checks[@]}"; do
                eval "${missing_checks[$i]}" >/dev/null 2>&1 || still+=("${missing_packages[$i]}")
            done
            [ "${#still[@]}" -eq 0 ] && return 0
            missing_packages=("${still[@]}")
        fi
    fi
    echo "railshow: missing: ${missing_packages[*]}" >&2
    echo "Install them (Debian: sudo apt-get install ${missing_packages[*]}) and run this again." >&2
    exit 1
}

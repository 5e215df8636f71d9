# shellcheck shell=bash
# Sourced by scripts/play, scripts/test and scripts/package: makes sure the
# tools and libraries they need are there, installing Debian packages when this
# machine lets us, and otherwise naming exactly what is missing.
#
# Usage: need "<check command>" <debian-package> ...   (pairs), then need_done,
# or install_missing for tools the caller can do without.
# A check may be `installed <debian-package>` where there is no command or
# pkg-config file to look for.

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

installed() {
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

can_install() {
    command -v apt-get >/dev/null 2>&1 || return 1
    [ "$(id -u)" -eq 0 ] && return 0
    command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null
}

# Installs what need found missing. When it cannot, returns 1 and leaves the
# packages still missing in missing_packages.
install_missing() {
    [ "${#missing_packages[@]}" -eq 0 ] && return 0
    can_install || return 1
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
    echo "Installing Debian packages: ${missing_packages[*]}" >&2
    $sudo apt-get update -qq >&2 || true
    # Waits for a dpkg lock held by another install rather than failing at once.
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        "${missing_packages[@]}" >&2 || return 1
    local still=() still_checks=()
    local i
    for i in "${!missing_checks[@]}"; do
        if ! eval "${missing_checks[$i]}" >/dev/null 2>&1; then
            still+=("${missing_packages[$i]}")
            still_checks+=("${missing_checks[$i]}")
        fi
    done
    missing_packages=("${still[@]}")
    missing_checks=("${still_checks[@]}")
    [ "${#missing_packages[@]}" -eq 0 ]
}

need_done() {
    install_missing && return 0
    echo "railshow: missing: ${missing_packages[*]}" >&2
    echo "Install them (Debian: sudo apt-get install ${missing_packages[*]}) and run this again." >&2
    exit 1
}

#!/usr/bin/env bash
# Runs Velquin on this machine against the local devserver.
#   scripts/run.sh [--system-wide] [devserver options]   e.g. scripts/run.sh --device-limit 2
# --system-wide (root only) builds a network namespace of its own and runs
# the engine service (velquin-engined), the devserver and the app inside it,
# so the app uses the system-wide mode and its kill switch there; this
# machine's own traffic is never captured or firewalled.
# Installs what is missing, builds the dev preset, starts the devserver when
# none answers on its port, then the app. Without a display it starts Xvfb
# (and trayer for a tray); without a Secret Service it runs the app in its
# own D-Bus session with an unlocked gnome-keyring. Ctrl-C stops everything
# this script started.
set -euo pipefail
cd "$(dirname "$0")/.."

port=8787
system_wide=0
args=()
for arg in "$@"; do
    if [ "$arg" = "--system-wide" ]; then system_wide=1; else args+=("$arg"); fi
done
for ((i = 0; i < ${#args[@]}; i++)); do
    [ "${args[$i]}" = "--port" ] && [ $((i + 1)) -lt ${#args[@]} ] && port=${args[$((i + 1))]}
done
base="http://127.0.0.1:$port"
bin=build/dev/bin

scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev

# Each process this script starts leads its own process group, so stopping
# it also stops what it spawned (the D-Bus session and keyring daemon).
started=()
stop_all() {
    trap - EXIT INT TERM
    # Newest first, each waited for, so the app still has its display and
    # devserver while it shuts down.
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        kill -- "-${started[$i]}" 2>/dev/null || true
        wait "${started[$i]}" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 -- "-${started[$i]}" 2>/dev/null || break
            sleep 0.1
        done
    done
}
trap stop_all EXIT
trap 'exit 130' INT TERM

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

if [ "$system_wide" = 1 ]; then
    [ "$(id -u)" = 0 ] || { echo "run: --system-wide needs root: it builds a network namespace" >&2; exit 1; }
    world="velquin-run-$$"
    state=$(mktemp -d)
    ip netns add "$world"
    trap 'stop_all; ip netns delete "$world" 2>/dev/null; rm -rf "$state"' EXIT
    ip -n "$world" link set lo up
    echo "run: --system-wide: the engine service, the devserver and the app run inside the network"
    echo "run: namespace $world; the firewall rules live there only, never in this machine's own"
    setsid ip netns exec "$world" "$bin/velquin-engined" --namespace-only --group= \
        --socket "$state/engine.sock" --state-dir "$state" &
    started+=($!)
    for _ in $(seq 50); do [ -S "$state/engine.sock" ] && break; sleep 0.1; done
    [ -S "$state/engine.sock" ] || { echo "run: the engine service did not start" >&2; exit 1; }
    # The rest of this script again, inside the namespace.
    setsid env VELQUIN_ENGINE_SOCKET="$state/engine.sock" \
        ip netns exec "$world" "$0" "${args[@]}" &
    started+=($!)
    wait "${started[-1]}"
    exit
fi

if answers "$port"; then
    echo "run: something already answers on $base; using it as the devserver"
else
    setsid "$bin/velquin-devserver" "${args[@]}" &
    started+=($!)
    for _ in $(seq 50); do answers "$port" && break; sleep 0.2; done
    answers "$port" || { echo "run: the devserver did not start" >&2; exit 1; }
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    display=99
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
        display=$((display + 1))
    done
    echo "run: no display, starting Xvfb on :$display and trayer for a tray"
    setsid Xvfb ":$display" -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
    started+=($!)
    export DISPLAY=":$display"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
    setsid trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
    started+=($!)
fi

export VELQUIN_API_BASE_URL="$base"
export VELQUIN_WEB_BASE_URL="$base"

has_secret_service() {
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] &&
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q 'boolean true'
}

if has_secret_service; then
    setsid "$bin/velquin" &
    started+=($!)
else
    # A keyring of its own for this machine, unlocked by a random password
    # kept readable by this user only.
    secret_dir="$HOME/.velquin-dev"
    password_file="$secret_dir/keyring-password"
    mkdir -p "$secret_dir"
    if [ ! -s "$password_file" ]; then
        (umask 077 && head -c 32 /dev/urandom | base64 >"$password_file")
    fi
    chmod 600 "$password_file"
    echo "run: no Secret Service, running the app in its own D-Bus session with gnome-keyring"
    # shellcheck disable=SC2016 # expanded by the inner shell
    VELQUIN_KEYRING_PASSWORD_FILE="$password_file" setsid dbus-run-session -- bash -c '
        gnome-keyring-daemon --unlock --components=secrets <"$VELQUIN_KEYRING_PASSWORD_FILE" >/dev/null
        exec "$0"' "$bin/velquin" &
    started+=($!)
fi
echo "run: Velquin is running against $base (Ctrl-C stops it)"
wait "${started[-1]}"

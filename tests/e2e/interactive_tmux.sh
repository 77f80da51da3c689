#!/bin/sh
# Plays `trellis --interactive` in a real terminal, as a person would: tmux runs it, send-keys
# types, capture-pane reads the screen. Launch, a typo, the main menu, its Play button by number,
# level selection, quit; then a second run ended by Ctrl-D. Exit 77 (skipped) without tmux.
#   interactive_tmux.sh TRELLIS DATA_DIR
set -u
TRELLIS=$1
DATA=$2
if ! command -v tmux >/dev/null 2>&1; then
    echo "skipped: tmux is not on PATH (apt-get install tmux to run this test)"
    exit 77
fi

# A server of our own (not the developer's), without their configuration, its socket in a short
# temporary path (socket paths are limited to about 100 bytes); panes stay readable after trellis
# exits.
TMUX_DIR=$(mktemp -d "${TMPDIR:-/tmp}/trellis-tmux.XXXXXX") || exit 1
SOCKET="$TMUX_DIR/socket"
CONF="$TMUX_DIR/tmux.conf"
tmux_() { tmux -S "$SOCKET" -f "$CONF" "$@"; }
cleanup() { tmux_ kill-server >/dev/null 2>&1; rm -f "$SOCKET"; }
trap 'cleanup; rm -rf "$TMUX_DIR"' EXIT
trap 'exit 1' INT TERM
rm -rf "$DATA"
mkdir -p "$(dirname "$DATA")"
printf 'set -g remain-on-exit on\nset -g history-limit 20000\n' >"$CONF"

screen_text() { tmux_ capture-pane -p -J -S - -t play; }

fail() {
    echo "FAILED: $1"
    echo "--- the terminal ---"
    screen_text
    exit 1
}

# Polls the terminal until it shows the fixed text $1 at least $2 times (default 1): waiting for
# the process, not measuring it. At most 300 polls of 0.1 s.
wait_for() {
    want=${2:-1}
    i=0
    while [ "$i" -lt 300 ]; do
        n=$(screen_text | grep -c -F -- "$1")
        [ "$n" -ge "$want" ] && return 0
        sleep 0.1
        i=$((i + 1))
    done
    fail "the terminal never showed '$1' ($want times)"
}

type_line() { tmux_ send-keys -t play -l -- "$1" && tmux_ send-keys -t play Enter; }

start() {
    cleanup
    tmux_ new-session -d -s play -x 160 -y 50 \
        "\"$TRELLIS\" --interactive --data-dir \"$DATA\"; echo \"trellis exited with \$?\"" ||
        fail "tmux could not start a session"
}

# --- a short journey, ended by quit ---
start
wait_for "screen: StartupLoading"
wait_for "trellis> "

type_line "jump"
wait_for "error: unknown command 'jump'; type help for the list of commands"
wait_for "trellis> " 2

type_line "wait-scene MainMenu"
wait_for "scene: StartupLoading -> MainMenu"
wait_for "trellis> " 3
screen_text | grep -q -F 'Title: text "Main Menu"' || fail "the main menu dump has no title"

# The Play button by the number the dump gives it.
play=$(screen_text | sed -n 's/^ *LevelSelectionButton: button \([0-9][0-9]*\).*/\1/p' | tail -n 1)
[ -n "$play" ] || fail "the main menu dump shows no LevelSelectionButton"
type_line "$play"
wait_for "press: Canvas/LevelSelectionButton (button $play)"
wait_for "trellis> " 4

type_line "wait-scene LevelSelection"
wait_for "scene: Loading -> LevelSelection"
wait_for "screen: LevelSelection"
wait_for "trellis> " 5

type_line "quit"
wait_for "trellis exited with 0"
screen_text | grep -q -F "summary: scenes StartupLoading -> MainMenu -> Loading -> LevelSelection" ||
    fail "no summary of the scenes visited"
screen_text | grep -q -F "summary: passed, 0 expectations met, ended in LevelSelection" || fail "no passing summary"

# --- Ctrl-D at the prompt ends the run with its summary, too ---
start
wait_for "trellis> "
tmux_ send-keys -t play C-d
wait_for "trellis exited with 0"
screen_text | grep -q -F "end of input: the run ends" || fail "the end of input was not told"
screen_text | grep -q -F "summary: passed, 0 expectations met, ended in StartupLoading" || fail "no summary after Ctrl-D"

echo "passed: trellis --interactive played through tmux"

#!/bin/sh
# Plays `trellis --interactive` in a real terminal, as a person would: tmux runs it, send-keys
# types, capture-pane reads the screen. From launch to a won level 0 by button numbers, the stick
# and walk-to alone (and a typo on the way), then quit; then a second run ended by Ctrl-D.
# Exit 77 (skipped) without tmux.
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
        "\"$TRELLIS\" --interactive --network none --data-dir \"$DATA\"; echo \"trellis exited with \$?\"" ||
        fail "tmux could not start a session"
}

# Presses the button named $1 by the number the last dump gives it; $2 is its path in the press line.
press_named() {
    n=$(screen_text | sed -n "s/^ *$1: button \([0-9][0-9]*\).*/\1/p" | tail -n 1)
    [ -n "$n" ] || fail "no dump shows a button $1"
    type_line "$n"
    wait_for "press: $2 (button $n)"
}

# --- from launch to a won level 0, typing only button numbers, the stick and walk-to ---
# The clock runs on by itself until each screen settles: no wait is ever typed.
start
wait_for "trellis> "
# A fresh install opens on the age screen: the slider is set with a call, then Submit.
screen_text | grep -q -F "screen: AgeGate" || fail "the first screen is not the age screen"
type_line "call AgeCanvas/AgeScreen/AgeSlider Slider.SetValue 14"
wait_for 'AgeText: text "14"'
press_named SubmitButton AgeCanvas/AgeScreen/SubmitButton
# Two prompts of the age screen (its first dump, after the call), the third after the main menu's.
wait_for "trellis> " 3
screen_text | grep -q -F "screen: StartupLoading" && fail "the loading screen was shown instead of the main menu"
screen_text | grep -q -F 'Title: text "Main Menu"' || fail "the first screen is not the main menu"
screen_text | grep -q -F "WelcomeBonusDialog" || fail "the welcome bonus is not on the first screen"

type_line "jump"
wait_for "error: unknown command 'jump'; type help for the list of commands"
wait_for "trellis> " 4

press_named ClaimButton Canvas/WelcomeBonusDialog/ClaimButton
wait_for "trellis> " 5
screen_text | grep -q -F 'CoinsText: text "500"' || fail "the coin count-up didn't end before the prompt"

press_named LevelSelectionButton Canvas/LevelSelectionButton
wait_for "screen: LevelSelection"
wait_for "trellis> " 6

press_named StartButton Canvas/LevelSelectionPanel/StartButton
wait_for "screen: GamePlay"
wait_for "trellis> " 7
press_named OkButton ObjectiveCanvas/ObjectiveScreen/OkButton
wait_for "trellis> " 8

type_line "stick 0 1 0.5"
wait_for "stick: released; Player moved from"
wait_for "trellis> " 9
n=9
for target in SchoolGate Library Gym; do
    type_line "walk-to Level0/$target"
    wait_for "walk-to: Player arrived at Level0/$target"
    n=$((n + 1))
    wait_for "trellis> " "$n"
done
wait_for "pref: UnlockedLevelsCount = 1"
wait_for 'Title: text "Level Complete!"'

type_line "quit"
wait_for "trellis exited with 0"
screen_text | grep -q -F "summary: scenes AgeGate -> StartupLoading -> MainMenu -> Loading -> LevelSelection -> Loading -> GamePlay" ||
    fail "no summary of the scenes visited"
screen_text | grep -q -F "summary: passed, 0 expectations met, ended in GamePlay" || fail "no passing summary"
screen_text | grep -q -E "\] screen: (StartupLoading|Loading)(,|$)" && fail "a loading screen was shown at the prompt"

# --- Ctrl-D at the prompt ends the run with its summary, too ---
start
wait_for "trellis> "
tmux_ send-keys -t play C-d
wait_for "trellis exited with 0"
screen_text | grep -q -F "end of input: the run ends" || fail "the end of input was not told"
screen_text | grep -q -F "summary: passed, 0 expectations met, ended in MainMenu" || fail "no summary after Ctrl-D"

echo "passed: trellis --interactive played through tmux"

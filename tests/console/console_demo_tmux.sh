#!/bin/bash
# End-to-end test of the console demo in a real terminal (tmux): keys are
# typed, the pane is captured with its colours, the line editor is used,
# and after a normal end and after a runtime error the terminal must be
# back in its normal modes with the report visible.
set -u
demo="$1"
run=0
sock="tavril-console-$$-$run"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
fail() { echo "FAIL: $*"; echo "--- pane:"; tm capture-pane -p -t d 2>/dev/null; tm kill-server 2>/dev/null; exit 1; }
trap 'tm kill-server 2>/dev/null' EXIT

command -v tmux >/dev/null || { echo "FAIL: tmux is not installed (scripts/setup.sh installs it)"; exit 1; }

# Waits until the pane shows the text (at most 5 seconds).
wait_for() {
  for _ in $(seq 50); do
    tm capture-pane -p -t d 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "no \"$1\" on the screen"
}

# Each run gets its own tmux server.
start() {
  tm kill-server 2>/dev/null
  run=$((run + 1))
  sock="tavril-console-$$-$run"
  tm new-session -d -s d -x 80 -y 25 "env TERM=screen-256color sh -c '\"$demo\" $*; echo EXIT=\$?; stty -a; sleep 60'" \
    || fail "tmux did not start"
  tm set-option -g escape-time 0 >/dev/null
  tm set-option -g remain-on-exit on >/dev/null
}

# --- keys, colours, line editor, normal end ---
start
wait_for "TAVRIL32 console demo"
tm send-keys -t d a F1 Up C-Left M-x F12 Escape
wait_for "Esc  (0x1B)"
screen="$(tm capture-pane -p -t d)"
for text in "'a'  (0x61)" "F1  (0, 0x3B)" "Up  (0, 0x48)" "Ctrl-Left  (0, 0x73)" "Alt-X  (0, 0x2D)" "F12  (0, 0x86)" \
            "╔═ Keys ═" "colour 15"; do
  grep -qF -- "$text" <<<"$screen" || fail "missing \"$text\""
done
# Colours: the title bar black on cyan, the key window bright yellow on blue.
colours="$(tm capture-pane -p -e -t d)"
grep -q $'\e\\[30m\e\\[46m TAVRIL32' <<<"$colours" || fail "title bar colours"
grep -q $'\e\\[93m.*\'a\'  (0x61)' <<<"$colours" || fail "key window colours"
grep -q $'\e\\[44m' <<<"$colours" || fail "blue background"

tm send-keys -t d Enter
wait_for "Your name:"
tm send-keys -t d "Wor" BSpace "rld" Left Enter
wait_for "Hello, World! Press a key to end."
tm send-keys -t d x
wait_for "EXIT=0"
after="$(tm capture-pane -p -t d)"
grep -q -- " icanon" <<<"$after" || fail "terminal left without canonical input"
grep -q -- " echo " <<<"$after" || fail "terminal left without echo"
grep -qF "Keys" <<<"$after" && fail "the alternate screen was not left"

# --- a runtime error: the report shows on the restored terminal ---
start --error 204
wait_for "EXIT=204"
after="$(tm capture-pane -p -t d)"
grep -q "Runtime error 204 at" <<<"$after" || fail "runtime error report not visible"
grep -q -- " icanon" <<<"$after" || fail "terminal left raw after the runtime error"
grep -qF "TAVRIL32 console demo" <<<"$after" && fail "the alternate screen was not left after the runtime error"

# --- SIGTERM while running: the terminal is restored ---
start
wait_for "TAVRIL32 console demo"
pid="$(pgrep -n -f "$demo")" || fail "demo process not found"
kill -TERM "$pid"
wait_for "EXIT=143"
after="$(tm capture-pane -p -t d)"
grep -q -- " icanon" <<<"$after" || fail "terminal left raw after SIGTERM"
# --- Ctrl-Z under a job-control shell: the shell's screen comes back, and
# after fg the console draws itself again and goes on reading keys ---
tm kill-server 2>/dev/null
run=$((run + 1))
sock="tavril-console-$$-$run"
tm new-session -d -s d -x 80 -y 25 "env TERM=screen-256color PS1='prompt> ' bash --norc --noprofile -i" \
  || fail "tmux did not start"
tm set-option -g escape-time 0 >/dev/null
wait_for "prompt>"
tm send-keys -t d "\"$demo\"" Enter
wait_for "TAVRIL32 console demo"
tm send-keys -t d C-z
wait_for "Stopped"
tm capture-pane -p -t d | grep -qF "TAVRIL32 console demo" && fail "still on the console's screen after Ctrl-Z"
tm send-keys -t d "stty -a | grep -o ' icanon'; fg" Enter
wait_for "TAVRIL32 console demo"
tm send-keys -t d q
wait_for "'q'  (0x71)"
tm send-keys -t d Enter Enter x
sleep 0.5
tm send-keys -t d 'echo DONE-$?' Enter
wait_for "DONE-0"
echo "PASS"

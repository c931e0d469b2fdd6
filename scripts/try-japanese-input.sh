#!/usr/bin/env bash
# Tries Japanese input for real, with no desktop needed: fcitx5 with mozc on a virtual display
# (Xvfb) and a D-Bus session of their own, the demo program's window typed into with xdotool as
# a person types. Not part of the tests: it needs the packages below and a few seconds of real time.
#   yamada, Space, Return into the name box (HD_Name, which turns the input method on) -> 山田
#   tanaka, then a click into the memo box: the composition stays in the name box  -> 山田たなか
#   123-4, Return into the memo box (HD_Memo)  -> １２３－４ (mozc's minus sign, as CP932 holds it)
#   a click into the code box (IMEMode 3) turns the input method off
# Run it from a normal account (with sudo rights the first time): mozc does not run as root.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."

if [ "${1:-}" != --in-session ]; then
  if ((EUID == 0)); then
    echo "run this from a normal account: mozc, the Japanese input method, refuses to run as root" >&2
    echo "(the account needs sudo rights the first time, to install the packages)." >&2
    exit 1
  fi
  bash scripts/deps.sh qt6-base-dev fonts-ipafont-gothic xvfb xdotool dbus-bin \
    fcitx5 fcitx5-mozc fcitx5-frontend-qt6
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF -DQX_QT=ON >/dev/null
  cmake --build build -j "$(nproc)" --target qx_demo
  # fcitx5 and the demo find each other on the session bus: a bus of this run only.
  exec dbus-run-session -- bash "$self" --in-session
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  # mozc's server outlives fcitx5; the one of this run is known by the settings folder it was given.
  for p in $(pgrep -u "$(id -u)" -x mozc_server); do
    if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "XDG_CONFIG_HOME=$work/config"; then
      kill "$p" 2>/dev/null || true
    fi
  done
  wait 2>/dev/null || true
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*" >&2
  echo "logs: $work (kept)" >&2
  KEEP=1
  exit 1
}
# Polls `cond` (a command) for up to $1 tenths of a second.
wait_for() {
  local n=$1
  shift
  for ((i = 0; i < n; ++i)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 100 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# A configuration of this run only (the account's own fcitx5 and mozc settings stay as they are):
# mozc in the input method list, after the keyboard it falls back to when turned off.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/fcitx5"
cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
EOF
# One input state for every window, so that turning mozc on holds whatever box has the focus.
cat >"$XDG_CONFIG_HOME/fcitx5/config" <<'EOF'
[Behavior]
ShareInputState=All
EOF

export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx GTK_IM_MODULE=fcitx
fcitx5 --replace >"$work/fcitx5.log" 2>&1 &
pids+=($!)
# Asked before fcitx5 holds its bus name, fcitx5-remote would have the bus start a second one.
has_fcitx5() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 | grep -q 'boolean true'
}
wait_for 100 has_fcitx5 || fail "fcitx5 did not come up (see fcitx5.log)"

exe=$(find build -name qx_demo -type f -perm -u+x -print | head -n 1)
[ -n "$exe" ] || fail "qx_demo was not built"
export QX_DEMO_DUMP="$work/boxes.txt"
"$exe" >"$work/demo.log" 2>&1 &
demo=$!
pids+=("$demo")
wait_for 100 xdotool search --onlyvisible --pid "$demo" || fail "the demo's window did not show"
win=$(xdotool search --onlyvisible --pid "$demo" | head -n 1)
# No window manager runs: the window is given the keyboard focus directly.
xdotool windowfocus --sync "$win"
sleep 1

# A click in a box puts the focus there (twips / 15 = pixels, below a menu bar of ~20 pixels).
click_box() {
  xdotool mousemove --window "$win" "$1" "$2" click 1
  sleep 0.5
}
# fcitx5-remote answers 2 while the input method is on, 1 while it is off.
expect_input_method() {
  wait_for 30 bash -c "[ \"\$(fcitx5-remote)\" = $1 ]" || fail "$2"
}

# The name box (IMEMode 4) turns mozc on by itself when it takes the focus.
click_box 200 72   # HD_Name: 1380, 600, 3315 x 360 twips
expect_input_method 2 "the name box (IMEMode 4) did not turn the input method on"
echo "input method: $(fcitx5-remote -n)"
xdotool type --delay 80 yamada
sleep 0.5
xdotool key --delay 300 space Return
sleep 1
# Still being composed when the memo box is clicked: what was composed stays in the name box.
xdotool type --delay 80 tanaka
sleep 0.5

click_box 130 250  # HD_Memo: 240, 3060, 3675 x 735 twips
xdotool type --delay 80 123-4
sleep 0.5
xdotool key Return
sleep 1

# The code box (IMEMode 3) turns it off.
click_box 110 40   # HD_Code: 1380, 120, 1215 x 360 twips
expect_input_method 1 "the code box (IMEMode 3) did not turn the input method off"

# The end command (menu 終了, entry 終了) ends the program, and the demo writes its boxes.
xdotool key alt+f
sleep 0.5
xdotool key Return
wait_for 100 bash -c "! kill -0 $demo" || fail "the demo did not end through its end command"
[ -s "$QX_DEMO_DUMP" ] || fail "the demo wrote no box texts"

box() { awk -F '\t' -v n="$1" '$1 == n { print $2 }' "$QX_DEMO_DUMP"; }
echo "boxes:"
cat "$QX_DEMO_DUMP"
ok=1
check() {
  local got
  got=$(box "$1")
  if [ "$got" = "$2" ]; then
    echo "ok   $1 holds $2"
  else
    echo "FAIL $1 holds '$got' ($(printf %s "$got" | od -An -tx1 | tr -s ' ')), expected '$2'" >&2
    ok=0
  fi
}
check HD_Name 山田たなか
check HD_Memo １２３－４
check HD_Code ""
((ok)) || fail "a box does not hold what was typed"
echo "Japanese input works: mozc's text reached the boxes."

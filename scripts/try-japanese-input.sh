#!/usr/bin/env bash
# Tries Japanese input for real, with no desktop needed: fcitx5 with mozc on a virtual display
# (Xvfb) and a D-Bus session of their own, the demo program's window typed into with xdotool as
# a person types. Not part of the tests: it needs the packages below and a few seconds of real time.
#   yamada, Space, Return into the name box (HD_Name, which turns the input method on) -> 山田
#   tanaka, then a click into the memo box: the composition stays in the name box  -> 山田たなか
#   123-4, Return into the memo box (HD_Memo)  -> １２３－４ (mozc's minus sign, as CP932 holds it)
#   a click into the code box (IMEMode 3) turns the input method off
# then Walnu, the customer master, on a copy of its sample data, two customers appended with their
# names typed through mozc and one picked from its list and renamed:
#   1ban, Space, Return into the name -> the reading 1ﾊﾞﾝ (digits single-byte, not lost)
#   yama/da, Space, Return (mozc writes the / as ・)      -> the reading ﾔﾏ･ﾀﾞ
#   F2, Return (the list's first customer), then ka in the name box: mozc is on there, the name
#   gets か and no Latin ka reaches the name or its reading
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
  cmake --build build -j "$(nproc)" --target qx_demo walnu walnu_sample_data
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
  # What the screen showed then, when imagemagick is there to take it.
  if [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
    import -window root "$work/failed.png" 2>/dev/null || true
  fi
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
# fcitx5's own defaults otherwise: an input state per window, as a user's desktop has it, so that a
# box's mode must reach the window that holds the keyboard.

export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx GTK_IM_MODULE=fcitx
fcitx5 --replace >"$work/fcitx5.log" 2>&1 &
pids+=($!)
# Asked before fcitx5 holds its bus name, fcitx5-remote would have the bus start a second one.
has_fcitx5() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 | grep -q 'boolean true'
}
wait_for 100 has_fcitx5 || fail "fcitx5 did not come up (see fcitx5.log)"

# Starts a program (its log in the run's folder) and gives its window the keyboard: no window
# manager runs. Sets `program` to its process and `win` to its window.
start() {
  local log=$1
  shift
  "$@" >"$work/$log.log" 2>&1 &
  program=$!
  pids+=("$program")
  wait_for 100 xdotool search --onlyvisible --pid "$program" || fail "$log's window did not show"
  win=$(xdotool search --onlyvisible --pid "$program" | head -n 1)
  xdotool windowfocus --sync "$win"
  sleep 1
}

exe=$(find build -name qx_demo -type f -perm -u+x -print | head -n 1)
[ -n "$exe" ] || fail "qx_demo was not built"
export QX_DEMO_DUMP="$work/boxes.txt"
start demo "$exe"
demo=$program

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
if ((ok)); then
  echo "Japanese input works: mozc's text reached the demo's boxes."
else
  echo "FAIL a box of the demo does not hold what was typed; Walnu is tried all the same" >&2
fi

# Walnu in a folder of its own: the program, its help text and the sample customers.
folder="$work/walnu"
mkdir -p "$folder"
cp build/apps/customer/walnu "$folder/"
cp build/apps/customer/AppOprtH-300.txt "$folder/" 2>/dev/null || cp apps/customer/AppOprtH-300.txt "$folder/"
build/apps/customer/walnu_sample_data "$folder" >/dev/null
start walnu "$folder/walnu"
walnu=$program
sleep 0.5  # the start-up tick opens the file and puts the cursor in the code box

# Keys to whatever window holds the keyboard: Walnu's own boxes, its list, its message boxes.
keys() {
  xdotool key --delay 200 "$@"
  sleep 0.5
}
typed() {
  xdotool type --delay 80 "$1"
  sleep 0.5
}
# A message box takes the keyboard; Return answers OK. With no window manager nobody gives the
# keyboard back to the main window when the box is gone (Qt's own box): the script does.
answer_box() {
  sleep 1
  keys Return
  xdotool windowfocus --sync "$win"
  sleep 0.5
}
# Appends a customer: code, the name typed through mozc (the keys given, converted and committed),
# then the other items, each required one with something in it.
append_customer() {
  typed "$1"  # four characters fill the code and move on to the name
  expect_input_method 2 "Walnu's name box (IMEMode 4) did not turn the input method on"
  typed "$2"
  keys space Return  # converts and commits
  keys Return        # the name is done; the reading derived from it
  keys Return        # the reading is kept as derived
  typed 1234567      # the postal code fills itself
  typed juusho
  keys Return Return # the address committed, then done
  keys Return        # no second address line
  typed tantou
  keys Return Return
  typed 03-1234-5678
  keys Return
  keys Return        # no fax: the customer is complete
  answer_box         # 伝票を発行します。
}
append_customer 9001 1ban
append_customer 9002 yama/da

file="$folder/WalnuCd.Fil"
[ -s "$file" ] || fail "Walnu wrote no customer file"
# A field of the record of a code: bytes of a 165-byte CP932 record, trailing blanks removed.
field() {
  LC_ALL=C grep -a "^1$1" "$file" | tail -n 1 | LC_ALL=C cut -b "$2" | iconv -f CP932 -t UTF-8 |
    sed 's/ *\r*$//'
}
name_of() { field "$1" 6-37; }
reading_of() { field "$1" 38-61; }
# Taken now: the customer picked below may be one of them.
name1=$(name_of 9001) reading1=$(reading_of 9001)
name2=$(name_of 9002) reading2=$(reading_of 9002)

# A customer picked from the list: the name box takes the focus with the input method on. The
# list's first line is the customer whose reading (then name) comes first, upper-cased, by bytes.
code=$(LC_ALL=C tr -d '\r' <"$file" |
  LC_ALL=C awk '/^1/ { print toupper(substr($0, 38, 24) substr($0, 6, 32)) substr($0, 2, 4) }' |
  LC_ALL=C sort | head -n 1 | LC_ALL=C cut -b 57-60)
keys F2
sleep 1
keys Return        # the first customer of the list, in the order of the readings
sleep 1
expect_input_method 2 "Walnu's name box after the list did not turn the input method on"
typed ka
keys Return        # commits か
keys F12
answer_box         # 次のレコードに移ります。
sleep 0.5

# Every write is on disk when its message shows: the file is read as it stands.
kill "$walnu" 2>/dev/null || true
echo "customers written (status, code, name, reading):"
LC_ALL=C tr -d '\r' <"$file" | LC_ALL=C grep -a "^1\(9001\|9002\|$code\)" | LC_ALL=C cut -b 1-61 |
  iconv -f CP932 -t UTF-8
check_field() {
  local got=$1 want=$2 what=$3
  if [ "$got" = "$want" ]; then
    echo "ok   $what is $want"
  else
    echo "FAIL $what is '$got', expected '$want'" >&2
    ok=0
  fi
}
check_field "$reading1" 1ﾊﾞﾝ "the reading of 1ban ($name1)"
check_field "$reading2" ﾔﾏ･ﾀﾞ "the reading of yama/da ($name2)"
echo "picked from the list: $code"
name=$(name_of "$code")
reading=$(reading_of "$code")
case "$name$reading" in
  *ka* | *KA*) echo "FAIL the name after the list took ka literally: '$name', reading '$reading'" >&2; ok=0 ;;
esac
case "$name" in
  *か*) echo "ok   the name after the list holds か: $name ($reading)" ;;
  *) echo "FAIL the name after the list is '$name' (reading '$reading'), expected it to hold か" >&2; ok=0 ;;
esac
((ok)) || fail "a box, a name or a reading does not hold what was typed (see above)"
echo "Walnu's readings hold what mozc converted."

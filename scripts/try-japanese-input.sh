#!/usr/bin/env bash
# Tries Japanese input for real, with no desktop needed: an input method with mozc (fcitx5, the
# default, or ibus: `try-japanese-input.sh ibus`) on a virtual display (Xvfb) and a D-Bus session
# of their own, the programs' windows typed into with xdotool as a person types. Not part of the
# tests: it needs the packages below and a minute or two of real time. BUILD names the build
# folder (default: build). Screenshots of each step are kept in SHOTS (default: a folder of the
# run, printed at the end).
#   the demo: yamada, Space, Return into the name box (HD_Name, which turns the input method on)
#     -> 山田; tanaka, then a click into the memo box: the composition stays in the name box
#     -> 山田たなか; kanji with a bare Shift tapped inside the composition, Space, Return -> 漢字
#     (a Shift lets nothing commit); 123-4, (kabu)yamada! (Shift for each bracket and the !),
#     Return into the memo box -> １２３－４（かぶ）やまだ！; a click into the code box (IMEMode 3)
#     turns the input method off
# then Walnu, the customer master, on a copy of its sample data:
#   1ban, Space, Return into a new customer's name -> the reading 1ﾊﾞﾝ (digits single-byte)
#   yama/da, Space, Return (mozc writes the / as ・)  -> the reading ﾔﾏ･ﾀﾞ
#   a third customer's address pasted from the desktop's clipboard (put there with xclip)
#   ten times: F2, Return (the list's first customer), then at once ka, Return in the name box:
#     mozc is on there every time, the name gets か and no Latin ka reaches it or its reading
#   with fcitx5: the clerk's own switch (Ctrl+Space) 0.2-0.9 s after a pick from the list, after
#     a help box closed and after a window switch back stands (IBM then typed reaches the name)
# then Hovak2, the item dictionary: ka, Return into its first box (IMEMode 6) right at its start
#   -> ｶ, read back through the desktop's clipboard (Ctrl+C, then xclip); with fcitx5, started
#   again: the clerk's own switch a moment after the start stands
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
  im=${1:-fcitx5}
  case "$im" in
    fcitx5) im_packages=(fcitx5 fcitx5-mozc fcitx5-frontend-qt6) ;;
    ibus) im_packages=(ibus ibus-mozc) ;;
    *) echo "usage: $0 [fcitx5|ibus]" >&2; exit 2 ;;
  esac
  bash scripts/deps.sh qt6-base-dev fonts-ipafont-gothic xvfb xdotool xclip dbus-bin imagemagick \
    "${im_packages[@]}"
  build=${BUILD:-build}
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF -DQX_QT=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" --target qx_demo walnu walnu_sample_data hovak2 hovak2_sample_data
  # The input method and the programs find each other on the session bus: a bus of this run only.
  exec dbus-run-session -- env BUILD="$build" bash "$self" --in-session "$im"
fi
im=$2
build=$BUILD

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  # mozc's server outlives its input method; the one of this run is known by the settings folder
  # it was given.
  for p in $(pgrep -u "$(id -u)" -x mozc_server); do
    if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "XDG_CONFIG_HOME=$work/config"; then
      kill "$p" 2>/dev/null || true
    fi
  done
  wait 2>/dev/null || true
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
shots=${SHOTS:-}
# A picture of the whole screen for a person to look at: $1 names it.
shot() {
  [ -n "$shots" ] || return 0
  import -window root "$shots/$1.png" 2>/dev/null || true
}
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

if [ -z "$shots" ]; then
  shots="$work/shots"
  KEEP=1
fi
mkdir -p "$shots"

# A configuration of this run only (the account's own input method and mozc settings stay as they
# are): mozc in the input method list, after the keyboard it falls back to when turned off.
export XDG_CONFIG_HOME="$work/config"
start_fcitx5() {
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
}

# ibus with mozc as its engine. ibus offers the programs no way to turn mozc on or off (its input
# contexts take no call from another connection): mozc is set to start on in each window, and a
# box with IMEMode 3 keeps the input method out by itself.
start_ibus() {
  mkdir -p "$XDG_CONFIG_HOME/mozc"
  cat >"$XDG_CONFIG_HOME/mozc/ibus_config.textproto" <<'EOF2'
engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
EOF2
  export QT_IM_MODULE=ibus XMODIFIERS=@im=ibus GTK_IM_MODULE=ibus
  ibus-daemon --xim --replace --panel=disable >"$work/ibus.log" 2>&1 &
  pids+=($!)
  # Set once ibus is up; `ibus engine NAME` answers failure even when it did set it.
  has_mozc() {
    ibus engine mozc-jp >/dev/null 2>&1 || true
    [ "$(ibus engine 2>/dev/null)" = mozc-jp ]
  }
  wait_for 300 has_mozc || fail "ibus did not come up with mozc (see ibus.log)"
}

case "$im" in
  fcitx5) start_fcitx5 ;;
  ibus) start_ibus ;;
esac
echo "input method: $im"

# Starts a program (its log in the run's folder) and gives its window the keyboard: no window
# manager runs. Sets `program` to its process and `win` to its window. `start` then lets it settle.
launch() {
  local log=$1
  shift
  "$@" >"$work/$log.log" 2>&1 &
  program=$!
  pids+=("$program")
  wait_for 100 xdotool search --onlyvisible --pid "$program" || fail "$log's window did not show"
  win=$(xdotool search --onlyvisible --pid "$program" | head -n 1)
  xdotool windowfocus --sync "$win"
}
start() {
  launch "$@"
  sleep 1
}

exe=$(find "$build" -name qx_demo -type f -perm -u+x -print | head -n 1)
[ -n "$exe" ] || fail "qx_demo was not built"
export QX_DEMO_DUMP="$work/boxes.txt"
start demo "$exe"
demo=$program

# A click in a box puts the focus there (twips / 15 = pixels, below a menu bar of ~20 pixels).
click_box() {
  xdotool mousemove --window "$win" "$1" "$2" click 1
  sleep 0.5
}
# fcitx5-remote answers 2 while the input method is on, 1 while it is off. ibus has no such
# question: there what the boxes hold tells.
expect_input_method() {
  [ "$im" = fcitx5 ] || return 0
  wait_for 30 bash -c "[ \"\$(fcitx5-remote)\" = $1 ]" || fail "$2"
}

# The name box (IMEMode 4) turns mozc on by itself when it takes the focus.
click_box 200 72   # HD_Name: 1380, 600, 3315 x 360 twips
expect_input_method 2 "the name box (IMEMode 4) did not turn the input method on"
xdotool type --delay 80 yamada
sleep 0.5
xdotool key --delay 300 space Return
sleep 1
# Still being composed when the memo box is clicked: what was composed stays in the name box.
xdotool type --delay 80 tanaka
sleep 0.5
shot demo-composing

click_box 130 250  # HD_Memo: 240, 3060, 3675 x 735 twips
xdotool type --delay 80 123-4
sleep 0.5
# A Shift for each bracket and the !, let through while mozc composes.
xdotool type --delay 80 '(kabu)yamada!'
sleep 0.5
shot demo-shift-in-composition
xdotool key Return
sleep 1

# A bare Shift tapped inside a composition leaves it to be converted. The right one: fcitx5 takes
# the left Shift alone as its own key for the keyboard layout.
click_box 200 72
xdotool type --delay 80 kanji
sleep 0.3
xdotool key Shift_R
sleep 0.3
xdotool key --delay 300 space
shot demo-converting-after-shift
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
name=$(box HD_Name)
case "$name" in
  山田たなか*かんじ*) echo "FAIL HD_Name holds '$name': the Shift committed かんじ unconverted" >&2; ok=0 ;;
  山田たなか?*) echo "ok   HD_Name holds $name (かんじ converted after the Shift)" ;;
  *) echo "FAIL HD_Name holds '$name', expected 山田たなか and the conversion of kanji" >&2; ok=0 ;;
esac
check HD_Memo １２３－４（かぶ）やまだ！
check HD_Code ""
if ((ok)); then
  echo "Japanese input works: mozc's text reached the demo's boxes."
else
  echo "FAIL a box of the demo does not hold what was typed; Walnu is tried all the same" >&2
fi

# Walnu in a folder of its own: the program, its help text and the sample customers.
folder="$work/walnu"
mkdir -p "$folder"
cp "$build/apps/customer/walnu" "$folder/"
cp "$build/apps/customer/AppOprtH-300.txt" "$folder/" 2>/dev/null || cp apps/customer/AppOprtH-300.txt "$folder/"
"$build/apps/customer/walnu_sample_data" "$folder" >/dev/null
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
# then the other items, each required one with something in it; the address typed, or pasted
# from the desktop's clipboard when a third argument gives it.
append_customer() {
  typed "$1"  # four characters fill the code and move on to the name
  expect_input_method 2 "Walnu's name box (IMEMode 4) did not turn the input method on"
  typed "$2"
  keys space Return  # converts and commits
  keys Return        # the name is done; the reading derived from it
  keys Return        # the reading is kept as derived
  typed 1234567      # the postal code fills itself
  if [ -n "${3:-}" ]; then
    printf %s "$3" | xclip -selection clipboard
    keys ctrl+v
    shot "walnu-pasted-$1"
    keys Return
  else
    typed juusho
    keys Return Return # the address committed, then done
  fi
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
append_customer 9003 yamada 東京都港区芝公園４－２－８

file="$folder/WalnuCd.Fil"
[ -s "$file" ] || fail "Walnu wrote no customer file"
# A field of the record of a code: bytes of a 165-byte CP932 record, trailing blanks removed.
field() {
  LC_ALL=C grep -a "^1$1" "$file" | tail -n 1 | LC_ALL=C cut -b "$2" | iconv -f CP932 -t UTF-8 |
    sed 's/ *\r*$//'
}
name_of() { field "$1" 6-37; }
reading_of() { field "$1" 38-61; }
address_of() { field "$1" 116-147; }
# Taken now: the customer picked below may be one of them.
name1=$(name_of 9001) reading1=$(reading_of 9001)
name2=$(name_of 9002) reading2=$(reading_of 9002)
address3=$(address_of 9003)

# A customer picked from the list: the name box takes the focus with the input method on. The
# list's first line is the customer whose reading (then name) comes first, upper-cased, by bytes.
first_code() {
  LC_ALL=C tr -d '\r' <"$file" |
    LC_ALL=C awk '/^1/ { print toupper(substr($0, 38, 24) substr($0, 6, 32)) substr($0, 2, 4) }' |
    LC_ALL=C sort | head -n 1 | LC_ALL=C cut -b 57-60
}
# F12 writes the customer and moves on; `n` and `r` are then the name and reading of code $1.
next_record() {
  keys F12
  answer_box       # 次のレコードに移ります。
  sleep 0.5
  n=$(name_of "$1") r=$(reading_of "$1")
}
# Picked from the list, then typed into at once, as a clerk does: no step gives the window the
# keyboard, whatever the list did with it.
for round in 1 2 3 4 5 6 7 8 9 10; do
  code=$(first_code)
  keys F2
  sleep 1
  shot "walnu-list-$round"
  keys Return      # the first customer of the list, in the order of the readings
  typed ka
  keys Return      # commits か
  shot "walnu-picked-$round"
  expect_input_method 2 "Walnu's name box after pick $round from the list did not turn the input method on"
  next_record "$code"
  case "$n$r" in
    *ka* | *KA*) echo "FAIL pick $round: the name took ka literally: '$n', reading '$r'" >&2; ok=0 ;;
  esac
  case "$n" in
    *か*) echo "ok   pick $round ($code): the name holds か: $n ($r)" ;;
    *) echo "FAIL pick $round: the name is '$n' (reading '$r'), expected it to hold か" >&2; ok=0 ;;
  esac
done

# The clerk's own switch (fcitx5's trigger key, Ctrl+Space) a moment after the name box got the
# keyboard stands: after a pick from the list, after a help box closes, after a window switch
# back. ibus offers the programs no switch, so there is nothing to undo there.
clerk_switches_off() {
  sleep "$1"
  xdotool key ctrl+space
  sleep 4.5  # longer than every look of the program's switch (the last at 3.85 s)
  if [ "$(fcitx5-remote)" = 1 ]; then
    echo "ok   $2: the clerk's switch at $1 s stands"
  else
    echo "FAIL $2: the clerk's switch at $1 s was undone" >&2
    ok=0
  fi
}
if [ "$im" = fcitx5 ]; then
  for delay in 0.2 0.5 0.9; do
    code=$(first_code)
    keys F2
    sleep 1
    xdotool key Return  # the list's first customer: the name box takes the keyboard
    clerk_switches_off "$delay" "after a pick from the list"
    typed IBM
    next_record "$code"
    case "$n" in
      *IBM*) echo "ok   IBM typed after the switch reached the name: $n ($r)" ;;
      *) echo "FAIL IBM typed after the switch: the name is '$n' (reading '$r')" >&2; ok=0 ;;
    esac
  done
  keys F2
  sleep 1
  keys Return  # the name box again
  for delay in 0.2 0.9; do
    keys ctrl+F1  # the help box
    sleep 1
    shot "walnu-help-$delay"
    xdotool key Return
    sleep 0.3
    xdotool windowfocus --sync "$win"
    clerk_switches_off "$delay" "after a help box closed"
  done
  walnu_win=$win
  launch other env QX_DEMO_DUMP="$work/other.txt" "$exe"  # another program's window
  other=$win win=$walnu_win
  for delay in 0.2 0.9; do
    xdotool windowfocus --sync "$other"
    sleep 1
    xdotool windowfocus --sync "$win"
    clerk_switches_off "$delay" "after a window switch back"
  done
fi

# Every write is on disk when its message shows: the file is read as it stands.
kill "$walnu" 2>/dev/null || true
echo "customers written (status, code, name, reading):"
LC_ALL=C tr -d '\r' <"$file" | LC_ALL=C grep -a "^1\(9001\|9002\|9003\|$code\)" | LC_ALL=C cut -b 1-61 |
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
check_field "$address3" 東京都港区芝公園４－２－８ "the address pasted from the clipboard"

# Hovak2 on its sample dictionary: its first box (the reading, IMEMode 6) has the cursor at the
# start, and mozc must be on there without any click.
folder="$work/hovak2"
mkdir -p "$folder"
cp "$build/tools/item-dictionary/hovak2" "$folder/"
"$build/tools/item-dictionary/hovak2_sample_data" "$folder" >/dev/null
start hovak2 "$folder/hovak2"
hovak=$program
expect_input_method 2 "Hovak2's first box (IMEMode 6) did not turn the input method on at its start"
typed ka
keys Return        # mozc commits: the box takes か as ｶ
shot hovak2-start
keys shift+Home ctrl+c
got=$(xclip -o -selection clipboard 2>/dev/null | sed 's/ *$//')
if [ "$got" = ｶ ]; then
  echo "ok   Hovak2's first box holds ｶ (copied out through the desktop's clipboard)"
else
  echo "FAIL Hovak2's first box holds '$got' (through the clipboard), expected ｶ" >&2
  ok=0
fi
kill "$hovak" 2>/dev/null || true
if [ "$im" = fcitx5 ]; then
  # At a start: the first box turns mozc on, and the clerk's own switch a moment later stands.
  for delay in 0.3 0.9; do
    launch "hovak2-$delay" "$folder/hovak2"
    hovak=$program
    expect_input_method 2 "Hovak2's first box did not turn the input method on at its start"
    clerk_switches_off "$delay" "at Hovak2's start"
    kill "$hovak" 2>/dev/null || true
    wait "$hovak" 2>/dev/null || true
  done
fi

((ok)) || fail "a box, a name or a reading does not hold what was typed (see above)"
echo "Walnu's and Hovak2's boxes hold what mozc converted; screenshots: $shots"

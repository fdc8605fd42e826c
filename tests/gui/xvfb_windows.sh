#!/usr/bin/env bash
# The windows of dravowin as a desktop user meets them: the real program
# in a virtual X display (Xvfb) with a real window manager (openbox),
# driven by keyboard and mouse (xdotool), observed by the window manager's
# own properties (xprop, xwininfo): who owns whom (WM_TRANSIENT_FOR),
# which window is on top (_NET_CLIENT_LIST_STACKING), which one is active
# (_NET_ACTIVE_WINDOW), where each frame is, and what a window allows
# (_NET_WM_ALLOWED_ACTIONS). Offscreen widget tests cannot see any of this.
#
#   xvfb_windows.sh BIN_DIR MACHINE_REGISTRY [DMOCX1]
#
# Checks, in order:
#   placement   a Sort window resumed at start-up (Save Status, Non
#               Initialize, last process Sort) stands where one opened by
#               Ctrl+T does: at the main window's frame's left, below its
#               tool bar, after the window manager framed the main window;
#               it can be neither resized nor maximized;
#   boxes       every message box of the OK check is owned by the Sort
#               window, which stays above the main window and is active
#               again after the box, with the focus where the check puts
#               it: a definition typed in after each refusal runs and
#               writes the sorted file; no box can be resized, minimized
#               or maximized; the run's result box, minimized with the
#               windows and brought back, is active again;
#   minimize    the main window minimized, with and without a Sort
#               window, by its own minimize or by the Sort window's: the
#               Sort window is minimized with it (WM_STATE Iconic, not
#               withdrawn); activated (_NET_ACTIVE_WINDOW) or mapped, the
#               main window comes back with the Sort window above it, and
#               both stay, and the window active before the minimize (the
#               Sort window, a message box over it) is active again; with
#               the key field dialog open a minimize of either makes the
#               dialog active and minimizes nothing;
#   Option      Environment, Record and Key Item for All are owned by the
#               main window, inside the screen, centred across it, and
#               leave its title, menu bar and tool bar in sight;
#   View...     the Input and Output View... dialogs and File > Save As
#               leave the Sort window above the main window, active; a
#               click on the main window does too; a new output name is
#               taken; each file dialog stands inside the screen, centred
#               over its window where there is room, no wider than its
#               columns need, and cannot be resized, minimized or
#               maximized;
#   Ctrl+Tab    in the key field, selection, summation and reconstruction
#               dialogs it makes the main window the active window (its
#               accelerators answer: Open gives a box owned by it) while
#               the dialog stays above; Ctrl+Tab on the main window makes
#               the dialog active again; each dialog is owned by the Sort
#               window, cannot be resized, minimized or maximized, and
#               stands inside the screen, centred across it where there is
#               room, no wider than the main window, leaving the main
#               window's title, menu bar and tool bar in sight;
#   field view  the selection's field view sub-dialog takes a minimize
#               (its own button, the window manager's) as the record
#               dialogs do: it becomes active, nothing minimizes, six tries;
#   minimized run  a run that finishes while the user has minimized the
#               windows brings them back with its result box, whose OK
#               leaves the main window active; with Iconic the main window
#               stays minimized under the box and comes back after its OK;
#   batch       a batch start while the first program's windows are open
#               puts its Sort window below its own main window and its
#               progress dialog over its own Sort window; the progress
#               dialog is owned and cannot be resized, minimized or
#               maximized; the main window's minimize takes the Sort window
#               and the progress dialog along and its activation brings
#               all three back in their order; after a click on the main
#               window (Run refused there) a click on Cancel cancels the
#               run and leaves the Sort window active with OK focused
#               (Space runs again); Esc cancels that run;
#   paginor     the viewer's frame is inside the screen's available area;
#   dmocx1      (when given) neither resizable nor maximizable, no minimize
#               or maximize in its Motif hints, owned by its unmapped
#               leader (no task-bar button), back at once from a minimize
#               (openbox offers one whatever the hints say).
# Exit 0 when all hold, 1 with the failures listed, 77 (skipped) when
# Xvfb, openbox, xdotool, xprop or xwininfo is missing.
set -u

bin=${1:?BIN_DIR}
machine=${2:?MACHINE_REGISTRY}
dmocx1=${3:-}

for tool in Xvfb openbox xdotool xprop xwininfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (Debian packages xvfb, openbox, xdotool, x11-utils)"
    exit 77
  fi
done

. "$(dirname "$0")/../support/fresh_folder.sh"
tmp=$(fresh_folder dvx-xvfb) || exit 1
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "${tmp:?}"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
check() {  # check MESSAGE COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

# ---- the display, the window manager and a private home ----
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.05; done
[ -s "$tmp/display" ] || { echo "SKIP: Xvfb did not start: $(cat "$tmp/xvfb.log")"; exit 77; }
export DISPLAY=:$(head -n1 "$tmp/display")
openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.05; done

mkdir -p "$tmp/home/data" "$tmp/run" "$tmp/hist" "$tmp/files"
chmod 700 "$tmp/run"
export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_RUNTIME_DIR=$tmp/run LC_ALL=C QT_QPA_PLATFORM=xcb
export DRAVONIX_HKLM=$machine DRAVONIX_HKCU=$tmp/user.ini
printf '[Software\\Talvera\\Dravomat]\nHISTORY_DIR=sz:%s\nHISTORY_FNAME=sz:h.ini\n' "$tmp/hist" >"$tmp/user.ini"
# The last session: Save Status and Non Initialize on, the Sort window
# open, the main window at 40,30.
printf '[Dravomat]\r\nSaveAtEnd=Yes\r\nResume=Yes\r\nProc=Sort\r\nPosition=40,30\r\nWindowStatus=Normal\r\n[Sort]\r\nInputFileFormat=Text\r\nOutputFileFormat=Text\r\n' \
  >"$tmp/hist/h.ini"

# ---- what the window manager says ----
dec() { printf '%d' "$1"; }
mapped() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'Normal'; }
# win PID TITLE: the mapped window of a program with that title.
win() {
  local w
  for w in $(xdotool search --all --pid "$1" --name "^$2\$" 2>/dev/null); do
    if mapped "$w"; then echo "$w"; return 0; fi
  done
  return 1
}
wait_win() {  # wait_win PID TITLE -> id (up to 10 s)
  local w
  for _ in $(seq 200); do
    w=$(win "$1" "$2") && { echo "$w"; return 0; }
    sleep 0.05
  done
  return 1
}
wait_gone() {  # wait_gone ID
  for _ in $(seq 200); do mapped "$1" || return 0; sleep 0.05; done
  return 1
}
active() { dec "$(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}')"; }
wait_active() {  # wait_active ID
  for _ in $(seq 100); do [ "$(active)" = "$1" ] && return 0; sleep 0.05; done
  return 1
}
owner() { dec "$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | awk '/window id/ {print $NF}')" 2>/dev/null; }
owned_by() { [ "$(owner "$1")" = "$2" ]; }
stack_index() {
  local i=0 w
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,/ /g'); do
    [ "$(dec "$w")" = "$1" ] && { echo $i; return; }
    i=$((i + 1))
  done
  echo -1
}
above() { [ "$(stack_index "$1")" -gt "$(stack_index "$2")" ]; }
# client ID / frame ID: "x y width height" on the screen.
client() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                          /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print x, y, w, h}'
}
frame() {
  local l=0 r=0 t=0 b=0 x y w h extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null)
  [[ $extents == *=* ]] && read -r l r t b <<<"$(sed 's/.*= //; s/,//g' <<<"$extents")"
  read -r x y w h < <(client "$1")
  [ -n "$h" ] || return 1
  echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}
# fixed ID: the window manager offers neither resizing nor maximizing (and
# says what it offers: a window gone proves nothing).
fixed() {
  local actions
  actions=$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null) || return 1
  [[ $actions == *_NET_WM_ACTION_MOVE* ]] || return 1
  [[ $actions != *_NET_WM_ACTION_RESIZE* && $actions != *_NET_WM_ACTION_MAXIMIZE_* ]]
}
# no_min_max ID: the window's Motif hints (which window managers that
# honour them read) offer neither minimizing nor maximizing; has_minimize
# ID: they offer minimizing. (openbox itself offers minimizing whatever
# they say: a minimize of an owned window there minimizes its owners too.)
motif_functions() {
  local f
  f=$(xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/.*= *//p' | cut -d, -f2 | tr -d ' ')
  [ -n "$f" ] && dec "$f"
}
no_min_max() { local f; f=$(motif_functions "$1") && [ $((f & 0x19)) -eq 0 ]; }
has_minimize() { local f; f=$(motif_functions "$1") && [ $((f & 0x08)) -ne 0 ]; }
# wm_state ID: Normal, Iconic, or nothing for a withdrawn window.
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state/ {print $NF}'; }
wait_state() {  # wait_state ID STATE (up to 5 s)
  for _ in $(seq 100); do [ "$(wm_state "$1")" = "$2" ] && return 0; sleep 0.05; done
  return 1
}
# in_states STATE ID...: every window is in that state, and still is a
# moment later (a window mapped and minimized again at once fails).
in_states() {
  local want=$1 w
  shift
  for w in "$@"; do wait_state "$w" "$want" || return 1; done
  sleep 0.4
  for w in "$@"; do [ "$(wm_state "$w")" = "$want" ] || return 1; done
}
# stacked ID...: the windows stand in this order, each above the one before.
stacked() {
  while [ $# -ge 2 ]; do
    above "$2" "$1" || return 1
    shift
  done
}
# restore_by HOW ID: what a task bar or the window manager's own menu does
# to bring back a minimized window: activation (_NET_ACTIVE_WINDOW, as
# xdotool windowactivate and wmctrl -a send it), or mapping it.
restore_by() {
  case $1 in
    activate) xdotool windowactivate "$2" 2>/dev/null ;;
    map) xdotool windowmap "$2" 2>/dev/null ;;
  esac
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.15; }
type_text() { xdotool type --clearmodifiers --delay 2 "$1"; sleep 0.1; }
# The screen's area for windows, as the window manager gives it.
workarea() {
  for _ in $(seq 100); do
    xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' && break
    sleep 0.05
  done
  read -r area_x area_y area_w area_h _ < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')
}
inside_screen() {
  local x y w h
  read -r x y w h < <(frame "$1")
  [ -n "$h" ] || return 1
  [ "$x" -ge "$area_x" ] && [ "$y" -ge "$area_y" ] && [ $((x + w)) -le $((area_x + area_w)) ] &&
    [ $((y + h)) -le $((area_y + area_h)) ]
}
# centred_over ID OWNER: the frames' centres agree on each axis the
# screen leaves room for (within 2 pixels).
centred_over() {
  local x y w h ox oy ow oh
  read -r x y w h < <(frame "$1")
  read -r ox oy ow oh < <(frame "$2")
  [ -n "$h" ] && [ -n "$oh" ] || return 1
  local want_x=$((ox + ow / 2 - w / 2)) want_y=$((oy + oh / 2 - h / 2))
  if [ "$want_x" -ge "$area_x" ] && [ $((want_x + w)) -le $((area_x + area_w)) ]; then
    [ $(((x - want_x) * (x - want_x))) -le 4 ] || return 1
  fi
  if [ "$want_y" -ge "$area_y" ] && [ $((want_y + h)) -le $((area_y + area_h)) ]; then
    [ $(((y - want_y) * (y - want_y))) -le 4 ] || return 1
  fi
  return 0
}
# centred_across ID OWNER: the frames' centres agree across (on the x
# axis) where the screen leaves room (within 2 pixels).
centred_across() {
  local x y w h ox oy ow oh
  read -r x y w h < <(frame "$1")
  read -r ox oy ow oh < <(frame "$2")
  [ -n "$h" ] && [ -n "$oh" ] || return 1
  local want_x=$((ox + ow / 2 - w / 2))
  [ "$want_x" -ge "$area_x" ] && [ $((want_x + w)) -le $((area_x + area_w)) ] || return 0
  [ $(((x - want_x) * (x - want_x))) -le 4 ]
}
# no_wider ID OWNER: the frame of ID is no wider than OWNER's.
no_wider() {
  local x y w h ox oy ow oh
  read -r x y w h < <(frame "$1")
  read -r ox oy ow oh < <(frame "$2")
  [ -n "$h" ] && [ -n "$oh" ] && [ "$w" -le "$ow" ]
}
# in_sight ID MAIN SORT: the frame of ID leaves the main window's title,
# menu bar and tool bar uncovered: its frame from the top down to where the
# Sort window stands.
in_sight() {
  local x y w h mx my mw mh sx sy sw sh
  read -r x y w h < <(frame "$1")
  read -r mx my mw mh < <(frame "$2")
  read -r sx sy sw sh < <(frame "$3")
  [ -n "$h" ] && [ -n "$mh" ] && [ -n "$sh" ] || return 1
  [ $((x + w)) -le "$mx" ] || [ "$x" -ge $((mx + mw)) ] || [ $((y + h)) -le "$my" ] || [ "$y" -ge "$sy" ]
}
# offset SORT MAIN: where a Sort window stands against its main window:
# "dx dy" from the main frame's left and the main client's top.
offset() {
  local sx sy sw sh mx my mw mh cx cy cw ch
  read -r sx sy sw sh < <(frame "$1")
  read -r mx my mw mh < <(frame "$2")
  read -r cx cy cw ch < <(client "$2")
  echo $((sx - mx)) $((sy - cy))
}

# wait_box: a message box of the program $app (captioned "Dravonix" as
# its main window $main is), up to 10 s.
wait_box() {
  local w
  for _ in $(seq 200); do
    for w in $(xdotool search --all --pid "$app" --name '^Dravonix$' 2>/dev/null); do
      [ "$w" != "$main" ] && mapped "$w" && { echo "$w"; return 0; }
    done
    sleep 0.05
  done
  return 1
}

start_dravowin() {  # start_dravowin ARGS... -> pid in $app
  "$bin/dravowin" "$@" >>"$tmp/dravowin.log" 2>&1 &
  app=$!
  pids+=("$app")
}

workarea

# ---- placement ----
start_dravowin
main=$(wait_win "$app" Dravonix) || { fail "no main window"; exit 1; }
sort=$(wait_win "$app" Sort) || { fail "the resumed Sort window did not open"; exit 1; }
sleep 0.5
resumed=$(offset "$sort" "$main")
check "the Sort window is owned by the main window" owned_by "$sort" "$main"
check "the Sort window can be neither resized nor maximized" fixed "$sort"
wait_active "$sort"
key Escape
wait_gone "$sort" || fail "Esc did not close the Sort window"
key ctrl+t
sort=$(wait_win "$app" Sort) || { fail "Ctrl+T opened no Sort window"; exit 1; }
sleep 0.3
opened=$(offset "$sort" "$main")
read -r dx dy <<<"$opened"
check "a Sort window opened by Ctrl+T stands at the main frame's left, below the tool bar ($opened)" \
  test "$dx" -eq 0 -a "$dy" -gt 42
check "the resumed Sort window stands where Ctrl+T puts it ($resumed, $opened)" test "$resumed" = "$opened"

# ---- message boxes of the OK check, and the focus after each ----
printf '%s\r\n' 00000003rec 00000001rec 00000002rec >"$tmp/files/in.txt"
printf '%s\r\n' 00000001rec 00000002rec 00000003rec >"$tmp/files/want.txt"
wait_active "$sort"
box_round() {  # box_round WHAT TEXT: Enter (OK) is refused by a box; the text goes in after
  key Return
  local box
  box=$(wait_box) || { fail "$1: no message box"; return; }
  check "$1: the box is owned by the Sort window" owned_by "$box" "$sort"
  check "$1: the box offers neither resizing, minimizing nor maximizing" eval 'fixed "$box" && no_min_max "$box"'
  check "$1: the Sort window stays above the main window" above "$sort" "$main"
  key Return
  wait_gone "$box" || fail "$1: the box stayed"
  check "$1: the Sort window is active again" wait_active "$sort"
  check "$1: the Sort window is above the main window after the box" above "$sort" "$main"
  type_text "$2"
}
box_round "no input name" "$tmp/files/in.txt"
box_round "no output name" "$tmp/files/out.txt"
box_round "no record length" "13"
key Return
# The run's result box (its caption is the program's too), a dialog over
# the Sort window: minimized with the windows and brought back, it is the
# active window again (Enter closes it, not the main window's Run).
if result=$(wait_box); then
  wait_active "$result"
  for how in activate map; do
    xdotool windowminimize "$main"
    check "the result box: minimized with the windows" in_states Iconic "$main" "$sort" "$result"
    restore_by "$how" "$main"
    check "the result box: back by $how with the windows" in_states Normal "$main" "$sort" "$result"
    check "the result box: back by $how, it is active again" wait_active "$result"
    xdotool windowactivate "$result" 2>/dev/null
    wait_active "$result"
  done
  key Return
else
  fail "the definition typed in after the boxes gave no result box"
fi
wait_gone "$sort"
check "the definition typed in after the boxes ran and wrote the sorted file" cmp -s "$tmp/files/out.txt" "$tmp/files/want.txt"

# ---- minimizing and restoring ----
# The main window minimized (its own minimize, or the Sort window's, which
# is the main window's) takes the Sort window along, minimized with it;
# brought back by activation or by mapping (as a task bar or the window
# manager's menu does), both come back, in their stacking order, and stay.
wait_active "$main"
for how in activate map; do
  xdotool windowminimize "$main"
  check "no Sort window: the main window minimizes" in_states Iconic "$main"
  restore_by "$how" "$main"
  check "no Sort window: by $how the main window comes back" in_states Normal "$main"
done
key ctrl+t
sort=$(wait_win "$app" Sort) || { fail "Ctrl+T opened no Sort window"; exit 1; }
wait_active "$sort"
check "the Sort window offers minimizing (with the main window), not maximizing" \
  eval 'has_minimize "$sort" && fixed "$sort"'
for from in main sort; do
  for how in activate map; do
    round="minimized from the ${from/sort/Sort} window, brought back by $how"
    xdotool windowminimize "${!from}"
    check "$round: both are minimized" in_states Iconic "$main" "$sort"
    restore_by "$how" "$main"
    check "$round: both come back and stay" in_states Normal "$main" "$sort"
    check "$round: the Sort window above the main window" above "$sort" "$main"
    # The window manager activates the main window it brings back; the
    # Sort window, active before the minimize, is active again (Enter
    # presses its OK, not the main window's Run).
    check "$round: the Sort window is active again" wait_active "$sort"
    xdotool windowactivate "$sort" 2>/dev/null
    wait_active "$sort"
  done
done
# A message box over the Sort window (the OK check's, for an empty input)
# is active again after the restore, and the Sort window after the box.
key ctrl+a
key BackSpace
key Return
if box=$(wait_box); then
  for how in activate map; do
    xdotool windowminimize "$main"
    check "a box over the Sort window: minimized with it" in_states Iconic "$main" "$sort" "$box"
    restore_by "$how" "$main"
    check "a box over the Sort window: back by $how" in_states Normal "$main" "$sort" "$box"
    check "a box over the Sort window: back by $how, the box is active again" wait_active "$box"
    xdotool windowactivate "$box" 2>/dev/null
    wait_active "$box"
  done
  key Return
  wait_gone "$box" || fail "a box over the Sort window: Enter did not close it"
  check "a box over the Sort window: the Sort window is active after it" wait_active "$sort"
  type_text "$tmp/files/in.txt"
else
  fail "an empty input gave no box"
fi
# With a dialog of the Sort window open, a minimize brings it to the top
# instead.
key alt+w
if d=$(wait_win "$app" "Key Field.*"); then
  for from in main sort; do
    xdotool windowactivate "$main" 2>/dev/null
    wait_active "$main"
    xdotool windowminimize "${!from}"
    check "the key field dialog open: a minimize of the ${from/sort/Sort} window makes it active" wait_active "$d"
    check "the key field dialog open: every window stays" in_states Normal "$main" "$sort" "$d"
    check "the key field dialog open: the windows stand in their order" stacked "$main" "$sort" "$d"
  done
  key Escape
  wait_gone "$d"
else
  fail "the key field dialog did not open"
fi
wait_active "$sort"
key Escape
wait_gone "$sort" || fail "Esc did not close the Sort window"

# ---- the Option menu's dialogs ----
# Each is owned by the main window, inside the screen and centred across
# it, and leaves its title, menu bar and tool bar in sight (its frame down
# to where a Sort window stands) as the Sort window's dialogs do: Key Item
# for All, taller than the main window, stands below its tool bar.
# main_in_sight ID: the frame of ID leaves the main window's frame uncovered
# from its top down to where the Sort window stands ($opened).
main_in_sight() {
  local x y w h mx my mw mh cx cy cw ch below
  read -r x y w h < <(frame "$1")
  read -r mx my mw mh < <(frame "$main")
  read -r cx cy cw ch < <(client "$main")
  [ -n "$h" ] && [ -n "$mh" ] && [ -n "$ch" ] || return 1
  below=$((cy + ${opened#* }))
  [ $((x + w)) -le "$mx" ] || [ "$x" -ge $((mx + mw)) ] || [ $((y + h)) -le "$my" ] || [ "$y" -ge "$below" ]
}
wait_active "$main"
for round in "e:Environment Set" "r:Record Information" "k:Key Item for All"; do
  k=${round%%:*}
  title=${round#*:}
  key alt+o
  key "$k"
  d=$(wait_win "$app" "$title") || { fail "Option > $title: no dialog"; continue; }
  sleep 0.3
  check "Option > $title: owned by the main window" owned_by "$d" "$main"
  check "Option > $title: inside the screen" inside_screen "$d"
  check "Option > $title: centred across the main window" centred_across "$d" "$main"
  check "Option > $title: the main window's title, menu bar and tool bar stay in sight ($(frame "$d"))" \
    main_in_sight "$d"
  check "Option > $title: active" wait_active "$d"
  key Escape
  wait_gone "$d" || fail "Option > $title: Esc did not close it"
  check "Option > $title: the main window is active after it" wait_active "$main"
done

# ---- View... dialogs, Save As, a click on the main window ----
# file_dialog_placed WHAT ID OWNER: a file dialog stands inside the screen,
# centred over the window it belongs to where there is room, no wider than
# its columns need (a list of some eighty characters), and can be neither
# resized, minimized nor maximized.
file_dialog_placed() {
  sleep 0.3
  local dialog=$2 x y w h
  read -r x y w h < <(frame "$dialog")
  check "$1: inside the screen" inside_screen "$dialog"
  check "$1: centred over its window ($x $y $w $h)" centred_over "$dialog" "$3"
  check "$1: no wider than its columns need ($w)" test "${w:-9999}" -le 1000
  check "$1: offers neither resizing, minimizing nor maximizing" eval 'fixed "$dialog" && no_min_max "$dialog"'
}
wait_active "$main"
key ctrl+t
sort=$(wait_win "$app" Sort) || { fail "Ctrl+T opened no Sort window"; exit 1; }
wait_active "$sort"
for round in "alt+v:Input File" "alt+e:Output File"; do
  k=${round%%:*}
  title=${round#*:}
  key "$k"
  d=$(wait_win "$app" "$title") || { fail "$title: no dialog"; continue; }
  check "$title: owned by the Sort window" owned_by "$d" "$sort"
  file_dialog_placed "$title" "$d" "$sort"
  if [ "$title" = "Output File" ]; then
    type_text "$tmp/files/new-output.txt"
    key Return
    wait_gone "$d" || { fail "$title: a new name was refused"; key Escape; }
  else
    key Escape
    wait_gone "$d"
  fi
  check "$title: the Sort window is active after the dialog" wait_active "$sort"
  check "$title: the Sort window stays above the main window" above "$sort" "$main"
done
read -r mx my mw mh < <(client "$main")
xdotool mousemove $((mx + mw - 30)) $((my + mh - 40)) click 1
check "a click on the main window makes it active" wait_active "$main"
check "a click on the main window: the Sort window stays above it" above "$sort" "$main"
key alt+f
key a
if d=$(wait_win "$app" "Save File As"); then
  check "Save As: owned by the main window" owned_by "$d" "$main"
  file_dialog_placed "Save As" "$d" "$main"
  key Escape
  wait_gone "$d"
  check "Save As: the Sort window stays above the main window" above "$sort" "$main"
else
  fail "Save As: no dialog"
fi

# ---- Ctrl+Tab between a dialog and the main window ----
xdotool windowactivate "$sort" 2>/dev/null
wait_active "$sort"
for round in "alt+w:Key Field.*" "alt+r s:Record Selection Field" "alt+r u:Record Summation Field" \
  "alt+r r:Record Reconstruction Field"; do
  keys=${round%%:*}
  title=${round#*:}
  for k in $keys; do key "$k"; done
  d=$(wait_win "$app" "$title") || { fail "$title: no dialog"; continue; }
  check "$title: owned by the Sort window" owned_by "$d" "$sort"
  check "$title: inside the screen" inside_screen "$d"
  check "$title: offers neither resizing, minimizing nor maximizing" eval 'fixed "$d" && no_min_max "$d"'
  check "$title: centred across the Sort window" centred_across "$d" "$sort"
  check "$title: no wider than the main window ($(frame "$d"))" no_wider "$d" "$main"
  check "$title: the main window's title, menu bar and tool bar stay in sight" in_sight "$d" "$main" "$sort"
  check "$title: active" wait_active "$d"
  key ctrl+Tab
  check "$title: Ctrl+Tab makes the main window active" wait_active "$main"
  check "$title: the dialog stays above the Sort window, the Sort window above the main window" \
    eval 'above "$d" "$sort" && above "$sort" "$main"'
  key ctrl+o
  if box=$(wait_box); then
    check "$title: the main window's Open answers with a box owned by it" owned_by "$box" "$main"
    key Return
    wait_gone "$box"
    wait_active "$main"
  else
    fail "$title: the main window's Open gave no box"
  fi
  key ctrl+Tab
  check "$title: Ctrl+Tab on the main window makes the dialog active" wait_active "$d"
  key Escape
  wait_gone "$d" || fail "$title: Esc did not close it"
  check "$title: the Sort window is active after it" wait_active "$sort"
done

# ---- a minimize of the selection's field view ----
# The sub-dialog over the selection dialog takes a minimize as every
# record dialog does: it becomes the active window and nothing minimizes,
# by its own minimize button (a press there activates it first) or by the
# window manager's minimize; six tries, each must hold.
# click_minimize ID: a click on the minimize button of the frame's title
# bar (openbox's layout: minimize, maximize, close at the right end).
click_minimize() {
  local x y w h top=0 extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null)
  [[ $extents == *=* ]] && read -r _ _ top _ <<<"$(sed 's/.*= //; s/,//g' <<<"$extents")"
  read -r x y w h < <(frame "$1")
  xdotool mousemove $((x + w - 42)) $((y + top / 2)) click 1
}
wait_active "$sort"
key alt+r
key s
if sel=$(wait_win "$app" "Record Selection Field"); then
  key alt+i
  if fv=$(wait_win "$app" "Record Selection Field - View"); then
    sleep 0.3
    for try in 1 2 3 4 5 6; do
      if [ $((try % 2)) -eq 1 ]; then how="its minimize button"; click_minimize "$fv"; else
        how="the window manager's minimize"
        xdotool windowminimize "$fv"
      fi
      check "field view, try $try ($how): it is the active window" wait_active "$fv"
      check "field view, try $try ($how): every window stays" in_states Normal "$main" "$sort" "$sel" "$fv"
      check "field view, try $try ($how): the windows stand in their order" stacked "$main" "$sort" "$sel" "$fv"
      if [ "$(wm_state "$main")" != Normal ]; then
        restore_by activate "$main"
        in_states Normal "$main" "$sort" "$sel" "$fv"
      fi
      xdotool windowactivate "$fv" 2>/dev/null
      wait_active "$fv"
    done
    key Escape
    wait_gone "$fv" || fail "field view: Esc did not close it"
  else
    fail "the compared field's View... opened no field view"
  fi
  wait_active "$sel"
  key Escape
  wait_gone "$sel" || fail "selection: Esc did not close it"
else
  fail "Record > Selection opened no dialog"
fi
check "after the selection dialog the Sort window is active" wait_active "$sort"

# ---- a run that ends while the windows are minimized ----
# The user minimizes the windows during a run (Iconic unchecked): the
# result box comes with the main window and the Sort window, not alone on
# an empty desktop, and its OK leaves the main window active. With Iconic
# checked the program minimizes the windows at the start and the main
# window comes back only after the box. The run must outlast the check
# that every window is minimized (up to 5 s for each state, 0.4 s more
# on a loaded machine), so its input is large: 2,000,000 lines.
awk 'BEGIN { x = 54321; for (i = 0; i < 2000000; i++) { x = (x * 1103515245 + 12345) % 2147483648;
       printf "%08d record %07d of the run.\r\n", x % 100000000, i } }' >"$tmp/files/mid.txt"
# The storage files hold Iconic (1403) among their options: Open sets it.
for iconic in No Yes; do
  printf '[Dravomat]\r\nProc=Sort\r\nMemorySize=64\r\nIconic=%s\r\n[Sort]\r\nInputFiles=%s\r\nOutputFile=%s\r\nKeys=0.8asc\r\nInputFileFormat=Text\r\nOutputFileFormat=Text\r\nRecordLength=80\r\n' \
    "$iconic" "$tmp/files/mid.txt" "$tmp/files/mid-out.txt" >"$tmp/files/mid-$iconic.ini"
done
# open_and_run WHAT ICONIC: File > Open of mid-ICONIC.ini, then OK of its
# Sort window.
open_and_run() {
  rm -f "$tmp/files/mid-out.txt"
  xdotool windowactivate "$main" 2>/dev/null
  wait_active "$main"
  key ctrl+o
  local d
  d=$(wait_win "$app" "Open File") || { fail "$1: Open gave no file dialog"; return 1; }
  type_text "$tmp/files/mid-$2.ini"
  key Return
  wait_gone "$d" || { fail "$1: the file dialog stayed"; return 1; }
  sort=$(wait_win "$app" Sort) || { fail "$1: Open gave no Sort window"; return 1; }
  wait_active "$sort"
  key Return
}
# wait_result: the result box, up to 30 s.
wait_result() {
  for _ in 1 2 3; do box=$(wait_box) && return 0; done
  return 1
}
key Escape
wait_gone "$sort"
if open_and_run "minimized by the user" No; then
  if run=$(wait_win "$app" "Processing status - Sort"); then
    xdotool windowminimize "$main"
    check "minimized by the user during a run: every window is minimized" in_states Iconic "$main" "$sort" "$run"
    if wait_result; then
      check "minimized by the user during a run: the main window and the Sort window come back with the result box" \
        in_states Normal "$main" "$sort" "$box"
      check "minimized by the user during a run: the box stands over the Sort window" stacked "$main" "$sort" "$box"
      check "minimized by the user during a run: the box is active" wait_active "$box"
      xdotool windowactivate "$box" 2>/dev/null
      key Return
      wait_gone "$box"
      check "minimized by the user during a run: after the box the main window is active" wait_active "$main"
      check "minimized by the user during a run: the output is written" test -s "$tmp/files/mid-out.txt"
    else
      fail "minimized by the user during a run: no result box"
    fi
  else
    fail "minimized by the user during a run: no progress dialog"
  fi
fi
wait_gone "$sort"
if open_and_run "Iconic" Yes; then
  check "Iconic: the run minimizes the windows" in_states Iconic "$main"
  if wait_result; then
    check "Iconic: the result box stands alone, the main window stays minimized until its OK" \
      eval '[ "$(wm_state "$main")" = Iconic ]'
    xdotool windowactivate "$box" 2>/dev/null
    wait_active "$box"
    key Return
    wait_gone "$box"
    check "Iconic: after the box the main window comes back" in_states Normal "$main"
    check "Iconic: after the box the main window is active" wait_active "$main"
    check "Iconic: the output is written" test -s "$tmp/files/mid-out.txt"
  else
    fail "Iconic: no result box"
  fi
fi
wait_active "$main"

# ---- a batch start beside the first program ----
# A run that lasts: some 64 MB to sort in a sort memory of 64 KB (many
# work files; the engine pumps the program's events all along; with every
# processor it takes some seconds). It is cancelled as soon as it has been
# looked at.
awk 'BEGIN { x = 12345; for (i = 0; i < 1600000; i++) { x = (x * 1103515245 + 12345) % 2147483648;
       printf "%08d record %07d of the long run.\r\n", x % 100000000, i } }' >"$tmp/files/long.txt"
printf '[Dravomat]\r\nSaveAtEnd=No\r\nProc=Sort\r\nMemorySize=64\r\n[Sort]\r\nInputFiles=%s\r\nOutputFile=%s\r\nKeys=0.8asc\r\nInputFileFormat=Text\r\nOutputFileFormat=Text\r\nRecordLength=80\r\n' \
  "$tmp/files/long.txt" "$tmp/files/long-out.txt" >"$tmp/files/batch.ini"
first=$app
start_dravowin "$tmp/files/batch.ini"
run=$(wait_win "$app" "Processing status - Sort")
if [ -n "$run" ]; then
  main2=$(win "$app" 'Dravonix - .*')
  sort2=$(win "$app" Sort)
  # The window manager places the new main window, the Sort window follows
  # it and the progress dialog the Sort window: a moment to settle.
  sleep 1.2
  check "batch: its main window is another than the first program's" test -n "$main2" -a "$main2" != "$main"
  check "batch: its Sort window stands below its own main window ($(offset "$sort2" "$main2"))" \
    test "$(offset "$sort2" "$main2")" = "$opened"
  check "batch: the progress dialog is owned by its Sort window" owned_by "$run" "$sort2"
  check "batch: the progress dialog stands over its own Sort window ($(frame "$run") over $(frame "$sort2"))" \
    centred_over "$run" "$sort2"
  check "batch: the progress dialog offers neither resizing, minimizing nor maximizing" \
    eval 'fixed "$run" && no_min_max "$run"'
  xdotool windowminimize "$main2"
  check "batch: the main window's minimize takes the Sort window and the progress dialog along" \
    in_states Iconic "$main2" "$sort2" "$run"
  restore_by activate "$main2"
  check "batch: all three come back" in_states Normal "$main2" "$sort2" "$run"
  check "batch: in their stacking order" stacked "$main2" "$sort2" "$run"
  # The user clicks the main window, where Run is refused during the run,
  # then clicks Cancel: the Sort window is the active window, its OK
  # focused (Space presses it: the run starts again), not the main window.
  read -r mx my mw mh < <(client "$main2")
  xdotool mousemove $((mx + mw - 30)) $((my + mh - 40)) click 1
  wait_active "$main2"
  key ctrl+r
  if box=$(wait_box); then
    key Return
    wait_gone "$box"
  else
    fail "batch: Run during the run gave no box"
  fi
  read -r rx ry rw rh < <(client "$run")
  xdotool mousemove $((rx + rw / 2)) $((ry + rh - 20)) click 1
  check "batch: a click on Cancel cancels the run" wait_gone "$run"
  check "batch: after a cancel the Sort window is active" wait_active "$sort2"
  key space
  if run=$(wait_win "$app" "Processing status - Sort"); then
    echo "ok: batch: after a cancel Space presses OK: the run starts again"
    xdotool windowactivate "$run" 2>/dev/null
    wait_active "$run"
    key Escape
    check "batch: Esc cancels the run" wait_gone "$run"
    check "batch: after Esc the Sort window is active" wait_active "$sort2"
  else
    fail "batch: after a cancel Space did not press OK"
  fi
  check "batch: the cancelled runs wrote no output" test ! -e "$tmp/files/long-out.txt"
else
  fail "batch: no progress dialog"
fi
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
app=$first

# ---- paginor and dmocx1 ----
if [ -x "$bin/paginor" ]; then
  "$bin/paginor" >"$tmp/paginor.log" 2>&1 &
  viewer=$!
  pids+=("$viewer")
  v=$(wait_win "$viewer" '.*Documentation Viewer') && {
    sleep 0.3
    check "paginor's frame is inside the screen ($(frame "$v"))" inside_screen "$v"
  } || fail "paginor: no window"
  kill "$viewer" 2>/dev/null
fi
if [ -n "$dmocx1" ] && [ -x "$dmocx1" ]; then
  "$dmocx1" >"$tmp/dmocx1.log" 2>&1 &
  sample=$!
  pids+=("$sample")
  if f=$(wait_win "$sample" 'Dravomat OCX Sample'); then
    check "dmocx1 can be neither resized nor maximized" fixed "$f"
    check "dmocx1 offers no minimizing or maximizing where the Motif hints are honoured" no_min_max "$f"
    # No task-bar button: a dialog-type window owned by the program's
    # leader, a window that is never mapped.
    leader=$(owner "$f")
    check "dmocx1 is owned by its program's unmapped leader window" \
      eval '[ -n "$leader" ] && [ "$leader" != 0 ] && ! xwininfo -id "$leader" | grep -q IsViewable'
    # openbox offers a minimize all the same: it is undone.
    xdotool windowminimize "$f"
    check "dmocx1 comes back from a minimize" in_states Normal "$f"
  else
    fail "dmocx1: no window"
  fi
  kill "$sample" 2>/dev/null
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
exit 0

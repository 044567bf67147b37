#!/usr/bin/env bash
# End to end: the real program under Wine on a display of its own (Xvfb with
# openbox). The window maps, a screenshot shows each control's colour at its
# place, a click on the third option puts the trackbar at 5, and closing the
# window ends the process with nothing of Wine left running.
# Usage: e2e.sh EXE PROBE_EXE WINEPREFIX OUTPUT_DIR
set -u
exe=$1
probe=$2
prefix=$3
out=$4
mkdir -p "$out"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

started=()
cleanup() {
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null
    done
}
trap cleanup EXIT

# A display of our own, whatever else runs on the machine.
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
started+=("$xvfb_pid")
read -r -t 20 display <&3 || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$display"
openbox >/dev/null 2>&1 &
started+=("$!")

# Wine from here on. No session bus: without one, a library under Wine
# would start a bus daemon of its own that outlives the program.
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DBUS_SESSION_BUS_ADDRESS=disabled:

# The tests before this one may have left their server winding down.
timeout 60 wineserver -w

wine "$exe" >/dev/null 2>&1 &
program=$!

wid=$(timeout 90 xdotool search --sync --onlyvisible --name "Психология, запомняне" | head -1)
[[ -n "$wid" ]] || { fail "the window was not mapped"; exit 1; }

probe() { wine "$probe" 2>/dev/null | tr -d '\r'; }
facts=$(probe)
read -r _ cx cy <<<"$(grep '^client' <<<"$facts")"
[[ -n "${cx:-}" ]] || { fail "the probe did not find the window: $facts"; exit 1; }
window_rgb=$(grep '^window' <<<"$facts" | cut -d' ' -f2-)
face_rgb=$(grep '^face' <<<"$facts" | cut -d' ' -f2-)
grep -qx 'slider 10' <<<"$facts" || fail "the slider does not start at 10: $facts"

sleep 1  # let the first paint settle
import -window root "$out/window.png"

pixel() {  # x y -> "r g b" of the screenshot, relative to the client area
    convert "$out/window.png" -crop "1x1+$((cx + $1))+$((cy + $2))" -depth 8 txt:- |
        sed -nE 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/p'
}

# Where each colour must show, in client pixels (96 dpi), away from any text.
while read -r what x y rgb; do
    case "$rgb" in
        window) rgb=$window_rgb ;;
        face) rgb=$face_rgb ;;
        *) rgb=${rgb//,/ } ;;
    esac
    got=$(pixel "$x" "$y")
    [[ "$got" == "$rgb" ]] || fail "$what at $x,$y is $got, not $rgb"
done <<'EOF_TABLE'
form-background         4   4   192,192,255
form-between-controls   230 160 192,192,255
label-left-end          27  3   255,192,128
label-right-end         430 20  255,192,128
frame-inside            104 146 192,192,255
option-0                350 70  255,192,255
option-1                350 90  255,128,255
option-2                350 110 255,0,255
option-3                350 130 255,128,255
slider-left-end         9   169 face
text-box-right-margin   436 310 window
EOF_TABLE

# A real click on the third option, where the layout puts it.
xdotool mousemove "$((cx + 112 + 120))" "$((cy + 100 + 10))" click 1
sleep 0.5
grep -qx 'slider 5' <<<"$(probe)" || fail "a click on the third option did not put the slider at 5"
import -window root "$out/after-click.png"

# The user's close: Alt+F4 on the active window.
xdotool windowactivate --sync "$wid" 2>/dev/null
xdotool key --clearmodifiers alt+F4
for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$program" 2>/dev/null; then
    fail "the program still runs after its window was closed"
    kill "$program"
else
    wait "$program"
    status=$?
    ((status == 0)) || fail "the program ended with status $status"
fi

# Nothing of Wine stays behind for this prefix.
timeout 60 wineserver -w || fail "wineserver did not end on its own"
left=()
for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [[ "$pid" == "$$" || "$pid" == "$BASHPID" ]] && continue
    if grep -qsz "^WINEPREFIX=$WINEPREFIX\$" "$environ"; then
        left+=("$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)")
    fi
done
((${#left[@]} == 0)) || fail "processes left in the prefix: ${left[*]}"

if ((failures > 0)); then
    echo "$failures check(s) failed; screenshots in $out"
    exit 1
fi
echo "window mapped, colours in place, click moved the slider to 5, closed cleanly"

#!/usr/bin/env bash
# Tries the built plug-in in third-party Linux VST 2.4 hosts that Debian
# packages: Ardour 7's VST scanner and headless Lua session tool (scan, load,
# process a tone, export, measure the stereo balance), Qtractor's plug-in
# scanner, and MusE 4 (a Qt host without GTK 2: loads the plug-in from a
# project, opens its editor in MusE's own window, screenshot). Installs the
# hosts itself (large, so not part of setup-deps.sh or CI). Run as root from
# the repository root after a build:
#     bash scripts/try-in-hosts.sh [build/Swivelo.vst]
set -euo pipefail

BUNDLE="$(realpath "${1:-build/Swivelo.vst}")"
if [ ! -f "$BUNDLE/Contents/x86_64-linux/Swivelo.so" ]; then
    echo "no plug-in at $BUNDLE; build first (bash scripts/run.sh or cmake --build build)" >&2
    exit 1
fi

HOST_PACKAGES=(ardour qtractor muse jackd2 xdotool x11-utils imagemagick xvfb xauth sox flac python3)
missing=()
for p in "${HOST_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

WORK="$(mktemp -d /tmp/swivelo-hosts.XXXXXX)"
[ -n "${KEEP_WORK:-}" ] || trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/vst" "$WORK/home" "$WORK/out"
cp -r "$BUNDLE" "$WORK/vst/"
SO="$WORK/vst/Swivelo.vst/Contents/x86_64-linux/Swivelo.so"
# Ardour keeps a scan only while its cache file is strictly newer than the
# module, to the nanosecond, and its scanner stamps the cache with the
# module's whole second: a module copied and scanned within one second would
# never count as scanned. Dating the copy a minute back avoids that.
touch -d "@$(($(date +%s) - 60))" "$SO"
# A fresh home keeps the hosts' caches and settings out of the user's own.
export HOME="$WORK/home"
XVFB=(xvfb-run -a -s "-screen 0 1280x1024x24")

version() { dpkg-query -W -f='${Version}' "$1"; }
echo "== hosts: ardour $(version ardour), qtractor $(version qtractor), muse $(version muse)"

# Ardour's own environment, as its wrapper scripts set it. Its control
# surfaces link GTK 2 (through its canvas library) and are loaded into every
# Ardour process, the headless ones too; the plug-in refuses to start beside
# GTK 2, so the second run points the tool at a copy of its library folder
# without the surfaces.
ARDOUR_LIB=/usr/lib/ardour7
DLL_NO_SURFACES="$WORK/ardour-lib"
mkdir -p "$DLL_NO_SURFACES/surfaces"
for f in "$ARDOUR_LIB"/*; do
    [ "$(basename "$f")" = surfaces ] || ln -s "$f" "$DLL_NO_SURFACES/"
done
# run_ardour LIBRARY_FOLDER COMMAND...: runs an Ardour tool under Xvfb.
run_ardour() {
    "${XVFB[@]}" env LD_LIBRARY_PATH="$ARDOUR_LIB" ARDOUR_DATA_PATH=/usr/share/ardour7 \
        ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH="$1" VAMP_PATH="$ARDOUR_LIB/vamp" "${@:2}"
}

echo
echo "== Ardour: its VST 2 scanner (a process of its own)"
run_ardour "$ARDOUR_LIB" "$ARDOUR_LIB/ardour-vst-scanner" -f "$SO" || echo "scanner failed: $?"
cat "$HOME"/.cache/ardour7/vst/*.v2i 2>/dev/null || echo "no scan cache written"

cat >"$WORK/trial.lua" <<'LUA'
local dir, secs, rate = arg[1], 8, 48000
ARDOUR.config():set_plugin_path_lxvst(arg[2])
ARDOUR.config():set_discover_plugins_on_start(true)
assert(create_session(dir .. "/session", "trial", rate), "no session")
for p in ARDOUR.LuaAPI.list_plugins():iter() do
  if p.type == ARDOUR.PluginType.LXVST then
    print("listed:", p.name, "by", p.creator, "id", p.unique_id, "audio in", p.n_inputs:n_audio(),
          "out", p.n_outputs:n_audio())
  end
end
local t = Session:new_audio_track(2, 2, nil, 1, "Tone", ARDOUR.PresentationInfo.max_order,
                                  ARDOUR.TrackMode.Normal, true):front()
-- A sine from Ardour's own DSP scripts, the same on both channels: a centred source.
local gen = ARDOUR.LuaAPI.new_luaproc(Session, "SinGen")
assert(not gen:isnil(), "no SinGen")
t:add_processor_by_index(gen, 0, nil, true)
local sw = ARDOUR.LuaAPI.new_plugin(Session, "Swivelo", ARDOUR.PluginType.LXVST, "")
if sw:isnil() then print("RESULT: Ardour could not load Swivelo"); close_session(); os.exit(1) end
t:add_processor_by_index(sw, 1, nil, true)
local plug = sw:to_insert():plugin(0)
print("loaded:", plug:name(), "by", plug:maker(), "parameters", plug:parameter_count())
for i = 0, 3 do print("  parameter", i, plug:parameter_label(i), (ARDOUR.LuaAPI.get_processor_param(sw, i, true))) end
local e = Session:simple_export()
e:set_name("swivelo-ardour")
e:set_folder(dir .. "/out")
e:set_range(0, secs * rate)
assert(e:set_preset("e379c6d0-9761-413a-86fd-91bf19655dbd"), "no FLAC export preset") -- Ardour's "FLAC"
print("exported:", e:run_export())
close_session()
LUA

echo
echo "== Ardour headless session tool, as installed (control surfaces loaded)"
run_ardour "$ARDOUR_LIB" "$ARDOUR_LIB/luasession" "$WORK/trial.lua" "$WORK/with-surfaces" "$WORK/vst" 2>&1 |
    grep -v -E "encoder is not available|Reasonable Synth|Butler drops" || true

echo
echo "== Ardour headless session tool without its control surfaces"
run_ardour "$DLL_NO_SURFACES" "$ARDOUR_LIB/luasession" "$WORK/trial.lua" "$WORK" "$WORK/vst" 2>&1 |
    grep -v -E "encoder is not available|Reasonable Synth|Butler drops" || true

FLAC_OUT="$WORK/out/swivelo-ardour.flac"
if [ -f "$FLAC_OUT" ]; then
    soxi "$FLAC_OUT" | grep -E "Channels|Sample Rate|Duration"
    sox "$FLAC_OUT" -t f32 -e floating-point "$WORK/out/raw.f32"
    # Balance (R - L) / (R + L) of the RMS levels per quarter second; a
    # centred source gives 0, so a moving value is the plug-in panning.
    python3 - "$WORK/out/raw.f32" <<'PY'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
frames = len(data) // 8
samples = struct.unpack("<%df" % (2 * frames), data)
window = 48000 // 4
balances = []
for k in range(frames // window):
    sl = sr = 0.0
    for i in range(k * window, (k + 1) * window):
        sl += samples[2 * i] ** 2
        sr += samples[2 * i + 1] ** 2
    sl, sr = math.sqrt(sl / window), math.sqrt(sr / window)
    balances.append((sr - sl) / (sr + sl) if sr + sl > 0 else 0.0)
print("balance per 0.25 s:", " ".join("%+.2f" % b for b in balances))
moving = max(balances) - min(balances) > 0.1
print("RESULT: Ardour processed audio through Swivelo; the balance %s (range %+.2f .. %+.2f)"
      % ("moves" if moving else "does NOT move", min(balances), max(balances)))
PY
else
    echo "RESULT: no export from Ardour"
fi

echo
echo "== Qtractor: its plug-in scanner (a process of its own; Qtractor itself links GTK 2)"
echo "VST:$SO" | "${XVFB[@]}" /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan 2>&1 || echo "scanner failed: $?"
echo "(fields: type|name|audio ins:outs|midi ins:outs|parameters:outputs|flags|file|index|id)"
if ldd /usr/bin/qtractor | grep -q libgtk-x11-2.0; then
    echo "Qtractor's own process links GTK 2, so Swivelo refuses to start inside it (see README)."
fi

echo
echo "== MusE: the editor inside MusE's window (JACK's dummy driver, no sound card)"
# MusE's own process and the modules it loads must not carry GTK 2.
gtk2=0
for f in /usr/bin/muse /usr/lib/muse/modules/*.so; do
    if ldd "$f" | grep -q "libgtk-x11-2.0"; then
        echo "links GTK 2: $f"
        gtk2=1
    fi
done
[ "$gtk2" = 0 ] && echo "no GTK 2 in MusE or its modules"

MUSE_HOME="$WORK/muse-home"
mkdir -p "$MUSE_HOME/.config/MusE/MusE" "$WORK/muse-runtime"
chmod 700 "$WORK/muse-runtime"
# No tips dialog over the windows; MusE fills in the rest of its settings.
cat >"$MUSE_HOME/.config/MusE/MusE/MusE-seq.cfg" <<'CFG'
<?xml version="1.0"?>
<muse version="3.3">
  <configuration>
    <didYouKnow>0</didYouKnow>
    <showSplashScreen>0</showSplashScreen>
  </configuration>
</muse>
CFG
# MusE's default project with Swivelo in the output's effect rack, its own
# editor ("native GUI") open: MusE restores both when it loads the project.
PROJECT="$WORK/swivelo-trial.med"
sed -e '/<\/AudioOutput>/i\      <plugin file="Swivelo" label="Swivelo" channel="2">\n        <nativegui>1</nativegui>\n      </plugin>' \
    -e 's|<sampleRate>[0-9]*</sampleRate>|<sampleRate>48000</sampleRate>|' /usr/share/muse/templates/default.med >"$PROJECT"

# MusE needs JACK (its dummy driver wants a real-time clock device that a
# container lacks); JACK's dummy backend runs without a sound card. MusE runs
# on an X server of its own, so xdotool and import reach the same display.
MUSE_PIDS=()
stop_muse_trial() { [ ${#MUSE_PIDS[@]} -eq 0 ] || kill "${MUSE_PIDS[@]}" 2>/dev/null || true; }
trap 'stop_muse_trial; [ -n "${KEEP_WORK:-}" ] || rm -rf "$WORK"' EXIT
exec 3>"$WORK/xvfb-display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
MUSE_PIDS+=("$XVFB_PID")
exec 3>&-
for _ in $(seq 50); do [ -s "$WORK/xvfb-display" ] && break; sleep 0.1; done
JACK_NAME="swivelo-trial-$$"
jackd -n "$JACK_NAME" -d dummy -r 48000 -p 1024 >"$WORK/jack.log" 2>&1 &
JACK_PID=$!
MUSE_PIDS+=("$JACK_PID")
sleep 2
(
    export DISPLAY=":$(cat "$WORK/xvfb-display")" HOME="$MUSE_HOME" XDG_RUNTIME_DIR="$WORK/muse-runtime"
    export JACK_DEFAULT_SERVER="$JACK_NAME" LXVST_PATH="$WORK/vst"
    muse -j -J "$PROJECT" >"$WORK/muse.log" 2>&1 &
    MUSE_PID=$!
    HOST_WINDOW="$(timeout 60 xdotool search --sync --name "Out 1:Swivelo" | head -n 1)" || true
    if [ -z "$HOST_WINDOW" ]; then
        echo "RESULT: MusE opened no editor window for Swivelo"
    else
        sleep 3
        echo "MusE's editor window: $(xwininfo -id "$HOST_WINDOW" | grep -E "Width|Height" | tr -s ' ' | tr '\n' ' ')"
        echo "windows inside it (the toolkit's, holding the editor):"
        xwininfo -id "$HOST_WINDOW" -children | grep -E "^ +0x"
        # The first view is the about screen; a click anywhere goes on to the
        # editor proper: it reacts to the pointer inside MusE's window.
        eval "$(xdotool getwindowgeometry --shell "$HOST_WINDOW")"
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
        sleep 2
        import -window root "$WORK/out/muse-editor.png"
        colours="$(import -window "$HOST_WINDOW" -colors 256 -format %k info:-)"
        echo "colours inside MusE's editor window: $colours (a window left unpainted has one)"
        echo "screenshot: $WORK/out/muse-editor.png (KEEP_WORK=1 keeps it)"
        [ "${colours:-0}" -gt 16 ] && echo "RESULT: MusE loaded Swivelo and shows its painted editor in MusE's window" ||
            echo "RESULT: MusE's editor window stayed unpainted"
    fi
    # Quit from MusE's File menu (it has no shortcut for it), the editor
    # still open, moved aside so that the menu is not under it. The places
    # are those of MusE 4.1's default look in a 1152 x 921 main window.
    MAIN_WINDOW="$(xdotool search --name "MusE Project" | head -n 1)" || true
    if [ -n "$MAIN_WINDOW" ]; then
        xdotool windowmove "$HOST_WINDOW" 760 40 || true
        eval "$(xdotool getwindowgeometry --shell "$MAIN_WINDOW")"
        xdotool mousemove $((X + 20)) $((Y + 10)) click 1 sleep 1 mousemove $((X + 47)) $((Y + 408)) click 1 || true
    fi
    for _ in $(seq 100); do kill -0 "$MUSE_PID" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$MUSE_PID" 2>/dev/null; then
        echo "MusE did not quit from its menu; ending it"
        kill "$MUSE_PID"
    fi
    status=0
    wait "$MUSE_PID" || status=$?
    echo "MusE, quit with the editor open, ended with status $status"
)
grep -E "Swivelo|assert|CRITICAL" "$WORK/muse.log" || true
kill "$JACK_PID" "$XVFB_PID" 2>/dev/null || true
wait "$JACK_PID" "$XVFB_PID" 2>/dev/null || true

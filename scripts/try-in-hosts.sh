#!/usr/bin/env bash
# Tries the built plug-in in third-party Linux VST 2.4 hosts that Debian
# packages: Ardour 7's VST scanner and headless Lua session tool (scan, load,
# process a tone, export, measure the stereo balance) and Qtractor's plug-in
# scanner. Installs the hosts itself (large, so not part of setup-deps.sh or
# CI). Run as root from the repository root after a build:
#     bash scripts/try-in-hosts.sh [build/Swivelo.vst]
set -euo pipefail

BUNDLE="$(realpath "${1:-build/Swivelo.vst}")"
if [ ! -f "$BUNDLE/Contents/x86_64-linux/Swivelo.so" ]; then
    echo "no plug-in at $BUNDLE; build first (bash scripts/run.sh or cmake --build build)" >&2
    exit 1
fi

HOST_PACKAGES=(ardour qtractor xvfb xauth sox flac python3)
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
echo "== hosts: ardour $(version ardour), qtractor $(version qtractor)"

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

-- Run by Ardour's headless session tool, twice:
--   luasession THIS WORK_FOLDER VST_FOLDER create HOSTS_FOLDER [PLUGIN]
-- makes a session with a stereo track, a centred sine into Swivelo, sets a
-- parameter as a generic control would, renders and saves;
--   luasession THIS WORK_FOLDER VST_FOLDER reload HOSTS_FOLDER [PLUGIN]
-- loads the saved session, reads the parameter back and renders again.
-- PLUGIN (Swivelo unless given) names another effect to insert (and find
-- again) instead, for a run that tells Ardour's own faults from Swivelo's.
-- Prints "FACT key value" lines for the caller to judge. Each step is a
-- process of its own and ends without closing its session: Ardour 7.3
-- corrupts its heap when it destroys an export object made from Lua (with or
-- without this plug-in in the session), which closing a session does.
local dir, vst, step, secs, rate = arg[1], arg[2], arg[3], 8, 48000
local name = arg[5] or "Swivelo"
local common = load(io.open(arg[4] .. "/ardour-common.lua"):read("a"))()
ARDOUR.config():set_plugin_path_lxvst(vst)
ARDOUR.config():set_discover_plugins_on_start(true)

local function fact(key, value) print("FACT " .. key .. " " .. tostring(value)) end

local exports = {}
local function export(name)
  local e = Session:simple_export()
  e:set_name(name)
  e:set_folder(dir .. "/out")
  e:set_range(0, secs * rate)
  assert(e:set_preset("e379c6d0-9761-413a-86fd-91bf19655dbd"), "no FLAC export preset") -- Ardour's "FLAC"
  fact("export-" .. name, e:run_export())
  exports[#exports + 1] = e -- kept until the process ends
end

if step == "reload" then
  assert(load_session(dir .. "/session", "trial"), "the saved session did not load")
  local route = Session:route_by_name("Tone")
  local again = (not route:isnil()) and common.plugin_on(route, name) or nil
  fact("reloaded", again ~= nil)
  if again then
    local mode = common.mode_index(again)
    if mode >= 0 then fact("mode-after-reload", (ARDOUR.LuaAPI.get_processor_param(again, mode, true))) end
    export("reloaded")
  end
  os.exit(0)
end

assert(create_session(dir .. "/session", "trial", rate), "no session")
for p in ARDOUR.LuaAPI.list_plugins():iter() do
  if p.type == ARDOUR.PluginType.LXVST then
    fact("listed", p.name .. " by " .. p.creator .. " id " .. p.unique_id .. " in " .. p.n_inputs:n_audio() ..
         " out " .. p.n_outputs:n_audio())
  end
end
local t = Session:new_audio_track(2, 2, nil, 1, "Tone", ARDOUR.PresentationInfo.max_order,
                                  ARDOUR.TrackMode.Normal, true):front()
local gen = ARDOUR.LuaAPI.new_luaproc(Session, "SinGen") -- the same sine on both channels
t:add_processor_by_index(gen, 0, nil, true)
local sw = ARDOUR.LuaAPI.new_plugin(Session, name, ARDOUR.PluginType.LXVST, "")
if sw:isnil() then fact("inserted", "no"); close_session(); os.exit(1) end
t:add_processor_by_index(sw, 1, nil, true)
local plug = sw:to_insert():plugin(0)
fact("inserted", "yes")
fact("parameters", plug:parameter_count())
-- The LFO mode ("Beat" 0, "Fixed" 1) through Ardour's own parameter path,
-- the one its generic window uses.
local mode = common.mode_index(sw)
fact("mode-parameter", mode)
if mode >= 0 then
  fact("mode-default", (ARDOUR.LuaAPI.get_processor_param(sw, mode, true)))
  fact("mode-set", ARDOUR.LuaAPI.set_processor_param(sw, mode, 1.0))
  fact("mode-read", (ARDOUR.LuaAPI.get_processor_param(sw, mode, true)))
end
export("rendered")
fact("saved", Session:save_state("", false, false, false, false, false) == 0)
os.exit(0)

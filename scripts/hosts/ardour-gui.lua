-- Run inside Ardour's GUI from its scripting window, with STEP, OUT (a file
-- for "FACT key value" lines), VST and HOSTS (this folder) set. STEP "insert": a stereo track
-- with a centred sine into Swivelo, LFO Type set to Fixed through Ardour's
-- insert (so that the editor shows the speed knob), the Speed read.
-- "speed": the Speed as Ardour holds it now (after a drag in the editor).
-- "second": a second Swivelo on the track, after the first; "unsecond":
-- that one taken out again.
-- "render": 8 s exported, the session saved. "reload": Swivelo found
-- again on the track, its LFO Type and Speed read, 8 s exported again.
-- "plain": the same track and sine without Swivelo, a stand-in effect of as
-- many parameters in its place when there is one (Ardour on its own, to tell
-- its own faults from Swivelo's).
local f = io.open(OUT, "w")
local function fact(k, v) f:write("FACT " .. k .. " " .. tostring(v) .. "\n"); f:flush() end
local secs, rate = 8, Session:nominal_sample_rate()

local common = load(io.open(HOSTS .. "/ardour-common.lua"):read("a"))()

local function export(name)
  local e = Session:simple_export()
  e:set_name(name)
  e:set_folder(Session:path() .. "/../out")
  e:set_range(0, secs * rate)
  fact("preset", e:set_preset("e379c6d0-9761-413a-86fd-91bf19655dbd")) -- Ardour's "FLAC"
  fact("export-" .. name, e:run_export())
  -- Ardour 7.3 corrupts its heap when it destroys an export object made from
  -- Lua (with or without this plug-in): kept for as long as the window's Lua.
  SWIVELO_EXPORTS = SWIVELO_EXPORTS or {}
  SWIVELO_EXPORTS[#SWIVELO_EXPORTS + 1] = e
end

local function new_tone_track()
  local t = Session:new_audio_track(2, 2, nil, 1, "Tone", ARDOUR.PresentationInfo.max_order,
                                    ARDOUR.TrackMode.Normal, true):front()
  t:add_processor_by_index(ARDOUR.LuaAPI.new_luaproc(Session, "SinGen"), 0, nil, true)
  return t
end

local function read_speed(sw)
  local speed = common.param_index(sw, "Speed")
  fact("speed-index", speed)
  if speed >= 0 then fact("speed-read", (ARDOUR.LuaAPI.get_processor_param(sw, speed, true))) end
end

local function swivelo()
  local route = Session:route_by_name("Tone")
  return (not route:isnil()) and common.swivelo_on(route) or nil
end

if STEP == "insert" then
  for p in ARDOUR.LuaAPI.list_plugins():iter() do
    if p.type == ARDOUR.PluginType.LXVST then fact("listed", p.name .. " by " .. p.creator) end
  end
  local t = new_tone_track()
  local sw = ARDOUR.LuaAPI.new_plugin(Session, "Swivelo", ARDOUR.PluginType.LXVST, "")
  fact("inserted", not sw:isnil())
  if not sw:isnil() then
    t:add_processor_by_index(sw, 1, nil, true)
    fact("parameters", sw:to_insert():plugin(0):parameter_count())
    local mode = common.mode_index(sw)
    fact("mode-default", (ARDOUR.LuaAPI.get_processor_param(sw, mode, true)))
    ARDOUR.LuaAPI.set_processor_param(sw, mode, 1.0)
    fact("mode-read", (ARDOUR.LuaAPI.get_processor_param(sw, mode, true)))
    read_speed(sw)
  end
elseif STEP == "speed" then
  local sw = swivelo()
  fact("found", sw ~= nil)
  if sw then read_speed(sw) end
elseif STEP == "second" then
  local route = Session:route_by_name("Tone")
  local sw = ARDOUR.LuaAPI.new_plugin(Session, "Swivelo", ARDOUR.PluginType.LXVST, "")
  if not sw:isnil() then route:add_processor_by_index(sw, 2, nil, true) end
  fact("second", not sw:isnil())
elseif STEP == "unsecond" then
  local route = Session:route_by_name("Tone")
  -- SinGen, then the first Swivelo, then the second.
  local second = route:nth_plugin(2)
  fact("unsecond", (not second:isnil()) and second:display_name():find("Swivelo") ~= nil and
                   route:remove_processor(second, nil, true) == 0)
elseif STEP == "render" then
  export(Session:name():find("^plain") and Session:name() or "rendered")
  fact("saved", Session:save_state("", false, false, false, false, false) == 0)
elseif STEP == "plain" then
  local t = new_tone_track()
  fact("plain", Session:route_by_name("Tone"):isnil() == false)
  -- The stand-in effect (stand-in-effect.c: as many parameters, passes the
  -- sound on) in Swivelo's place, where the trial built it.
  local standin = ARDOUR.LuaAPI.new_plugin(Session, "StandIn", ARDOUR.PluginType.LXVST, "")
  if not standin:isnil() then t:add_processor_by_index(standin, 1, nil, true) end
  fact("stand-in", not standin:isnil())
elseif STEP == "reload" then
  local sw = swivelo()
  fact("reloaded", sw ~= nil)
  if sw then
    fact("mode-read", (ARDOUR.LuaAPI.get_processor_param(sw, common.mode_index(sw), true)))
    fact("mode-expected", "0.5")
    read_speed(sw)
    export("reloaded")
  end
end
fact("done", STEP)
f:close()

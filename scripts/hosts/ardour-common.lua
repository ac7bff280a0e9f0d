-- What the Ardour trials' Lua steps share; loaded by both with
-- load(io.open(path):read("a"))(), which also works in the GUI's sandbox.
local common = {}

-- The insert of the plug-in called `name` on a route, or nil.
function common.plugin_on(route, name)
  local i = 0
  while true do
    local p = route:nth_plugin(i)
    if p:isnil() then return nil end
    if p:display_name():find(name, 1, true) then return p end
    i = i + 1
  end
end

-- Swivelo's insert on a route, or nil.
function common.swivelo_on(route)
  return common.plugin_on(route, "Swivelo")
end

-- The index of the parameter of Swivelo's insert with that name, or -1.
function common.param_index(proc, name)
  local plug = proc:to_insert():plugin(0)
  for i = 0, plug:parameter_count() - 1 do
    if plug:parameter_label(i) == name then return i end
  end
  return -1
end

-- The index of the "LFO Type" parameter of Swivelo's insert, or -1.
function common.mode_index(proc)
  return common.param_index(proc, "LFO Type")
end

return common

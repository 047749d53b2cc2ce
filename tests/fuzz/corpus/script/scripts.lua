local function say(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end print(table.concat(t, ' ')) end
local controller = Game.getInstance():getScriptController()
function onUpdate(t) updates = (updates or 0) + 1 if updates > 2 then controller:unregisterCallback('update', 'onUpdate') end end
controller:registerCallback('update', 'onUpdate')
controller:registerCallback('render', 'missing')
controller:registerCallback('finalize', 'onFinalize')
function onFinalize() say('bye', updates) end
function later(d) say('later', d) end
Game.getInstance():schedule(20, 'later')
Logger.set('LEVEL_WARN', 'onWarning')
function onWarning(level, text) say(level, text) end
say(strcmpnocase('Abc', 'aBC'), controller:loadUrl('update'))
local ok, e = pcall(function() local v = Vector3.new(1, 2, 3) debug.setmetatable(v, Node) return v:getId() end)
say(ok, e)
setmetatable({}, {__gc = function() error('finalizer') end})
collectgarbage('setpause', 0)

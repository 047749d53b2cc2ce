local function say(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end print(table.concat(t, ' ')) end
local v = Vector3.new(1, 2, 3)
local w = Vector3.new({4, 5, 6})
local m = Matrix.new()
Matrix.createLookAt(v, w, Vector3.new(0, 1, 0), m)
local q = Quaternion.new()
local scale, translation = Vector3.new(), Vector3.new()
m:decompose(scale, q, translation)
local x, y, z, s = {}, {}, {}, {}
Quaternion.slerp(0, 0, 0, 1, 0, 1, 0, 0, 0.5, x, y, z, s)
local smooth = {0}
MathUtil.smooth(smooth, 1, 16, 100)
local box = BoundingBox.new(Vector3.new(-1, -1, -1), Vector3.new(1, 1, 1))
local sphere = BoundingSphere.new(v, 2)
local ray = Ray.new(Vector3.new(0, 0, 5), Vector3.new(0, 0, -1))
local frustum = Frustum.new(m)
say(v:dot(w), m:determinant(), box:intersects(sphere), ray:intersects(box), frustum:intersects(v), x[1], smooth[1])
local r = Rectangle.new(0, 0, 10, 10)
say(r:contains(5, 5), Vector2.new({1, 2}):length(), Vector4.fromColor(0xff00ffff):w())

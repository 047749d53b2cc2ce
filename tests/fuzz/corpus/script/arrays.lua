local function say(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end print(table.concat(t, ' ')) end
local p = MaterialParameter.create('u_values')
p:setFloatArray({1, 2, 3}, 3)
p:setIntArray({4, 5}, 2)
p:setVector3Array({Vector3.new(), Vector3.new(1, 1, 1)}, 2)
p:setMatrixArray({Matrix.new()}, 1)
say(pcall(p.setFloatArray, p, {1, 2, 3}, 100000))
local format = VertexFormat.new({VertexFormat.Element.new('POSITION', 3), VertexFormat.Element.new('NORMAL', 3)}, 2)
say(format:getElement(1):usage(), pcall(format.getElement, format, 1000))
local image = Image.create(2, 2, 'RGBA', {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255})
say(image:getWidth(), pcall(Image.create, 4, 4, 'RGB', {1, 2}))
say(pcall(AIMessage.create, 1, 'a', 'b', -1), pcall(HeightField.create, 2^32 + 3, 2))
local field = HeightField.create(4, 4)
say(field:getHeight(1, 1), pcall(Vector3.new, {}))
local sparse = {}
for i = 28, 2, -1 do sparse[2^i] = 1 end
sparse[1], sparse[2], sparse[3] = 1, 2, 3
say(#sparse, pcall(p.setFloatArray, p, sparse, 4))

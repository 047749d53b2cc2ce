local function say(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end print(table.concat(t, ' ')) end
local physics = Game.getInstance():getPhysicsController()
local scene = Scene.create('physics')
local ground = scene:addNode('ground')
ground:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(10, 1, 10)))
local ball = scene:addNode('ball')
ball:setTranslation(0, 5, 0)
ball:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.sphere(1))
local body = ball:getCollisionObject()
body:setEnabled(true)
function onCollision(event, pair, a, b) say(event, pair:objectA(), a:x(), b:y()) end
body:addCollisionListener('onCollision')
local hit = PhysicsController.HitResult.new()
physics:rayTest(Ray.new(Vector3.new(0, 10, 0), Vector3.new(0, -1, 0)), 100, hit)
physics:setGravity(Vector3.new(0, -9.8, 0))
local ghost = scene:addNode('ghost')
ghost:setCollisionObject('GHOST_OBJECTT', PhysicsCollisionShape.capsule(1, 2))
keepScene = scene
say(hit.point and hit:point():y())

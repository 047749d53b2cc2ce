-- Seed 932588, shrunk: a collision listener that visits with itself as the visitor.
scene = Scene.create('world')
ground = scene:addNode('ground')
walker = scene:addNode('walker')
character = walker:setCollisionObject('CHARACTER', PhysicsCollisionShape.capsule(0.5, 2), PhysicsRigidBody.Parameters.new(1)):asCharacter()
character:addCollisionListener('f1')
function f1(a1, a2, a3, a4); scene:visit('f1'); end

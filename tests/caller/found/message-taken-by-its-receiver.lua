-- Seed 2000041, shrunk: an agent's receiver sends again, or destroys, the message being delivered to it.
game = Game.getInstance()
scene = Scene.create('world')
crate = scene:addNode('crate')
ai = game:getAIController()
agent = AIAgent.create()
crate:setAgent(agent)
message = AIMessage.create(1, 'crate', 'crate', 2)
function f1(a1); ai:sendMessage(message, 100); end
agent:addScriptCallback('message', 'f1')
ai:sendMessage(message)
--frame 200
agent:removeScriptCallback('message', 'f1')
message = AIMessage.create(1, 'crate', 'crate', 2)
function f2(a1); AIMessage.destroy(message); end
agent:addScriptCallback('message', 'f2')
ai:sendMessage(message)
--frame 16

-- Prints every event of every control the demo hands it, focus events
-- included (those reach scripts, not the listeners code registers).
function controlEvent(control, evt)
    io.write("control ", control:getId(), " ", evt, "\n")
    io.flush()
end

-- Objects the script holds until the game ends, as scripts do: however the
-- game ends, they are released while the engine can still take them back.
heldForm = Form.create('held', nil)
heldForm:addControl(Label.create('heldLabel', nil))
heldForm:setVisible(false)
heldScene = Scene.create('held')
heldScene:addNode('box'):setTranslation(1, 2, 3)

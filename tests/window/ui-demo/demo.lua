-- Prints every event of every control the demo hands it, focus events
-- included (those reach scripts, not the listeners code registers).
function controlEvent(control, evt)
    io.write("control ", control:getId(), " ", evt, "\n")
    io.flush()
end

-- A square in a scene, a form over it whose button moves the square, and
-- Escape to quit. game.config names the functions the engine calls.

local scene = nil
local square = nil
local form = nil

function initialize()
    local game = Game.getInstance()
    scene = Scene.create("world")

    -- Seen along -Z by an orthographic camera 8 units wide.
    local width = 8
    local camera = Camera.createOrthographic(width, width / game:getAspectRatio(), game:getAspectRatio(), 1, 10)
    local eye = Node.create("eye")
    eye:setCamera(camera)
    eye:setTranslation(0, 0, 5)
    scene:addNode(eye)
    scene:setActiveCamera(camera)

    -- A 2 by 2 square at the origin, in one colour.
    local model = Model.create(Mesh.createQuad(-1, -1, 2, 2))
    local material = model:setMaterial("res/shaders/colored.vert", "res/shaders/colored.frag")
    material:setParameterAutoBinding("u_worldViewProjectionMatrix", "WORLD_VIEW_PROJECTION_MATRIX")
    material:getParameter("u_diffuseColor"):setValue(Vector4.new(0.9, 0.5, 0.1, 1))
    square = Node.create("square")
    square:setModel(model)
    scene:addNode(square)

    form = Form.create("game.form")
end

-- The engine updates the scene's controllers and the forms itself; a game
-- draws its scenes and forms here, every frame.
function render(elapsedTime)
    Game.getInstance():clear(Game.CLEAR_COLOR_DEPTH, Vector4.new(0.1, 0.12, 0.2, 1), 1, 0)
    scene:visit("drawNode")
    form:draw()
end

function drawNode(node)
    local model = node:getModel()
    if model then
        model:draw()
    end
    return true
end

function keyEvent(evt, key)
    if evt == Keyboard.KEY_PRESS and key == Keyboard.KEY_ESCAPE then
        Game.getInstance():exit()
    end
end

-- A click moves the square a unit to the right, back to the left edge past the right one.
function onMove(control, evt)
    if evt == "CLICK" then
        square:translateX(1)
        if square:getTranslationX() > 3 then
            square:setTranslationX(-3)
        end
    end
end

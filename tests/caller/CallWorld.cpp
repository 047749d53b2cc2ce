/*
 * Supplies the common start of the script programs: the Lua lines that build a world, the globals
 * those lines leave behind, and the files they load. standard() turns the WORLD table into a
 * CallWorld, while writeFiles() makes the bundle, font, theme, property file and form, and paths()
 * lists the names to pass to calls that take a file. The three are tied by plain strings, so a
 * file or id renamed in one has to be renamed in the others. The files have to be written before
 * the lines run, as several lines load them by name.
 */
#include "CallWorld.h"

#include "BundleWriter.h"
#include "HostileBundles.h"

#include <fstream>
#include <sstream>

namespace gameplay
{
namespace caller
{

namespace
{

// Each line, and the global it makes with its class (empty when it makes none).
const struct
{
    // A Lua statement. Rows run from top to bottom, so one may use only globals that rows above it
    // have made: hinge needs groundBody and ballBody, and uniform needs effect, which comes from
    // pass, technique and material in turn. A new row belongs below everything it names.
    const char* line;
    // Has to be spelled as in the assignment in line, since nothing compares the two. Rows that
    // only call a method, such as crate:setModel(model), leave it empty and add no variable.
    const char* variable;
    // A nested class is written without its dot, so Font.Text is FontText and
    // PhysicsController.HitResult is PhysicsControllerHitResult. It follows what the line returns:
    // ghostObject is listed as a PhysicsCollisionObject, and the result of its asGhostObject(),
    // ghostBody, as a PhysicsGhostObject.
    const char* className;
} WORLD[] = {
    {"game = Game.getInstance()", "game", "Game"},
    {"scripts = game:getScriptController()", "scripts", "ScriptController"},
    {"scene = Scene.create('world')", "scene", "Scene"},
    {"crate = scene:addNode('crate')", "crate", "Node"},
    {"quad = Mesh.createQuad(0, 0, 1, 1)", "quad", "Mesh"},
    {"model = Model.create(quad)", "model", "Model"},
    {"crate:setModel(model)", "", ""},
    {"root = Joint.create('root')", "root", "Joint"},
    {"arm = Joint.create('arm')", "arm", "Joint"},
    {"root:addChild(arm)", "", ""},
    {"skin = MeshSkin.new()", "skin", "MeshSkin"},
    {"skin:setJointCount(2)", "", ""},
    {"skin:setJoint(root, 0)", "", ""},
    {"skin:setJoint(arm, 1)", "", ""},
    {"skin:setRootJoint(root)", "", ""},
    {"model:assignSkin(skin)", "", ""},
    {"skin = model:getSkin()", "skin", "MeshSkin"},
    {"scene:addNode(root)", "", ""},
    {"bundle = Bundle.create('world.gpb')", "bundle", "Bundle"},
    {"loaded = bundle:loadScene()", "loaded", "Scene"},
    {"triangle = bundle:loadMesh('triangle')", "triangle", "Mesh"},
    {"part = triangle:getPart(0)", "part", "MeshPart"},
    {"physics = game:getPhysicsController()", "physics", "PhysicsController"},
    {"ground = scene:addNode('ground')", "ground", "Node"},
    {"ground:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(), PhysicsRigidBody.Parameters.new(0))", "",
     ""},
    {"groundBody = ground:getCollisionObject():asRigidBody()", "groundBody", "PhysicsRigidBody"},
    {"ball = scene:addNode('ball')", "ball", "Node"},
    {"ball:setTranslation(0, 3, 0)", "", ""},
    {"ball:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.sphere(1), PhysicsRigidBody.Parameters.new(1))", "",
     ""},
    {"ballBody = ball:getCollisionObject():asRigidBody()", "ballBody", "PhysicsRigidBody"},
    {"hinge = physics:createHingeConstraint(groundBody, Quaternion.identity(), Vector3.zero(), ballBody)", "hinge",
     "PhysicsHingeConstraint"},
    {"spring = physics:createSpringConstraint(ballBody, Quaternion.identity(), Vector3.zero(), groundBody, "
     "Quaternion.identity(), Vector3.zero())",
     "spring", "PhysicsSpringConstraint"},
    {"ghost = scene:addNode('ghost')", "ghost", "Node"},
    {"ghostObject = ghost:setCollisionObject('GHOST_OBJECT', PhysicsCollisionShape.sphere(2))", "ghostObject",
     "PhysicsCollisionObject"},
    {"ghostBody = ghostObject:asGhostObject()", "ghostBody", "PhysicsGhostObject"},
    {"car = scene:addNode('car')", "car", "Node"},
    {"car:setTranslation(10, 1, 0)", "", ""},
    {"vehicle = car:setCollisionObject('VEHICLE', PhysicsCollisionShape.box(), PhysicsRigidBody.Parameters.new(2))"
     ":asVehicle()",
     "vehicle", "PhysicsVehicle"},
    {"hub = Node.create('hub')", "hub", "Node"},
    {"hub:setTranslation(1, -0.5, 1)", "", ""},
    {"car:addChild(hub)", "", ""},
    {"wheel = hub:setCollisionObject('VEHICLE_WHEEL', PhysicsCollisionShape.sphere(0.3)):asVehicleWheel()", "wheel",
     "PhysicsVehicleWheel"},
    {"walker = scene:addNode('walker')", "walker", "Node"},
    {"walker:setTranslation(-10, 1, 0)", "", ""},
    {"character = walker:setCollisionObject('CHARACTER', PhysicsCollisionShape.capsule(0.5, 2), "
     "PhysicsRigidBody.Parameters.new(1)):asCharacter()",
     "character", "PhysicsCharacter"},
    {"pair = PhysicsCollisionObject.CollisionPair.new(ghostObject, groundBody)", "pair",
     "PhysicsCollisionObjectCollisionPair"},
    {"hit = PhysicsController.HitResult.new()", "hit", "PhysicsControllerHitResult"},
    {"theme = Theme.create('world.theme')", "theme", "Theme"},
    {"style = theme:getStyle('Button')", "style", "ThemeStyle"},
    {"form = Form.create('form', style, 'LAYOUT_VERTICAL')", "form", "Form"},
    {"button = Button.create('button', style)", "button", "Button"},
    {"form:addControl(button)", "", ""},
    {"box = Container.create('box', style, 'LAYOUT_FLOW')", "box", "Container"},
    {"form:addControl(box)", "", ""},
    {"slider = Slider.create('slider', style)", "slider", "Slider"},
    {"box:addControl(slider)", "", ""},
    {"text = TextBox.create('text', style)", "text", "TextBox"},
    {"box:addControl(text)", "", ""},
    {"check = CheckBox.create('check', style)", "check", "CheckBox"},
    {"box:addControl(check)", "", ""},
    {"radio = RadioButton.create('radio', style)", "radio", "RadioButton"},
    {"box:addControl(radio)", "", ""},
    {"picture = ImageControl.create('picture', style)", "picture", "ImageControl"},
    {"form:addControl(picture)", "", ""},
    {"stick = JoystickControl.create('stick', style)", "stick", "JoystickControl"},
    {"form:addControl(stick)", "", ""},
    {"label = Label.create('label', style)", "label", "Label"},
    {"box:addControl(label)", "", ""},
    {"screen = scene:addNode('screen')", "screen", "Node"},
    {"screen:setForm(form)", "", ""},
    {"ai = game:getAIController()", "ai", "AIController"},
    {"agent = AIAgent.create()", "agent", "AIAgent"},
    {"crate:setAgent(agent)", "", ""},
    {"machine = agent:getStateMachine()", "machine", "AIStateMachine"},
    {"idle = machine:addState('idle')", "idle", "AIState"},
    {"camera = Camera.createPerspective(45, 1.5, 0.1, 100)", "camera", "Camera"},
    {"eye = scene:addNode('eye')", "eye", "Node"},
    {"eye:setCamera(camera)", "", ""},
    {"scene:setActiveCamera(camera)", "", ""},
    {"light = Light.createPoint(1, 1, 1, 10)", "light", "Light"},
    {"eye:setLight(light)", "", ""},
    {"animations = game:getAnimationController()", "animations", "AnimationController"},
    {"animation = crate:createAnimationFromTo('move', Transform.ANIMATE_TRANSLATE_X(), {0}, {1}, 'LINEAR', 1000)",
     "animation", "Animation"},
    {"clip = animation:getClip()", "clip", "AnimationClip"},
    {"clip:play()", "", ""},
    {"field = HeightField.create(3, 3)", "field", "HeightField"},
    {"terrain = Terrain.create(field)", "terrain", "Terrain"},
    {"land = scene:addNode('land')", "land", "Node"},
    {"land:setTerrain(terrain)", "", ""},
    {"material = Material.create('res/shaders/colored.vert', 'res/shaders/colored.frag')", "material", "Material"},
    {"model:setMaterial(material)", "", ""},
    {"technique = material:getTechnique()", "technique", "Technique"},
    {"pass = technique:getPassByIndex(0)", "pass", "Pass"},
    {"effect = pass:getEffect()", "effect", "Effect"},
    {"parameter = material:getParameter('u_diffuseColor')", "parameter", "MaterialParameter"},
    {"block = RenderState.StateBlock.create()", "block", "RenderStateStateBlock"},
    {"texture = Texture.create('res/ui/default.png')", "texture", "Texture"},
    {"font = Font.create('font.gpb')", "font", "Font"},
    {"sound = AudioSource.create('res/LevelSong.ogg')", "sound", "AudioSource"},
    {"crate:setAudioSource(sound)", "", ""},
    {"frameBuffer = FrameBuffer.create('frame', 16, 16)", "frameBuffer", "FrameBuffer"},
    {"audio = game:getAudioController()", "audio", "AudioController"},
    {"listener = game:getAudioListener()", "listener", "AudioListener"},
    {"config = game:getConfig()", "config", "Properties"},
    {"kept = Properties.create('kept.properties')", "kept", "Properties"},
    {"inner = kept:getNextNamespace()", "inner", "Properties"},
    {"context = NodeCloneContext.new()", "context", "NodeCloneContext"},
    {"emitter = ParticleEmitter.create('res/ui/default.png', 'BLEND_TRANSPARENT', 4)", "emitter", "ParticleEmitter"},
    {"sparks = scene:addNode('sparks')", "sparks", "Node"},
    {"sparks:setParticleEmitter(emitter)", "", ""},
    {"batch = SpriteBatch.create('res/ui/default.png')", "batch", "SpriteBatch"},
    {"message = AIMessage.create(1, 'crate', 'crate', 2)", "message", "AIMessage"},
    {"layout = form:getLayout()", "layout", "Layout"},
    {"value = AnimationValue.new(3)", "value", "AnimationValue"},
    {"box3 = BoundingBox.new(0, 0, 0, 1, 1, 1)", "box3", "BoundingBox"},
    {"sphere = crate:getBoundingSphere()", "sphere", "BoundingSphere"},
    {"frustum = camera:getFrustum()", "frustum", "Frustum"},
    {"curve = Curve.create(3, 2)", "curve", "Curve"},
    {"depth = DepthStencilTarget.create('depth', 'DEPTH', 16, 16)", "depth", "DepthStencilTarget"},
    {"target = RenderTarget.create('target', 16, 16)", "target", "RenderTarget"},
    {"words = Font.Text.new('words')", "words", "FontText"},
    {"image = Image.create(2, 2, 'RGBA')", "image", "Image"},
    {"meshBatch = batch:getMeshBatch()", "meshBatch", "MeshBatch"},
    {"shape = ballBody:getCollisionShape()", "shape", "PhysicsCollisionShape"},
    {"definition = PhysicsCollisionShape.box()", "definition", "PhysicsCollisionShapeDefinition"},
    {"filter = PhysicsController.HitFilter.new()", "filter", "PhysicsControllerHitFilter"},
    {"weld = physics:createFixedConstraint(ballBody, groundBody)", "weld", "PhysicsFixedConstraint"},
    {"socket = physics:createSocketConstraint(groundBody, ballBody)", "socket", "PhysicsSocketConstraint"},
    {"parameters = PhysicsRigidBody.Parameters.new(1)", "parameters", "PhysicsRigidBodyParameters"},
    {"plane = Plane.new(0, 1, 0, 0)", "plane", "Plane"},
    {"ray = Ray.new(0, 10, 0, 0, -1, 0)", "ray", "Ray"},
    {"area = Rectangle.new(0, 0, 10, 10)", "area", "Rectangle"},
    {"patch = terrain:getPatch(0)", "patch", "TerrainPatch"},
    {"sampler = Texture.Sampler.create(texture)", "sampler", "TextureSampler"},
    {"sides = Theme.SideRegions.new(1, 1, 1, 1)", "sides", "ThemeSideRegions"},
    {"uvs = Theme.UVs.new(0, 0, 1, 1)", "uvs", "ThemeUVs"},
    {"uniform = effect:getUniform(0)", "uniform", "Uniform"},
    {"binding = VertexAttributeBinding.create(quad, effect)", "binding", "VertexAttributeBinding"},
    {"format = quad:getVertexFormat()", "format", "VertexFormat"},
    {"element = VertexFormat.Element.new('POSITION', 3)", "element", "VertexFormatElement"},
    {"point = Vector2.new(1, 2)", "point", "Vector2"},
    {"colour = Vector4.new(1, 0, 0, 1)", "colour", "Vector4"},
    {"vector = Vector3.new(1, 2, 3)", "vector", "Vector3"},
    {"rotation = Quaternion.identity()", "rotation", "Quaternion"},
    {"matrix = Matrix.identity()", "matrix", "Matrix"},
};

}

// Builds a fresh copy from the table on each call, so a caller may change its own without touching
// another's. Lines and variables both keep the table's order, but variables is the shorter list,
// as not every row adds to it.
CallWorld CallWorld::standard()
{
    CallWorld world;
    for (const auto& line : WORLD)
    {
        // Each row gives exactly one line, even when it makes no global. runSweep() relies on that
        // count: it subtracts lines.size() + 1, the world's lines and the marker after them, from
        // a reported line number to find the call that failed.
        world.lines.push_back(line.line);
        // Looks at the first character, which is the terminating zero when the name is empty.
        if (*line.variable)
        {
            // A global may be assigned twice: skin first holds the MeshSkin the script made and
            // later the one model:getSkin() returns. Without this check it would be listed twice.
            // The first row's class is the one kept, so rows that share a name should agree on the
            // class, as these two do.
            bool known = false;
            for (const CallVariable& variable : world.variables)
                known = known || variable.name == line.variable;
            if (!known)
                world.variables.push_back({line.variable, line.className});
        }
    }
    return world;
}

namespace
{

// A font of the printable ASCII characters in a small texture: the game's font makes a theme take seconds
// on the software renderer.
BundleWriter::FontSize fontSize(uint32_t size)
{
    // Lays the 95 characters from 32 to 126 out on a grid of 16 columns and 6 rows. The grid and
    // the texture are the same whatever the size; size only sets the font's own size and each
    // glyph's second number, which is 8 for size 16 and 10 for size 20.
    BundleWriter::FontSize font;
    font.size = size;
    for (uint32_t code = 32; code < 127; ++code)
    {
        // characterSet and glyphs grow together, so the character at an index belongs to the glyph
        // at the same index.
        font.characterSet += static_cast<char>(code);
        const float u = float(code % 16) / 16.0f;
        // Codes start at 32, which is row 2 of a 16-wide table, so taking 2 off makes the first
        // row 0 and cannot wrap below zero. For 'A', code 65, the column is 1 and the row 4 - 2 =
        // 2, which gives u = 0.0625 and v = 0.333.
        const float v = float(code / 16 - 2) / 6.0f;
        font.glyphs.push_back({code, size / 2, u, v, u + 1.0f / 16.0f, v + 1.0f / 6.0f});
    }
    // 64 by 24 texels make each of the 16 by 6 cells 4 by 4 texels. Changing the number of columns
    // or rows means changing the divisors above as well.
    font.width = 64;
    font.height = 24;
    // One byte a texel, 1536 in all. The cast keeps the low eight bits, so the values wrap: texel
    // 37 gives 259, stored as 3. The pattern does not draw letters; it only fills the texture with
    // varying values.
    for (uint32_t i = 0; i < font.width * font.height; ++i)
        font.texels.push_back(static_cast<uint8_t>(i * 7));
    return font;
}

// Replaces every occurrence from left to right in its own copy of the text. from must not be
// empty, as an empty string is found at every position and the loop would not end.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text. That matters when to contains from, as with
    // "default.png" and "res/ui/default.png": searching from at again would find the new text and
    // replace it forever.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}

// Stops at the first step that fails and returns false, leaving the files already written in
// place. File names are appended to folder as they are, while resources gets its slash here and so
// is passed without one.
bool CallWorld::writeFiles(const std::string& folder, const std::string& resources)
{
    // The engine's theme with that font.
    BundleWriter fonts;
    // Both sizes go into one font. The file is saved only if the font was accepted, because ||
    // stops at the first failure.
    if (!fonts.addFont("font", "Family", 0, {fontSize(16), fontSize(20)}) || !fonts.save(folder + "font.gpb"))
        return false;
    std::ifstream engineTheme(resources + "/ui/default.theme", std::ios::binary);
    std::stringstream themeText;
    themeText << engineTheme.rdbuf();
    // The stream's state shows whether the file could be opened, since reading through rdbuf()
    // does not set its flags. An empty file opens without error, so the text is checked too.
    if (!engineTheme || themeText.str().empty())
        return false;
    // Opened only after the engine's theme has been read, so a failed read leaves no empty
    // world.theme behind.
    std::ofstream theme(folder + "world.theme", std::ios::binary);
    // The theme now names the small font saved above, and its image by a path that starts at res.
    theme << replaced(replaced(themeText.str(), "res/Font.gpb", "font.gpb"), "default.png", "res/ui/default.png");

    BundleWriter bundle;
    // The world's lines load this mesh by the name 'triangle', so the id has to match.
    bundle.addMesh("triangle", test::triangleMesh());
    // The scene holds crate with lid as its child, so a loaded scene has a hierarchy to walk. The
    // path "world.gpb#crate" in paths() names this node.
    BundleWriter::Node crate;
    crate.id = "crate";
    BundleWriter::Node lid;
    lid.id = "lid";
    crate.children.push_back(lid);
    const float ambient[3] = {0.0f, 0.0f, 0.0f};
    bundle.addScene("world", {crate}, "", ambient);
    if (!bundle.save(folder + "world.gpb"))
        return false;
    // The first namespace has both a type and an id, "inner one", which the path
    // "kept.properties#inner one" uses and which the world's inner global gets from
    // getNextNamespace(). It holds a value and a nested namespace, and other is empty, so calls
    // meet both filled and empty ones.
    std::ofstream properties(folder + "kept.properties", std::ios::binary);
    properties << "inner one\n{\n    key = value\n    deeper\n    {\n        n = 1\n    }\n}\nother\n{\n}\n";
    // The form refers to world.theme, written above, so the two files belong in the same folder.
    // No world line loads it; programs reach it through paths().
    std::ofstream form(folder + "panel.form", std::ios::binary);
    form << "form panel\n{\n    theme = world.theme\n    layout = LAYOUT_VERTICAL\n"
            "    button ok\n    {\n        text = OK\n    }\n}\n";
    return static_cast<bool>(theme) && static_cast<bool>(properties) && static_cast<bool>(form);
}

const std::vector<std::string>& CallWorld::paths()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid. The list mixes files that writeFiles() makes, some with a '#' part that names
    // something inside, with files under res and with names such as missing.gpb that it does not
    // write, so calls meet failed loads as well as good ones.
    static const std::vector<std::string> PATHS = {
        "world.gpb",           "world.gpb#crate",     "kept.properties",  "kept.properties#inner one",
        "panel.form",          "world.theme",          "res/ui/default.png", "res/Skinned.gpb",
        "res/Models.gpb",      "font.gpb",             "missing.gpb",      "res/shaders/sprite.vert",
        "res/LevelSong.ogg",   "res/Collisions.physics", "",               "res/../world.gpb"};
    return PATHS;
}

}
}

// Bullet's debug view drawn as coloured lines through one line batch and a built-in shader.
#include "physics/PhysicsDebugDrawer.h"

#include "core/Logger.h"
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/MeshBatch.h"
#include "graphics/VertexFormat.h"
#include "math/Matrix.h"

namespace gameplay
{

// Gathers the line segments Bullet emits while it draws the world and sends them to the GPU in
// groups. A frame runs from beginFrame, which opens the batch and sets the camera matrix, through
// the draw calls Bullet makes, to endFrame, which draws what is left. The contact and one-colour
// calls end in the two-colour drawLine, the one place that fills the batch. The batch pointer
// doubles as the on switch: while it is null, beginFrame, drawLine and endFrame return without
// drawing.
static const char* const VERTEX_SHADER = "uniform mat4 u_viewProjectionMatrix;\n"
                                         "attribute vec4 a_position;\n"
                                         "attribute vec4 a_color;\n"
                                         "varying vec4 v_color;\n"
                                         "void main(void) {\n"
                                         "    v_color = a_color;\n"
                                         "    gl_Position = u_viewProjectionMatrix * a_position;\n"
                                         "}";

static const char* const FRAGMENT_SHADER = "varying vec4 v_color;\n"
                                           "void main(void) {\n"
                                           "   gl_FragColor = v_color;\n"
                                           "}";

// Handed to the batch as raw memory, so the order and sizes must match the elements in
// createBatch: 3 floats of position, then 4 of colour, 28 bytes in all.
struct LineVertex
{
    float x, y, z;
    float r, g, b, a;
};

// Lines a batch holds before it is drawn, and by which it grows.
static const unsigned int BATCH_LINES = 4096;

PhysicsController::DebugDrawer::DebugDrawer()
    : _mode(DBG_DrawWireframe | DBG_DrawAabb | DBG_DrawContactPoints | DBG_DrawConstraints |
            DBG_DrawConstraintLimits),
      _lineCount(0), _failed(false)
{
}

// Defaulted here and not in the header, where MeshBatch is only declared: the unique_ptr needs the
// full type to delete it.
PhysicsController::DebugDrawer::~DebugDrawer() = default;

bool PhysicsController::DebugDrawer::createBatch()
{
    Effect* effect = Effect::createFromSource(VERTEX_SHADER, FRAGMENT_SHADER);
    if (!effect)
        return false;
    Material* material = Material::create(effect);
    // Released before the null check, so that the failing path gives up this reference too.
    effect->release();
    if (!material)
        return false;
    material->getStateBlock()->setDepthTest(true);
    // Lines often lie exactly on a drawn surface; at equal depth they still pass.
    material->getStateBlock()->setDepthFunction(RenderState::DEPTH_LEQUAL);

    const VertexFormat::Element elements[] = {VertexFormat::Element(VertexFormat::POSITION, 3),
                                              VertexFormat::Element(VertexFormat::COLOR, 4)};
    _meshBatch.reset(MeshBatch::create(VertexFormat(elements, 2), Mesh::LINES, material, false, BATCH_LINES,
                                       BATCH_LINES));
    material->release();
    return _meshBatch != nullptr;
}

void PhysicsController::DebugDrawer::beginFrame(const Matrix& viewProjection)
{
    // A failed build is tried once: _failed stops later frames from compiling the shader, and
    // logging, again.
    if (!_meshBatch && !_failed && !createBatch())
    {
        _failed = true;
        GP_ERROR("Physics debug drawing is off: its line shader could not be built.");
    }
    if (!_meshBatch)
        return;
    _meshBatch->start();
    // Set once a frame; the groups drawLine draws early use the same matrix as the last one.
    _meshBatch->getMaterial()->getParameter("u_viewProjectionMatrix")->setValue(viewProjection);
}

void PhysicsController::DebugDrawer::endFrame()
{
    if (!_meshBatch)
        return;
    _meshBatch->finish();
    _meshBatch->draw();
    // The next frame starts counting a full group again.
    _lineCount = 0;
}

void PhysicsController::DebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    drawLine(from, to, color, color);
}

void PhysicsController::DebugDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                                              const btVector3& toColor)
{
    // Lines come only between beginFrame and endFrame.
    if (!_meshBatch || !_meshBatch->isStarted())
        return;
    // Bullet's colours are RGB: every line is opaque.
    const LineVertex vertices[] = {{from.x(), from.y(), from.z(), fromColor.x(), fromColor.y(), fromColor.z(), 1.0f},
                                   {to.x(), to.y(), to.z(), toColor.x(), toColor.y(), toColor.z(), 1.0f}};
    _meshBatch->add(vertices, 2);
    // The count is compared before it goes up: the 4096th line finds 4095, which meets the limit,
    // so a group is 4096 lines or 8192 vertices.
    if (_lineCount++ >= static_cast<int>(BATCH_LINES) - 1)
    {
        _meshBatch->finish();
        _meshBatch->draw();
        _lineCount = 0;
        // Reopened at once, or the isStarted check above would drop the rest of the frame's lines.
        _meshBatch->start();
    }
}

void PhysicsController::DebugDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB,
                                                      btScalar distance, int lifeTime, const btVector3& color)
{
    (void)distance;
    (void)lifeTime;
    // Bullet's normals have length 1, so the mark is one world unit long: a contact at (0, 1, 0)
    // with normal (0, 1, 0) gives a line up to (0, 2, 0).
    drawLine(pointOnB, pointOnB + normalOnB, color);
}

void PhysicsController::DebugDrawer::reportErrorWarning(const char* warningString)
{
    GP_WARN("%s", warningString);
}

void PhysicsController::DebugDrawer::draw3dText(const btVector3& location, const char* textString)
{
    (void)location;
    (void)textString;
    GP_WARN("Physics debug drawing: 3D text is not supported.");
}

void PhysicsController::DebugDrawer::setDebugMode(int mode)
{
    // Replaces the whole set of flags; to add one, combine it with getDebugMode first.
    _mode = mode;
}

int PhysicsController::DebugDrawer::getDebugMode() const
{
    return _mode;
}

}

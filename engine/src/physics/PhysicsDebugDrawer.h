#ifndef GAMEPLAY_PHYSICSDEBUGDRAWER_H_
#define GAMEPLAY_PHYSICSDEBUGDRAWER_H_

#include "physics/PhysicsController.h"
#include "physics/bullet.h"

#include <memory>

namespace gameplay
{

class Matrix;
class MeshBatch;

/**
 * Draws what Bullet shows of the world (wireframes, bounding boxes, contact
 * points, constraints and their limits) as opaque coloured lines, collected
 * in one line batch and drawn with a small built-in shader.
 *
 * The batch and its shader are made at the first frame, so a world without
 * GL never needs them; when the shader cannot be built, that is logged once
 * and nothing is drawn. Lines are drawn in groups of 4096 as they come, and
 * the rest at the end of the frame.
 */
class PhysicsController::DebugDrawer : public btIDebugDraw
{
public:
    /** Wireframes, bounding boxes, contact points, constraints and their limits. */
    DebugDrawer();
    ~DebugDrawer() override;

    /** Starts collecting lines, to be drawn with the view-projection matrix. */
    void beginFrame(const Matrix& viewProjection);

    /** Draws the lines collected since the last draw. */
    void endFrame();

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                  const btVector3& toColor) override;

    /** The contact normal, from the point on B. */
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                          const btVector3& color) override;

    /** Bullet's text, as a warning. */
    void reportErrorWarning(const char* warningString) override;

    /** Warns: there is no text in debug drawing. */
    void draw3dText(const btVector3& location, const char* textString) override;

    void setDebugMode(int mode) override;
    int getDebugMode() const override;

private:
    DebugDrawer(const DebugDrawer&) = delete;
    DebugDrawer& operator=(const DebugDrawer&) = delete;

    // The shader, material and batch; false when they cannot be made.
    bool createBatch();

    int _mode;
    std::unique_ptr<MeshBatch> _meshBatch;
    int _lineCount;
    bool _failed;
};

}

#endif

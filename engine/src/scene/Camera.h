#ifndef GAMEPLAY_CAMERA_H_
#define GAMEPLAY_CAMERA_H_

#include "core/ListenerWalk.h"
#include "math/Frustum.h"
#include "math/Matrix.h"
#include "math/Rectangle.h"
#include "math/Ray.h"
#include "core/Ref.h"
#include "scene/Transform.h"
#include "math/Vector2.h"
#include "math/Vector3.h"

#include <vector>

namespace gameplay
{

class Node;
class NodeCloneContext;
class Properties;

/**
 * A perspective or orthographic projection placed by the node it is attached
 * to. The view, projection, their products, inverses and the frustum are
 * cached until the node moves or a parameter changes; every such change is
 * reported to the camera's listeners.
 */
class Camera : public Ref, public Transform::Listener
{
public:
    enum Type
    {
        PERSPECTIVE = 1,
        ORTHOGRAPHIC = 2
    };

    /** Told of every change of a camera it was added to. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void cameraChanged(Camera* camera) = 0;
    };

    /** fieldOfView is the vertical angle in degrees. */
    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);

    /** zoomX and zoomY are the width and height of the view volume. */
    static Camera* createOrthographic(float zoomX, float zoomY, float aspectRatio, float nearPlane, float farPlane);

    /**
     * A camera from a "camera" namespace: "type" PERSPECTIVE or ORTHOGRAPHIC;
     * missing values default to the game's aspect ratio (and size, for the
     * zoom), near 0.2, far 100 and a field of view of 60. Logs and returns
     * null for any other type.
     */
    static Camera* create(Properties* properties);

    Camera::Type getCameraType() const;

    float getFieldOfView() const;
    void setFieldOfView(float fieldOfView);
    float getZoomX() const;
    void setZoomX(float zoomX);
    float getZoomY() const;
    void setZoomY(float zoomY);
    float getAspectRatio() const;
    void setAspectRatio(float aspectRatio);
    float getNearPlane() const;
    void setNearPlane(float nearPlane);
    float getFarPlane() const;
    void setFarPlane(float farPlane);

    Node* getNode() const;

    /** The inverse of the node's world matrix; the identity without a node. */
    const Matrix& getViewMatrix() const;
    const Matrix& getInverseViewMatrix() const;

    /** Built from the parameters unless a custom projection was set. */
    const Matrix& getProjectionMatrix() const;

    /** Replaces the projection until resetProjectionMatrix(). */
    void setProjectionMatrix(const Matrix& matrix);

    /** Returns to the projection built from the parameters; nothing without a custom one. */
    void resetProjectionMatrix();

    const Matrix& getViewProjectionMatrix() const;
    const Matrix& getInverseViewProjectionMatrix() const;
    const Frustum& getFrustum() const;

    /**
     * Where position lands in the viewport, in pixels from its top left, with
     * its depth from 0 (near) to 1 (far). A point in the plane of the eye has
     * no such place: it gives the viewport's centre with depth 0.
     */
    void project(const Rectangle& viewport, const Vector3& position, float* x, float* y,
                 float* depth = nullptr) const;
    void project(const Rectangle& viewport, const Vector3& position, Vector2* out) const;
    void project(const Rectangle& viewport, const Vector3& position, Vector3* out) const;

    /** The world point under viewport position (x, y) at depth 0 (near) to 1 (far). */
    void unproject(const Rectangle& viewport, float x, float y, float depth, Vector3* dst) const;

    /** The ray from the near plane through viewport position (x, y). */
    void pickRay(const Rectangle& viewport, float x, float y, Ray* dst) const;

    /** The same listener may be added twice. */
    void addListener(Camera::Listener* listener);

    /** Removes the first entry holding listener. */
    void removeListener(Camera::Listener* listener);

    /**
     * Points field at camera, holding a reference to it, and moves listener's
     * entry from the camera field held (which is released) to the new one.
     * False, changing nothing, when they are the same.
     */
    static bool relink(Camera*& field, Camera* camera, Camera::Listener* listener);

    /** A camera of the same parameters, on the copy of its node when the context has one. */
    Camera* clone(NodeCloneContext& context) const;

    void transformChanged(Transform* transform, long cookie) override;

private:
    friend class Node;

    enum Bits
    {
        CAMERA_DIRTY_VIEW = 0x01,
        CAMERA_DIRTY_PROJ = 0x02,
        CAMERA_DIRTY_VIEW_PROJ = 0x04,
        CAMERA_DIRTY_INV_VIEW = 0x08,
        CAMERA_DIRTY_INV_VIEW_PROJ = 0x10,
        CAMERA_DIRTY_BOUNDS = 0x20,
        CAMERA_CUSTOM_PROJECTION = 0x40,
        CAMERA_DIRTY_ALL = 0x3F,
        CAMERA_DIRTY_PROJECTION_MASK = 0x36,
        CAMERA_DIRTY_VIEW_MASK = 0x3D
    };

    Camera(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    Camera(float zoomX, float zoomY, float aspectRatio, float nearPlane, float farPlane);
    ~Camera() override;

    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    /** Called by Node::setCamera. */
    void setNode(Node* node);

    void cameraChanged();

    Camera::Type _type;
    float _fieldOfView;
    float _zoom[2];
    float _aspectRatio;
    float _nearPlane;
    float _farPlane;
    mutable Matrix _view;
    mutable Matrix _projection;
    mutable Matrix _viewProjection;
    mutable Matrix _inverseView;
    mutable Matrix _inverseViewProjection;
    mutable Frustum _bounds;
    mutable int _bits;
    Node* _node;
    std::vector<ListenerEntry<Camera::Listener*>>* _listeners;
};

}

#endif

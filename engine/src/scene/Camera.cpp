// Cameras: projection parameters, the cached view and projection matrices and frustum, projecting
// and unprojecting points, pick rays, and listeners told of every change.
#include "scene/Camera.h"

#include "app/Game.h"
#include "core/Logger.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "core/Properties.h"
#include "math/Vector4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gameplay
{

// Every cache bit starts dirty, so nothing is computed here and the first call of each matrix or
// frustum getter builds its value. Zoom stays 0 because only the orthographic projection reads it.
Camera::Camera(float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
    : _type(PERSPECTIVE), _fieldOfView(fieldOfView), _zoom{0.0f, 0.0f}, _aspectRatio(aspectRatio),
      _nearPlane(nearPlane), _farPlane(farPlane), _bits(CAMERA_DIRTY_ALL), _node(nullptr), _listeners(nullptr)
{
}

Camera::Camera(float zoomX, float zoomY, float aspectRatio, float nearPlane, float farPlane)
    : _type(ORTHOGRAPHIC), _fieldOfView(0.0f), _zoom{zoomX, zoomY}, _aspectRatio(aspectRatio),
      _nearPlane(nearPlane), _farPlane(farPlane), _bits(CAMERA_DIRTY_ALL), _node(nullptr), _listeners(nullptr)
{
}

// A camera on a node is only destroyed after the node has let it go; a copy
// a clone linked to a node that does not hold it still listens to that node.
Camera::~Camera()
{
    Transform::relink(_node, static_cast<Node*>(nullptr), this);
    // The list stays null until the first addListener, and deleting null does nothing.
    delete _listeners;
}

Camera* Camera::createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
{
    return new Camera(fieldOfView, aspectRatio, nearPlane, farPlane);
}

Camera* Camera::createOrthographic(float zoomX, float zoomY, float aspectRatio, float nearPlane, float farPlane)
{
    return new Camera(zoomX, zoomY, aspectRatio, nearPlane, farPlane);
}

Camera* Camera::create(Properties* properties)
{
    // Null properties and a missing type both end as an empty string, which matches neither name
    // and returns null below. Past that check properties is known to be non-null, so the later
    // reads need no test.
    const char* typeStr = properties && properties->exists("type") ? properties->getString("type") : "";
    Camera::Type type;
    if (std::strcmp(typeStr, "PERSPECTIVE") == 0)
    {
        type = PERSPECTIVE;
    }
    else if (std::strcmp(typeStr, "ORTHOGRAPHIC") == 0)
    {
        type = ORTHOGRAPHIC;
    }
    else
    {
        GP_ERROR("Invalid 'type' parameter for camera definition.");
        return nullptr;
    }

    // With no game running, width and height are 0, and so are the aspect ratio and the zooms
    // unless the properties give them.
    Game* game = Game::getInstance();
    const float width = game ? static_cast<float>(game->getWidth()) : 0.0f;
    const float height = game ? static_cast<float>(game->getHeight()) : 0.0f;
    // An explicit value wins; otherwise a game of 1280 by 720 gives about 1.78. The height test
    // avoids a division by zero.
    const float aspectRatio = properties->exists("aspectRatio") ? properties->getFloat("aspectRatio")
                                                                : (height != 0.0f ? width / height : 0.0f);
    const float nearPlane = properties->exists("nearPlane") ? properties->getFloat("nearPlane") : 0.2f;
    const float farPlane = properties->exists("farPlane") ? properties->getFloat("farPlane") : 100.0f;

    if (type == ORTHOGRAPHIC)
    {
        const float zoomX = properties->exists("zoomX") ? properties->getFloat("zoomX") : width;
        const float zoomY = properties->exists("zoomY") ? properties->getFloat("zoomY") : height;
        return createOrthographic(zoomX, zoomY, aspectRatio, nearPlane, farPlane);
    }
    const float fieldOfView = properties->exists("fieldOfView") ? properties->getFloat("fieldOfView") : 60.0f;
    return createPerspective(fieldOfView, aspectRatio, nearPlane, farPlane);
}

Camera::Type Camera::getCameraType() const
{
    return _type;
}

float Camera::getFieldOfView() const { return _fieldOfView; }
float Camera::getZoomX() const { return _zoom[0]; }
float Camera::getZoomY() const { return _zoom[1]; }
float Camera::getAspectRatio() const { return _aspectRatio; }
float Camera::getNearPlane() const { return _nearPlane; }
float Camera::getFarPlane() const { return _farPlane; }

// Every parameter setter stores without comparing: listeners hear each call.
void Camera::setFieldOfView(float fieldOfView)
{
    _fieldOfView = fieldOfView;
    // The bits are set before the listeners run, so one that asks for the projection during its
    // callback gets it rebuilt from the new value. While a custom projection is set, the new value
    // is only stored and takes effect after resetProjectionMatrix.
    _bits |= CAMERA_DIRTY_PROJECTION_MASK;
    cameraChanged();
}

void Camera::setZoomX(float zoomX)
{
    _zoom[0] = zoomX;
    _bits |= CAMERA_DIRTY_PROJECTION_MASK;
    cameraChanged();
}

void Camera::setZoomY(float zoomY)
{
    _zoom[1] = zoomY;
    _bits |= CAMERA_DIRTY_PROJECTION_MASK;
    cameraChanged();
}

void Camera::setAspectRatio(float aspectRatio)
{
    // Only the perspective matrix is built from this; an orthographic camera stores it and still
    // tells its listeners.
    _aspectRatio = aspectRatio;
    _bits |= CAMERA_DIRTY_PROJECTION_MASK;
    cameraChanged();
}

void Camera::setNearPlane(float nearPlane)
{
    _nearPlane = nearPlane;
    _bits |= CAMERA_DIRTY_PROJECTION_MASK;
    cameraChanged();
}

void Camera::setFarPlane(float farPlane)
{
    _farPlane = farPlane;
    _bits |= CAMERA_DIRTY_PROJECTION_MASK;
    cameraChanged();
}

// Points a field at another camera, moving the reference and the listener registration together so
// that the two stay in step. Null is accepted on either side, and the result says whether the
// field changed.
bool Camera::relink(Camera*& field, Camera* camera, Camera::Listener* listener)
{
    // Without this exit, setting the same camera again could release its last reference before
    // taking a new one.
    if (field == camera)
        return false;
    if (field)
    {
        // The listener comes off first, because the release may destroy the camera.
        field->removeListener(listener);
        field->release();
    }
    field = camera;
    if (field)
    {
        field->addRef();
        field->addListener(listener);
    }
    return true;
}

Node* Camera::getNode() const
{
    return _node;
}

void Camera::setNode(Node* node)
{
    // Setting the node already held changes nothing and tells no listener.
    if (!Transform::relink(_node, node, this))
        return;
    _bits |= CAMERA_DIRTY_VIEW_MASK;
    cameraChanged();
}

const Matrix& Camera::getViewMatrix() const
{
    // The getters are const but fill their caches on demand. Each one clears only its own bit, so
    // values derived from the same change stay stale until they are asked for themselves.
    if (_bits & CAMERA_DIRTY_VIEW)
    {
        // The view undoes the node's world transform: an unrotated, unscaled node at z = 5 gives a
        // view that shifts points by -5 in z. Without a node, view space is world space.
        if (_node)
            _node->getWorldMatrix().invert(&_view);
        else
            _view.setIdentity();
        _bits &= ~CAMERA_DIRTY_VIEW;
    }
    return _view;
}

const Matrix& Camera::getInverseViewMatrix() const
{
    if (_bits & CAMERA_DIRTY_INV_VIEW)
    {
        // Going through the getter refreshes a stale view before it is inverted; the combined
        // matrices below rely on the same chain.
        getViewMatrix().invert(&_inverseView);
        _bits &= ~CAMERA_DIRTY_INV_VIEW;
    }
    return _inverseView;
}

const Matrix& Camera::getProjectionMatrix() const
{
    // A custom projection is returned as it was stored; rebuilding here would overwrite it with
    // one made from the parameters.
    if ((_bits & CAMERA_DIRTY_PROJ) && !(_bits & CAMERA_CUSTOM_PROJECTION))
    {
        if (_type == PERSPECTIVE)
            Matrix::createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane, &_projection);
        else
            Matrix::createOrthographic(_zoom[0], _zoom[1], _nearPlane, _farPlane, &_projection);
        _bits &= ~CAMERA_DIRTY_PROJ;
    }
    return _projection;
}

void Camera::setProjectionMatrix(const Matrix& matrix)
{
    _projection = matrix;
    // The flag protects the stored matrix, while the dirty bits make the values derived from the
    // old projection be computed again.
    _bits |= CAMERA_CUSTOM_PROJECTION | CAMERA_DIRTY_PROJECTION_MASK;
    cameraChanged();
}

void Camera::resetProjectionMatrix()
{
    if (!(_bits & CAMERA_CUSTOM_PROJECTION))
        return;
    _bits &= ~CAMERA_CUSTOM_PROJECTION;
    // The next read rebuilds the matrix from the current parameters, including those set while the
    // custom one was in use.
    _bits |= CAMERA_DIRTY_PROJECTION_MASK;
    cameraChanged();
}

const Matrix& Camera::getViewProjectionMatrix() const
{
    if (_bits & CAMERA_DIRTY_VIEW_PROJ)
    {
        // The view is the right-hand factor, so it applies to a world point first and the
        // projection second.
        Matrix::multiply(getProjectionMatrix(), getViewMatrix(), &_viewProjection);
        _bits &= ~CAMERA_DIRTY_VIEW_PROJ;
    }
    return _viewProjection;
}

const Matrix& Camera::getInverseViewProjectionMatrix() const
{
    if (_bits & CAMERA_DIRTY_INV_VIEW_PROJ)
    {
        getViewProjectionMatrix().invert(&_inverseViewProjection);
        _bits &= ~CAMERA_DIRTY_INV_VIEW_PROJ;
    }
    return _inverseViewProjection;
}

const Frustum& Camera::getFrustum() const
{
    if (_bits & CAMERA_DIRTY_BOUNDS)
    {
        // Planes taken from the combined matrix lie in world space, so world bounds can be tested
        // against them directly.
        _bounds.set(getViewProjectionMatrix());
        _bits &= ~CAMERA_DIRTY_BOUNDS;
    }
    return _bounds;
}

void Camera::project(const Rectangle& viewport, const Vector3& position, float* x, float* y, float* depth) const
{
    Vector4 clip;
    getViewProjectionMatrix().transformVector(Vector4(position.x, position.y, position.z, 1.0f), &clip);
    // A point in the plane of the eye has no place on the screen; give the
    // centre at depth 0 rather than infinities.
    if (clip.w == 0.0f)
    {
        *x = viewport.x + viewport.width * 0.5f;
        *y = viewport.y + viewport.height * 0.5f;
        if (depth)
            *depth = 0.0f;
        return;
    }
    // After the division, visible points lie in [-1, 1]. Window y runs downwards, so it is
    // flipped: in an 800 by 600 viewport at the origin, (0.5, 0.5) lands at x = 600, y = 150.
    const float ndcX = clip.x / clip.w;
    const float ndcY = clip.y / clip.w;
    *x = (ndcX + 1.0f) * 0.5f * viewport.width + viewport.x;
    *y = (1.0f - (ndcY + 1.0f) * 0.5f) * viewport.height + viewport.y;
    // Depth is optional and may be null; x and y are written unconditionally.
    if (depth)
        *depth = (clip.z / clip.w + 1.0f) * 0.5f;
}

void Camera::project(const Rectangle& viewport, const Vector3& position, Vector2* out) const
{
    project(viewport, position, &out->x, &out->y);
}

void Camera::project(const Rectangle& viewport, const Vector3& position, Vector3* out) const
{
    project(viewport, position, &out->x, &out->y, &out->z);
}

void Camera::unproject(const Rectangle& viewport, float x, float y, float depth, Vector3* dst) const
{
    Vector4 screen((x - viewport.x) / viewport.width, (viewport.height - y - viewport.y) / viewport.height, depth,
                   1.0f);
    // Window fractions in [0, 1] become clip coordinates in [-1, 1]: 0.75 across the viewport
    // becomes 0.5.
    screen.x = screen.x * 2.0f - 1.0f;
    screen.y = screen.y * 2.0f - 1.0f;
    screen.z = screen.z * 2.0f - 1.0f;
    getInverseViewProjectionMatrix().transformVector(screen, &screen);
    // The inverse leaves a homogeneous point, which needs dividing by w to become a world
    // position. With w at 0 the coordinates are passed on undivided.
    if (screen.w != 0.0f)
    {
        screen.x /= screen.w;
        screen.y /= screen.w;
        screen.z /= screen.w;
    }
    dst->set(screen.x, screen.y, screen.z);
}

void Camera::pickRay(const Rectangle& viewport, float x, float y, Ray* dst) const
{
    // The ray starts on the near plane. unproject reads depths as [-1, 1]
    // in clip space; the orthographic projection (which sprites and text rely
    // on) maps eye depth to [0, 1], putting its near plane at window depth
    // 0.5, so the near plane's depth is taken from the projection itself.
    Vector4 nearClip;
    // The eye looks down negative z, so this is the point straight ahead on the near plane.
    getProjectionMatrix().transformVector(Vector4(0.0f, 0.0f, -_nearPlane, 1.0f), &nearClip);
    // A clip z/w of -1 gives depth 0, and the orthographic 0 gives 0.5.
    const float nearDepth = nearClip.w != 0.0f ? (nearClip.z / nearClip.w + 1.0f) * 0.5f : 0.0f;

    Vector3 nearPoint;
    unproject(viewport, x, y, nearDepth, &nearPoint);
    Vector3 farPoint;
    // Depth 1 is the far plane for both built-in projections, so the two points span the view
    // volume under the given position.
    unproject(viewport, x, y, 1.0f, &farPoint);
    Vector3 direction;
    Vector3::subtract(farPoint, nearPoint, &direction);
    direction.normalize();
    dst->set(nearPoint, direction);
}

void Camera::addListener(Camera::Listener* listener)
{
    if (!_listeners)
        _listeners = new std::vector<ListenerEntry<Camera::Listener*>>();
    _listeners->emplace_back(listener);
}

void Camera::removeListener(Camera::Listener* listener)
{
    if (!_listeners)
        return;
    // Only the first match goes: a listener added twice sits in the list twice and needs removing
    // twice. One that is not in the list is ignored.
    const auto it = std::find_if(_listeners->begin(), _listeners->end(),
                                 [listener](const ListenerEntry<Camera::Listener*>& entry) { return entry.value == listener; });
    if (it != _listeners->end())
        _listeners->erase(it);
}

Camera* Camera::clone(NodeCloneContext& context) const
{
    Camera* copy = _type == PERSPECTIVE ? createPerspective(_fieldOfView, _aspectRatio, _nearPlane, _farPlane)
                                        : createOrthographic(_zoom[0], _zoom[1], _aspectRatio, _nearPlane, _farPlane);
    // The copy follows the clone of this camera's node when the context has one, not the original
    // node. Listeners are not carried over.
    if (Node* node = context.findClonedNode(_node))
        copy->setNode(node);
    return copy;
}

// A move of the node makes the view stale. When the node is being destroyed, the pointer is simply
// cleared rather than relinked, and the view becomes the identity from then on.
void Camera::transformChanged(Transform* transform, long cookie)
{
    (void)cookie;
    // A node being destroyed tells its listeners one last time; its list goes with it.
    if (_node && transform == _node && _node->getRefCount() == 0)
        _node = nullptr;
    _bits |= CAMERA_DIRTY_VIEW_MASK;
    cameraChanged();
}

void Camera::cameraChanged()
{
    // The walk is given a way to fetch the list rather than the list itself, which may be null
    // when nobody has ever listened.
    walkListeners([this] { return _listeners; },
                  [this](const ListenerEntry<Camera::Listener*>& entry) {
                      entry.value->cameraChanged(this);
                      return true;
                  });
}

}

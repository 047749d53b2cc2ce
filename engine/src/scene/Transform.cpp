// Transforms: scale, rotation and translation with a lazy matrix, the mutators, and change reports
// to listeners and scripts, gathered between suspend and resume.
#include "scene/Transform.h"

#include "animation/AnimationValue.h"

#include <algorithm>

namespace gameplay
{

// Depth of nested suspends, shared by every transform. Zero means a change is reported at once;
// above zero it is queued. While the outermost batch ends it is held at 2.
int Transform::_suspendTransformChanged = 0;
// Transforms whose listeners wait for the batch to end, in order of first change. An entry's place
// must equal that transform's _pendingIndex, so entries are blanked to null rather than erased,
// and the list is emptied only as a whole.
std::vector<Transform*> Transform::_transformsChanged;

Transform::Transform() : _scale(Vector3::one()), _matrixDirtyBits(0), _listeners(nullptr), _pendingIndex(0)
{
    setTargetType(AnimationTarget::TRANSFORM);
    registerEvent("transformChanged", "<Transform>");
}

// The parts go in through set(), so a new transform starts with its matrix dirty, and one made
// during a batch joins the pending list. Inside a constructor isStatic() resolves to the version
// in this class, which returns false, so the parts are accepted.
Transform::Transform(const Vector3& scale, const Quaternion& rotation, const Vector3& translation)
    : _matrixDirtyBits(0), _listeners(nullptr), _pendingIndex(0)
{
    setTargetType(AnimationTarget::TRANSFORM);
    set(scale, rotation, translation);
    registerEvent("transformChanged", "<Transform>");
}

Transform::Transform(const Vector3& scale, const Matrix& rotation, const Vector3& translation)
    : _matrixDirtyBits(0), _listeners(nullptr), _pendingIndex(0)
{
    setTargetType(AnimationTarget::TRANSFORM);
    set(scale, rotation, translation);
    registerEvent("transformChanged", "<Transform>");
}

// Copies scale, rotation and translation only. Both bases are built fresh and the listener list
// starts empty, so whoever listens to the source does not hear from the copy.
Transform::Transform(const Transform& copy) : AnimationTarget(), ScriptTarget(), _matrixDirtyBits(0), _listeners(nullptr), _pendingIndex(0)
{
    setTargetType(AnimationTarget::TRANSFORM);
    set(copy);
    registerEvent("transformChanged", "<Transform>");
}

Transform::~Transform()
{
    // A transform still waiting for the end of a batch must not be notified
    // after it is gone. Its entry is blanked rather than erased so that a
    // batch ending right now keeps its place in the list; found by its
    // place, since a batch may hold every node of a large load.
    if ((_matrixDirtyBits & DIRTY_NOTIFY) && _pendingIndex < _transformsChanged.size() &&
        _transformsChanged[_pendingIndex] == this)
        _transformsChanged[_pendingIndex] = nullptr;
    // Still null if no listener was ever added, which delete accepts.
    delete _listeners;
}

// Batches nest: each suspend needs its own resume, and only the resume that brings the depth back
// to zero tells the listeners.
void Transform::suspendTransformChanged()
{
    ++_suspendTransformChanged;
}

void Transform::resumeTransformChanged()
{
    // A resume with no batch open is ignored, so the count cannot go below zero.
    if (_suspendTransformChanged == 0)
        return;
    // Only the outermost resume reports. From a depth of 3 a resume just leaves 2; from 1 the
    // count goes to 2 while listeners run, back to 1 after the list is cleared, and to 0 at the
    // end.
    if (_suspendTransformChanged == 1)
    {
        // Held one higher while the batch ends: a listener's own resume, even
        // one without its suspend, must not end the batch again under it.
        ++_suspendTransformChanged;
        // By index to the very end: while the batch ends, parents queue their
        // children and listeners may change more transforms, and each of
        // those is told before the batch closes. A transform already in the
        // list is not queued again, so each hears once.
        for (size_t i = 0; i < _transformsChanged.size(); ++i)
        {
            // Null where the transform was destroyed while it waited.
            if (Transform* transform = _transformsChanged[i])
                transform->transformChanged();
        }
        // The notify bits stay set until every entry has been told. Were each cleared as its
        // transform was told, two listeners that change each other's transforms would queue them
        // again and again and the loop would not end.
        for (Transform* t : _transformsChanged)
        {
            if (t)
                t->_matrixDirtyBits &= ~DIRTY_NOTIFY;
        }
        _transformsChanged.clear();
        --_suspendTransformChanged;
    }
    // Tested again because a listener's unmatched resume may have used up the extra count: 2 drops
    // to 1 in the listener, then to 0 just above, and a plain decrement here would leave -1.
    if (_suspendTransformChanged > 0)
        --_suspendTransformChanged;
}

// Also true while listeners are being told at the end of a batch, so changes they make are queued
// rather than reported on the spot.
bool Transform::isTransformChangedSuspended()
{
    return _suspendTransformChanged > 0;
}

// Brings _matrix up to date from the three parts; it is const because matrix and bits are only a
// cache of them. The product scales a point first, then rotates, then translates: with scale 2, a
// quarter turn about Z and translation (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), then (0,
// 2, 0), then (5, 2, 0).
void Transform::rebuildMatrix() const
{
    // A static transform keeps the matrix it has, though its dirty bits are still cleared below.
    if (!isStatic())
    {
        // Always T x R x S; the tests only skip products with the identity,
        // and a dirty bit forces its step so a part set back to its identity
        // value still rebuilds the matrix.
        const bool hasTranslation = !_translation.isZero();
        const bool hasScale = !_scale.isOne();
        const bool hasRotation = !_rotation.isIdentity();
        if (hasTranslation || (_matrixDirtyBits & DIRTY_TRANSLATION))
        {
            // Each create call overwrites the whole matrix, so it must come first; the rotate and
            // scale that follow multiply onto it.
            Matrix::createTranslation(_translation, &_matrix);
            if (hasRotation || (_matrixDirtyBits & DIRTY_ROTATION))
                _matrix.rotate(_rotation);
            if (hasScale || (_matrixDirtyBits & DIRTY_SCALE))
                _matrix.scale(_scale);
        }
        else if (hasRotation || (_matrixDirtyBits & DIRTY_ROTATION))
        {
            Matrix::createRotation(_rotation, &_matrix);
            if (hasScale || (_matrixDirtyBits & DIRTY_SCALE))
                _matrix.scale(_scale);
        }
        else if (hasScale || (_matrixDirtyBits & DIRTY_SCALE))
        {
            // With no translation or rotation, a scale of 2 set back to 1 gets here through its
            // dirty bit alone, and the identity replaces the old matrix. If no bit is set and all
            // parts are identities, no branch runs and the matrix stays as it is.
            Matrix::createScale(_scale, &_matrix);
        }
    }
    // The notify bit is not about the matrix: it marks membership of the pending list. Clearing it
    // here would let the transform be queued twice, and the destructor would no longer blank its
    // entry.
    _matrixDirtyBits &= DIRTY_NOTIFY;
}

// The reference points at the live part, so it follows later changes and is valid only as long as
// the transform; the pointer overload gives a copy.
const Vector3& Transform::getScale() const { return _scale; }
void Transform::getScale(Vector3* scale) const { scale->set(_scale); }
float Transform::getScaleX() const { return _scale.x; }
float Transform::getScaleY() const { return _scale.y; }
float Transform::getScaleZ() const { return _scale.z; }

const Quaternion& Transform::getRotation() const { return _rotation; }
void Transform::getRotation(Quaternion* rotation) const { rotation->set(_rotation); }
// Built from the rotation part alone, without scale or translation.
void Transform::getRotation(Matrix* rotation) const { Matrix::createRotation(_rotation, rotation); }
float Transform::getRotation(Vector3* axis) const { return _rotation.toAxisAngle(axis); }

const Vector3& Transform::getTranslation() const { return _translation; }
void Transform::getTranslation(Vector3* translation) const { translation->set(_translation); }
float Transform::getTranslationX() const { return _translation.x; }
float Transform::getTranslationY() const { return _translation.y; }
float Transform::getTranslationZ() const { return _translation.z; }

// The direction getters read the axes through getMatrix() rather than from _matrix, which may be
// out of date while dirty bits are set. The axes carry the scale, so they are not unit vectors
// unless the scale is one.
Vector3 Transform::getForwardVector() const { Vector3 v; getForwardVector(&v); return v; }
void Transform::getForwardVector(Vector3* dst) const { getMatrix().getForwardVector(dst); }
Vector3 Transform::getBackVector() const { Vector3 v; getBackVector(&v); return v; }
void Transform::getBackVector(Vector3* dst) const { getMatrix().getBackVector(dst); }
Vector3 Transform::getUpVector() const { Vector3 v; getUpVector(&v); return v; }
void Transform::getUpVector(Vector3* dst) const { getMatrix().getUpVector(dst); }
Vector3 Transform::getDownVector() const { Vector3 v; getDownVector(&v); return v; }
void Transform::getDownVector(Vector3* dst) const { getMatrix().getDownVector(dst); }
Vector3 Transform::getLeftVector() const { Vector3 v; getLeftVector(&v); return v; }
void Transform::getLeftVector(Vector3* dst) const { getMatrix().getLeftVector(dst); }
Vector3 Transform::getRightVector() const { Vector3 v; getRightVector(&v); return v; }
void Transform::getRightVector(Vector3* dst) const { getMatrix().getRightVector(dst); }

void Transform::rotate(float qx, float qy, float qz, float qw)
{
    rotate(Quaternion(qx, qy, qz, qw));
}

void Transform::rotate(const Quaternion& rotation)
{
    if (isStatic())
        return;
    // On the right: the rotation turns about the transform's own axes.
    Quaternion::multiply(_rotation, rotation, &_rotation);
    markDirty(DIRTY_ROTATION);
}

// Turns by angle about axis, on top of the present rotation.
void Transform::rotate(const Vector3& axis, float angle)
{
    if (isStatic())
        return;
    Quaternion q;
    Quaternion::createFromAxisAngle(axis, angle, &q);
    _rotation.multiply(q);
    // Rounding in repeated products pulls a quaternion away from unit length, and the rotation
    // made from it would then distort; normalising stops the error from building up.
    _rotation.normalize();
    markDirty(DIRTY_ROTATION);
}

void Transform::rotate(const Matrix& rotation)
{
    if (isStatic())
        return;
    Quaternion q;
    Quaternion::createFromRotationMatrix(rotation, &q);
    _rotation.multiply(q);
    markDirty(DIRTY_ROTATION);
}

void Transform::rotateX(float angle)
{
    if (isStatic())
        return;
    Quaternion q;
    Quaternion::createFromAxisAngle(Vector3::unitX(), angle, &q);
    _rotation.multiply(q);
    markDirty(DIRTY_ROTATION);
}

void Transform::rotateY(float angle)
{
    if (isStatic())
        return;
    Quaternion q;
    Quaternion::createFromAxisAngle(Vector3::unitY(), angle, &q);
    _rotation.multiply(q);
    markDirty(DIRTY_ROTATION);
}

void Transform::rotateZ(float angle)
{
    if (isStatic())
        return;
    Quaternion q;
    Quaternion::createFromAxisAngle(Vector3::unitZ(), angle, &q);
    _rotation.multiply(q);
    markDirty(DIRTY_ROTATION);
}

// Factors build up on the present scale: 2 and then 3 leave six times the start. After a factor of
// zero no later factor brings the size back; the scale has to be set anew.
void Transform::scale(float scale)
{
    if (isStatic())
        return;
    _scale.scale(scale);
    markDirty(DIRTY_SCALE);
}

void Transform::scale(float sx, float sy, float sz)
{
    if (isStatic())
        return;
    _scale.x *= sx;
    _scale.y *= sy;
    _scale.z *= sz;
    markDirty(DIRTY_SCALE);
}

void Transform::scale(const Vector3& scale)
{
    // The parameter hides the method of the same name, so the call needs this->.
    this->scale(scale.x, scale.y, scale.z);
}

void Transform::scaleX(float sx)
{
    if (isStatic())
        return;
    _scale.x *= sx;
    markDirty(DIRTY_SCALE);
}

void Transform::scaleY(float sy)
{
    if (isStatic())
        return;
    _scale.y *= sy;
    markDirty(DIRTY_SCALE);
}

void Transform::scaleZ(float sz)
{
    if (isStatic())
        return;
    _scale.z *= sz;
    markDirty(DIRTY_SCALE);
}

// Writes all three parts before marking them dirty in one call, so outside a batch listeners hear
// once and see the finished state; three separate setters would report three times, twice with a
// half-made transform.
void Transform::set(const Vector3& scale, const Quaternion& rotation, const Vector3& translation)
{
    if (isStatic())
        return;
    _scale.set(scale);
    _rotation.set(rotation);
    _translation.set(translation);
    markDirty(DIRTY_TRANSLATION | DIRTY_ROTATION | DIRTY_SCALE);
}

// Only converts the rotation; the static check and the dirty marking happen in the quaternion
// overload.
void Transform::set(const Vector3& scale, const Matrix& rotation, const Vector3& translation)
{
    Quaternion q;
    Quaternion::createFromRotationMatrix(rotation, &q);
    set(scale, q, translation);
}

void Transform::set(const Vector3& scale, const Vector3& axis, float angle, const Vector3& translation)
{
    Quaternion q;
    q.set(axis, angle);
    set(scale, q, translation);
}

// Takes the three parts, not the cached matrix, which this transform rebuilds for itself.
void Transform::set(const Transform& transform)
{
    set(transform._scale, transform._rotation, transform._translation);
}

void Transform::setIdentity()
{
    set(Vector3::one(), Quaternion::identity(), Vector3::zero());
}

void Transform::setScale(float scale)
{
    setScale(scale, scale, scale);
}

// Replaces the scale, where scale() multiplies it. As with the other setters, the new value is not
// compared with the old, so setting the same value again still marks the matrix dirty and reports
// a change.
void Transform::setScale(float sx, float sy, float sz)
{
    if (isStatic())
        return;
    _scale.set(sx, sy, sz);
    markDirty(DIRTY_SCALE);
}

void Transform::setScale(const Vector3& scale)
{
    setScale(scale.x, scale.y, scale.z);
}

// Changes one component, but there is a single dirty bit for the whole scale, as there is for the
// whole translation.
void Transform::setScaleX(float sx)
{
    if (isStatic())
        return;
    _scale.x = sx;
    markDirty(DIRTY_SCALE);
}

void Transform::setScaleY(float sy)
{
    if (isStatic())
        return;
    _scale.y = sy;
    markDirty(DIRTY_SCALE);
}

void Transform::setScaleZ(float sz)
{
    if (isStatic())
        return;
    _scale.z = sz;
    markDirty(DIRTY_SCALE);
}

void Transform::setRotation(const Quaternion& rotation)
{
    if (isStatic())
        return;
    _rotation.set(rotation);
    markDirty(DIRTY_ROTATION);
}

void Transform::setRotation(float qx, float qy, float qz, float qw)
{
    setRotation(Quaternion(qx, qy, qz, qw));
}

void Transform::setRotation(const Matrix& rotation)
{
    Quaternion q;
    Quaternion::createFromRotationMatrix(rotation, &q);
    setRotation(q);
}

void Transform::setRotation(const Vector3& axis, float angle)
{
    Quaternion q;
    q.set(axis, angle);
    setRotation(q);
}

void Transform::setTranslation(const Vector3& translation)
{
    setTranslation(translation.x, translation.y, translation.z);
}

void Transform::setTranslation(float tx, float ty, float tz)
{
    if (isStatic())
        return;
    _translation.set(tx, ty, tz);
    markDirty(DIRTY_TRANSLATION);
}

void Transform::setTranslationX(float tx)
{
    if (isStatic())
        return;
    _translation.x = tx;
    markDirty(DIRTY_TRANSLATION);
}

void Transform::setTranslationY(float ty)
{
    if (isStatic())
        return;
    _translation.y = ty;
    markDirty(DIRTY_TRANSLATION);
}

void Transform::setTranslationZ(float tz)
{
    if (isStatic())
        return;
    _translation.z = tz;
    markDirty(DIRTY_TRANSLATION);
}

// Adds along the axes in which the translation is expressed, whatever the rotation; translateLeft,
// translateUp and translateForward move along the transform's own axes instead.
void Transform::translate(float tx, float ty, float tz)
{
    if (isStatic())
        return;
    _translation.x += tx;
    _translation.y += ty;
    _translation.z += tz;
    markDirty(DIRTY_TRANSLATION);
}

void Transform::translate(const Vector3& translation)
{
    translate(translation.x, translation.y, translation.z);
}

void Transform::translateX(float tx)
{
    if (isStatic())
        return;
    _translation.x += tx;
    markDirty(DIRTY_TRANSLATION);
}

void Transform::translateY(float ty)
{
    if (isStatic())
        return;
    _translation.y += ty;
    markDirty(DIRTY_TRANSLATION);
}

void Transform::translateZ(float tz)
{
    if (isStatic())
        return;
    _translation.z += tz;
    markDirty(DIRTY_TRANSLATION);
}

// Takes the direction from the up-to-date matrix, so a rotation made earlier in the same batch
// already counts.
void Transform::translateLeft(float amount)
{
    if (isStatic())
        return;
    Vector3 left;
    getMatrix().getLeftVector(&left);
    // Removes the scale from the direction. At a uniform scale of 3 the vector is 3 long; without
    // this step an amount of 2 would move 6 units instead of 2.
    left.normalize();
    left.scale(amount);
    translate(left);
}

void Transform::translateUp(float amount)
{
    if (isStatic())
        return;
    Vector3 up;
    getMatrix().getUpVector(&up);
    up.normalize();
    up.scale(amount);
    translate(up);
}

void Transform::translateForward(float amount)
{
    if (isStatic())
        return;
    Vector3 forward;
    getMatrix().getForwardVector(&forward);
    forward.normalize();
    forward.scale(amount);
    translate(forward);
}

// Moves part of the way to target, by the share elapsedTime / (elapsedTime + lagTime). Both times
// must be in the same unit, and a larger lag makes a slower approach.
void Transform::translateSmooth(const Vector3& target, float elapsedTime, float lagTime)
{
    // The negated test also turns away a NaN time. Refusing zero avoids dividing zero by zero when
    // the lag is zero too.
    if (isStatic() || !(elapsedTime > 0.0f))
        return;
    // With 16 elapsed and a lag of 48 the share is 0.25: from 0 towards 8 the first call gives 2
    // and the second 3.5, each step smaller than the last. A lag of zero gives a share of 1 and
    // lands on the target at once.
    _translation += (target - _translation) * (elapsedTime / (elapsedTime + lagTime));
    markDirty(DIRTY_TRANSLATION);
}

void Transform::transformPoint(Vector3* point)
{
    getMatrix().transformPoint(point);
}

// A point is moved by the translation as well; transformVector without a w treats its input as a
// direction, which only rotation and scale affect.
void Transform::transformPoint(const Vector3& point, Vector3* dst)
{
    getMatrix().transformPoint(point, dst);
}

void Transform::transformVector(Vector3* vector)
{
    getMatrix().transformVector(vector);
}

void Transform::transformVector(const Vector3& vector, Vector3* dst)
{
    getMatrix().transformVector(vector, dst);
}

// Here the caller picks w, which weighs the translation: 1 treats the input as a point, 0 as a
// direction.
void Transform::transformVector(float x, float y, float z, float w, Vector3* dst)
{
    getMatrix().transformVector(x, y, z, w, dst);
}

// The mutators ask this before they touch a part, and where it is true they return with nothing
// changed, marked or reported. A plain transform can always be changed.
bool Transform::isStatic() const
{
    return false;
}

// The list is made for the first listener, so a null list means there are none. Duplicates are not
// filtered: a listener added twice is called twice, each time with the cookie of that entry. It
// must stay alive until removed or until the transform is gone.
void Transform::addListener(Transform::Listener* listener, long cookie)
{
    if (!_listeners)
        _listeners = new std::vector<ListenerEntry<TransformListener>>();
    _listeners->emplace_back(TransformListener{listener, cookie});
}

// Removes the earliest entry for the listener, whatever its cookie; one added twice needs two
// removals. An unknown listener is ignored.
void Transform::removeListener(Transform::Listener* listener)
{
    if (!_listeners)
        return;
    for (auto it = _listeners->begin(); it != _listeners->end(); ++it)
    {
        if (it->value.listener == listener)
        {
            _listeners->erase(it);
            // Must leave at once, since erase invalidates the iterator the loop would advance.
            return;
        }
    }
}

// Every mutator ends here after writing its part. Outside a batch the change is reported before
// the mutator returns, once per call; inside one, any number of changes to a transform lead to a
// single report.
void Transform::markDirty(char dirtyBits)
{
    _matrixDirtyBits |= dirtyBits;
    if (_suspendTransformChanged <= 0)
    {
        transformChanged();
        return;
    }
    // Only the listeners wait for the end of the batch: whoever reads a
    // derived matrix before then must not get a stale one.
    markDependentsDirty();
    // The result does not matter here: false only means that an earlier change in this batch has
    // queued the transform already.
    addToPendingList();
}

// Called for changes made during a batch, when transformChanged() is put off. A plain transform
// has no dependents, so there is nothing to mark.
void Transform::markDependentsDirty()
{
}

// True only when all the bits asked for are set: with just the translation dirty, asking for
// translation and scale together gives false.
bool Transform::isDirty(char matrixDirtyBits) const
{
    return (_matrixDirtyBits & matrixDirtyBits) == matrixDirtyBits;
}

// Queues the transform once per batch; the notify bit tells whether it is in the list, which saves
// a search.
bool Transform::addToPendingList()
{
    if (_matrixDirtyBits & DIRTY_NOTIFY)
        return false;
    _matrixDirtyBits |= DIRTY_NOTIFY;
    // Taken before the push, so it is the place the new entry is about to get; the destructor
    // relies on it to find the entry directly.
    _pendingIndex = _transformsChanged.size();
    _transformsChanged.push_back(this);
    return true;
}

// Tells the listeners first, each with the cookie it was added with, and then the scripts.
void Transform::transformChanged()
{
    walkListeners([this] { return _listeners; },
                  [this](const ListenerEntry<TransformListener>& entry) {
                      entry.value.listener->transformChanged(this, entry.value.cookie);
                      return true;
                  });
    invokeScriptEvent<void>("transformChanged", this);
}

// Writes the parts straight into the clone, past its mutators, so its static check does not block
// the copy and no change is reported. Listeners are not carried over.
void Transform::cloneInto(Transform* transform, NodeCloneContext& context) const
{
    AnimationTarget::cloneInto(transform, context);
    transform->_scale.set(_scale);
    transform->_rotation.set(_rotation);
    transform->_translation.set(_translation);
    // The clone's matrix was not copied, so all three parts are marked for a rebuild. The bits are
    // added rather than assigned, to keep a notify bit the clone may already have.
    transform->_matrixDirtyBits |= DIRTY_TRANSLATION | DIRTY_ROTATION | DIRTY_SCALE;
}

// The number of floats a property takes up in an AnimationValue. It must agree with the offsets
// used by the getter and setter below.
unsigned int Transform::getAnimationPropertyComponentCount(int propertyId) const
{
    switch (propertyId)
    {
    case ANIMATE_SCALE_UNIT:
    case ANIMATE_SCALE_X:
    case ANIMATE_SCALE_Y:
    case ANIMATE_SCALE_Z:
    case ANIMATE_TRANSLATE_X:
    case ANIMATE_TRANSLATE_Y:
    case ANIMATE_TRANSLATE_Z:
        return 1;
    case ANIMATE_SCALE:
    case ANIMATE_TRANSLATE:
        return 3;
    case ANIMATE_ROTATE:
        return 4;
    case ANIMATE_SCALE_TRANSLATE:
        return 6;
    case ANIMATE_ROTATE_TRANSLATE:
    case ANIMATE_SCALE_ROTATE:
        return 7;
    case ANIMATE_SCALE_ROTATE_TRANSLATE:
        // Three for scale, four for the rotation quaternion and three for translation.
        return 10;
    default:
        // An unknown property gives the largest unsigned value, not zero, so a caller must check
        // for it before using the count as a size.
        return static_cast<unsigned int>(-1);
    }
}

// Writes the present parts as consecutive floats in the layout setAnimationPropertyValue reads
// back: scale, then rotation as x, y, z, w, then translation, leaving out the parts a property
// lacks. An unknown property leaves value untouched.
void Transform::getAnimationPropertyValue(int propertyId, AnimationValue* value)
{
    float scale[3] = {_scale.x, _scale.y, _scale.z};
    float rotation[4] = {_rotation.x, _rotation.y, _rotation.z, _rotation.w};
    float translation[3] = {_translation.x, _translation.y, _translation.z};
    switch (propertyId)
    {
    // A uniform scale is one number, and x stands for all three axes.
    case ANIMATE_SCALE_UNIT:
    case ANIMATE_SCALE_X:
        value->setFloat(0, _scale.x);
        break;
    case ANIMATE_SCALE:
        value->setFloats(0, scale, 3);
        break;
    case ANIMATE_SCALE_Y:
        value->setFloat(0, _scale.y);
        break;
    case ANIMATE_SCALE_Z:
        value->setFloat(0, _scale.z);
        break;
    case ANIMATE_ROTATE:
        value->setFloats(0, rotation, 4);
        break;
    case ANIMATE_TRANSLATE:
        value->setFloats(0, translation, 3);
        break;
    case ANIMATE_TRANSLATE_X:
        value->setFloat(0, _translation.x);
        break;
    case ANIMATE_TRANSLATE_Y:
        value->setFloat(0, _translation.y);
        break;
    case ANIMATE_TRANSLATE_Z:
        value->setFloat(0, _translation.z);
        break;
    case ANIMATE_ROTATE_TRANSLATE:
        value->setFloats(0, rotation, 4);
        value->setFloats(4, translation, 3);
        break;
    case ANIMATE_SCALE_ROTATE_TRANSLATE:
        // Scale fills floats 0 to 2, rotation 3 to 6 and translation 7 to 9.
        value->setFloats(0, scale, 3);
        value->setFloats(3, rotation, 4);
        value->setFloats(7, translation, 3);
        break;
    case ANIMATE_SCALE_TRANSLATE:
        value->setFloats(0, scale, 3);
        value->setFloats(3, translation, 3);
        break;
    case ANIMATE_SCALE_ROTATE:
        value->setFloats(0, scale, 3);
        value->setFloats(3, rotation, 4);
        break;
    default:
        break;
    }
}

// Linear: weight 0 gives from, 1 leads to to, and from 2 to 6 a weight of 0.25 gives 3.
static float blend(float from, float to, float weight)
{
    return from + (to - from) * weight;
}

// Turns the present rotation towards the quaternion that starts at index in value, by blendWeight.
// It writes the components directly instead of through setRotation, so it needs its own static
// check and dirty marking.
void Transform::applyAnimationValueRotation(AnimationValue* value, unsigned int index, float blendWeight)
{
    if (isStatic())
        return;
    Quaternion::slerp(_rotation.x, _rotation.y, _rotation.z, _rotation.w, value->getFloat(index),
                      value->getFloat(index + 1), value->getFloat(index + 2), value->getFloat(index + 3),
                      blendWeight, &_rotation.x, &_rotation.y, &_rotation.z, &_rotation.w);
    markDirty(DIRTY_ROTATION);
}

// Blends from the present parts, not from a stored start, so successive calls build on each other:
// from 0, applying 10 at weight 0.5 twice gives 5 and then 7.5.
void Transform::setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight)
{
    // Each part goes through its ordinary mutator, so the static check and
    // the dirty bits apply as for any other change. A whole weight (a clip
    // that is not fading) sets the animated values themselves.
    const bool whole = blendWeight == 1.0f;
    // i is where the part's x sits in value. Blending at weight 1 can lose digits in float: going
    // from 100000000 to 1 can give 0. Hence the direct path. from refers to the live part, which
    // is unharmed because all three arguments are computed before the setter runs.
    auto blendParts = [&](void (Transform::*set)(float, float, float), const Vector3& from, unsigned int i) {
        if (whole)
            (this->*set)(value->getFloat(i), value->getFloat(i + 1), value->getFloat(i + 2));
        else
            (this->*set)(blend(from.x, value->getFloat(i), blendWeight),
                         blend(from.y, value->getFloat(i + 1), blendWeight),
                         blend(from.z, value->getFloat(i + 2), blendWeight));
    };
    auto blendScale = [&](unsigned int i) { blendParts(&Transform::setScale, _scale, i); };
    auto blendTranslation = [&](unsigned int i) { blendParts(&Transform::setTranslation, _translation, i); };
    switch (propertyId)
    {
    case ANIMATE_SCALE_UNIT:
        // Blends from x alone and gives the result to all axes: a scale of (2, 5, 5) with value 4
        // at weight 0.5 becomes (3, 3, 3).
        setScale(blend(_scale.x, value->getFloat(0), blendWeight));
        break;
    case ANIMATE_SCALE:
        blendScale(0);
        break;
    case ANIMATE_SCALE_X:
        setScaleX(blend(_scale.x, value->getFloat(0), blendWeight));
        break;
    case ANIMATE_SCALE_Y:
        setScaleY(blend(_scale.y, value->getFloat(0), blendWeight));
        break;
    case ANIMATE_SCALE_Z:
        setScaleZ(blend(_scale.z, value->getFloat(0), blendWeight));
        break;
    case ANIMATE_ROTATE:
        applyAnimationValueRotation(value, 0, blendWeight);
        break;
    case ANIMATE_TRANSLATE:
        blendTranslation(0);
        break;
    case ANIMATE_TRANSLATE_X:
        setTranslationX(blend(_translation.x, value->getFloat(0), blendWeight));
        break;
    case ANIMATE_TRANSLATE_Y:
        setTranslationY(blend(_translation.y, value->getFloat(0), blendWeight));
        break;
    case ANIMATE_TRANSLATE_Z:
        setTranslationZ(blend(_translation.z, value->getFloat(0), blendWeight));
        break;
    case ANIMATE_ROTATE_TRANSLATE:
        applyAnimationValueRotation(value, 0, blendWeight);
        blendTranslation(4);
        break;
    // Each part is marked dirty by itself, so outside a batch listeners hear three times, the
    // first two before all parts are in place. Between suspend and resume they hear once.
    case ANIMATE_SCALE_ROTATE_TRANSLATE:
        blendScale(0);
        applyAnimationValueRotation(value, 3, blendWeight);
        blendTranslation(7);
        break;
    case ANIMATE_SCALE_TRANSLATE:
        blendScale(0);
        blendTranslation(3);
        break;
    case ANIMATE_SCALE_ROTATE:
        blendScale(0);
        applyAnimationValueRotation(value, 3, blendWeight);
        break;
    default:
        break;
    }
}

}

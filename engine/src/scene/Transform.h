#ifndef GAMEPLAY_TRANSFORM_H_
#define GAMEPLAY_TRANSFORM_H_

#include "animation/AnimationTarget.h"
#include "core/ListenerWalk.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "core/ScriptTarget.h"
#include "math/Vector3.h"

#include <vector>

namespace gameplay
{

class NodeCloneContext;

/**
 * A scale, a rotation and a translation, and the local matrix T x R x S built
 * from them lazily.
 *
 * Every change is reported to the listeners (with their cookies) and to the
 * "transformChanged" script event. Between suspendTransformChanged() and
 * resumeTransformChanged() the reports are gathered, so each changed
 * transform hears once at the end of the batch however often it changed.
 * A static transform (isStatic()) ignores every mutator.
 */
class Transform : public AnimationTarget, public ScriptTarget
{
public:
    // Animated property ids; the gaps are unassigned.
    static const int ANIMATE_SCALE_UNIT = 0;
    static const int ANIMATE_SCALE = 1;
    static const int ANIMATE_SCALE_X = 2;
    static const int ANIMATE_SCALE_Y = 3;
    static const int ANIMATE_SCALE_Z = 4;
    static const int ANIMATE_ROTATE = 8;
    static const int ANIMATE_TRANSLATE = 9;
    static const int ANIMATE_TRANSLATE_X = 10;
    static const int ANIMATE_TRANSLATE_Y = 11;
    static const int ANIMATE_TRANSLATE_Z = 12;
    static const int ANIMATE_ROTATE_TRANSLATE = 16;
    static const int ANIMATE_SCALE_ROTATE_TRANSLATE = 17;
    static const int ANIMATE_SCALE_TRANSLATE = 18;
    static const int ANIMATE_SCALE_ROTATE = 19;

    /** Told of every change of a transform it was added to. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** cookie is the value given to addListener. */
        virtual void transformChanged(Transform* transform, long cookie) = 0;
    };

    Transform();
    Transform(const Vector3& scale, const Quaternion& rotation, const Vector3& translation);
    Transform(const Vector3& scale, const Matrix& rotation, const Vector3& translation);

    /** Copies scale, rotation and translation only: no listeners, callbacks or channels. */
    Transform(const Transform& copy);

    ~Transform() override;

    static void suspendTransformChanged();

    /** Ends a batch; the outermost one notifies every transform changed in it, once. */
    static void resumeTransformChanged();

    static bool isTransformChangedSuspended();

    /** The local matrix, rebuilt first when a part changed. */
    const Matrix& getMatrix() const;

    const Vector3& getScale() const;
    void getScale(Vector3* scale) const;
    float getScaleX() const;
    float getScaleY() const;
    float getScaleZ() const;

    const Quaternion& getRotation() const;
    void getRotation(Quaternion* rotation) const;
    void getRotation(Matrix* rotation) const;
    /** Writes the axis, returns the angle in radians. */
    float getRotation(Vector3* axis) const;

    const Vector3& getTranslation() const;
    void getTranslation(Vector3* translation) const;
    float getTranslationX() const;
    float getTranslationY() const;
    float getTranslationZ() const;

    // Direction vectors of the local matrix, not normalised.
    Vector3 getForwardVector() const;
    void getForwardVector(Vector3* dst) const;
    Vector3 getBackVector() const;
    void getBackVector(Vector3* dst) const;
    Vector3 getUpVector() const;
    void getUpVector(Vector3* dst) const;
    Vector3 getDownVector() const;
    void getDownVector(Vector3* dst) const;
    Vector3 getLeftVector() const;
    void getLeftVector(Vector3* dst) const;
    Vector3 getRightVector() const;
    void getRightVector(Vector3* dst) const;

    void rotate(float qx, float qy, float qz, float qw);
    void rotate(const Quaternion& rotation);
    /** The only rotate form that normalises the result. */
    void rotate(const Vector3& axis, float angle);
    void rotate(const Matrix& rotation);
    void rotateX(float angle);
    void rotateY(float angle);
    void rotateZ(float angle);

    void scale(float scale);
    void scale(float sx, float sy, float sz);
    void scale(const Vector3& scale);
    void scaleX(float sx);
    void scaleY(float sy);
    void scaleZ(float sz);

    void set(const Vector3& scale, const Quaternion& rotation, const Vector3& translation);
    void set(const Vector3& scale, const Matrix& rotation, const Vector3& translation);
    void set(const Vector3& scale, const Vector3& axis, float angle, const Vector3& translation);
    void set(const Transform& transform);
    void setIdentity();

    void setScale(float scale);
    void setScale(float sx, float sy, float sz);
    void setScale(const Vector3& scale);
    void setScaleX(float sx);
    void setScaleY(float sy);
    void setScaleZ(float sz);

    void setRotation(const Quaternion& rotation);
    void setRotation(float qx, float qy, float qz, float qw);
    void setRotation(const Matrix& rotation);
    void setRotation(const Vector3& axis, float angle);

    void setTranslation(const Vector3& translation);
    void setTranslation(float tx, float ty, float tz);
    void setTranslationX(float tx);
    void setTranslationY(float ty);
    void setTranslationZ(float tz);

    void translate(float tx, float ty, float tz);
    void translate(const Vector3& translation);
    void translateX(float tx);
    void translateY(float ty);
    void translateZ(float tz);

    // Along the transform's own normalised axes.
    void translateLeft(float amount);
    void translateUp(float amount);
    void translateForward(float amount);

    /** Moves toward target by elapsedTime / (elapsedTime + lagTime); nothing unless elapsedTime > 0. */
    void translateSmooth(const Vector3& target, float elapsedTime, float lagTime);

    void transformPoint(Vector3* point);
    void transformPoint(const Vector3& point, Vector3* dst);
    void transformVector(Vector3* vector);
    void transformVector(const Vector3& vector, Vector3* dst);
    void transformVector(float x, float y, float z, float w, Vector3* dst);

    /** A static transform keeps its values and matrix; false here. */
    virtual bool isStatic() const;

    /** Appends an entry; the same listener may be added more than once. */
    void addListener(Transform::Listener* listener, long cookie = 0);

    /** Removes the first entry holding listener, whatever its cookie. */
    void removeListener(Transform::Listener* listener);

    /**
     * Points field at transform and moves listener's entry from the transform
     * field held to the new one. False, changing nothing, when they are the same.
     */
    template <class T>
    static bool relink(T*& field, T* transform, Transform::Listener* listener, long cookie = 0)
    {
        if (field == transform)
            return false;
        if (field)
            field->removeListener(listener);
        field = transform;
        if (field)
            field->addListener(listener, cookie);
        return true;
    }

    /** The component count of a property id; all bits set for an unknown one. */
    unsigned int getAnimationPropertyComponentCount(int propertyId) const override;

    void getAnimationPropertyValue(int propertyId, AnimationValue* value) override;

    /** Blends each component toward value by blendWeight (rotations by slerp). */
    void setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight = 1.0f) override;

protected:
    enum MatrixDirtyBits
    {
        DIRTY_TRANSLATION = 0x01,
        DIRTY_SCALE = 0x02,
        DIRTY_ROTATION = 0x04,
        DIRTY_NOTIFY = 0x08
    };

    /** Marks parts dirty and notifies now, or at the end of the open batch. */
    void markDirty(char dirtyBits);

    bool isDirty(char matrixDirtyBits) const;

    /** Enters the pending list of the open batch unless already in it; true when it entered. */
    bool addToPendingList();

    /**
     * Marks what is derived from this transform out of date without telling
     * anyone: called for every change inside a batch, whose notification
     * waits for the end of the batch. Nothing here; a node dirties its own
     * and its subtree's world matrices and bounds.
     */
    virtual void markDependentsDirty();

    /** Tells the listeners, then the script event. */
    virtual void transformChanged();

    void cloneInto(Transform* transform, NodeCloneContext& context) const;

    Vector3 _scale;
    Quaternion _rotation;
    Vector3 _translation;
    mutable Matrix _matrix;
    mutable char _matrixDirtyBits;

private:
    struct TransformListener
    {
        Listener* listener;
        long cookie;
    };

    Transform& operator=(const Transform&) = delete;

    void applyAnimationValueRotation(AnimationValue* value, unsigned int index, float blendWeight);

    // Rebuilds the local matrix from its parts (a static transform keeps it) and clears their dirty bits.
    void rebuildMatrix() const;

    std::vector<ListenerEntry<TransformListener>>* _listeners;
    // Where the transform is in the pending list while DIRTY_NOTIFY is set.
    size_t _pendingIndex;

    static int _suspendTransformChanged;
    static std::vector<Transform*> _transformsChanged;
};

// Inline: world matrices read every local one, and most have not changed.
inline const Matrix& Transform::getMatrix() const
{
    if (_matrixDirtyBits & (DIRTY_TRANSLATION | DIRTY_SCALE | DIRTY_ROTATION))
        rebuildMatrix();
    return _matrix;
}

}

#endif

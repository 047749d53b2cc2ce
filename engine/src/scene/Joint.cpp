#include "scene/Joint.h"

#include "math/Vector4.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/NodeCloneContext.h"

namespace gameplay
{

Joint::Joint(const char* id) : Node(id), _jointMatrixDirty(true), _lastSkin(&_skin)
{
}

// A skin still in the list does not hold this joint (it holds the skin's
// model through the tree): its slots are emptied.
Joint::~Joint()
{
    for (SkinReference* entry = &_skin; entry && entry->skin; entry = entry->next)
        entry->skin->forgetJoint(this);
    SkinReference* entry = _skin.next;
    while (entry)
    {
        SkinReference* next = entry->next;
        delete entry;
        entry = next;
    }
}

Joint* Joint::create(const char* id)
{
    return new Joint(id);
}

Node::Type Joint::getType() const
{
    return JOINT;
}

bool Joint::AskedJoints::ask(const Joint* joint)
{
    for (unsigned int i = 0; i < _count; ++i)
    {
        if (_first[i] == joint)
            return false;
    }
    if (_count < 8)
    {
        _first[_count++] = joint;
        return true;
    }
    return _more.insert(joint).second;
}

// A skinned node below a joint of its own skin (a weapon on a hand) asks
// this joint again through its parents: that ask is answered as a plain
// node's, from the joint's own parents, or the two would ask each other for
// ever.
Scene* Joint::getScene() const
{
    AskedJoints asked;
    return sceneOf(this, asked);
}

Scene* Joint::sceneOf(const Node* node, AskedJoints& asked)
{
    for (const Node* n = node; n; n = n->_parent)
    {
        if (n->getType() == JOINT && asked.ask(static_cast<const Joint*>(n)))
        {
            const Joint* joint = static_cast<const Joint*>(n);
            for (const SkinReference* entry = &joint->_skin; entry && entry->skin; entry = entry->next)
            {
                Model* model = entry->skin->getModel();
                Node* modelNode = model ? model->getNode() : nullptr;
                if (Scene* scene = modelNode ? sceneOf(modelNode, asked) : nullptr)
                    return scene;
            }
        }
        if (n->_scene)
            return n->_scene;
    }
    return nullptr;
}

const Matrix& Joint::getInverseBindPose() const
{
    return _bindPose;
}

void Joint::setInverseBindPose(const Matrix& m)
{
    _bindPose = m;
    _jointMatrixDirty = true;
}

void Joint::writeMatrixPalette(const Matrix& bindShape, Vector4* rows)
{
    if (!_jointMatrixDirty && !_skin.next)
        return;
    _jointMatrixDirty = false;

    // The first joint's world matrix brings its whole dirty subtree up to
    // date, so most joints find theirs ready. The product stays in a local:
    // a shared one would be written and read back through memory.
    Matrix t;
    Matrix::multiply(_dirtyBits & NODE_DIRTY_WORLD ? getWorldMatrix() : _world, _bindPose, &t);
    Matrix::multiply(t, bindShape, &t);

    const float* m = t.m;
    rows[0].x = m[0], rows[0].y = m[4], rows[0].z = m[8], rows[0].w = m[12];
    rows[1].x = m[1], rows[1].y = m[5], rows[1].z = m[9], rows[1].w = m[13];
    rows[2].x = m[2], rows[2].y = m[6], rows[2].z = m[10], rows[2].w = m[14];
}

void Joint::joinSkin(MeshSkin* skin)
{
    if (!_skin.skin)
    {
        _skin.skin = skin;
    }
    else
    {
        _lastSkin->next = new SkinReference{skin, nullptr, _lastSkin};
        _lastSkin = _lastSkin->next;
    }
    _jointMatrixDirty = true;
}

void Joint::leaveSkin(MeshSkin* skin)
{
    if (!skin)
        return;
    // Searched from both ends at once: skins most often leave in the order they joined (a scene's nodes as it
    // goes) or in its reverse. Where a skin is listed twice, either entry goes: they are the same.
    SkinReference* entry = nullptr;
    for (SkinReference *front = &_skin, *back = _lastSkin;; front = front->next, back = back->previous)
    {
        if (back->skin == skin)
        {
            entry = back;
            break;
        }
        if (front->skin == skin)
        {
            entry = front;
            break;
        }
        if (front == back || front->next == back)
            return;
    }
    if (entry != &_skin)
    {
        entry->previous->next = entry->next;
        if (entry->next)
            entry->next->previous = entry->previous;
        else
            _lastSkin = entry->previous;
        delete entry;
        return;
    }
    // The first entry lives in the joint: the second moves into it.
    SkinReference* second = _skin.next;
    if (!second)
    {
        _skin.skin = nullptr;
        return;
    }
    _skin.skin = second->skin;
    _skin.next = second->next;
    if (second->next)
        second->next->previous = &_skin;
    else
        _lastSkin = &_skin;
    delete second;
}

void Joint::markWorldDirty()
{
    Node::markWorldDirty();
    _jointMatrixDirty = true;
}

Node* Joint::cloneWithoutChildren(NodeCloneContext& context) const
{
    Joint* copy = Joint::create(getId());
    context.registerClonedNode(this, copy);
    copy->_bindPose = _bindPose;
    cloneInto(copy, context);
    return copy;
}

}

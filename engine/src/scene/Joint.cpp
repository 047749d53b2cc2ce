// Joints: the inverse bind pose, a joint's rows of its skins' matrix palettes, and the skins that list it.
#include "scene/Joint.h"

#include "math/Vector4.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/NodeCloneContext.h"

namespace gameplay
{

uint64_t Joint::_skinListSteps = 0;

Joint::Joint(const char* id) : Node(id), _jointMatrixDirty(true), _firstSkin(nullptr), _lastSkin(nullptr)
{
}

// A skin still in the list does not hold this joint (it holds the skin's
// model through the tree): its slots are emptied.
Joint::~Joint()
{
    while (_firstSkin)
    {
        ++_skinListSteps;
        MeshSkin::Listing& listing = *_firstSkin;
        leaveSkin(listing);
        listing.skin->forgetJoint(listing);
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
            for (const MeshSkin::Listing* entry = joint->_firstSkin; entry; entry = entry->next)
            {
                ++_skinListSteps;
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
    if (!_jointMatrixDirty && (!_firstSkin || !_firstSkin->next))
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

void Joint::joinSkin(MeshSkin::Listing& listing)
{
    ++_skinListSteps;
    leaveSkin(listing);
    listing.joint = this;
    listing.previous = _lastSkin;
    listing.next = nullptr;
    (_lastSkin ? _lastSkin->next : _firstSkin) = &listing;
    _lastSkin = &listing;
    _jointMatrixDirty = true;
}

void Joint::leaveSkin(MeshSkin::Listing& listing)
{
    Joint* joint = listing.joint;
    if (!joint)
        return;
    ++_skinListSteps;
    (listing.previous ? listing.previous->next : joint->_firstSkin) = listing.next;
    (listing.next ? listing.next->previous : joint->_lastSkin) = listing.previous;
    listing.joint = nullptr;
    listing.previous = nullptr;
    listing.next = nullptr;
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

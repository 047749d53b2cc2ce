// Children added to a node being built, told to the node once when the batch closes.
#include "scene/ChildBatch.h"

#include "scene/Node.h"

namespace gameplay
{

ChildBatch::ChildBatch(Node* node, bool tell) : _node(node), _tell(tell), _wasNotifying(node->_notifyHierarchyChanged)
{
    // A listener told at the close may let go of the node.
    _node->addRef();
    _node->_notifyHierarchyChanged = false;
}

ChildBatch::~ChildBatch()
{
    close();
}

void ChildBatch::close()
{
    if (!_node)
        return;
    Node* node = _node;
    _node = nullptr;
    node->_notifyHierarchyChanged = _wasNotifying;
    // A batch inside another on the same node leaves the telling to that one.
    // Inside a transform batch the node is told at its end, once, however
    // many batches around it close first.
    if (_tell && _wasNotifying)
    {
        if (Transform::isTransformChangedSuspended())
            node->markDirty(0);
        else if (!toldByAncestor(node))
            node->transformChanged();
    }
    node->release();
}

bool ChildBatch::toldByAncestor(const Node* node)
{
    for (const Node* n = node->_parent; n; n = n->_parent)
    {
        if (!n->_notifyHierarchyChanged)
            return true;
    }
    return false;
}

}

#ifndef GAMEPLAY_CHILDBATCH_H_
#define GAMEPLAY_CHILDBATCH_H_

namespace gameplay
{

class Node;

/**
 * Children given to a node that is still being built, told of once. While
 * the batch is open, adding or removing the node's children does not notify
 * the node; closing the batch notifies it once, which reaches its whole
 * subtree, as removeAllChildren does. Telling the node of each child would
 * walk all the children before it: a node of n children would cost n^2.
 *
 * A node below another open batch is told when that batch closes, so its
 * own close tells nobody; nor does a batch opened with tell false, for a
 * node that will join a parent in an open batch. Internal to the engine:
 * gameplay.h does not include it.
 */
class ChildBatch
{
public:
    /** Opens a batch on node, holding node until it closes. */
    explicit ChildBatch(Node* node, bool tell = true);

    /** Closes the batch when close has not. */
    ~ChildBatch();

    ChildBatch(const ChildBatch&) = delete;
    ChildBatch& operator=(const ChildBatch&) = delete;

    /** Lets the node be notified again and tells it; nothing the second time. */
    void close();

private:
    // Whether an ancestor of the node is in an open batch, or losing all its children, and will tell it.
    static bool toldByAncestor(const Node* node);

    Node* _node;
    bool _tell;
    bool _wasNotifying;
};

}

#endif

#ifndef GAMEPLAY_NODECLONECONTEXT_H_
#define GAMEPLAY_NODECLONECONTEXT_H_

#include <map>

namespace gameplay
{

class Animation;
class Node;

/**
 * Maps what one cloning operation copied, so that attachments and animation
 * channels find the copies of the nodes and animations they refer to. Owns
 * neither keys nor values.
 */
class NodeCloneContext
{
public:
    NodeCloneContext();
    ~NodeCloneContext();

    /** Null when source was not cloned. */
    Animation* findClonedAnimation(const Animation* animation);

    /** Registering a key again replaces its copy. */
    void registerClonedAnimation(const Animation* original, Animation* clone);

    /** Null when source was not cloned. */
    Node* findClonedNode(const Node* node);

    void registerClonedNode(const Node* original, Node* clone);

private:
    NodeCloneContext(const NodeCloneContext&) = delete;
    NodeCloneContext& operator=(const NodeCloneContext&) = delete;

    std::map<const Animation*, Animation*> _clonedAnimations;
    std::map<const Node*, Node*> _clonedNodes;
};

}

#endif

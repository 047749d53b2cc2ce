#ifndef GAMEPLAY_NODECLONECONTEXT_H_
#define GAMEPLAY_NODECLONECONTEXT_H_

#include <map>
#include <vector>

namespace gameplay
{

class Animation;
class MeshSkin;
class Model;
class Node;

/**
 * Maps what one cloning operation copied, so that attachments and animation
 * channels find the copies of the nodes and animations they refer to. It
 * holds a reference on every key and value it maps (a script may keep a
 * context after the copies it named were collected), and on the copied
 * models whose skins wait for their joints and the models they were copied
 * from.
 */
class NodeCloneContext
{
public:
    NodeCloneContext();
    ~NodeCloneContext();

    /** Null when source was not cloned. */
    Animation* findClonedAnimation(const Animation* animation);

    /**
     * Registering a key again replaces its copy (and lets go of the one it
     * held); a null original or copy is not registered.
     */
    void registerClonedAnimation(const Animation* original, Animation* clone);

    /** Null when source was not cloned. */
    Node* findClonedNode(const Node* node);

    /** As registerClonedAnimation. */
    void registerClonedNode(const Node* original, Node* clone);

    /** True while a subtree is being cloned with this context. */
    bool isCloningSubtree() const;

    /**
     * Gives copy's skin the joints of the copy of source's skeleton once the
     * whole tree being cloned is there (MeshSkin::bindClonedJoints): a
     * skinned node may be cloned before the joints it names. The context
     * holds both models until then; a source given another skin meanwhile
     * (a script may, between the calls of a clone) binds nothing.
     */
    void deferSkinJoints(const Model* source, Model* copy);

    /** Brackets the cloning of one subtree; the outermost end binds the waiting skins. */
    void beginSubtree();
    void endSubtree();

private:
    NodeCloneContext(const NodeCloneContext&) = delete;
    NodeCloneContext& operator=(const NodeCloneContext&) = delete;

    std::map<const Animation*, Animation*> _clonedAnimations;
    std::map<const Node*, Node*> _clonedNodes;

    struct PendingSkin
    {
        const Model* source;
        // The skin the copy was made from: the source's while it keeps it.
        const MeshSkin* skin;
        Model* copy;
    };
    std::vector<PendingSkin> _pendingSkins;
    unsigned int _subtreeDepth = 0;
};

}

#endif

#ifndef GAMEPLAY_JOINT_H_
#define GAMEPLAY_JOINT_H_

#include "math/Matrix.h"
#include "scene/MeshSkin.h"
#include "scene/Node.h"

#include <cstdint>
#include <unordered_set>

namespace gameplay
{

class Vector4;

/**
 * A node that is a bone of one or more mesh skins: it keeps the inverse of
 * its bind pose and writes its three rows of a skin's matrix palette, the
 * rows skinned vertex shaders multiply positions by.
 *
 * A joint is animated and parented like any node. Skins list themselves
 * with the joints in their slots, in the order they put them there; the
 * joint does not hold them. A joint belongs to the scene of the first
 * skinned model using it whose node is in a scene, even when the skeleton
 * itself is not.
 */
class Joint : public Node
{
    friend class MeshSkin;
    friend struct JointAccess;

public:
    /** A free joint with one reference; id "" when null. */
    static Joint* create(const char* id);

    /** JOINT. */
    Node::Type getType() const override;

    /**
     * The scene of the first skin's model that is in one; else the node's
     * own. Asked again while it asks them (a skinned node below this joint),
     * the node's own. Each joint is asked once in one call, however many
     * skins share it.
     */
    Scene* getScene() const override;

    const Matrix& getInverseBindPose() const;

    /** Marks the palette rows for rewriting. */
    void setInverseBindPose(const Matrix& m);

    /**
     * Writes the first three rows of world matrix x inverse bind pose x
     * bindShape into rows[0..2]. A joint of one skin writes only when it
     * moved (or its pose changed) since the last call, leaving rows as they
     * are otherwise; a joint of several skins writes on every call, as each
     * skin passes its own bind shape and rows.
     */
    void writeMatrixPalette(const Matrix& bindShape, Vector4* rows);

protected:
    explicit Joint(const char* id);

    ~Joint() override;

    /** The rows are marked for rewriting with the world matrix, also inside a transform batch. */
    void markWorldDirty() override;

    /** A joint with the same id, pose and node state; skins register the copy themselves. */
    Node* cloneWithoutChildren(NodeCloneContext& context) const override;

private:
    // Appends a skin's entry for one of its slots (a skin naming the joint twice has two) and marks the rows
    // for rewriting, so a new skin's rows get written.
    void joinSkin(MeshSkin::Listing& listing);

    // Takes the entry out of the list of the joint it is in, wherever it is in it; nothing when it is in none.
    // The skins own their entries: one leaves a joint many skins share (a root every skin names) at once.
    static void leaveSkin(MeshSkin::Listing& listing);

    // The joints one getScene has asked. Skins sharing joints whose models
    // hang below other shared joints lead to a joint along many paths; asked
    // along each, a deep rig would take exponential time.
    class AskedJoints
    {
    public:
        // Whether joint is new to the search; marks it asked.
        bool ask(const Joint* joint);

    private:
        // Most searches meet a joint or two: those need no allocation.
        const Joint* _first[8] = {};
        unsigned int _count = 0;
        std::unordered_set<const Joint*> _more;
    };

    Joint(const Joint&) = delete;
    Joint& operator=(const Joint&) = delete;

    // The scene of node, going up its parents; a joint not asked yet first asks its skins' models.
    static Scene* sceneOf(const Node* node, AskedJoints& asked);

    Matrix _bindPose;
    bool _jointMatrixDirty;
    // The skins' entries, in the order they joined (the first skin's model gives the scene).
    MeshSkin::Listing* _firstSkin;
    MeshSkin::Listing* _lastSkin;

    // Entries of the joints' skin lists met so far, by every join, leave and walk: the tests' count of
    // what a list costs.
    static uint64_t _skinListSteps;
};

}

#endif

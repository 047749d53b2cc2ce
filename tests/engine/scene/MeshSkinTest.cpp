/*
 * Checks a skin's joint slots, bind shape and matrix palette, then the link from its root joint to
 * a model's bounds, and last its cloning. The palette is read back as rows of four floats and
 * compared with rows worked out by hand. Reference counts show who holds a joint or node: Held
 * keeps one reference for the test, and what the skin or a clone context adds comes on top. A
 * probe node exposes the bounds-dirty bit, so a test can clean it, move a node and see whether the
 * skin passed the change on.
 */
#include "scene/MeshSkin.h"

#include "math/Vector4.h"
#include "scene/Joint.h"
#include "scene/Model.h"
#include "scene/NodeCloneContext.h"

#include "LogCapture.h"
#include "SkinFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gameplay::Joint;
using gameplay::Matrix;
using gameplay::MeshSkin;
using gameplay::Model;
using gameplay::Node;
using gameplay::NodeCloneContext;
using gameplay::test::attachSkinnedModel;
using gameplay::test::floats;
using gameplay::test::Held;
using gameplay::test::identityRows;
using gameplay::test::LogCapture;
using gameplay::test::skinnedModel;
using gameplay::test::skinOf;
using Floats = std::vector<float>;

namespace
{

// A node whose bounds-dirty bit can be read and cleared.
class BoundsProbeNode : public Node
{
public:
    static BoundsProbeNode* make(const char* id) { return new BoundsProbeNode(id); }
    // Reads the bit directly, because asking for the bounding sphere would bring it up to date and
    // clear the very thing being checked.
    bool boundsDirty() const { return _dirtyBits & NODE_DIRTY_BOUNDS; }
    // Computing the sphere clears the bit on this node and on the children whose spheres it takes
    // in, so cleaning a parent is enough.
    void clean() { getBoundingSphere(); }

private:
    explicit BoundsProbeNode(const char* id) : Node(id) {}
};

// Column-major translation by (1, 2, 3): the offsets sit in elements 12 to 14. In the palette,
// which stores rows, they become the fourth value of each row.
const float SHIFT_123[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};

}

TEST(MeshSkinTest, ANewSkinIsEmpty)
{
    MeshSkin skin;
    EXPECT_EQ(Floats(skin.getBindShape().m, skin.getBindShape().m + 16),
              Floats(Matrix::identity().m, Matrix::identity().m + 16));
    EXPECT_EQ(skin.getJointCount(), 0u);
    EXPECT_EQ(skin.getMatrixPaletteSize(), 0u);
    EXPECT_EQ(skin.getMatrixPalette(), nullptr);
    EXPECT_EQ(skin.getRootJoint(), nullptr);
    EXPECT_EQ(skin.getRootNode(), nullptr);
    EXPECT_EQ(skin.getModel(), nullptr);
    EXPECT_EQ(skin.getJoint(0u), nullptr);
}

TEST(MeshSkinTest, SlotsHoldTheirJointsAndEmptySlotsKeepIdentityRows)
{
    Held held;
    Joint* joint = held(Joint::create("joint"));
    joint->setTranslation(1.0f, 2.0f, 3.0f);
    MeshSkin skin;
    skin.setJointCount(2);
    EXPECT_EQ(skin.getJointCount(), 2u);
    // The palette size counts rows of four floats, three to a joint, so two slots give 6.
    EXPECT_EQ(skin.getMatrixPaletteSize(), 6u);
    EXPECT_EQ(skin.getJoint(0u), nullptr);
    EXPECT_EQ(skin.getJoint(1u), nullptr);
    EXPECT_EQ(floats(skin.getMatrixPalette(), 6), identityRows(6));

    skin.setJoint(joint, 1);
    // One reference belongs to the test and one to the slot.
    EXPECT_EQ(joint->getRefCount(), 2u);
    EXPECT_EQ(skin.getJoint(1u), joint);
    EXPECT_EQ(skin.getJoint(2u), nullptr) << "past the count";
    EXPECT_EQ(skin.getJoint("joint"), joint);
    EXPECT_EQ(skin.getJoint("other"), nullptr);
    EXPECT_EQ(skin.getJointIndex(joint), 1);
    // Slot 0 is still empty and keeps its three identity rows. Slot 1 follows with the joint's
    // translation in the last column.
    Floats expected = identityRows();
    expected.insert(expected.end(), {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3});
    EXPECT_EQ(floats(skin.getMatrixPalette(), 6), expected);

    LogCapture log;
    // The count is 2, so slot 2 is the first one out of range. The call must log and take no
    // reference, or the joint would leak.
    skin.setJoint(joint, 2);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"setJoint -- Joint slot 2 is past the skin's 2 joints."});
    EXPECT_EQ(joint->getRefCount(), 2u);

    // Setting the joint its slot holds keeps it.
    skin.setJoint(joint, 1);
    EXPECT_EQ(joint->getRefCount(), 2u);
    skin.setJoint(nullptr, 1);
    EXPECT_EQ(joint->getRefCount(), 1u);
    EXPECT_EQ(skin.getJointIndex(joint), -1);

    skin.setJoint(joint, 0);
    // Slot 0 would still exist under the new count of 1, yet its joint is dropped too: resizing
    // empties the slots instead of keeping the ones that fit.
    skin.setJointCount(1);
    EXPECT_EQ(joint->getRefCount(), 1u) << "a new count lets go of the joints";
    EXPECT_EQ(skin.getJoint(0u), nullptr);
    EXPECT_EQ(floats(skin.getMatrixPalette()), identityRows());
}

TEST(MeshSkinTest, TheBindShapeActsBeforeTheJoint)
{
    Held held;
    Joint* joint = held(Joint::create("joint"));
    MeshSkin* skin = skinOf({joint});
    skin->setBindShape(SHIFT_123);
    // The joint has no transform of its own, so the palette shows the bind shape alone.
    EXPECT_EQ(floats(skin->getMatrixPalette()), (Floats{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3}));
    // No model has taken this skin, so the test has to delete it.
    delete skin;
}

TEST(MeshSkinTest, TheRootJointsParentMovingMakesTheModelsBoundsStale)
{
    Held held;
    Node* top = held(Node::create("top"));
    Node* hips = held(Node::create("hips"));
    Node* spine = held(Node::create("spine"));
    Joint* joint = held(Joint::create("joint"));
    // The chain is top, hips, spine, joint. Three levels above the joint tell its parent, which
    // the skin listens to, from the topmost ancestor, which becomes the root node.
    top->addChild(hips);
    hips->addChild(spine);
    spine->addChild(joint);

    BoundsProbeNode* holder = held(BoundsProbeNode::make("holder"));
    BoundsProbeNode* skinned = held(BoundsProbeNode::make("skinned"));
    holder->addChild(skinned);
    MeshSkin* skin = attachSkinnedModel(skinned, skinOf({joint}))->getSkin();

    skin->setRootJoint(joint);
    EXPECT_EQ(skin->getRootJoint(), joint);
    EXPECT_EQ(skin->getRootNode(), top);
    EXPECT_EQ(top->getRefCount(), 2u) << "held by the skin";

    holder->clean();
    ASSERT_FALSE(skinned->boundsDirty());
    // The skinned node is not below the spine, so the change can only reach it through the skin's
    // listener. From there it spreads up to the holder.
    spine->setTranslation(0.0f, 1.0f, 0.0f);
    EXPECT_TRUE(skinned->boundsDirty());
    EXPECT_TRUE(holder->boundsDirty());

    // Another cookie is not the root joint's parent moving.
    holder->clean();
    // Called by hand with cookie 0, without moving anything, so a stale bit here could only come
    // from the skin ignoring the cookie.
    skin->transformChanged(spine, 0);
    EXPECT_FALSE(skinned->boundsDirty());

    skin->setRootJoint(nullptr);
    EXPECT_EQ(skin->getRootNode(), nullptr);
    EXPECT_EQ(top->getRefCount(), 1u);
    spine->setTranslation(0.0f, 2.0f, 0.0f);
    EXPECT_FALSE(skinned->boundsDirty()) << "no longer listening";
}

TEST(MeshSkinTest, ReplacingTheRootJointMovesTheListener)
{
    Held held;
    Node* oldParent = held(Node::create("old"));
    Node* newParent = held(Node::create("new"));
    Joint* first = held(Joint::create("first"));
    Joint* second = held(Joint::create("second"));
    oldParent->addChild(first);
    newParent->addChild(second);
    BoundsProbeNode* skinned = held(BoundsProbeNode::make("skinned"));
    MeshSkin* skin = attachSkinnedModel(skinned, skinOf({first, second}))->getSkin();

    skin->setRootJoint(first);
    skin->setRootJoint(second);
    EXPECT_EQ(skin->getRootNode(), newParent);
    // The skin held the old root node as well as listening to it, and both must end when the joint
    // is replaced.
    EXPECT_EQ(oldParent->getRefCount(), 1u);

    // Cleaned after both calls, so that only the two moves below can set the bit.
    skinned->clean();
    oldParent->translateX(1.0f);
    EXPECT_FALSE(skinned->boundsDirty());
    newParent->translateX(1.0f);
    EXPECT_TRUE(skinned->boundsDirty());
}

TEST(MeshSkinTest, ACloneReusesTheRootNodeClonedInTheSameContext)
{
    Held held;
    Node* skeleton = held(Node::create("skeleton"));
    Joint* hip = held(Joint::create("hip"));
    Joint* knee = held(Joint::create("knee"));
    skeleton->addChild(hip);
    hip->addChild(knee);
    // The slots run against the order of the hierarchy and leave a gap, so a copy that filled them
    // by walking the tree would fail the checks below.
    MeshSkin* skin = held(skinnedModel(skinOf({knee, nullptr, hip})))->getSkin();
    skin->setBindShape(SHIFT_123);
    skin->setRootJoint(hip);

    // Already cloned: the copy's joints are found below that clone.
    Node* skeletonCopy = held(skeleton->clone());
    NodeCloneContext context;
    context.registerClonedNode(skeleton, skeletonCopy);
    MeshSkin* copy = skin->cloneForContext(context);
    EXPECT_EQ(copy->getRootNode(), skeletonCopy);
    // Held by the test, the context and the copy.
    EXPECT_EQ(skeletonCopy->getRefCount(), 3u);
    Node* hipCopy = skeletonCopy->getFirstChild();
    EXPECT_EQ(copy->getRootJoint(), hipCopy);
    EXPECT_EQ(copy->getJointCount(), 3u);
    EXPECT_EQ(copy->getJoint(0u), hipCopy->getFirstChild());
    EXPECT_EQ(copy->getJoint(1u), nullptr);
    EXPECT_EQ(copy->getJoint(2u), hipCopy);
    // Element 13 is the y offset of the bind shape, 2 in SHIFT_123.
    EXPECT_EQ(copy->getBindShape().m[13], 2.0f);
    EXPECT_EQ(copy->getModel(), nullptr);
    // The copy does not listen to the copied root joint's parent.
    BoundsProbeNode* copyHolder = held(BoundsProbeNode::make("copyHolder"));
    attachSkinnedModel(copyHolder, copy);
    copyHolder->clean();
    skeletonCopy->translateX(1.0f);
    EXPECT_FALSE(copyHolder->boundsDirty());
    // Dropping the model destroys it together with the copied skin, which gives back one of the
    // three references.
    copyHolder->setModel(nullptr);
    EXPECT_EQ(skeletonCopy->getRefCount(), 2u);

    // Not cloned yet: the copy gets a skeleton of its own.
    NodeCloneContext fresh;
    copy = skin->cloneForContext(fresh);
    Node* own = copy->getRootNode();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, skeleton);
    // The skeleton cloned on demand is registered in the context, so a later clone in the same
    // context can find it instead of making another.
    EXPECT_EQ(fresh.findClonedNode(skeleton), own);
    EXPECT_STREQ(own->getId(), "skeleton");
    EXPECT_EQ(own->getRefCount(), 2u) << "held by the skin and the context alone";
    EXPECT_EQ(copy->getJoint(2u), own->getFirstChild());
    EXPECT_NE(copy->getJoint(2u), hip);
    delete copy;

    // A root joint that is its own root node is the root node's copy.
    skin->setJointCount(1);
    // Resizing emptied the slots, so the knee has to be set again.
    skin->setJoint(knee, 0);
    // The knee must lose its parent before it becomes the root joint, since the root node is found
    // by going up from it. The test's own reference keeps it alive.
    hip->removeChild(knee);
    skin->setRootJoint(knee);
    NodeCloneContext single;
    copy = skin->cloneForContext(single);
    EXPECT_STREQ(copy->getRootNode()->getId(), "knee");
    EXPECT_EQ(copy->getRootJoint(), copy->getRootNode());
    EXPECT_EQ(copy->getJoint(0u), copy->getRootJoint());
    delete copy;
}

TEST(MeshSkinTest, ACloneOfASkinWithoutARootHasNoJoints)
{
    Held held;
    Joint* joint = held(Joint::create("joint"));
    MeshSkin* skin = skinOf({joint});
    skin->setBindShape(SHIFT_123);
    NodeCloneContext context;
    MeshSkin* copy = skin->cloneForContext(context);
    // Joints are looked up below the clone of the root node. Without one there is nowhere to look,
    // so the copy gets no slots, while the bind shape is still copied.
    EXPECT_EQ(copy->getJointCount(), 0u);
    EXPECT_EQ(copy->getBindShape().m[14], 3.0f);
    delete copy;
    delete skin;
}

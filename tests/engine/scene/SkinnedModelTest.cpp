#include "animation/Animation.h"
#include "math/Curve.h"
#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "MathExpect.h"
#include "TestGame.h"
#include "SkinFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Skinned models on nodes: the skin owned by its model, cloned with it, the
// bounds that follow the skeleton, and the walks (node searches, animation
// search, scene visits) that take the skeleton's tree along, also when the
// joints sit below the skinned node itself.

using gameplay::Animation;
using gameplay::Curve;
using gameplay::Joint;
using gameplay::MeshSkin;
using gameplay::Model;
using gameplay::Node;
using gameplay::Scene;
using gameplay::Transform;
using gameplay::Vector3;
using gameplay::test::attachSkinnedModel;
using gameplay::test::Destructions;
using gameplay::test::expectVector;
using gameplay::test::Held;
using gameplay::test::NamedRig;
using gameplay::test::skinnedModel;
using gameplay::test::skinOf;
using Strings = std::vector<std::string>;

namespace
{

// Records the ids it visits; stops below the node named stop.
struct StopVisitor
{
    bool visit(Node* node)
    {
        ids.push_back(node->getId());
        return stop != node->getId();
    }
    Strings ids;
    std::string stop;
};

Strings visitIds(Scene* scene, const char* stop = "")
{
    StopVisitor visitor;
    visitor.stop = stop;
    scene->visit(&visitor, &StopVisitor::visit);
    return visitor.ids;
}

Animation* bend(Node* joint, const char* id)
{
    unsigned long times[2] = {0, 1000};
    float values[2] = {0.0f, 1.0f};
    return joint->createAnimation(id, Transform::ANIMATE_TRANSLATE_X, 2, times, values, Curve::LINEAR);
}

// Gives node a child made with make; returns it, held by node alone.
template <class T>
T* addChild(Node* node, T* child)
{
    node->addChild(child);
    child->release();
    return child;
}

// A skinned model on node whose skin has joints and root joint root.
MeshSkin* skin(Node* node, std::vector<Joint*> joints, Joint* root)
{
    MeshSkin* skin = attachSkinnedModel(node, skinOf(joints))->getSkin();
    skin->setRootJoint(root);
    return skin;
}

}

TEST(SkinnedModelTest, TheModelOwnsItsSkin)
{
    Held held;
    Joint* joint = held(Joint::create("joint"));
    Model* model = skinnedModel(skinOf({joint}));
    MeshSkin* first = model->getSkin();
    EXPECT_EQ(first->getModel(), model);
    EXPECT_EQ(joint->getRefCount(), 2u);

    model->assignSkin(first);
    EXPECT_EQ(model->getSkin(), first);
    EXPECT_EQ(joint->getRefCount(), 2u);

    MeshSkin* second = skinOf({joint});
    model->assignSkin(second);
    EXPECT_EQ(model->getSkin(), second);
    EXPECT_EQ(second->getModel(), model);
    EXPECT_EQ(joint->getRefCount(), 2u) << "the first skin is gone";

    model->assignSkin(nullptr);
    EXPECT_EQ(joint->getRefCount(), 1u);

    model->assignSkin(skinOf({joint}));
    model->release();
    EXPECT_EQ(joint->getRefCount(), 1u) << "deleted with the model";
}

TEST(SkinnedModelTest, BoundsFollowTheParentOfTheRootJoint)
{
    Held held;
    Node* rig = held(Node::create("rig"));
    Joint* root = addChild(rig, Joint::create("root"));
    Node* skinned = held(Node::create("skinned"));
    skin(skinned, {root}, root);

    rig->setTranslation(5.0f, 0.0f, 0.0f);
    expectVector(Vector3(5.0f, 0.0f, 0.0f), skinned->getBoundingSphere().center);
    EXPECT_FLOAT_EQ(skinned->getBoundingSphere().radius, 1.0f);

    skinned->setTranslation(0.0f, 1.0f, 0.0f);
    expectVector(Vector3(5.0f, 1.0f, 0.0f), skinned->getBoundingSphere().center);
    rig->setTranslation(7.0f, 0.0f, 0.0f);
    expectVector(Vector3(7.0f, 1.0f, 0.0f), skinned->getBoundingSphere().center);

    // A root joint without a parent leaves the node's own placing.
    rig->removeChild(root);
    skinned->getModel()->getSkin()->setRootJoint(root);
    skinned->setTranslation(0.0f, 2.0f, 0.0f);
    expectVector(Vector3(0.0f, 2.0f, 0.0f), skinned->getBoundingSphere().center);
}

// The skeleton stands beside the skinned node, in no scene: the walks
// from the node reach it first, then the node's children.
TEST(SkinnedModelTest, WalksTakeTheSkeletonBeforeTheChildren)
{
    Held held;
    Scene* scene = held(Scene::create("scene"));
    Node* skinned = scene->addNode("skinned");
    Node* skeleton = held(Node::create("skeleton"));
    Joint* hip = addChild(skeleton, Joint::create("hip"));
    Joint* knee = addChild(hip, Joint::create("knee"));
    Node* child = addChild(skinned, Node::create("hip"));
    skin(skinned, {hip, knee}, hip);
    Animation* bent = bend(knee, "bend");

    EXPECT_EQ(skinned->findNode("hip"), hip);
    EXPECT_EQ(skinned->findNode("skeleton"), skeleton);
    EXPECT_EQ(skinned->findNode("knee", false), knee) << "the skeleton is searched whole";
    EXPECT_EQ(scene->findNode("knee"), knee);
    std::vector<Node*> found;
    EXPECT_EQ(skinned->findNodes("hip", found), 2u);
    EXPECT_EQ(found, (std::vector<Node*>{hip, child}));
    found.clear();
    EXPECT_EQ(skinned->findNodes("", found, true, false), 4u);
    EXPECT_EQ(found, (std::vector<Node*>{skeleton, hip, knee, child}));

    EXPECT_EQ(skinned->getAnimation("bend"), bent);
    EXPECT_EQ(skinned->getAnimation(), bent);

    EXPECT_EQ(visitIds(scene), (Strings{"skinned", "skeleton", "hip", "knee", "hip"}));
    EXPECT_EQ(visitIds(scene, "skinned"), Strings{"skinned"});
    EXPECT_EQ(visitIds(scene, "skeleton"), (Strings{"skinned", "skeleton", "hip"}));
}

// Joints below the skinned node make the skin's root that node or one of its
// ancestors. The walks must not come back to the node through it, and the
// skin must not keep the tree that holds its own model alive.
TEST(SkinnedModelTest, JointsBelowTheSkinnedNodeAreWalkedOnceAndFreedWithIt)
{
    struct Row
    {
        const char* name;
        // The tree: the skinned node's parent ("" for none) and the skeleton's parent.
        const char* skinnedParent;
        const char* skeletonParent;
        const char* rootNode;
        Strings visits;
    };
    const Row rows[] = {
        {"joints below the skinned node", "", "skinned", "skinned", {"skinned", "hip", "knee"}},
        {"joints below a skinned child", "top", "skinned", "top", {"top", "skinned", "hip", "knee"}},
        {"joints beside the skinned node", "top", "top", "top", {"top", "hip", "knee", "skinned"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Destructions destroyed;
        Scene* scene = Scene::create("scene");
        Node* top = Node::create("top");
        Node* skinned = Node::create("skinned");
        Joint* hip = Joint::create("hip");
        Joint* knee = addChild(hip, Joint::create("knee"));
        const bool underTop = row.skinnedParent[0] != '\0';
        const bool skeletonBeside = std::string(row.skeletonParent) == "top";
        if (skeletonBeside)
            top->addChild(hip);
        if (underTop)
            top->addChild(skinned);
        if (!skeletonBeside)
            skinned->addChild(hip);
        scene->addNode(underTop ? top : skinned);
        std::vector<Node*> tree = {skinned, hip, knee};
        if (underTop)
            tree.push_back(top);
        for (Node* node : tree)
            destroyed.watch(node);
        MeshSkin* skinnedSkin = skin(skinned, {hip, knee}, hip);
        for (Node* node : {top, skinned, static_cast<Node*>(hip)})
            node->release();

        EXPECT_STREQ(skinnedSkin->getRootNode()->getId(), row.rootNode);
        EXPECT_EQ(scene->findNode("knee"), knee);
        EXPECT_EQ(skinned->findNode("missing"), nullptr);
        std::vector<Node*> found;
        EXPECT_EQ(scene->findNodes("knee", found), 1u);
        EXPECT_EQ(skinned->getAnimation("missing"), nullptr);
        EXPECT_EQ(visitIds(scene), row.visits);

        EXPECT_EQ(destroyed.count(), 0);
        scene->release();
        EXPECT_EQ(destroyed.count(), static_cast<int>(tree.size())) << "freed with the scene";
    }
}

// Hears every node it is hung on.
struct MoveCounter : Transform::Listener
{
    void transformChanged(Transform*, long) override { ++heard; }
    uint64_t heard = 0;
};

// A chain of joints, each skinned to the next: on each joint itself, or on a node beside it. The skin of the
// joint that goes holds the rest of the chain, and lets go of it once the joint's children are out. A chain
// let go of by its holder or by its scene goes, each joint hearing itself go once and no more: told of every
// move on the way, each would hear the whole chain above it go.
TEST(SkinnedModelTest, AChainOfJointsEachSkinnedToTheNextGoesTellingEachJointOnce)
{
    const unsigned int length = 4000;
    for (bool beside : {false, true})
    {
        for (bool inScene : {false, true})
        {
            SCOPED_TRACE(std::string(beside ? "models beside the joints" : "models on the joints") +
                         (inScene ? ", in a scene" : ", free"));
            Destructions destroyed;
            MoveCounter counter;
            // Built from the top: a node given a child tells its whole subtree.
            std::vector<Joint*> chain = {Joint::create("j0")};
            for (unsigned int i = 1; i < length; ++i)
            {
                Joint* parent = chain.back();
                chain.push_back(addChild(parent, Joint::create(("j" + std::to_string(i)).c_str())));
                attachSkinnedModel(beside ? addChild(parent, Node::create("beside")) : parent, skinOf({chain.back()}));
            }
            for (Joint* joint : chain)
            {
                destroyed.watch(joint);
                joint->addListener(&counter);
            }
            Scene* scene = Scene::create("scene");
            if (inScene)
            {
                scene->addNode(chain.front());
                chain.front()->release();
            }
            else
            {
                chain.front()->release();
            }
            scene->release();
            EXPECT_EQ(destroyed.count(), static_cast<int>(length));
            EXPECT_LE(counter.heard, 2u * length);
        }
    }
}

// A root that holds the model is kept by its tree, not by the skin: once the
// model's node leaves that tree the skin forgets it, so it never reads a
// root that has gone.
TEST(SkinnedModelTest, ARootThatHeldTheModelIsForgottenWhenTheModelsNodeLeavesIt)
{
    // In a batch the skinned node hears of its parent leaving only at the end.
    for (bool batched : {false, true})
    {
        SCOPED_TRACE(batched ? "in a transform batch" : "at once");
        Destructions destroyed;
        Scene* scene = Scene::create("scene");
        Node* top = scene->addNode("top");
        destroyed.watch(top);
        Node* middle = addChild(top, Node::create("middle"));
        Node* skinned = addChild(middle, Node::create("skinned"));
        Joint* hip = addChild(skinned, Joint::create("hip"));
        MeshSkin* skinnedSkin = skin(skinned, {hip}, hip);
        EXPECT_EQ(skinnedSkin->getRootNode(), top);

        middle->addRef();
        if (batched)
            Transform::suspendTransformChanged();
        top->removeChild(middle);
        scene->release();
        EXPECT_EQ(destroyed.count(), 1);
        EXPECT_EQ(skinnedSkin->getRootNode(), nullptr);
        EXPECT_EQ(skinned->findNode("top"), nullptr);
        EXPECT_EQ(skinned->findNode("hip"), hip);
        // Binding by ids looks below the root, which is gone: nothing to bind.
        skinnedSkin->bindClonedJoints(*skinnedSkin);
        EXPECT_EQ(skinnedSkin->getJoint(0u), hip);
        if (batched)
            Transform::resumeTransformChanged();
        EXPECT_EQ(skinnedSkin->getRootNode(), nullptr);
        middle->release();
    }
}

// A model taken off the node that is its skin's root keeps that root: the
// skin holds it from then on.
TEST(SkinnedModelTest, AModelTakenFromItsSkeletonsNodeHoldsTheSkeleton)
{
    Destructions destroyed;
    Scene* scene = Scene::create("scene");
    Node* skinned = scene->addNode("skinned");
    destroyed.watch(skinned);
    Joint* hip = addChild(skinned, Joint::create("hip"));
    MeshSkin* skinnedSkin = skin(skinned, {hip}, hip);
    Model* model = skinned->getModel();
    model->addRef();
    EXPECT_EQ(skinned->getRefCount(), 1u);

    skinned->setModel(nullptr);
    EXPECT_EQ(skinnedSkin->getRootNode(), skinned);
    EXPECT_EQ(skinned->getRefCount(), 2u);

    Node* other = scene->addNode("other");
    other->setModel(model);
    EXPECT_EQ(skinnedSkin->getRootNode(), skinned);
    EXPECT_EQ(other->findNode("hip"), hip);
    other->setModel(nullptr);

    scene->release();
    EXPECT_EQ(destroyed.count(), 0) << "the skin holds it";
    model->release();
    EXPECT_EQ(destroyed.count(), 1);
}

// A joint of the skin that holds the skinned node (the node itself, or an
// ancestor) is kept by the tree, not by the skin: holding it would keep the
// whole tree alive. It is held again once the skinned node leaves it, and
// its slot is emptied when it goes while the skin lives on.
TEST(SkinnedModelTest, AJointThatHoldsTheSkinnedNodeIsNotHeldByTheSkin)
{
    for (bool skinnedIsJoint : {true, false})
    {
        SCOPED_TRACE(skinnedIsJoint ? "the skinned node is a joint of its skin" : "a joint above the skinned node");
        Destructions destroyed;
        Scene* scene = Scene::create("scene");
        Joint* hip = Joint::create("hip");
        scene->addNode(hip);
        hip->release();
        Joint* knee = addChild(hip, Joint::create("knee"));
        Node* skinned = skinnedIsJoint ? static_cast<Node*>(knee) : addChild(knee, Node::create("skinned"));
        for (Node* node : {static_cast<Node*>(hip), static_cast<Node*>(knee), skinned})
            destroyed.watch(node);
        MeshSkin* skinnedSkin = skin(skinned, {hip, knee}, hip);
        EXPECT_EQ(skinnedSkin->getJoint(1u), knee);
        EXPECT_EQ(hip->getRefCount(), 1u) << "held by the scene alone";

        scene->release();
        EXPECT_EQ(destroyed.count(), skinnedIsJoint ? 2 : 3) << "the whole tree goes with the scene";
    }

    // The skinned node moved out of the skeleton: the skin holds its joints again.
    Destructions destroyed;
    Held held;
    Node* elsewhere = held(Node::create("elsewhere"));
    Joint* hip = Joint::create("hip");
    destroyed.watch(hip);
    Node* skinned = addChild(hip, Node::create("skinned"));
    MeshSkin* skinnedSkin = skin(skinned, {hip}, hip);
    EXPECT_EQ(hip->getRefCount(), 1u);
    elsewhere->addChild(skinned);
    EXPECT_EQ(hip->getRefCount(), 2u);
    hip->release();
    EXPECT_EQ(destroyed.count(), 0) << "the skin holds it";
    EXPECT_EQ(skinnedSkin->getJoint(0u), hip);

    // Back under the joint, which then goes first: the slot is emptied.
    hip->addRef();
    hip->addChild(skinned);
    EXPECT_EQ(hip->getRefCount(), 1u) << "the caller's alone";
    skinned->addRef();
    hip->release();
    EXPECT_EQ(destroyed.count(), 1);
    EXPECT_EQ(skinnedSkin->getJoint(0u), nullptr);
    EXPECT_EQ(skinnedSkin->getRootJoint(), nullptr);
    skinned->release();
}

TEST(SkinnedModelTest, ACloneBringsAClonedSkinOverTheClonedSkeleton)
{
    // A skeleton of its own: the copy of the skinned node alone copies it too.
    {
        Held held;
        Node* skinned = held(Node::create("skinned"));
        Node* skeleton = held(Node::create("skeleton"));
        Joint* hip = addChild(skeleton, Joint::create("hip"));
        skin(skinned, {hip}, hip);
        Node* copy = held(skinned->clone());
        MeshSkin* copied = copy->getModel()->getSkin();
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied, skinned->getModel()->getSkin());
        EXPECT_EQ(copied->getModel(), copy->getModel());
        ASSERT_NE(copied->getRootNode(), nullptr);
        EXPECT_NE(copied->getRootNode(), skeleton);
        EXPECT_EQ(copied->getJoint(0u), copied->getRootNode()->getFirstChild());
        EXPECT_EQ(copy->findNode("hip"), copied->getJoint(0u));
    }

    // Skeleton and skinned node under one top: the copy's top is the copied
    // root, whichever of the two comes first (a skinned node cloned before
    // its skeleton gets its joints once the whole tree is copied).
    for (bool skeletonFirst : {true, false})
    {
        SCOPED_TRACE(skeletonFirst ? "skeleton first" : "skinned node first");
        Destructions destroyed;
        Node* top = Node::create("top");
        Node* skinned = skeletonFirst ? nullptr : addChild(top, Node::create("skinned"));
        Node* skeleton = addChild(top, Node::create("skeleton"));
        Joint* hip = addChild(skeleton, Joint::create("hip"));
        Joint* knee = addChild(hip, Joint::create("knee"));
        if (skeletonFirst)
            skinned = addChild(top, Node::create("skinned"));
        skin(skinned, {knee, hip}, hip);
        Node* copy = top->clone();
        Node* skinnedCopy = copy->findNode("skinned");
        MeshSkin* copied = skinnedCopy->getModel()->getSkin();
        EXPECT_EQ(copied->getRootNode(), copy);
        ASSERT_NE(copy->findNode("hip"), nullptr);
        EXPECT_EQ(copied->getRootJoint(), copy->findNode("hip"));
        EXPECT_EQ(copied->getJoint(0u), copy->findNode("knee"));
        EXPECT_EQ(copied->getJoint(1u), copy->findNode("hip"));
        EXPECT_NE(copied->getJoint(1u), hip);
        for (Node* node : {copy, skinnedCopy, copy->findNode("hip"), copy->findNode("knee")})
            destroyed.watch(node);
        copy->release();
        EXPECT_EQ(destroyed.count(), 4) << "the copy frees itself too";
        top->release();
    }

    // A skin of every joint of a tree of 20,101: each copied joint is found in
    // an index of the copied tree (a walk of it per joint took the square), by
    // the node cloned alone and with the tree, and by two skins of one clone.
    for (bool withTheTree : {false, true})
    {
        SCOPED_TRACE(withTheTree ? "cloned with the tree" : "cloned alone");
        Held held;
        Node* top = held(Node::create("top"));
        Joint* root = addChild(top, Joint::create("root"));
        std::vector<Joint*> joints(1, root);
        for (int b = 0; b < 100; ++b)
        {
            Joint* branch = addChild(root, Joint::create(("b" + std::to_string(b)).c_str()));
            joints.push_back(branch);
            for (int l = 0; l < 200; ++l)
                joints.push_back(addChild(branch, Joint::create(("l" + std::to_string(b) + "_" + std::to_string(l)).c_str())));
        }
        Node* first = addChild(top, Node::create("first"));
        Node* second = addChild(top, Node::create("second"));
        skin(first, joints, root);
        skin(second, {joints.back(), root}, root);
        Node* copy = held(withTheTree ? top->clone() : first->clone());
        Node* copiedFirst = withTheTree ? copy->findNode("first") : copy;
        MeshSkin* copied = copiedFirst->getModel()->getSkin();
        ASSERT_EQ(copied->getJointCount(), joints.size());
        Node* copiedTop = copied->getRootNode();
        ASSERT_NE(copiedTop, top);
        for (size_t i = 0; i < joints.size(); i += 101)
        {
            Joint* joint = copied->getJoint(static_cast<unsigned int>(i));
            ASSERT_NE(joint, nullptr) << i;
            EXPECT_NE(joint, joints[i]);
            EXPECT_STREQ(joint->getId(), joints[i]->getId());
            EXPECT_EQ(joint->getRootNode(), copiedTop);
        }
        EXPECT_EQ(copied->getRootJoint(), copiedTop->getFirstChild());
        if (withTheTree)
        {
            MeshSkin* copiedSecond = copy->findNode("second")->getModel()->getSkin();
            EXPECT_EQ(copiedSecond->getJoint(0u), copied->getJoint(static_cast<unsigned int>(joints.size() - 1)));
            EXPECT_EQ(copiedSecond->getRootJoint(), copied->getRootJoint());
        }
    }
}

namespace
{

// Releases a copy of a rig node: the copied skins hold copies of each other's
// skeletons, which hold their models, so every model of the copy goes first.
void freeCopy(Node* copy)
{
    gameplay::test::releaseModels(copy);
    copy->release();
}

}

// Skinned models hung from joints: a weapon on a hand joint of its own
// skin, a model on a joint of another skin, skins whose joints hang from
// each other's models. A joint's scene comes from its skins' models, a
// model's from its parents, a search goes on through each skin's skeleton:
// where these come round to where they started, each ends all the same,
// and a joint asked again while it finds its scene answers from its own
// parents. The rest answer as ever.
TEST(SkinnedModelTest, RigsThatComeRoundToThemselvesGiveTheirScenesAndTheirWalksEnd)
{
    struct Row
    {
        const char* name;
        void (*build)(NamedRig& rig);
        // The nodes in the scene by getScene; the others are in none.
        Strings inScene;
    };
    const Row rows[] = {
        {"the usual model beside its skeleton, which is in no scene",
         [](NamedRig& r) {
             r.add("body", "scene");
             r.add("skeleton", "");
             r.add("hip", "skeleton", true);
             r.add("hand", "hip", true);
             r.skin("body", {"hip", "hand"});
         },
         {"body", "hip", "hand"}},
        {"a weapon on a hand joint of its own skin",
         [](NamedRig& r) {
             r.add("skeleton", "scene");
             r.add("hip", "skeleton", true);
             r.add("hand", "hip", true);
             r.add("weapon", "hand");
             r.skin("weapon", {"hip", "hand"});
         },
         {"skeleton", "hip", "hand", "weapon"}},
        {"the same rig in no scene",
         [](NamedRig& r) {
             r.add("skeleton", "");
             r.add("hip", "skeleton", true);
             r.add("hand", "hip", true);
             r.add("weapon", "hand");
             r.skin("weapon", {"hip", "hand"});
         },
         {}},
        {"a joint carrying its own skin's model",
         [](NamedRig& r) {
             r.add("skeleton", "scene");
             r.add("hip", "skeleton", true);
             r.skin("hip", {"hip"});
         },
         {"skeleton", "hip"}},
        {"a model on a joint of another skin",
         [](NamedRig& r) {
             r.add("body", "scene");
             r.add("skeleton", "");
             r.add("hand", "skeleton", true);
             r.skin("body", {"hand"});
             r.add("gun", "hand");
             r.add("gunSkeleton", "");
             r.add("trigger", "gunSkeleton", true);
             r.skin("gun", {"trigger"});
         },
         {"body", "hand", "gun", "trigger"}},
        {"two skins whose joints hang from each other's models",
         [](NamedRig& r) {
             r.add("a", "scene");
             r.add("m1", "a");
             r.add("b", "");
             r.add("m2", "b");
             r.add("j1", "m2", true);
             r.add("j2", "m1", true);
             r.skin("m1", {"j1"});
             r.skin("m2", {"j2"});
         },
         {"a", "m1", "j2", "j1"}},
        {"two models, each on a joint of the other's skin",
         [](NamedRig& r) {
             r.add("a", "scene");
             r.add("j1", "a", true);
             r.add("m2", "j1");
             r.add("b", "");
             r.add("j2", "b", true);
             r.add("m1", "j2");
             r.skin("m1", {"j1"});
             r.skin("m2", {"j2"});
         },
         {"a", "j1", "m2", "j2", "m1"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NamedRig rig;
        row.build(rig);
        for (const auto& entry : rig.nodes)
        {
            SCOPED_TRACE(entry.first);
            Node* node = entry.second;
            const bool inScene =
                std::find(row.inScene.begin(), row.inScene.end(), entry.first) != row.inScene.end();
            EXPECT_EQ(node->getScene(), inScene ? rig.scene : nullptr);

            // Every walk from the node ends, and finds what a search from it reaches.
            EXPECT_EQ(node->findNode("missing"), nullptr);
            EXPECT_EQ(node->getAnimation("missing"), nullptr);
            std::vector<Node*> found;
            node->findNodes("", found, true, false);
            for (Node* reached : found)
                EXPECT_NE(node->findNode(reached->getId()), nullptr) << reached->getId();
            node->getWorldMatrix();
            node->getBoundingSphere();
            Node* copy = node->clone();
            EXPECT_STREQ(copy->getId(), node->getId());
            EXPECT_EQ(copy->findNode("missing"), nullptr);
            freeCopy(copy);
        }
        EXPECT_EQ(rig.scene->findNode("missing"), nullptr);
        std::vector<Node*> found;
        rig.scene->findNodes("", found, true, false);
        for (const std::string& id : row.inScene)
            EXPECT_EQ(rig.scene->findNode(id.c_str()), rig.nodes.at(id)) << id;
        const Strings visits = visitIds(rig.scene);
        for (const std::string& id : row.inScene)
            EXPECT_NE(std::find(visits.begin(), visits.end(), id), visits.end()) << id << " is visited";
    }
}

namespace
{

class SkinnedSceneGameTest : public gameplay::test::GameFixture
{
};

}

// The script visitor takes the same road: the skeleton beside the node, and
// not the node again through a skeleton that holds it.
TEST_F(SkinnedSceneGameTest, AScriptVisitorVisitsTheSkeletonOnce)
{
    ASSERT_EQ(run(), 0);
    Held held;
    Scene* scene = held(Scene::create("scene"));
    Node* beside = scene->addNode("beside");
    Joint* hip = held(Joint::create("hip"));
    addChild(hip, Joint::create("knee"));
    skin(beside, {hip}, hip);
    Node* holder = scene->addNode("holder");
    Joint* own = addChild(holder, Joint::create("own"));
    skin(holder, {own}, own);
    game->claimingScripts.insert("onVisit");
    game->take();

    scene->visit("onVisit");
    EXPECT_EQ(game->take().size(), 5u) << "beside, hip, knee, holder, own";

    // Two skins whose joints hang from each other's models: the visit meets
    // the first tree again through the second skin's skeleton, and passes
    // over the nodes it has visited.
    Node* a = scene->addNode("a");
    Node* m1 = addChild(a, Node::create("m1"));
    Node* b = held(Node::create("b"));
    Node* m2 = addChild(b, Node::create("m2"));
    Joint* j1 = addChild(m2, Joint::create("j1"));
    Joint* j2 = addChild(m1, Joint::create("j2"));
    skin(m1, {j1}, j1);
    skin(m2, {j2}, j2);
    scene->visit("onVisit");
    EXPECT_EQ(game->take().size(), 11u) << "the five, then a, m1, b, m2, j1, j2";
    // Each skin holds the other's tree: let go, so both trees go.
    m1->setModel(nullptr);
}

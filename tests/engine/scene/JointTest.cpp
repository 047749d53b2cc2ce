#include "scene/Joint.h"

#include "math/Vector4.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Scene.h"

#include "JointAccess.h"
#include "SkinFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using gameplay::Joint;
using gameplay::Matrix;
using gameplay::MeshSkin;
using gameplay::Model;
using gameplay::Node;
using gameplay::Scene;
using gameplay::Transform;
using gameplay::Vector3;
using gameplay::Vector4;
using gameplay::test::attachSkinnedModel;
using gameplay::test::floats;
using gameplay::test::Held;
using gameplay::test::identityRows;
using gameplay::test::skinnedModel;
using gameplay::test::skinOf;
using Floats = std::vector<float>;

namespace
{

// Rows a call leaves alone keep these.
void fillRows(Vector4* rows)
{
    for (int i = 0; i < 3; ++i)
        rows[i].set(-7.0f, -7.0f, -7.0f, -7.0f);
}

const Floats UNTOUCHED(12, -7.0f);

// A skinned model on a node in scene: the skin's model link is what the joint reads.
Model* modelInScene(Scene* scene, const char* id, MeshSkin* skin)
{
    return attachSkinnedModel(scene->addNode(id), skin);
}

}

TEST(JointTest, RowsAreTheFirstThreeRowsOfWorldTimesInverseBindPoseTimesBindShape)
{
    struct Row
    {
        const char* name;
        Vector3 translation;
        float turnZ;
        Matrix inverseBindPose;
        Matrix bindShape;
        Floats rows;
    };
    Matrix shift;
    Matrix::createTranslation(1.0f, 0.0f, 0.0f, &shift);
    Matrix back;
    Matrix::createTranslation(-1.0f, -2.0f, -3.0f, &back);
    const Row rows[] = {
        {"identity", Vector3::zero(), 0.0f, Matrix::identity(), Matrix::identity(), identityRows()},
        {"translated", Vector3(1, 2, 3), 0.0f, Matrix::identity(), Matrix::identity(),
         {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3}},
        {"undone by the bind pose", Vector3(1, 2, 3), 0.0f, back, Matrix::identity(), identityRows()},
        // The bind shape acts first: its shift along x is turned onto y.
        {"bind shape before the turn", Vector3::zero(), static_cast<float>(M_PI / 2), Matrix::identity(), shift,
         {0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Joint* joint = Joint::create("joint");
        joint->setTranslation(row.translation);
        joint->rotateZ(row.turnZ);
        joint->setInverseBindPose(row.inverseBindPose);
        Vector4 written[3];
        fillRows(written);
        joint->writeMatrixPalette(row.bindShape, written);
        const Floats actual = floats(written);
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], row.rows[i], 1e-6f) << "element " << i;
        joint->release();
    }
}

TEST(JointTest, RowsAreRewrittenOnlyAfterTheJointOrAnAncestorMoves)
{
    Node* hip = Node::create("hip");
    Joint* joint = Joint::create("knee");
    hip->addChild(joint);
    joint->setTranslation(0.0f, 1.0f, 0.0f);
    Vector4 rows[3];
    joint->writeMatrixPalette(Matrix::identity(), rows);

    fillRows(rows);
    joint->writeMatrixPalette(Matrix::identity(), rows);
    EXPECT_EQ(floats(rows), UNTOUCHED) << "nothing changed";

    hip->setTranslation(5.0f, 0.0f, 0.0f);
    joint->writeMatrixPalette(Matrix::identity(), rows);
    EXPECT_EQ(floats(rows), (Floats{1, 0, 0, 5, 0, 1, 0, 1, 0, 0, 1, 0})) << "the ancestor moved";

    // Inside a transform batch the listeners wait for its end, the rows do not.
    Transform::suspendTransformChanged();
    hip->setTranslation(6.0f, 0.0f, 0.0f);
    fillRows(rows);
    joint->writeMatrixPalette(Matrix::identity(), rows);
    EXPECT_EQ(rows[0].w, 6.0f) << "moved in a batch";
    Transform::resumeTransformChanged();

    fillRows(rows);
    joint->setInverseBindPose(Matrix::identity());
    joint->writeMatrixPalette(Matrix::identity(), rows);
    EXPECT_EQ(rows[0].w, 6.0f) << "a new bind pose";

    joint->release();
    hip->release();
}

TEST(JointTest, AJointOfTwoSkinsRewritesForEach)
{
    Joint* joint = Joint::create("joint");
    MeshSkin* left = skinOf({joint});
    MeshSkin* right = skinOf({joint});
    const float one[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    const float two[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    left->setBindShape(one);
    right->setBindShape(two);
    for (int refresh = 0; refresh < 2; ++refresh)
    {
        EXPECT_EQ(left->getMatrixPalette()[0].w, 1.0f) << refresh;
        EXPECT_EQ(right->getMatrixPalette()[0].w, 2.0f) << refresh;
    }

    // Back to one skin: clean rows stay.
    delete right;
    left->getMatrixPalette()[0].w = -7.0f;
    EXPECT_EQ(left->getMatrixPalette()[0].w, -7.0f);
    delete left;
    EXPECT_EQ(joint->getRefCount(), 1u);
    joint->release();
}

TEST(JointTest, TypeIsJointAndTheSceneIsTheSkinnedModels)
{
    Held held;
    Joint* joint = held(Joint::create("joint"));
    EXPECT_EQ(joint->getType(), Node::JOINT);
    EXPECT_EQ(static_cast<Node*>(joint)->getType(), 2);
    EXPECT_EQ(joint->getScene(), nullptr);

    // A free model first: the next skin's model is in a scene.
    Model* free = held(skinnedModel(skinOf({joint})));
    Scene* scene = held(Scene::create("scene"));
    modelInScene(scene, "skinned", skinOf({joint}));
    EXPECT_EQ(free->getNode(), nullptr);
    EXPECT_EQ(joint->getScene(), scene) << "the skeleton is in no scene";
}

// count skinned models, each in a scene of its own, their skins joining joint in order; the first names it in two
// slots when twice.
void skinsInScenes(Held& held, Joint* joint, int count, Scene** scenes, Model** models, bool twice)
{
    for (int i = 0; i < count; ++i)
    {
        scenes[i] = held(Scene::create("scene"));
        models[i] = modelInScene(scenes[i], "skinned", i == 0 && twice ? skinOf({joint, joint}) : skinOf({joint}));
    }
}

TEST(JointTest, LeavingTheFirstOfThreeSkinsKeepsTheOtherTwoInOrder)
{
    Held held;
    Joint* joint = held(Joint::create("joint"));
    Scene* scenes[3];
    Model* models[3];
    skinsInScenes(held, joint, 3, scenes, models, false);
    EXPECT_EQ(joint->getScene(), scenes[0]);

    models[0]->getSkin()->setJoint(nullptr, 0);
    EXPECT_EQ(joint->getScene(), scenes[1]);
    models[1]->getSkin()->setJoint(nullptr, 0);
    EXPECT_EQ(joint->getScene(), scenes[2]);
    models[2]->getSkin()->setJoint(nullptr, 0);
    EXPECT_EQ(joint->getScene(), nullptr);
    EXPECT_EQ(joint->getRefCount(), 1u);
}

// Skins sharing a joint leave it in any order, the others staying in the order they joined; the first skin
// names the joint in two slots, and stays listed until it has left twice.
TEST(JointTest, SkinsLeaveInAnyOrderAndTheOthersKeepTheirOrder)
{
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}, {1, 3, 0, 2}};
    for (const std::vector<int>& order : orders)
    {
        Held held;
        Joint* joint = held(Joint::create("joint"));
        Scene* scenes[4];
        Model* models[4];
        skinsInScenes(held, joint, 4, scenes, models, true);
        std::vector<int> left = {0, 1, 2, 3};
        for (int i : order)
        {
            SCOPED_TRACE("leaving " + std::to_string(i));
            if (i == 0)
            {
                models[0]->getSkin()->setJoint(nullptr, 1);
                EXPECT_EQ(joint->getScene(), scenes[left.front()]) << "listed once more";
            }
            models[i]->getSkin()->setJoint(nullptr, 0);
            left.erase(std::find(left.begin(), left.end(), i));
            EXPECT_EQ(joint->getScene(), left.empty() ? nullptr : scenes[left.front()]);
        }
    }
}

// Crowds of one rig: each model's skin names every joint of it, and the root joint is their root. However
// the models leave the scene (in the order they came, its reverse or at random), each skin leaves each joint
// of its slots in a few steps of the joints' lists, not a search of them; until the last one, the rig is in
// the models' scene.
TEST(JointTest, SkinsLeaveARigTheyShareInAnyOrderInAFewStepsEach)
{
    enum Order
    {
        JOINED,
        REVERSE,
        RANDOM
    };
    struct Row
    {
        unsigned int joints;
        unsigned int skins;
        Order order;
    };
    const Row rows[] = {
        {21, 8000, JOINED}, {21, 8000, REVERSE}, {21, 8000, RANDOM}, {1, 16000, RANDOM},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.skins) + " skins of " + std::to_string(row.joints) + " joints, order " +
                     std::to_string(row.order));
        Held held;
        std::vector<Joint*> rig = {held(Joint::create("j0"))};
        for (unsigned int i = 1; i < row.joints; ++i)
        {
            rig.push_back(Joint::create(("j" + std::to_string(i)).c_str()));
            rig[(i - 1) / 2]->addChild(rig.back());
            rig.back()->release();
        }
        Scene* scene = held(Scene::create("crowd"));
        std::vector<Node*> models;
        for (unsigned int i = 0; i < row.skins; ++i)
        {
            MeshSkin* skin = skinOf(rig);
            skin->setRootJoint(rig.front());
            models.push_back(scene->addNode("member"));
            attachSkinnedModel(models.back(), skin);
        }
        ASSERT_EQ(rig.back()->getScene(), scene);
        if (row.order == REVERSE)
            std::reverse(models.begin(), models.end());
        if (row.order == RANDOM)
            std::shuffle(models.begin(), models.end(), std::mt19937(row.skins));

        const uint64_t before = gameplay::JointAccess::skinListSteps();
        for (size_t i = 0; i < models.size(); ++i)
        {
            scene->removeNode(models[i]);
            if (i + 1 < models.size() && i % 1000 == 0)
                EXPECT_EQ(rig.back()->getScene(), scene) << i;
        }
        const uint64_t steps = gameplay::JointAccess::skinListSteps() - before;
        // Each skin leaves its slots' joints and its root joint.
        const uint64_t leaves = uint64_t(row.skins) * (row.joints + 1);
        EXPECT_LE(steps, 2 * leaves);
        EXPECT_EQ(rig.back()->getScene(), nullptr);
        EXPECT_EQ(rig.back()->getRefCount(), 1u);
    }
}

// A joint that outlives its skin no longer names it, and the next skin it
// joins gets its rows even though the joint has not moved since.
TEST(JointTest, AJointOutlivesItsSkinAndWritesTheRowsOfTheNextOne)
{
    Held held;
    Joint* joint = held(Joint::create("joint"));
    joint->setTranslation(1.0f, 2.0f, 3.0f);
    Scene* scene = held(Scene::create("scene"));
    Model* model = modelInScene(scene, "first", skinOf({joint}));
    model->getSkin()->getMatrixPalette();
    EXPECT_EQ(joint->getScene(), scene);
    EXPECT_EQ(joint->getRefCount(), 2u);

    scene->removeAllNodes();
    EXPECT_EQ(joint->getRefCount(), 1u);
    EXPECT_EQ(joint->getScene(), nullptr);

    // setJointCount lets go of the joints the same way.
    MeshSkin* skin = skinOf({joint});
    EXPECT_EQ(floats(skin->getMatrixPalette()), (Floats{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3}));
    Model* second = held(skinnedModel(skin));
    Scene* other = held(Scene::create("other"));
    other->addNode("second")->setModel(second);
    EXPECT_EQ(joint->getScene(), other);
    skin->setJointCount(1);
    EXPECT_EQ(joint->getScene(), nullptr);
    EXPECT_EQ(joint->getRefCount(), 1u);
}

TEST(JointTest, CloneIsAJointWithTheSamePoseAndNoSkins)
{
    Held held;
    Node* hip = held(Node::create("hip"));
    Joint* knee = held(Joint::create("knee"));
    Joint* ankle = held(Joint::create("ankle"));
    hip->addChild(knee);
    knee->addChild(ankle);
    Matrix pose;
    Matrix::createTranslation(0.0f, -1.0f, 0.0f, &pose);
    knee->setInverseBindPose(pose);
    knee->setTranslation(0.0f, 1.0f, 0.0f);
    Scene* scene = held(Scene::create("scene"));
    modelInScene(scene, "skinned", skinOf({knee, ankle}));

    Node* copy = held(hip->clone());
    Node* kneeCopy = copy->getFirstChild();
    ASSERT_NE(kneeCopy, nullptr);
    ASSERT_EQ(kneeCopy->getType(), Node::JOINT);
    EXPECT_STREQ(kneeCopy->getId(), "knee");
    const Matrix& copiedPose = static_cast<Joint*>(kneeCopy)->getInverseBindPose();
    EXPECT_EQ(Floats(copiedPose.m, copiedPose.m + 16), Floats(pose.m, pose.m + 16));
    EXPECT_EQ(kneeCopy->getTranslationY(), 1.0f);
    ASSERT_NE(kneeCopy->getFirstChild(), nullptr);
    EXPECT_EQ(kneeCopy->getFirstChild()->getType(), Node::JOINT);
    EXPECT_EQ(kneeCopy->getScene(), nullptr) << "skins are not copied with the joint";
}

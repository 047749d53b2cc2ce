/*
 * Checks how a scene owns, finds, walks and culls its nodes, and how cameras, lights and the audio
 * listener follow it. The tests build small trees by hand and mostly compare lists of ids, so the
 * order of a walk counts as much as its content. Reference counts matter throughout: a node made
 * by addNode with an id belongs to the scene alone, while one from Node::create also carries the
 * test's reference, which has to be released. Most tests do without a game; the last two run one
 * first, for the audio listener and for scripts.
 */
#include "scene/Scene.h"

#include "audio/AudioListener.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "app/Platform.h"

#include "LogCapture.h"
#include "SceneIds.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gameplay::AudioListener;
using gameplay::Camera;
using gameplay::Light;
using gameplay::Node;
using gameplay::Scene;
using gameplay::test::LogCapture;

namespace
{

using gameplay::test::topLevelIds;

// Collects the ids of the nodes getNext gives, from the start.
std::vector<std::string> visibleIds(Scene* scene)
{
    std::vector<std::string> ids;
    // The scene itself remembers where getNext stands, so each walk has to begin with a reset, and
    // two walks over one scene cannot be interleaved.
    scene->reset();
    for (Node* node = scene->getNext(); node; node = scene->getNext())
        ids.push_back(node->getId());
    return ids;
}

// A camera at the origin looking down -z that sees about 100 units ahead.
Camera* forwardCamera(Scene* scene)
{
    Node* eye = Node::create("eye");
    Camera* camera = Camera::createPerspective(60.0f, 1.0f, 0.1f, 100.0f);
    eye->setCamera(camera);
    // The node holds its own reference by now, as the scene does for eye further down. The
    // returned pointer is therefore borrowed and good only while the scene keeps the node.
    camera->release();
    // The eye joins after the nodes already in the scene, which is why it comes last in the lists
    // of visible ids. Its camera becomes the active one if the scene has none yet.
    scene->addNode(eye);
    eye->release();
    return camera;
}

// Neither file exists: the reader that reports it shows which one the path went to.
TEST(SceneTest, LoadDispatchesOnTheBundleExtension)
{
    struct Row
    {
        const char* path;
        bool bundle;
    };
    // The extension is compared without regard to case and must end the path: res/car.gpb.scene is
    // no bundle. The name .gpb alone counts as one, while gpb and ab are shorter than the
    // extension itself.
    const Row rows[] = {
        {"res/car.gpb", true}, {"RES/CAR.GPB", true}, {"car.GpB", true}, {".gpb", true},
        {"gpb", false},        {"res/car.scene", false}, {"res/car.gpb.scene", false}, {"ab", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.path);
        LogCapture log;
        EXPECT_EQ(Scene::load(row.path), nullptr);
        const std::string opening = std::string("create -- Failed to open file '") + row.path + "'.";
        // Both readers give this same warning, so it cannot tell them apart. The error that only
        // the scene file route adds does that.
        EXPECT_EQ(log.warnings(), std::vector<std::string>{opening});
        const std::vector<std::string> errors{std::string("loadInternal -- Failed to load scene file '") + row.path +
                                              "'."};
        EXPECT_EQ(log.errors(), row.bundle ? std::vector<std::string>{} : errors);
    }
    LogCapture log;
    // A null path takes the scene file route and is reported as an empty name.
    EXPECT_EQ(Scene::load(nullptr), nullptr);
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"create -- Attempting to create a Properties object from an "
                                                      "empty URL!",
                                                      "loadInternal -- Failed to load scene file ''."}));
}

TEST(SceneTest, AddingANodeTwiceOrToAnotherScene)
{
    Scene* first = Scene::create("first");
    Scene* second = Scene::create("second");
    Node* node = first->addNode("node");
    // The scene's reference is the only one, so the count shows directly whether a later add takes
    // one too many or too few.
    EXPECT_EQ(node->getRefCount(), 1u);

    // Adding again to the same scene must neither link the node twice nor take a second reference.
    first->addNode(node);
    EXPECT_EQ(first->getNodeCount(), 1u);
    EXPECT_EQ(node->getRefCount(), 1u);

    // The node moves over. Since the first scene held the only reference, the count must not drop
    // to zero on the way, or the node would be destroyed.
    second->addNode(node);
    EXPECT_EQ(first->getNodeCount(), 0u);
    EXPECT_EQ(second->getNodeCount(), 1u);
    EXPECT_EQ(node->getScene(), second);
    EXPECT_EQ(node->getRefCount(), 1u);
    first->release();
    second->release();
}

TEST(SceneTest, TopLevelNodeBecomingAChildLeavesTheScene)
{
    Scene* scene = Scene::create();
    Node* parent = scene->addNode("parent");
    Node* other = scene->addNode("other");
    Node* last = scene->addNode("last");
    // Takes the middle one of three, so its neighbours parent and last have to be linked to each
    // other.
    parent->addChild(other);
    EXPECT_EQ(topLevelIds(scene), (std::vector<std::string>{"parent", "last"}));
    EXPECT_EQ(other->getParent(), parent);
    EXPECT_EQ(other->getScene(), scene);

    // And back: a child added to the scene leaves its parent.
    scene->addNode(other);
    EXPECT_EQ(parent->getChildCount(), 0u);
    EXPECT_EQ(topLevelIds(scene), (std::vector<std::string>{"parent", "last", "other"}));
    // A node that comes back goes to the end of the list, not to its old place.
    EXPECT_EQ(last->getNextSibling(), other);
    scene->release();
}

TEST(SceneTest, TheFirstCameraNodeMakesItsCameraActive)
{
    Scene* scene = Scene::create();
    Node* plain = Node::create("plain");
    Node* child = Node::create("child");
    plain->addChild(child);
    Camera* hidden = Camera::createPerspective(60.0f, 1.0f, 1.0f, 10.0f);
    // This camera sits on a child. Adding plain must leave the scene without an active camera, as
    // only the added node itself is looked at.
    child->setCamera(hidden);
    scene->addNode(plain);
    EXPECT_EQ(scene->getActiveCamera(), nullptr);

    Node* a = Node::create("a");
    Node* b = Node::create("b");
    Camera* ca = Camera::createPerspective(60.0f, 1.0f, 1.0f, 10.0f);
    Camera* cb = Camera::createPerspective(60.0f, 1.0f, 1.0f, 10.0f);
    a->setCamera(ca);
    b->setCamera(cb);
    scene->addNode(a);
    scene->addNode(b);
    EXPECT_EQ(scene->getActiveCamera(), ca);
    // One reference is the test's from createPerspective, one is held by node a and one by the
    // scene for its active camera.
    EXPECT_EQ(ca->getRefCount(), 3u);

    for (Node* n : {plain, child, a, b})
        n->release();
    for (Camera* c : {hidden, ca, cb})
        c->release();
    scene->release();
}

// Global so that the cleanup callback below can reach it without capturing anything. It outlives a
// single test run, so the test empties it first.
std::vector<std::string> __destroyed;

TEST(SceneTest, RemoveAllNodesReleasesFromTheLast)
{
    __destroyed.clear();
    Scene* scene = Scene::create();
    for (const char* id : {"one", "two", "three"})
    {
        Node* node = scene->addNode(id);
        // The callback runs when the node is destroyed and records its id. The ids are string
        // literals, so the pointers stay valid; the cast is there only because user objects are
        // passed as void*.
        node->setUserObject(const_cast<char*>(id), [](void* object) { __destroyed.push_back(static_cast<char*>(object)); });
    }
    scene->removeAllNodes();
    EXPECT_EQ(__destroyed, (std::vector<std::string>{"three", "two", "one"}));
    EXPECT_EQ(scene->getNodeCount(), 0u);
    EXPECT_EQ(scene->getFirstNode(), nullptr);
    scene->release();
}

TEST(SceneTest, ScenesAreFoundOldestFirst)
{
    Scene* older = Scene::create("level");
    Scene* newer = Scene::create("level");
    // A null id asks for the oldest living scene of any name. A scene left unreleased by another
    // test in the same process would be found here instead.
    EXPECT_EQ(Scene::getScene(nullptr), older);
    EXPECT_EQ(Scene::getScene("level"), older);
    EXPECT_EQ(Scene::getScene("nothing"), nullptr);
    older->release();
    EXPECT_EQ(Scene::getScene(nullptr), newer);
    EXPECT_EQ(Scene::getScene("level"), newer);
    newer->release();
    EXPECT_EQ(Scene::getScene(nullptr), nullptr);
}

TEST(SceneTest, SceneSearchLooksAtTheTopLevelFirst)
{
    Scene* scene = Scene::create();
    Node* car = scene->addNode("car");
    Node* wheel = Node::create("wheel");
    // The child hangs under car, which stands before wheelTop in the scene. A plain depth-first
    // search would therefore meet wheel first.
    car->addChild(wheel);
    wheel->release();
    Node* wheelTop = scene->addNode("wheelTop");

    EXPECT_EQ(scene->findNode("wheel"), wheel);
    // The flags are recursive and exact. With exact off, "wheel" matches wheelTop too, and the top
    // level wins over the child of an earlier node.
    EXPECT_EQ(scene->findNode("wheel", true, false), wheelTop);
    // An exact search of the top level alone finds nothing, because wheel is a child.
    EXPECT_EQ(scene->findNode("wheel", false, true), nullptr);
    std::vector<Node*> found;
    EXPECT_EQ(scene->findNodes("wheel", found, true, false), 2u);
    EXPECT_EQ(found, (std::vector<Node*>{wheelTop, wheel}));
    scene->release();
}

// Visits by id; answers false for the ids in prune and can take a node out.
struct Visitor
{
    // The id is noted before anything else, so a pruned or detached node still appears in the
    // list. The node is read again after its removal, so the walk must hold a reference of its own
    // during this call.
    bool visit(Node* node)
    {
        ids.push_back(node->getId());
        if (node->getId() == detach)
        {
            // A child is taken out through its parent, a top-level node through the scene.
            if (node->getParent())
                node->getParent()->removeChild(node);
            else
                node->getScene()->removeNode(node);
        }
        return node->getId() != prune;
    }
    std::vector<std::string> ids;
    std::string prune;
    std::string detach;
};

// scene: a { a1 { a11 }, a2 }, b
struct SceneTree
{
    SceneTree()
    {
        scene = Scene::create();
        a = scene->addNode("a");
        a1 = add(a, "a1");
        a11 = add(a1, "a11");
        a2 = add(a, "a2");
        b = scene->addNode("b");
    }
    ~SceneTree() { scene->release(); }

    // After the release the parent's reference is the only one. The returned pointer is borrowed
    // and stays good as long as the node remains in the tree.
    static Node* add(Node* parent, const char* id)
    {
        Node* node = Node::create(id);
        parent->addChild(node);
        node->release();
        return node;
    }

    Scene* scene;
    Node* a;
    Node* a1;
    Node* a11;
    Node* a2;
    Node* b;
};

// GoogleTest makes a new fixture object for each test, so every test starts with an untouched
// tree.
class SceneTreeTest : public ::testing::Test, public SceneTree
{
};

TEST_F(SceneTreeTest, VisitorPruningKeepsSiblings)
{
    Visitor all;
    scene->visit(&all, &Visitor::visit);
    EXPECT_EQ(all.ids, (std::vector<std::string>{"a", "a1", "a11", "a2", "b"}));

    Visitor pruned;
    // Answering false for a1 skips its child a11, but a1 itself has been visited and its sibling
    // a2 still follows.
    pruned.prune = "a1";
    scene->visit(&pruned, &Visitor::visit);
    EXPECT_EQ(pruned.ids, (std::vector<std::string>{"a", "a1", "a2", "b"}));
}

TEST_F(SceneTreeTest, VisitorMayDetachTheNodeItVisits)
{
    // Each detached node loses its only reference inside the visitor.
    for (const char* id : {"a1", "a", "b"})
    {
        SCOPED_TRACE(id);
        // The visitor takes the tree apart, so each id gets a new one.
        SceneTree fresh;
        Visitor visitor;
        visitor.detach = id;
        fresh.scene->visit(&visitor, &Visitor::visit);
        // The detached node finishes its subtree; the walk goes on after it.
        EXPECT_EQ(visitor.ids, (std::vector<std::string>{"a", "a1", "a11", "a2", "b"}));
    }
}

TEST_F(SceneTreeTest, WithoutACameraEveryActiveNodeIsVisible)
{
    EXPECT_EQ(visibleIds(scene), (std::vector<std::string>{"a", "a1", "a11", "a2", "b"}));
    // Switching a off hides its whole subtree, though the children's own flags are untouched.
    a->setActive(false);
    EXPECT_EQ(visibleIds(scene), (std::vector<std::string>{"b"}));
    b->setActive(false);
    EXPECT_TRUE(visibleIds(scene).empty());
}

TEST_F(SceneTreeTest, VisibleNodesFollowTheFrustum)
{
    Camera* camera = forwardCamera(scene);
    ASSERT_EQ(scene->getActiveCamera(), camera);
    // In front: a, its children and b. a1 stands behind the eye, but its
    // child is brought back in front; the subtree goes with a1.
    for (Node* n : {a, b})
        n->setTranslation(0.0f, 0.0f, -10.0f);
    // With a at z -10, a1 ends up at -10 + 30 = 20, behind the eye, and a11 at 20 - 30 = -10, in
    // front of it. On its own position a11 would be seen; it is missing because the walk does not
    // go below a culled node.
    a1->setTranslation(0.0f, 0.0f, 30.0f);
    a11->setTranslation(0.0f, 0.0f, -30.0f);
    EXPECT_EQ(visibleIds(scene), (std::vector<std::string>{"a", "a2", "b", "eye"}));

    // An inactive first node is skipped; a light is visible wherever it is.
    a->setActive(false);
    // The camera looks down -z, so 500 is far behind it and the light is all that keeps b in the
    // list.
    b->setTranslation(0.0f, 0.0f, 500.0f);
    Light* light = Light::createDirectional(1.0f, 1.0f, 1.0f);
    b->setLight(light);
    light->release();
    EXPECT_EQ(visibleIds(scene), (std::vector<std::string>{"b", "eye"}));
}

TEST_F(SceneTreeTest, VisibleIterationClimbsBackFromDeepNodes)
{
    forwardCamera(scene);
    for (Node* n : {a, b})
        n->setTranslation(0.0f, 0.0f, -10.0f);
    // Relative to a this gives z 490, well behind the eye.
    a2->setTranslation(0.0f, 0.0f, 500.0f);
    // After a11 the walk climbs past a1 and a (a2 is out of view) to b.
    EXPECT_EQ(visibleIds(scene), (std::vector<std::string>{"a", "a1", "a11", "b", "eye"}));
}

// A child's move makes every ancestor's sphere stale, so the culling sees
// a subtree whose child came into view.
TEST_F(SceneTreeTest, AChildMovingIntoViewBringsItsSubtreeBack)
{
    forwardCamera(scene);
    b->setTranslation(0.0f, 0.0f, -10.0f);
    // The light's range of 1 gives a11 a sphere, which a1 and a take into their own. Without it
    // the ancestors would have no extent that depends on the child.
    Light* light = Light::createPoint(1.0f, 1.0f, 1.0f, 1.0f);
    a11->setLight(light);
    light->release();
    a11->setTranslation(0.0f, 0.0f, 50.0f);
    // This walk also makes the spheres of a and a1 be worked out with the light at z 50. The next
    // move has to make them stale.
    EXPECT_EQ(visibleIds(scene), (std::vector<std::string>{"b", "eye"}));

    a11->setTranslation(0.0f, 0.0f, -10.0f);
    // a2 stays out of the list: it stands at the origin, nearer to the eye than the near plane at
    // 0.1.
    EXPECT_EQ(visibleIds(scene), (std::vector<std::string>{"a", "a1", "a11", "b", "eye"}));
}

// A node that leaves its parent keeps no trace of the parent's transform.
TEST_F(SceneTreeTest, LeavingAParentDropsItsTransform)
{
    a->setTranslation(10.0f, 0.0f, 0.0f);
    a2->setTranslation(1.0f, 0.0f, 0.0f);
    a1->setTranslation(2.0f, 0.0f, 0.0f);
    a11->setTranslation(0.0f, 3.0f, 0.0f);
    // 10 + 1 = 11 for a2 and 10 + 2 + 0 = 12 for a11. Reading these now has the world transforms
    // worked out under the old parent, so stale values would show up in the checks below.
    EXPECT_FLOAT_EQ(a2->getTranslationWorld().x, 11.0f);
    EXPECT_FLOAT_EQ(a11->getTranslationWorld().x, 12.0f);
    EXPECT_FLOAT_EQ(a->getBoundingSphere().center.x, 10.0f);

    scene->addNode(a2);
    EXPECT_FLOAT_EQ(a2->getTranslationWorld().x, 1.0f);
    EXPECT_FLOAT_EQ(a2->getBoundingSphere().center.x, 1.0f);

    // a holds the only reference to a1. Without one more, removeChild would destroy a1 and its
    // child before they are read.
    a1->addRef();
    a->removeChild(a1);
    EXPECT_FLOAT_EQ(a1->getTranslationWorld().x, 2.0f);
    EXPECT_FLOAT_EQ(a11->getTranslationWorld().x, 2.0f) << "the subtree follows";
    EXPECT_FLOAT_EQ(a11->getBoundingSphere().center.x, 2.0f);
    a1->release();
}

// An object is held by one node: attaching it elsewhere takes it from the
// first, which then no longer unlinks it when it goes.
TEST(SceneNodeTest, AttachingWhatAnotherNodeHoldsMovesIt)
{
    Node* first = Node::create("first");
    Node* second = Node::create("second");
    Camera* camera = Camera::createPerspective(60.0f, 1.0f, 0.1f, 10.0f);
    Light* light = Light::createPoint(1.0f, 1.0f, 1.0f, 2.0f);
    first->setCamera(camera);
    first->setLight(light);
    // Has the sphere worked out while the light is still attached, so the radius of 0 expected
    // later proves that it was renewed.
    first->getBoundingSphere();

    // Through the getters, without a reference of the caller's own.
    camera->release();
    light->release();
    // The first node now holds the only references. The second must take its own before the first
    // lets go, or the objects would be destroyed in the middle of the move.
    second->setCamera(first->getCamera());
    second->setLight(first->getLight());
    EXPECT_EQ(first->getCamera(), nullptr);
    EXPECT_EQ(first->getLight(), nullptr);
    EXPECT_FLOAT_EQ(first->getBoundingSphere().radius, 0.0f) << "the light's sphere went with it";
    EXPECT_EQ(camera->getRefCount(), 1u);
    EXPECT_EQ(light->getRefCount(), 1u);

    first->release();
    // The first node is gone, and its end must not have cleared the link that now points to the
    // second.
    EXPECT_EQ(camera->getNode(), second);
    EXPECT_EQ(light->getNode(), second);
    second->translateX(1.0f);
    // The view matrix is the inverse of the node's world matrix, so a move to x 1 gives -1 in
    // element 12, the x translation. The camera thus follows its new node.
    EXPECT_FLOAT_EQ(camera->getViewMatrix().m[12], -1.0f);
    second->release();
}

class SceneGameTest : public gameplay::test::GameFixture
{
};

TEST_F(SceneGameTest, TheAudioListenerFollowsTheActiveCamera)
{
    ASSERT_EQ(run(), 0);
    AudioListener* listener = AudioListener::getInstance();
    ASSERT_NE(listener, nullptr);
    Scene* scene = Scene::create();
    Camera* first = Camera::createPerspective(60.0f, 1.0f, 1.0f, 10.0f);
    Camera* second = Camera::createPerspective(60.0f, 1.0f, 1.0f, 10.0f);

    scene->setActiveCamera(first);
    // A new scene has the listener bound to its camera from the start, without a call to
    // bindAudioListenerToCamera.
    EXPECT_EQ(listener->getCamera(), first);

    // Unbound: the listener leaves the old camera and does not take the new one.
    scene->bindAudioListenerToCamera(false);
    EXPECT_EQ(listener->getCamera(), nullptr);
    // Puts the old camera back by hand. The switch below must still take it off the listener,
    // although the scene is unbound and does not hand over the new one.
    listener->setCamera(first);
    scene->setActiveCamera(second);
    EXPECT_EQ(listener->getCamera(), nullptr);

    scene->bindAudioListenerToCamera(true);
    // Binding again takes effect at once with the camera that is active now, without another
    // setActiveCamera.
    EXPECT_EQ(listener->getCamera(), second);
    scene->release();
    EXPECT_EQ(listener->getCamera(), nullptr);
    // The test's own reference is the only one left, so neither the scene nor the listener has
    // kept one.
    EXPECT_EQ(second->getRefCount(), 1u);
    first->release();
    second->release();
}

TEST_F(SceneGameTest, ScriptVisitorPrunesWhereTheFunctionSaysFalse)
{
    ASSERT_EQ(run(), 0);
    Scene* scene = Scene::create();
    Node* parent = scene->addNode("parent");
    Node* child = Node::create("child");
    parent->addChild(child);
    child->release();
    scene->addNode("next");
    // Throws away the calls recorded so far, so that the next take shows only those of the visit.
    game->take();

    scene->visit("onVisit");
    // The script function answers false here, so child is skipped and the two calls are for parent
    // and next.
    EXPECT_EQ(game->take(), (std::vector<std::string>{"script onVisit(Node)", "script onVisit(Node)"}));
    // From now on the function answers true, the walk goes below parent, and there are three
    // calls.
    game->claimingScripts.insert("onVisit");
    scene->visit("onVisit");
    EXPECT_EQ(game->take().size(), 3u);
    scene->release();
}

}

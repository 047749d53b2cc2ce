// Walks that call out while what they walk can change: a scene's visit with visitors that change the tree,
// from a script and from C++, and the walks of a node chain as deep as a script can build.

#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Camera.h"
#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "ui/Control.h"

#include "ScriptFixture.h"
#include "SkinFixture.h"
#include "TestControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Named, not anonymous: the test files of a folder are built as one unit.
namespace walktest
{

using gameplay::Animation;
using gameplay::AnimationClip;
using gameplay::Camera;
using gameplay::Control;
using gameplay::Curve;
using gameplay::Joint;
using gameplay::MeshSkin;
using gameplay::Node;
using gameplay::PhysicsCollisionObject;
using gameplay::PhysicsCollisionShape;
using gameplay::PhysicsController;
using gameplay::PhysicsRigidBody;
using gameplay::Scene;
using gameplay::Transform;
using gameplay::test::Released;
using gameplay::test::ScriptFixture;
using gameplay::test::TestControl;
using Strings = std::vector<std::string>;

class WalkTest : public ScriptFixture
{
protected:
    // A clip of 10 ms on a node of its own, held until the next one or the end.
    AnimationClip* newClip()
    {
        clipNode.reset(Node::create("animated"));
        unsigned long times[2] = {0, 10};
        float values[2] = {0.0f, 10.0f};
        Animation* animation =
            clipNode->createAnimation("ramp", Transform::ANIMATE_TRANSLATE_X, 2, times, values, Curve::LINEAR);
        return animation->getClip();
    }

    Released<Node> clipNode;
};

// scene: a { a1 { a11 }, a2 }, b { b1 }, c
Scene* walkedScene()
{
    Scene* scene = Scene::create("walked");
    const auto add = [](Node* parent, const char* id) {
        Node* node = Node::create(id);
        parent->addChild(node);
        node->release();
        return node;
    };
    Node* a = scene->addNode("a");
    add(add(a, "a1"), "a11");
    add(a, "a2");
    add(scene->addNode("b"), "b1");
    scene->addNode("c");
    return scene;
}

void detach(Scene* scene, Node* node)
{
    if (node->getParent())
        node->getParent()->removeChild(node);
    else
        scene->removeNode(node);
}

// Takes node out and appends it to the siblings it had.
void toEnd(Scene* scene, Node* node)
{
    Node* parent = node->getParent();
    node->addRef();
    detach(scene, node);
    if (parent)
        parent->addChild(node);
    else
        scene->addNode(node);
    node->release();
}

// The same helpers for the scripts' visitors.
const char* const SCRIPT_HELPERS =
    "function detach(scene, n) local p = n:getParent() if p then p:removeChild(n) else scene:removeNode(n) end end "
    "function toEnd(scene, n) local p = n:getParent() detach(scene, n) "
    "    if p then p:addChild(n) else scene:addNode(n) end end "
    "function walkWith(scene) walked = scene end "
    "function visitor(node) calls = calls + 1 visited = visited .. node:getId() .. ' ' "
    "    if calls <= 50 then change(walked, node) end return true end "
    "function runVisit() calls = 0 visited = '' walked:visit('visitor') end ";

// The ids in order, each followed by a space.
std::string spaced(const std::vector<std::string>& ids)
{
    std::string text;
    for (const std::string& id : ids)
        text += id + " ";
    return text;
}

// Each visitor shape changes the tree at each visit (at the first 50, so a walk that would never end fails
// instead): every node there when the walk began and still under the parent the walk found it under when its
// turn comes is visited once, no node made during the walk is, and the walk ends after as many visits.
TEST_F(WalkTest, VisitorsThatChangeTheTreeVisitEachNodeOnce)
{
    const std::vector<std::string> all = {"a", "a1", "a11", "a2", "b", "b1", "c"};
    struct Row
    {
        const char* shape;
        const char* script;
        std::function<void(Scene*, Node*)> change;
        std::vector<std::string> visits;
    };
    const Row rows[] = {
        {"adds a top-level node", "scene:addNode('new')", [](Scene* scene, Node*) { scene->addNode("new"); }, all},
        {"adds a child to the node it is given", "node:addChild(Node.create('new'))",
         [](Scene*, Node* node) {
             Node* child = Node::create("new");
             node->addChild(child);
             child->release();
         },
         all},
        {"gives its node a model skinned to a new skeleton",
         "local bone = Joint.create('bone') bone:addChild(Joint.create('tip')) local skin = MeshSkin.new() "
         "skin:setJointCount(1) skin:setJoint(bone, 0) skin:setRootJoint(bone) "
         "local model = Model.create(Mesh.createQuad(0, 0, 1, 1)) model:assignSkin(skin) node:setModel(model)",
         [](Scene*, Node* node) {
             Joint* bone = Joint::create("bone");
             Joint* tip = Joint::create("tip");
             bone->addChild(tip);
             tip->release();
             MeshSkin* skin = gameplay::test::skinOf({bone});
             skin->setRootJoint(bone);
             gameplay::test::attachSkinnedModel(node, skin);
             bone->release();
         },
         all},
        {"moves its node to the front",
         "local p = node:getParent() local s = p and p:getFirstChild() or scene:getFirstNode() local others = {} "
         "while s do if s ~= node then others[#others + 1] = s end s = s:getNextSibling() end "
         "for _, other in ipairs(others) do toEnd(scene, other) end",
         [](Scene* scene, Node* node) {
             Node* parent = node->getParent();
             std::vector<Node*> others;
             for (Node* s = parent ? parent->getFirstChild() : scene->getFirstNode(); s; s = s->getNextSibling())
             {
                 if (s != node)
                     others.push_back(s);
             }
             for (Node* other : others)
                 toEnd(scene, other);
         },
         all},
        {"moves its node to the end", "toEnd(scene, node)",
         [](Scene* scene, Node* node) { toEnd(scene, node); },
         all},
        {"removes the next sibling", "local s = node:getNextSibling() if s then detach(scene, s) end",
         [](Scene* scene, Node* node) {
             if (Node* next = node->getNextSibling())
                 detach(scene, next);
         },
         {"a", "a1", "a11", "c"}},
        // Its subtree is visited all the same: the walk found it under the node.
        {"removes itself", "detach(scene, node)", [](Scene* scene, Node* node) { detach(scene, node); }, all},
    };
    lua(SCRIPT_HELPERS);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.shape);
        {
            SCOPED_TRACE("from a script");
            Scene* scene = walkedScene();
            lua(std::string("function change(scene, node) ") + row.script + " end");
            scripts->executeFunction<void>("walkWith", "<Scene>", scene);
            scene->release();
            lua("runVisit()");
            EXPECT_STREQ(scripts->getString("visited"), spaced(row.visits).c_str());
            EXPECT_EQ(scripts->getInt("calls"), static_cast<int>(row.visits.size()));
            lua("walked = nil collectgarbage()");
        }
        {
            SCOPED_TRACE("from C++");
            struct Visitor
            {
                bool visit(Node* node)
                {
                    ids.push_back(node->getId());
                    if (ids.size() <= 50)
                        change(scene, node);
                    return true;
                }
                Scene* scene;
                std::function<void(Scene*, Node*)> change;
                std::vector<std::string> ids;
            } visitor{walkedScene(), row.change, {}};
            visitor.scene->visit(&visitor, &Visitor::visit);
            EXPECT_EQ(visitor.ids, row.visits);
            visitor.scene->release();
        }
    }
}

// A chain as deep as a script can build, and every walk over it that a script can start: none recurses down the
// chain, so none overflows the stack (the sanitizer build's frames are large).
TEST_F(WalkTest, AChainAHundredThousandDeepIsWalkedWithoutRecursion)
{
    const unsigned int depth = 100000;
    Scene* scene = Scene::create("chain");
    Node* root = scene->addNode("n0");
    Node* bottom = root;
    for (unsigned int i = 1; i < depth; ++i)
    {
        Node* child = Node::create(("n" + std::to_string(i)).c_str());
        bottom->addChild(child);
        child->release();
        bottom = child;
    }
    bottom->addRef();

    struct Row
    {
        const char* walk;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"moved at its root, the bottom's world follows",
         [&] {
             root->setTranslation(1.0f, 0.0f, 0.0f);
             EXPECT_FLOAT_EQ(bottom->getTranslationWorld().x, 1.0f);
         }},
        {"the root's sphere takes in the chain", [&] { EXPECT_FLOAT_EQ(root->getBoundingSphere().center.x, 1.0f); }},
        {"found from the root",
         [&] {
             EXPECT_EQ(root->findNode(bottom->getId()), bottom);
             EXPECT_EQ(scene->findNode(bottom->getId()), bottom);
             std::vector<Node*> found;
             EXPECT_EQ(root->findNodes("n9999", found, true, false), 11u) << "n9999 and n99990 to n99999";
             EXPECT_EQ(root->getAnimation("none"), nullptr);
         }},
        {"the bottom's scene", [&] { EXPECT_EQ(bottom->getScene(), scene); }},
        {"visited",
         [&] {
             struct Counter
             {
                 bool visit(Node*)
                 {
                     ++visits;
                     return true;
                 }
                 unsigned int visits = 0;
             } counter;
             scene->visit(&counter, &Counter::visit);
             EXPECT_EQ(counter.visits, depth);
         }},
        {"cloned and the copy let go of",
         [&] {
             Node* copy = root->clone();
             EXPECT_NE(copy->findNode(bottom->getId()), nullptr);
             copy->release();
         }},
        {"freed from its top",
         [&] {
             scene->release();
             EXPECT_EQ(bottom->getParent(), nullptr) << "the nodes above it are gone";
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.walk);
        row.check();
    }
    bottom->release();
}

// The same chain built and moved by a script.
TEST_F(WalkTest, AScriptMovesAChainAHundredThousandDeep)
{
    lua("local scene = Scene.create('chain') local root = scene:addNode('n0') local bottom = root "
        "for i = 1, 99999 do local child = Node.create('n' .. i) bottom:addChild(child) bottom = child end "
        "root:setTranslation(2, 0, 0) note(bottom:getTranslationWorld():x(), bottom:getScene():getId()) "
        "visits = 0 function count(node) visits = visits + 1 return true end scene:visit('count') note(visits) "
        "root = nil bottom = nil scene = nil collectgarbage()");
    EXPECT_EQ(notes(), "2 chain;100000;");
}

// Hears each kind of listener list below: writes its name into the log, then runs its action once.
class Hearer : public Transform::Listener,
               public Camera::Listener,
               public Control::Listener,
               public PhysicsController::Listener,
               public AnimationClip::Listener
{
public:
    Hearer(const char* name, Strings* log) : _name(name), _log(log) {}

    void transformChanged(Transform*, long) override { heard(); }
    void cameraChanged(Camera*) override { heard(); }
    void controlEvent(Control*, Control::Listener::EventType) override { heard(); }
    void statusEvent(PhysicsController::Listener::EventType) override { heard(); }
    void animationEvent(AnimationClip*, AnimationClip::Listener::EventType) override { heard(); }

    std::function<void()> action;

private:
    void heard()
    {
        _log->push_back(_name);
        if (const std::function<void()> once = std::exchange(action, nullptr))
            once();
    }

    std::string _name;
    Strings* _log;
};

// The events the listeners of a list hear: a, b and c are listed; a's first call takes b out (where the list
// lets listeners go) and lists d. Each hears the events of the list while it is listed, from the event after the
// one it was listed in.
struct ListedHearers
{
    Strings log;
    Hearer a{"a", &log}, b{"b", &log}, c{"c", &log}, d{"d", &log};

    std::pair<Strings, Strings> run(const std::function<void(Hearer&)>& add,
                                    const std::function<void(Hearer&)>& remove, const std::function<void()>& fire)
    {
        for (Hearer* hearer : {&a, &b, &c})
            add(*hearer);
        a.action = [&] {
            if (remove)
                remove(b);
            add(d);
        };
        fire();
        Strings first = std::exchange(log, Strings());
        fire();
        return {first, std::exchange(log, Strings())};
    }
};

// A node whose update runs an action.
class UpdatedNode : public Node
{
public:
    UpdatedNode(const char* id, Strings* log) : Node(id), _log(log) {}

    void update(float) override
    {
        _log->push_back(getId());
        if (const std::function<void()> once = std::exchange(action, nullptr))
            once();
    }

    std::function<void()> action;

private:
    Strings* _log;
};

// Every other walk that calls out while what it walks can change, as the list shape above: each listed thing
// hears once while it is still listed, and what is listed meanwhile waits for the next walk.
TEST_F(WalkTest, ListsChangedByWhatTheyTell)
{
    const Strings changed = {"a", "c"};
    const Strings changedAfter = {"a", "c", "d"};
    const Strings added = {"a", "b", "c"};
    const Strings addedAfter = {"a", "b", "c", "d"};
    struct Row
    {
        const char* walk;
        std::function<std::pair<Strings, Strings>(ListedHearers&)> run;
        Strings first;
        Strings second;
    };
    const Row rows[] = {
        {"transform listeners",
         [](ListedHearers& h) {
             Transform transform;
             return h.run([&](Hearer& l) { transform.addListener(&l); }, [&](Hearer& l) { transform.removeListener(&l); },
                          [&] { transform.translateX(1.0f); });
         },
         changed, changedAfter},
        {"camera listeners",
         [](ListedHearers& h) {
             Released<Camera> camera(Camera::createPerspective(60.0f, 1.0f, 1.0f, 10.0f));
             return h.run([&](Hearer& l) { camera->addListener(&l); }, [&](Hearer& l) { camera->removeListener(&l); },
                          [&] { camera->setFieldOfView(50.0f); });
         },
         changed, changedAfter},
        {"control listeners",
         [](ListedHearers& h) {
             Released<TestControl> control(new TestControl());
             return h.run([&](Hearer& l) { control->addListener(&l, Control::Listener::PRESS); },
                          [&](Hearer& l) { control->removeListener(&l); },
                          [&] { control->notifyListeners(Control::Listener::PRESS); });
         },
         changed, changedAfter},
        {"physics status listeners",
         [this](ListedHearers& h) {
             PhysicsController* physics = game->getPhysicsController();
             Released<Node> body(Node::create("body"));
             PhysicsRigidBody::Parameters parameters(1.0f);
             // Awake, then gone: the status changes at each update.
             bool awake = false;
             auto result = h.run([&](Hearer& l) { physics->addStatusListener(&l); },
                                 [&](Hearer& l) { physics->removeStatusListener(&l); },
                                 [&] {
                                     awake = !awake;
                                     if (awake)
                                         body->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                                                  PhysicsCollisionShape::box(), &parameters);
                                     else
                                         body->setCollisionObject(PhysicsCollisionObject::NONE,
                                                                  PhysicsCollisionShape::box());
                                     physics->update(16.0f);
                                 });
             for (Hearer* l : {&h.a, &h.b, &h.c, &h.d})
                 physics->removeStatusListener(l);
             return result;
         },
         changed, changedAfter},
        {"clip begin listeners",
         [this](ListedHearers& h) {
             AnimationClip* clip = newClip();
             return h.run([&](Hearer& l) { clip->addBeginListener(&l); }, nullptr, [&] {
                 clip->play();
                 frame(1.0);
                 clip->stop();
                 frame(1.0);
             });
         },
         added, addedAfter},
        {"clip end listeners",
         [this](ListedHearers& h) {
             AnimationClip* clip = newClip();
             return h.run([&](Hearer& l) { clip->addEndListener(&l); }, nullptr, [&] {
                 clip->play();
                 frame(1.0);
                 frame(100.0);
             });
         },
         added, addedAfter},
        {"a scene's update of its top-level nodes",
         [](ListedHearers& h) {
             Released<Scene> scene(Scene::create("updated"));
             std::vector<Released<UpdatedNode>> nodes;
             for (const char* id : {"a", "b", "c", "d"})
                 nodes.emplace_back(new UpdatedNode(id, &h.log));
             for (size_t i = 0; i < 3; ++i)
                 scene->addNode(nodes[i].get());
             nodes[0]->action = [&] {
                 scene->removeNode(nodes[1].get());
                 scene->addNode(nodes[3].get());
             };
             scene->update(16.0f);
             Strings first = std::exchange(h.log, Strings());
             scene->update(16.0f);
             return std::make_pair(first, std::exchange(h.log, Strings()));
         },
         changed, changedAfter},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.walk);
        ListedHearers hearers;
        const std::pair<Strings, Strings> heard = row.run(hearers);
        EXPECT_EQ(heard.first, row.first);
        EXPECT_EQ(heard.second, row.second);
    }
}

// A move of a node finishes before anyone hears of it: a listener of one node of the subtree reads another's
// world matrix fresh, whichever hears first. And each node there when the move began hears of it once: one a
// listener adds meanwhile does not (it hears of its own addition).
TEST_F(WalkTest, ASubtreeIsStaleBeforeAnyOfItHearsOfAMove)
{
    Released<Node> top(Node::create("top"));
    Node* first = Node::create("first");
    Node* second = Node::create("second");
    for (Node* child : {first, second})
    {
        top->addChild(child);
        child->release();
    }
    EXPECT_FLOAT_EQ(second->getTranslationWorld().x, 0.0f);

    struct Reader : Transform::Listener
    {
        void transformChanged(Transform* transform, long) override
        {
            heard.push_back(static_cast<Node*>(transform)->getId());
            if (read)
            {
                seen = read->getTranslationWorld().x;
                read = nullptr;
                Node* added = Node::create("added");
                parent->addChild(added);
                added->release();
            }
        }
        Node* read = nullptr;
        Node* parent = nullptr;
        float seen = -1.0f;
        Strings heard;
    } reader;
    reader.read = second;
    reader.parent = top.get();
    for (Node* node : {top.get(), first, second})
        node->addListener(&reader);

    top->setTranslation(5.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(reader.seen, 5.0f) << "the second child's world was stale when the first heard";
    // The addition tells the top's subtree on its own, inside the move's telling.
    EXPECT_EQ(reader.heard, (Strings{"first", "first", "second", "top", "second", "top"}));
    for (Node* node : {top.get(), first, second})
        node->removeListener(&reader);
}

// A collision listener that registers another for a pair the update has still to test: the new entry is tested
// from the next update on.
TEST_F(WalkTest, CollisionEntriesRegisteredDuringAnUpdateWaitForTheNext)
{
    struct Heard : PhysicsCollisionObject::CollisionListener
    {
        void collisionEvent(EventType type, const PhysicsCollisionObject::CollisionPair&, const gameplay::Vector3&,
                            const gameplay::Vector3&) override
        {
            if (type != COLLIDING || firstUpdate)
                return;
            firstUpdate = *update;
            if (onHeard)
                std::exchange(onHeard, nullptr)();
        }
        const size_t* update = nullptr;
        size_t firstUpdate = 0;
        std::function<void()> onHeard;
    };
    Released<Scene> scene(Scene::create("ghosts"));
    std::vector<Node*> ghosts;
    // The last one listens to nothing: the one before it meets it first in the update that lists it.
    for (int i = 0; i < 9; ++i)
    {
        Node* ghost = scene->addNode(("g" + std::to_string(i)).c_str());
        ghost->setTranslation(static_cast<float>(i) * 0.5f, 0.0f, 0.0f);
        ghost->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT,
                                  PhysicsCollisionShape::box(gameplay::Vector3(1.0f, 1.0f, 1.0f)));
        ghosts.push_back(ghost);
    }
    // Each registers the next one's listener when it first hears: whatever order the table keeps its entries in,
    // none is tested in the update that registered it.
    size_t update = 0;
    std::vector<Heard> listeners(ghosts.size() - 1);
    for (Heard& listener : listeners)
        listener.update = &update;
    for (size_t i = 0; i + 1 < listeners.size(); ++i)
    {
        listeners[i].onHeard = [&, i] {
            ghosts[i + 1]->getCollisionObject()->addCollisionListener(&listeners[i + 1]);
        };
    }
    ghosts[0]->getCollisionObject()->addCollisionListener(&listeners[0]);
    PhysicsController* physics = game->getPhysicsController();
    for (update = 1; update <= listeners.size(); ++update)
        physics->update(16.0f);
    for (size_t i = 0; i < listeners.size(); ++i)
        EXPECT_EQ(listeners[i].firstUpdate, i + 1) << "ghost " << i;
    for (size_t i = 0; i < listeners.size(); ++i)
        ghosts[i]->getCollisionObject()->removeCollisionListener(&listeners[i]);
}

// Under an engine call that a script made, once a script function raised no other is called until the call
// returns. The events that were not handed out then wait, and reach their functions at the next frame.
TEST_F(WalkTest, EventsNotHandedOutAfterAnErrorWaitForTheNextFrame)
{
    struct Row
    {
        const char* what;
        // Sets up two receivers of one event, 'fails' then 'hears'.
        const char* setup;
        // The engine call the script makes, raising the first receiver's error.
        const char* call;
    };
    const Row rows[] = {
        {"a timer due in a frame the script runs",
         "Game.getInstance():schedule(0, 'fails') Game.getInstance():schedule(1, 'hears')",
         "Game.getInstance():frame()"},
        {"a contact told by an update the script runs",
         "local scene = Scene.create('s') "
         "local function ghost(id, x) local n = scene:addNode(id) n:setTranslation(x, 0, 0) "
         "n:setCollisionObject('GHOST_OBJECT', PhysicsCollisionShape.box(Vector3.new(1, 1, 1))) return n end "
         "local b, c = ghost('b', 0.5), ghost('c', 1) kept = scene "
         "c:getCollisionObject():addCollisionListener('fails') c:getCollisionObject():addCollisionListener('hears')",
         "Game.getInstance():getPhysicsController():update(16)"},
        {"a broadcast the script sends",
         "kept = {} for _, f in ipairs({'hears', 'fails'}) do local n = Node.create(f) local agent = AIAgent.create() "
         "n:setAgent(agent) agent:addScriptCallback('message', f) kept[#kept + 1] = n end",
         "Game.getInstance():getAIController():sendMessage(AIMessage.create(1, 'script', '', 0))"},
        {"messages due in a frame the script runs",
         "kept = {} for _, f in ipairs({'hears', 'fails'}) do local n = Node.create(f) local agent = AIAgent.create() "
         "n:setAgent(agent) agent:addScriptCallback('message', f) kept[#kept + 1] = n end "
         "local ai = Game.getInstance():getAIController() "
         "ai:sendMessage(AIMessage.create(2, 'script', 'hears', 0), 2) ai:sendMessage(AIMessage.create(1, 'script', "
         "'fails', 0), 1)",
         "Game.getInstance():frame()"},
        {"timed clip listeners of a frame the script runs",
         "local n = Node.create('n') kept = n local clip = n:createAnimationFromTo('a', Transform.ANIMATE_TRANSLATE_X(), "
         "{0}, {1}, 'LINEAR', 100):getClip() clip:addListener('fails', 1) clip:addListener('hears', 2) clip:play()",
         "Game.getInstance():frame()"},
    };
    frame();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        lua("function fails() error('fails') end function hears() note('hears') return false end");
        lua(row.setup);
        clock.advance(16.0);
        lua(std::string("local ok = pcall(function() ") + row.call + " end) note(ok)");
        EXPECT_EQ(notes(), "false;") << "the second receiver has not heard yet";
        lua("function fails() note('fails again') end");
        frame(16.0);
        EXPECT_EQ(notes(), "hears;") << "it hears at the next frame, and the first is not called again";
        lua("kept = nil collectgarbage()");
        frame(1000.0);
        notes();
    }
}

}

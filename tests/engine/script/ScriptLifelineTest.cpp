#include "script/ScriptLifeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using gameplay::ScriptLifeline;

namespace
{

// A value a script owns that points at two objects, as a collision pair does.
struct WatchedPair
{
    const char* name;
    const void* first;
    const void* second;
};

// What the cuts told, "value:object" each, sorted: the order a cut tells its values in is its own.
std::vector<std::string> __lifelineTold;

const char* __objectNames[3] = {"x", "y", "z"};
const int __objects[3] = {};

std::string objectName(const void* object)
{
    for (int i = 0; i < 3; ++i)
    {
        if (object == &__objects[i])
            return __objectNames[i];
    }
    return "?";
}

void forgetPairObject(void* value, const void* object)
{
    auto* pair = static_cast<WatchedPair*>(value);
    __lifelineTold.push_back(std::string(pair->name) + ":" + objectName(object));
    if (pair->first == object)
        pair->first = nullptr;
    if (pair->second == object)
        pair->second = nullptr;
}

void watchPair(WatchedPair& pair)
{
    const void* objects[2] = {pair.first, pair.second};
    ScriptLifeline::watch(&pair, forgetPairObject, objects, 2);
}

void retargetPair(WatchedPair& pair)
{
    const void* objects[2] = {pair.first, pair.second};
    ScriptLifeline::retarget(&pair, objects, 2);
}

std::vector<std::string> cutObject(int index)
{
    __lifelineTold.clear();
    ScriptLifeline::cut(&__objects[index]);
    std::sort(__lifelineTold.begin(), __lifelineTold.end());
    return __lifelineTold;
}

using Told = std::vector<std::string>;

// A cut tells each value listed under its object once, and no other: a value
// pointed elsewhere is listed under what it points at now, and one no longer
// watched (freed) is never told.
TEST(ScriptLifelineTest, ACutTellsOnlyTheValuesThatPointAtItsObject)
{
    const int *x = &__objects[0], *y = &__objects[1], *z = &__objects[2];
    WatchedPair p{"p", x, y}, q{"q", x, x}, r{"r", z, nullptr};
    watchPair(p);
    watchPair(q);
    watchPair(r);

    EXPECT_EQ((Told{"p:x", "q:x"}), cutObject(0));
    EXPECT_EQ(nullptr, p.first);
    EXPECT_EQ(y, p.second);
    EXPECT_EQ(nullptr, q.second);
    EXPECT_EQ(Told{}, cutObject(0)) << "a cut object is listed no more";

    // Pointed elsewhere (a field set): listed under the new object only.
    p.first = z;
    p.second = nullptr;
    retargetPair(p);
    EXPECT_EQ(Told{}, cutObject(1));
    EXPECT_EQ((Told{"p:z", "r:z"}), cutObject(2));

    // A value retargeted while not watched is not watched; one unwatched is not told.
    WatchedPair s{"s", x, nullptr};
    retargetPair(s);
    r.first = x;
    watchPair(r);
    q.first = x;
    retargetPair(q);
    ScriptLifeline::unwatch(&q);
    EXPECT_EQ(Told{"r:x"}, cutObject(0));

    ScriptLifeline::unwatch(&p);
    ScriptLifeline::unwatch(&r);
    ScriptLifeline::unwatch(&s);

    // Retargeted to what it points at already, in either order, a value stays
    // listed under each; pointed at fewer, it leaves the others' lists.
    WatchedPair t{"t", y, z};
    watchPair(t);
    retargetPair(t);
    std::swap(t.first, t.second);
    retargetPair(t);
    EXPECT_EQ(Told{"t:y"}, cutObject(1));
    retargetPair(t);
    EXPECT_EQ(Told{"t:z"}, cutObject(2));
    t.first = x;
    t.second = y;
    retargetPair(t);
    t.second = nullptr;
    retargetPair(t);
    EXPECT_EQ(Told{}, cutObject(1));
    EXPECT_EQ(Told{"t:x"}, cutObject(0));
    ScriptLifeline::unwatch(&t);
}

// From its Dying guard to the guard's end (the object's destructor) an
// object is dying: a lifeline asked for meanwhile is cut from the start,
// also after a base class's destructor guarded it again; one asked for
// afterwards (for the next object at that address) lives.
TEST(ScriptLifelineTest, AnObjectHeldWhileItsDestructorRunsIsCutFromTheStart)
{
    const void* object = &__objects[0];
    std::vector<ScriptLifeline*> held{ScriptLifeline::hold(object)};
    {
        const ScriptLifeline::Dying dying(object);
        EXPECT_FALSE(held[0]->alive()) << "the guard cuts";
        held.push_back(ScriptLifeline::hold(object));
        {
            const ScriptLifeline::Dying base(object);
        }
        held.push_back(ScriptLifeline::hold(object));
    }
    held.push_back(ScriptLifeline::hold(object));
    EXPECT_FALSE(held[1]->alive());
    EXPECT_FALSE(held[2]->alive()) << "the base's guard ended, not the object's";
    EXPECT_TRUE(held[3]->alive());
    for (ScriptLifeline* lifeline : held)
        lifeline->release();
    ScriptLifeline::cut(object);
}

}

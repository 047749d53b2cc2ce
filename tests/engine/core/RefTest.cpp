/*
 * Checks reference counting on heap objects: a new one holds one reference, the release that takes
 * the count to zero deletes it, and a copy starts its own count. Deletion is watched through an
 * int outside the object, which can still be read once the object is gone.
 */
#include "core/Ref.h"

#include <gtest/gtest.h>

namespace
{

// Counts destructions so a test can tell that the most derived destructor ran exactly once.
struct Counted : public gameplay::Ref
{
    explicit Counted(int* destroyed) : destroyed(destroyed) {}
    // Copies the pointer too, so source and copy add to the same counter.
    Counted(const Counted& copy) = default;
    ~Counted() override { ++*destroyed; }
    int* destroyed;
};

TEST(RefTest, NewObjectHasOneReferenceAndLastReleaseDeletesOnce)
{
    int destroyed = 0;
    Counted* object = new Counted(&destroyed);
    EXPECT_EQ(1u, object->getRefCount());
    object->addRef();
    EXPECT_EQ(2u, object->getRefCount());
    object->release();
    EXPECT_EQ(1u, object->getRefCount());
    EXPECT_EQ(0, destroyed);
    object->release();
    EXPECT_EQ(1, destroyed);
}

TEST(RefTest, CopyStartsAtOneAndLeavesSourceCount)
{
    int destroyed = 0;
    Counted* source = new Counted(&destroyed);
    for (int i = 0; i < 4; ++i)
        source->addRef();
    Counted* copy = new Counted(*source);
    EXPECT_EQ(1u, copy->getRefCount());
    EXPECT_EQ(5u, source->getRefCount());
    copy->release();
    EXPECT_EQ(1, destroyed);
    for (int i = 0; i < 5; ++i)
        source->release();
    EXPECT_EQ(2, destroyed);
}

}

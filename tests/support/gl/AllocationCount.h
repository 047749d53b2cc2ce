#ifndef GAMEPLAY_TEST_ALLOCATIONCOUNT_H_
#define GAMEPLAY_TEST_ALLOCATIONCOUNT_H_

namespace gameplay
{
namespace test
{

/**
 * Counts the calls of operator new (single and array) made while it lives.
 * The test program replaces the global operator new and delete with ones
 * over malloc and free that count; they count nothing while no counter lives.
 *
 *     AllocationCount count;
 *     font->drawText("abc", 0, 0, color);
 *     EXPECT_EQ(count.allocations(), 1u);
 */
class AllocationCount
{
public:
    AllocationCount();
    ~AllocationCount();

    unsigned long allocations() const;

private:
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    unsigned long _start;
};

}
}

#endif

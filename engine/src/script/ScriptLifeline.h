#ifndef GAMEPLAY_SCRIPTLIFELINE_H_
#define GAMEPLAY_SCRIPTLIFELINE_H_

#include <cstddef>

namespace gameplay
{

/**
 * What scripts keep of objects that live inside an owner which may free them
 * at any time (a pad in the gamepad registry, a collision object in its
 * node): the owner cuts the object's lifeline when it frees it.
 *
 * Every script object of such an object shares its lifeline and is empty
 * once the lifeline is cut. The lifeline lives in native memory and is
 * released by each script object's collector, so nothing a script does to
 * its state (its registry, a metatable without a collector) can leave a
 * pointer into freed memory behind: at worst a lifeline is never released.
 *
 * Values a script owns that point at such objects (a collision pair) are
 * watched, each listed under the objects it points at: cutting clears the
 * pointers of the values listed under the object, and costs no more than
 * what it clears.
 */
class ScriptLifeline
{
public:
    /**
     * The lifeline of object, made on first use; the caller holds it until
     * release(). For an object whose destructor is running (Dying), a
     * lifeline of its own that is cut already.
     */
    static ScriptLifeline* hold(const void* object);

    /** Gives back what hold() took. */
    void release();

    /** Whether the object still lives. */
    bool alive() const
    {
        return _object != nullptr;
    }

    /**
     * The owner frees (or replaces) object: its script objects are empty from
     * now on, and the watched values that point at it forget it. Costs a
     * lookup, and one call of forget for each value listed under object.
     */
    static void cut(const void* object);

    /**
     * Watches a value (a collision pair the script owns) that points at the
     * count objects given (nulls are skipped): cutting one of them calls
     * forget(value, object), which clears the value's pointers to it.
     * Watching a value again lists it under the objects given now.
     */
    static void watch(void* value, void (*forget)(void* value, const void* object), const void* const* objects,
                      size_t count);

    /**
     * After a call that may have changed what a value points at (a field
     * set, a ray test's result written): lists a watched value under the
     * objects given now. Nothing for a value not watched.
     */
    static void retarget(void* value, const void* const* objects, size_t count);

    /** Stops watching value; called before it is freed. */
    static void unwatch(void* value);

    /**
     * Made first thing in the destructor of an object its owner frees: cuts
     * the object's lifeline, and until the destructor is done every script
     * object made of it is empty from the start. What the destructor reaches
     * (a script function told as a joint of a dying skin goes) cannot keep
     * the dying object as if it lived on.
     */
    class Dying
    {
    public:
        explicit Dying(const void* object);
        ~Dying();

    private:
        Dying(const Dying&) = delete;
        Dying& operator=(const Dying&) = delete;

        const void* _object;
    };

private:
    explicit ScriptLifeline(const void* object);
    ScriptLifeline(const ScriptLifeline&) = delete;
    ScriptLifeline& operator=(const ScriptLifeline&) = delete;

    const void* _object;
    unsigned int _holders;
};

}

#endif

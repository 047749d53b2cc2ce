#ifndef GAMEPLAY_REF_H_
#define GAMEPLAY_REF_H_

#include <vector>

namespace gameplay
{

/**
 * Intrusive reference count carried by most engine objects.
 *
 * A new object starts with one reference, owned by whoever created it.
 * Whoever keeps a pointer takes a reference with addRef() and gives it back
 * with release(); the last release deletes the object through its virtual
 * destructor. The count is not atomic: reference-counted objects are only
 * touched under the game lock.
 */
class Ref
{
public:
    /** Adds one reference. */
    void addRef();

    /** Removes one reference and deletes the object when none are left. */
    void release();

    /** Returns the current number of references. */
    unsigned int getRefCount() const;

protected:
    Ref();

    /** A copy is a new object owned by whoever made it: its count starts at one. */
    Ref(const Ref& copy);

    virtual ~Ref();

private:
    // The count belongs to the object, never to an assignment's source.
    Ref& operator=(const Ref&) = delete;

    unsigned int _refCount;
};

/**
 * References on the objects a call keeps using (none on null), given back
 * when the holder goes: a listener may remove and release whatever notified
 * it, and the call may still read it afterwards. An object being destroyed
 * (no reference left) is not held: its destructor is running already. The
 * first object is kept in place, so holding one allocates nothing. (A call
 * that recurses down a deep chain holds by hand: a holder takes a few
 * hundred bytes of its stack frame under the sanitizers.)
 */
class RefHold
{
public:
    RefHold() = default;

    /** Holds object for the holder's life. */
    explicit RefHold(Ref* object)
    {
        hold(object);
    }

    ~RefHold()
    {
        if (_first)
            _first->release();
        for (Ref* object : _more)
            object->release();
    }

    /** Takes a reference on object until the holder goes, and returns it. */
    template <class T>
    T* hold(T* object)
    {
        if (object && object->getRefCount() > 0)
        {
            object->addRef();
            if (!_first)
                _first = object;
            else
                _more.push_back(object);
        }
        return object;
    }

private:
    RefHold(const RefHold&) = delete;
    RefHold& operator=(const RefHold&) = delete;

    Ref* _first = nullptr;
    std::vector<Ref*> _more;
};

/** Stores object in slot with a reference of its own and gives back the one on what slot held; nothing for the same object. */
template <class T>
void hold(T*& slot, T* object)
{
    if (slot == object)
        return;
    if (object)
        object->addRef();
    if (slot)
        slot->release();
    slot = object;
}

/** Gives back the reference slot holds and empties it. */
template <class T>
void drop(T*& slot)
{
    if (slot)
        slot->release();
    slot = nullptr;
}

}

#endif

#ifndef GAMEPLAY_REF_H_
#define GAMEPLAY_REF_H_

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
 * One reference on an object (none on null) for as long as the hold lives:
 * code that keeps using an object across a call that may release it (a
 * listener may release whatever notified it) holds it for that call.
 */
class RefHold
{
public:
    explicit RefHold(Ref* object) : _object(object)
    {
        if (_object)
            _object->addRef();
    }

    ~RefHold()
    {
        if (_object)
            _object->release();
    }

private:
    RefHold(const RefHold&) = delete;
    RefHold& operator=(const RefHold&) = delete;

    Ref* _object;
};

}

#endif

// The intrusive reference count: addRef, and release deleting at the last reference.
#include "core/Ref.h"

namespace gameplay
{

Ref::Ref() : _refCount(1)
{
}

Ref::Ref(const Ref&) : _refCount(1)
{
}

Ref::~Ref()
{
}

void Ref::addRef()
{
    ++_refCount;
}

void Ref::release()
{
    if (--_refCount == 0)
        delete this;
}

unsigned int Ref::getRefCount() const
{
    return _refCount;
}

}

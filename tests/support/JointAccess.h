#ifndef GAMEPLAY_TEST_JOINTACCESS_H_
#define GAMEPLAY_TEST_JOINTACCESS_H_

#include "scene/Joint.h"

#include <cstdint>

namespace gameplay
{

// The entries of the joints' skin lists met so far by every join, leave and walk.
struct JointAccess
{
    static uint64_t skinListSteps() { return Joint::_skinListSteps; }
};

}

#endif

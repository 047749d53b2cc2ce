// Private to the Bundle sources (Bundle.cpp and the Bundle*.cpp beside it): the sizes of a node record's
// fixed fields, which the node and skin readers both pass over or check counts by.
#ifndef GAMEPLAY_BUNDLEREADING_H_
#define GAMEPLAY_BUNDLEREADING_H_

#include <cstdint>

namespace gameplay
{

// A node record's transform.
const uint64_t MATRIX_SIZE = 16 * sizeof(float);
// A node record's type and transform, passed over by the walk up the parent ids.
const uint64_t NODE_TYPE_AND_TRANSFORM_SIZE = 4 + MATRIX_SIZE;

}

#endif

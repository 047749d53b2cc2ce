// Transform notifications held for the batch's life.
#include "scene/TransformBatch.h"

#include "scene/Transform.h"

namespace gameplay
{

TransformBatch::TransformBatch()
{
    Transform::suspendTransformChanged();
}

TransformBatch::~TransformBatch()
{
    Transform::resumeTransformChanged();
}

}

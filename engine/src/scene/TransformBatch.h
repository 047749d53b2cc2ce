#ifndef GAMEPLAY_TRANSFORMBATCH_H_
#define GAMEPLAY_TRANSFORMBATCH_H_

namespace gameplay
{

/**
 * Holds transform notifications for as long as it lives
 * (Transform::suspendTransformChanged, then resumeTransformChanged): each
 * transform changed meanwhile is told once, at the end. A reader that moves
 * a subtree once per record it reads would otherwise have the whole
 * subtree told at every move. Internal to the engine: gameplay.h does not
 * include it.
 */
class TransformBatch
{
public:
    TransformBatch();
    ~TransformBatch();

    TransformBatch(const TransformBatch&) = delete;
    TransformBatch& operator=(const TransformBatch&) = delete;
};

}

#endif

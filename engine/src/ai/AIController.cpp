#include "ai/AIController.h"

namespace gameplay
{

AIController::AIController()
    : _paused(false)
{
}

AIController::~AIController() = default;

void AIController::initialize()
{
}

void AIController::finalize()
{
    // Agents and queued messages are released here once they exist.
}

void AIController::pause()
{
    _paused = true;
}

void AIController::resume()
{
    _paused = false;
}

void AIController::update(float /*elapsedTime*/)
{
    if (_paused)
        return;
    // Due messages are delivered and enabled agents updated here once agents exist.
}

}

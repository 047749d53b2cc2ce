// A node's AI agent: its state machine, its per-frame update and its messages, offered to the
// native listener first and then to the "message" scripts.
#include "ai/AIAgent.h"

#include "ai/AIController.h"
#include "ai/AIMessage.h"
#include "ai/AIState.h"
#include "ai/AIStateMachine.h"
#include "app/Game.h"
#include "scene/Node.h"

namespace gameplay
{

AIAgent::Listener::~Listener() = default;

AIAgent::AIAgent()
    : _stateMachine(nullptr), _node(nullptr), _enabled(true), _listener(nullptr), _next(nullptr),
      _previous(nullptr), _controller(nullptr)
{
    _stateMachine = new AIStateMachine(this);
    registerEvent("message", "<AIMessage>");
}

AIAgent::~AIAgent()
{
    delete _stateMachine;
}

AIAgent* AIAgent::create()
{
    return new AIAgent();
}

const char* AIAgent::getId() const
{
    return _node ? _node->getId() : "";
}

Node* AIAgent::getNode() const
{
    return _node;
}

AIStateMachine* AIAgent::getStateMachine() const
{
    return _stateMachine;
}

bool AIAgent::isEnabled() const
{
    return _node && _enabled;
}

void AIAgent::setEnabled(bool enabled)
{
    _enabled = enabled;
}

void AIAgent::setListener(Listener* listener)
{
    _listener = listener;
}

// The game's controller is gone after its shutdown, and there is none
// without a game: nodes let their agents go all the same.
static AIController* gameAIController()
{
    Game* game = Game::getInstance();
    return game ? game->getAIController() : nullptr;
}

void AIAgent::setNode(Node* node)
{
    if (_node)
    {
        if (AIController* controller = gameAIController())
            controller->removeAgent(this);
    }
    _node = node;
    if (_node)
    {
        if (AIController* controller = gameAIController())
            controller->addAgent(this);
    }
}

void AIAgent::update(float elapsedTime)
{
    _stateMachine->update(elapsedTime);
}

bool AIAgent::processMessage(AIMessage* message)
{
    if (!message)
        return false;

    // Held while listeners and scripts run: one of them may detach this agent from its node.
    addRef();
    if (message->_kind == AIMessage::STATE_CHANGE_MESSAGE)
    {
        if (AIState* state = _stateMachine->getState(message->getString(0)))
            _stateMachine->changeState(state);
    }
    bool handled = _listener && _listener->messageReceived(message);
    if (!handled)
        handled = invokeScriptEvent<bool>("message", message);
    release();
    return handled;
}

}

// An AI state's enter, exit and update: the native listener, then the state's script event.
#include "ai/AIState.h"

#include "ai/AIStateMachine.h"

namespace gameplay
{

// Gives a state its default listener, which does nothing, and forwards enter, exit and update.
// Each of the three looks up the machine's agent, calls the listener if one is set, then fires the
// script event of the same name, so native code acts before scripts do.
AIState::Listener::~Listener() = default;

void AIState::Listener::stateEnter(AIAgent* /*agent*/, AIState* /*state*/)
{
}

void AIState::Listener::stateExit(AIAgent* /*agent*/, AIState* /*state*/)
{
}

void AIState::Listener::stateUpdate(AIAgent* /*agent*/, AIState* /*state*/, float /*elapsedTime*/)
{
}

AIState::AIState(const char* id) : _id(id ? id : ""), _listener(nullptr)
{
    // The names and argument orders registered here must match the invokeScriptEvent calls below.
    registerEvent("enter", "<AIAgent><AIState>");
    registerEvent("exit", "<AIAgent><AIState>");
    registerEvent("update", "<AIAgent><AIState>f");
}

AIState::~AIState() = default;

AIState* AIState::create(const char* id)
{
    return new AIState(id);
}

const char* AIState::getId() const
{
    return _id.c_str();
}

void AIState::setListener(Listener* listener)
{
    _listener = listener;
}

void AIState::enter(AIStateMachine* stateMachine)
{
    // A null machine gives a null agent; the listener and the script event are still called with
    // it.
    AIAgent* agent = stateMachine ? stateMachine->getAgent() : nullptr;
    if (_listener)
        _listener->stateEnter(agent, this);
    invokeScriptEvent<void>("enter", agent, this);
}

void AIState::exit(AIStateMachine* stateMachine)
{
    AIAgent* agent = stateMachine ? stateMachine->getAgent() : nullptr;
    if (_listener)
        _listener->stateExit(agent, this);
    invokeScriptEvent<void>("exit", agent, this);
}

void AIState::update(AIStateMachine* stateMachine, float elapsedTime)
{
    AIAgent* agent = stateMachine ? stateMachine->getAgent() : nullptr;
    if (_listener)
        _listener->stateUpdate(agent, this, elapsedTime);
    invokeScriptEvent<void>("update", agent, this, static_cast<double>(elapsedTime));
}

}

#include "ai/AIStateMachine.h"

#include "ai/AIAgent.h"
#include "ai/AIMessage.h"
#include "ai/AIState.h"

#include <algorithm>
#include <cstring>

namespace gameplay
{

// The state every machine starts in, and how many machines hold it.
static AIState* __defaultState = nullptr;
static unsigned int __machineCount = 0;

AIStateMachine::AIStateMachine(AIAgent* agent) : _agent(agent), _activeState(nullptr), _changing(false)
{
    if (__machineCount++ == 0)
        __defaultState = AIState::create("");
    else
        __defaultState->addRef();
    _activeState = __defaultState;
}

AIStateMachine::~AIStateMachine()
{
    for (AIState* state : _states)
        state->release();
    for (const Request& request : _requests)
        request.state->release();

    AIState* defaultState = __defaultState;
    if (--__machineCount == 0)
        __defaultState = nullptr;
    defaultState->release();
}

AIAgent* AIStateMachine::getAgent() const
{
    return _agent;
}

AIState* AIStateMachine::addState(const char* id)
{
    if (!id)
        return nullptr;
    AIState* state = AIState::create(id);
    _states.push_back(state);
    return state;
}

void AIStateMachine::addState(AIState* state)
{
    if (!state)
        return;
    state->addRef();
    _states.push_back(state);
}

void AIStateMachine::removeState(AIState* state)
{
    std::vector<AIState*>::iterator it = std::find(_states.begin(), _states.end(), state);
    if (it == _states.end())
        return;
    _states.erase(it);

    // The list's reference may be the last one: the machine must not keep it active.
    if (state == _activeState && state != __defaultState && !hasState(state))
        schedule(state, true);
    state->release();
}

AIState* AIStateMachine::getState(const char* id) const
{
    if (!id)
        return nullptr;
    for (AIState* state : _states)
    {
        if (std::strcmp(state->getId(), id) == 0)
            return state;
    }
    return nullptr;
}

AIState* AIStateMachine::getActiveState() const
{
    return _activeState;
}

bool AIStateMachine::hasState(AIState* state) const
{
    return std::find(_states.begin(), _states.end(), state) != _states.end();
}

AIState* AIStateMachine::setState(const char* id)
{
    AIState* state = getState(id);
    if (state)
        requestChange(state);
    return state;
}

bool AIStateMachine::setState(AIState* state)
{
    if (!state || !hasState(state))
        return false;
    requestChange(state);
    return true;
}

void AIStateMachine::requestChange(AIState* state)
{
    schedule(state, false);
}

void AIStateMachine::schedule(AIState* state, bool leave)
{
    state->addRef();
    _requests.push_back({state, leave});
    if (_changing)
        return;

    // Held until the last change is made: a listener or script may take the agent off its node.
    _changing = true;
    AIAgent* agent = _agent;
    agent->addRef();
    while (!_requests.empty())
    {
        const Request request = _requests.front();
        _requests.erase(_requests.begin());
        if (!request.leave)
        {
            // Handed to this machine's own agent rather than sent by id: a nodeless
            // agent's empty id would reach every agent, a shared node id the first
            // agent that has it, and neither needs the game's controller.
            AIMessage* message = AIMessage::create(0, agent->getId(), agent->getId(), 1);
            message->_kind = AIMessage::STATE_CHANGE_MESSAGE;
            message->setString(0, request.state->getId());
            agent->processMessage(message);
            AIMessage::destroy(message);
        }
        else if (request.state == _activeState && !hasState(request.state))
        {
            changeState(__defaultState);
        }
        request.state->release();
    }
    _changing = false;
    // The last reference may go here, and this machine with the agent.
    agent->release();
}

void AIStateMachine::changeState(AIState* state)
{
    // Held while listeners and scripts run: an exit may take either state out of the list.
    AIState* old = _activeState;
    old->addRef();
    state->addRef();

    old->exit(this);
    AIState* next = (state == __defaultState || hasState(state)) ? state : __defaultState;
    _activeState = next;
    next->enter(this);

    old->release();
    state->release();
}

void AIStateMachine::update(float elapsedTime)
{
    AIState* state = _activeState;
    state->addRef();
    state->update(this, elapsedTime);
    state->release();
}

}

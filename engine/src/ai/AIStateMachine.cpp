// An agent's states and the active one; changes become state-change messages, and a change asked
// for during one is queued after it. Also the shared default state.
#include "ai/AIStateMachine.h"

#include "ai/AIAgent.h"
#include "ai/AIMessage.h"
#include "ai/AIState.h"
#include "core/Ref.h"

#include <algorithm>
#include <cstring>

namespace gameplay
{

// The state every machine starts in, and how many machines hold it.
static AIState* __defaultState = nullptr;
static unsigned int __machineCount = 0;

AIStateMachine::AIStateMachine(AIAgent* agent) : _agent(agent), _activeState(nullptr)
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
    // No request is left: schedule holds the agent, and so this machine, until its queue is empty.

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
    if (!state)
        return nullptr;
    // Its enter and exit functions may take it out of this machine and let it go, and the agent with this
    // machine: both are held until the answer is read.
    RefHold held(state);
    held.hold(_agent);
    schedule(state, false);
    return hasState(state) && _agent->getRefCount() > 1 ? state : nullptr;
}

bool AIStateMachine::setState(AIState* state)
{
    if (!state || !hasState(state))
        return false;
    schedule(state, false);
    return true;
}

void AIStateMachine::schedule(AIState* state, bool leave)
{
    // The request being made stays first in the queue until it is done.
    const bool changing = !_requests.empty();
    state->addRef();
    _requests.push_back({state, leave});
    if (changing)
        return;

    // Held until the last change is made: a listener or script may take the agent off its node.
    AIAgent* agent = _agent;
    agent->addRef();
    while (!_requests.empty())
    {
        // A copy: a request made meanwhile may move the queue.
        const Request request = _requests.front();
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
        _requests.erase(_requests.begin());
    }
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

// The game's AI hub: the agents' list, their updates and the messages sent now or after a delay;
// walks that listeners may change skip removed agents and leave new ones for the next walk.
#include "ai/AIController.h"

#include "ai/AIAgent.h"
#include "ai/AIMessage.h"
#include "app/Game.h"
#include "core/Logger.h"
#include "script/ScriptController.h"
#include "script/ScriptLifeline.h"

#include <cstring>

namespace gameplay
{

AIController::AIController()
    : _paused(false), _firstMessage(nullptr), _due(nullptr), _firstAgent(nullptr), _listChanged(false), _walks(0)
{
}

AIController::~AIController()
{
    // The shutdown frees it, also while a script that holds it still runs.
    const ScriptLifeline::Dying dying(this);
    // A game deleted without its shutdown never finalized the controller;
    // agents must not be left pointing at a list that is gone.
    clear();
}

void AIController::initialize()
{
}

void AIController::finalize()
{
    clear();
}

void AIController::clear()
{
    while (AIAgent* agent = _firstAgent)
    {
        _firstAgent = agent->_next;
        agent->_next = nullptr;
        agent->_previous = nullptr;
        agent->_controller = nullptr;
        letGo(agent);
    }
    for (AIMessage** list : {&_firstMessage, &_due})
    {
        while (AIMessage* message = *list)
        {
            *list = message->_next;
            AIMessage::destroy(message);
        }
    }
    while (!_held.empty())
    {
        HeldBroadcast held = std::move(_held.front());
        _held.pop_front();
        AIMessage::destroy(held.message);
        for (AIAgent* agent : held.agents)
            agent->release();
    }
}


void AIController::pause()
{
    _paused = true;
}

void AIController::resume()
{
    _paused = false;
}

void AIController::update(float elapsedTime)
{
    if (_paused)
        return;
    // Whoever runs the update, a shutdown a listener asks for waits until it returns.
    const Game::Step step(Game::getInstance());

    // Every due message leaves the queue, in queue order, before the first
    // is delivered: a delivery may queue new messages at the head, and those
    // wait for the next update. The due ones wait in the controller, so a
    // finalize during a delivery destroys those not yet delivered.
    const double now = Game::getGameTime();
    AIMessage** dueTail = &_due;
    while (*dueTail)
        dueTail = &(*dueTail)->_next;
    AIMessage** link = &_firstMessage;
    while (AIMessage* message = *link)
    {
        if (message->_deliveryTime <= now)
        {
            *link = message->_next;
            message->_next = nullptr;
            *dueTail = message;
            dueTail = &message->_next;
        }
        else
        {
            link = &message->_next;
        }
    }
    // Broadcasts held back by a script error first, each in the order it came.
    for (size_t count = _held.size(); count > 0 && !_held.empty() && !ScriptController::gameErrorPending(); --count)
    {
        HeldBroadcast held = std::move(_held.front());
        _held.pop_front();
        broadcast(held.message, held.agents, true);
        for (AIAgent* agent : held.agents)
            agent->release();
    }
    while (AIMessage* message = _due)
    {
        if (ScriptController::gameErrorPending())
            break;
        _due = message->_next;
        message->_next = nullptr;
        deliver(message);
    }

    std::vector<AIAgent*> own;
    for (AIAgent* agent : beginWalk(own))
    {
        if (agent->_controller == this && agent->isEnabled())
            agent->update(elapsedTime);
    }
    endWalk();
}

void AIController::sendMessage(AIMessage* message, float delay)
{
    if (!message)
        return;
    if (delay > 0.0f)
    {
        message->_deliveryTime = Game::getGameTime() + static_cast<double>(delay);
        message->_next = _firstMessage;
        _firstMessage = message;
        return;
    }
    const Game::Step step(Game::getInstance());
    deliver(message);
}

void AIController::deliver(AIMessage* message)
{
    const char* receiver = message->getReceiver();
    if (receiver[0] == '\0')
    {
        std::vector<AIAgent*> own;
        const std::vector<AIAgent*>& agents = beginWalk(own);
        broadcast(message, agents);
        endWalk();
        return;
    }
    // Its receiver would not hear it now: it waits with the messages due.
    if (ScriptController::gameErrorPending())
    {
        AIMessage** tail = &_due;
        while (*tail)
            tail = &(*tail)->_next;
        *tail = message;
        return;
    }
    if (AIAgent* agent = findAgent(receiver))
        agent->processMessage(message);
    else
        GP_WARN_AS("sendMessage", "Failed to locate AIAgent for message recipient: %s", receiver);
    AIMessage::destroy(message);
}

void AIController::broadcast(AIMessage* message, const std::vector<AIAgent*>& agents, bool held)
{
    for (size_t i = 0; i < agents.size(); ++i)
    {
        AIAgent* agent = agents[i];
        if (agent->_controller != this)
            continue;
        if (ScriptController::gameErrorPending())
        {
            HeldBroadcast rest{message, {}};
            for (size_t j = i; j < agents.size(); ++j)
            {
                if (agents[j]->_controller == this)
                {
                    agents[j]->addRef();
                    rest.agents.push_back(agents[j]);
                }
            }
            if (held)
                _held.push_front(std::move(rest));
            else
                _held.push_back(std::move(rest));
            return;
        }
        if (agent->processMessage(message))
            break;
    }
    AIMessage::destroy(message);
}

const std::vector<AIAgent*>& AIController::beginWalk(std::vector<AIAgent*>& own)
{
    ++_walks;
    if (!_listChanged)
        return _listed;
    std::vector<AIAgent*>& snapshot = _walks == 1 ? _listed : own;
    snapshot.clear();
    for (AIAgent* agent = _firstAgent; agent; agent = agent->_next)
        snapshot.push_back(agent);
    // An outer walk may still be reading _listed: only the outermost renews it.
    if (_walks == 1)
        _listChanged = false;
    return snapshot;
}

void AIController::endWalk()
{
    if (--_walks > 0)
        return;
    // Released only now: the list's reference may be the last one.
    std::vector<AIAgent*> leaving;
    leaving.swap(_leaving);
    for (AIAgent* agent : leaving)
        agent->release();
}

void AIController::letGo(AIAgent* agent)
{
    _listChanged = true;
    if (_walks > 0)
        _leaving.push_back(agent);
    else
        agent->release();
}

AIAgent* AIController::findAgent(const char* id) const
{
    if (!id)
        return nullptr;
    for (AIAgent* agent = _firstAgent; agent; agent = agent->_next)
    {
        if (std::strcmp(agent->getId(), id) == 0)
            return agent;
    }
    return nullptr;
}

void AIController::addAgent(AIAgent* agent)
{
    if (!agent || agent->_controller)
        return;
    agent->addRef();
    agent->_next = _firstAgent;
    agent->_previous = nullptr;
    if (_firstAgent)
        _firstAgent->_previous = agent;
    agent->_controller = this;
    _firstAgent = agent;
    _listChanged = true;
}

void AIController::removeAgent(AIAgent* agent)
{
    if (!agent || agent->_controller != this)
        return;
    // Linked both ways, so the agents leave in any order without a walk of the list.
    if (agent->_previous)
        agent->_previous->_next = agent->_next;
    else
        _firstAgent = agent->_next;
    if (agent->_next)
        agent->_next->_previous = agent->_previous;
    agent->_next = nullptr;
    agent->_previous = nullptr;
    agent->_controller = nullptr;
    letGo(agent);
}

}

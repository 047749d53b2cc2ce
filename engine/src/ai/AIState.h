#ifndef GAMEPLAY_AISTATE_H_
#define GAMEPLAY_AISTATE_H_

#include "core/Ref.h"
#include "core/ScriptTarget.h"

#include <string>

namespace gameplay
{

class AIAgent;
class AIStateMachine;

/**
 * A named state of AI state machines. A machine enters, updates and exits
 * its active state; each of these calls the state's native listener first
 * and then fires the state's script event:
 *
 *     "enter"  (agent, state)           "<AIAgent><AIState>"
 *     "exit"   (agent, state)           "<AIAgent><AIState>"
 *     "update" (agent, state, elapsed)  "<AIAgent><AIState>f"
 *
 * One state may be listed by several machines; it lives while any machine
 * list, script or native holder keeps a reference.
 */
class AIState : public Ref, public ScriptTarget
{
public:
    /** What a state reports to native code; every operation does nothing unless overridden. */
    class Listener
    {
    public:
        virtual ~Listener();
        virtual void stateEnter(AIAgent* agent, AIState* state);
        virtual void stateExit(AIAgent* agent, AIState* state);
        virtual void stateUpdate(AIAgent* agent, AIState* state, float elapsedTime);
    };

    /** A new state (one reference) with the id (null reads as empty) and no listener. */
    static AIState* create(const char* id);

    const char* getId() const;

    /** The listener is not owned; null removes it. */
    void setListener(Listener* listener);

    // Called by a machine on its active state, with the machine's agent.
    void enter(AIStateMachine* stateMachine);
    void exit(AIStateMachine* stateMachine);
    void update(AIStateMachine* stateMachine, float elapsedTime);

private:
    explicit AIState(const char* id);
    ~AIState() override;

    AIState(const AIState&) = delete;
    AIState& operator=(const AIState&) = delete;

    std::string _id;
    Listener* _listener;
};

}

#endif

#ifndef GAMEPLAY_AISTATEMACHINE_H_
#define GAMEPLAY_AISTATEMACHINE_H_

#include <vector>

namespace gameplay
{

class AIAgent;
class AIState;

/**
 * The states of one AI agent and the one that is active. Owned by its agent.
 *
 * Every machine starts in the default state, a state with the empty id
 * shared by all machines: the first machine makes it, every machine holds a
 * reference to it, and after the last machine goes the next one makes a new
 * one. It is in no machine's list unless added.
 *
 * A change of state is requested by name or by state and reaches the agent
 * as a state-change message (AIAgent::processMessage): the old state exits,
 * the new one enters, and then the agent's listener and "message" scripts
 * see the message, all before setState returns. A change requested while
 * one is being made (by a listener or script it calls) is made after it,
 * so every state that enters also exits; the agent is held meanwhile, so
 * it may leave its node in the middle.
 */
class AIStateMachine
{
    friend class AIAgent;

public:
    AIAgent* getAgent() const;

    /** Makes a state with the id and lists it (its only reference); null for a null id. */
    AIState* addState(const char* id);

    /** Lists the state with a new reference; a state may be listed more than once. Null does nothing. */
    void addState(AIState* state);

    /**
     * Removes the state's first entry and releases its reference. When that
     * was the active state and no entry holds it any more, it exits and the
     * default state enters (after the change being made, if any). A state
     * not listed is ignored.
     */
    void removeState(AIState* state);

    /** The first listed state with the id, or null. */
    AIState* getState(const char* id) const;

    /** Never null: the default state until the first change. */
    AIState* getActiveState() const;

    bool hasState(AIState* state) const;

    /**
     * Changes to the first listed state with the id and returns it; null, and
     * no change, when none has it. Null too when the change's listeners or
     * scripts took it out of this machine.
     */
    AIState* setState(const char* id);

    /** Changes to the state when it is listed and returns true; false otherwise. */
    bool setState(AIState* state);

    /** Updates the active state. */
    void update(float elapsedTime);

private:
    explicit AIStateMachine(AIAgent* agent);
    ~AIStateMachine();

    AIStateMachine(const AIStateMachine&) = delete;
    AIStateMachine& operator=(const AIStateMachine&) = delete;

    /**
     * Makes a change now, or after the one being made: hands a state-change
     * message for state to this machine's own agent. leave: state, taken out
     * of the list, gives way to the default state instead if it is still active.
     */
    void schedule(AIState* state, bool leave);

    /** Exits the active state and enters state (the default one when state was taken out meanwhile). */
    void changeState(AIState* state);

    struct Request
    {
        AIState* state; // holds a reference
        bool leave;
    };

    AIAgent* _agent;
    AIState* _activeState;
    // Each entry holds one reference.
    std::vector<AIState*> _states;
    // The first request is the one being made, if any.
    std::vector<Request> _requests;
};

}

#endif

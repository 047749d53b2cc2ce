#ifndef GAMEPLAY_AIAGENT_H_
#define GAMEPLAY_AIAGENT_H_

#include "core/Ref.h"
#include "core/ScriptTarget.h"

namespace gameplay
{

class AIController;
class AIMessage;
class AIStateMachine;
class Node;

/**
 * The decision-making companion of one scene node: a state machine whose
 * active state is updated every frame, and the receiver of AI messages.
 *
 * An agent runs once a node carries it (Node::setAgent lists it with the
 * game's AI controller) and its enabled flag is set. Its id is its node's
 * id, by which messages find it. A message reaches the native listener
 * first; unless the listener handles it, the script event "message"
 * ("<AIMessage>") offers it to the script functions until one returns true.
 */
class AIAgent : public Ref, public ScriptTarget
{
    friend class AIController;
    friend class Node;

public:
    /** What an agent reports to native code. */
    class Listener
    {
    public:
        virtual ~Listener();

        /** Returns true when the message is handled; the agent's scripts then do not see it. */
        virtual bool messageReceived(AIMessage* message) = 0;
    };

    /** A new agent (one reference): enabled, no node, no listener, in the default state. */
    static AIAgent* create();

    /** The node's id, or "" without a node. */
    const char* getId() const;

    Node* getNode() const;

    AIStateMachine* getStateMachine() const;

    /** True only when the agent has a node and its enabled flag is set. */
    bool isEnabled() const;

    void setEnabled(bool enabled);

    /** The listener is not owned; null removes it. */
    void setListener(Listener* listener);

    /** Updates the state machine; the AI controller calls it for enabled agents. */
    void update(float elapsedTime);

    /**
     * Carries out a state-change message in this agent's own machine, then
     * offers the message to the listener and, unless that handles it, to the
     * "message" scripts. Returns whether either handled it; false for null.
     */
    bool processMessage(AIMessage* message);

private:
    AIAgent();
    ~AIAgent() override;

    AIAgent(const AIAgent&) = delete;
    AIAgent& operator=(const AIAgent&) = delete;

    /** Set by the node that carries the agent: leaving a node takes it off the game's AI controller, joining one puts it on. */
    void setNode(Node* node);

    AIStateMachine* _stateMachine;
    Node* _node;
    bool _enabled;
    Listener* _listener;
    // The agent's neighbours in its controller's list.
    AIAgent* _next;
    AIAgent* _previous;
    // The controller whose list holds the agent; an agent is in one list at most.
    AIController* _controller;
};

}

#endif

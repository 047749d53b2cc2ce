#ifndef GAMEPLAY_AIMESSAGE_H_
#define GAMEPLAY_AIMESSAGE_H_

#include <string>

namespace gameplay
{

/**
 * A message between AI agents: an id free for the game to define, the
 * sender's and the receiver's agent ids (an empty receiver means every
 * agent) and a fixed number of typed parameters.
 *
 * Messages are made with create and freed with destroy, or handed to
 * AIController::sendMessage, which owns them from then on. Every parameter
 * starts UNDEFINED; a setter first clears the parameter (freeing the text of
 * a STRING) and then stores its value and type.
 *
 * Parameter indices run from 0 to getParameterCount() - 1. An index outside
 * them logs a warning: setters then do nothing and getters give 0, false or
 * null. A getter asked for another type than the parameter holds gives that
 * type's zero value (getString null).
 */
class AIMessage
{
    friend class AIController;
    friend class AIAgent;
    friend class AIStateMachine;

public:
    enum ParameterType
    {
        UNDEFINED = 0,
        INTEGER = 1,
        LONG = 2,
        FLOAT = 3,
        DOUBLE = 4,
        BOOLEAN = 5,
        STRING = 6
    };

    /**
     * A new message with parameterCount UNDEFINED parameters; null texts
     * read as empty. A message has at most 1024 parameters: more log a
     * warning and give null.
     */
    static AIMessage* create(unsigned int id, const char* sender, const char* receiver, unsigned int parameterCount);

    /** Frees the message and the texts its parameters hold; null does nothing. */
    static void destroy(AIMessage* message);

    unsigned int getId() const;
    const char* getSender() const;
    const char* getReceiver() const;

    /** Game time in milliseconds at which a queued message is due; 0 until it is queued. */
    double getDeliveryTime() const;

    unsigned int getParameterCount() const;

    /** UNDEFINED for an index out of range. */
    ParameterType getParameterType(unsigned int index) const;

    int getInt(unsigned int index) const;
    void setInt(unsigned int index, int value);
    long getLong(unsigned int index) const;
    void setLong(unsigned int index, long value);
    float getFloat(unsigned int index) const;
    void setFloat(unsigned int index, float value);
    double getDouble(unsigned int index) const;
    void setDouble(unsigned int index, double value);
    bool getBoolean(unsigned int index) const;
    void setBoolean(unsigned int index, bool value);

    /** The parameter's own text, valid until the parameter is set again or the message is destroyed. */
    const char* getString(unsigned int index) const;

    /** Stores a copy of value (null stays null). */
    void setString(unsigned int index, const char* value);

private:
    // How the controller treats a message: state changes are made only by
    // state machines.
    enum MessageKind
    {
        STATE_CHANGE_MESSAGE = 0,
        CUSTOM_MESSAGE = 1
    };

    struct Parameter
    {
        union
        {
            int intValue;
            long longValue;
            float floatValue;
            double doubleValue;
            bool boolValue;
            char* stringValue;
        };
        ParameterType type;

        Parameter();
        ~Parameter();
        Parameter(const Parameter&) = delete;
        Parameter& operator=(const Parameter&) = delete;

        /** Frees a text and becomes UNDEFINED. */
        void clear();
    };

    AIMessage(unsigned int id, const char* sender, const char* receiver, unsigned int parameterCount);
    ~AIMessage();

    AIMessage(const AIMessage&) = delete;
    AIMessage& operator=(const AIMessage&) = delete;

    /** Whether index names a parameter; logs a warning under caller's name when it does not. */
    bool hasParameter(unsigned int index, const char* caller) const;

    /** The field of the parameter at index when it holds type, else T's zero; logs as hasParameter. */
    template <typename T>
    T read(unsigned int index, ParameterType type, T Parameter::*field, const char* caller) const;

    /** Clears the parameter at index and stores value in field as type; logs as hasParameter. */
    template <typename T>
    void write(unsigned int index, ParameterType type, T Parameter::*field, T value, const char* caller);

    unsigned int _id;
    std::string _sender;
    std::string _receiver;
    double _deliveryTime;
    Parameter* _parameters;
    unsigned int _parameterCount;
    MessageKind _kind;
    AIMessage* _next;
};

}

#endif

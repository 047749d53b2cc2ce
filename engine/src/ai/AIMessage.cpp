// An AI message: ids, sender, receiver and typed parameters, each setter clearing what was there.
#include "ai/AIMessage.h"

#include "core/Logger.h"

#include <cstring>

namespace gameplay
{

// Holds a message's texts and a fixed array of parameters, each a union with a type tag that says
// which member is live. The public getters and setters are thin: they hand a type and a member
// pointer to read and write, which check the index and the tag. Only the string member owns
// memory, so an overwrite first goes through clear, which frees the text while the tag still says
// STRING. The public methods pass their own name down, so a range warning names the call the game
// made.
AIMessage::Parameter::Parameter() : doubleValue(0.0), type(UNDEFINED)
{
}

AIMessage::Parameter::~Parameter()
{
    clear();
}

void AIMessage::Parameter::clear()
{
    // The tag is the only record that the union holds a pointer, so it is tested before it is
    // reset. A STRING set from null holds null, which delete[] accepts.
    if (type == STRING)
        delete[] stringValue;
    doubleValue = 0.0;
    type = UNDEFINED;
}

// A count of 0 allocates nothing. _parameters is then null, but hasParameter refuses every index,
// so it is not dereferenced.
AIMessage::AIMessage(unsigned int id, const char* sender, const char* receiver, unsigned int parameterCount)
    : _id(id), _sender(sender ? sender : ""), _receiver(receiver ? receiver : ""), _deliveryTime(0.0),
      _parameters(parameterCount > 0 ? new Parameter[parameterCount] : nullptr), _parameterCount(parameterCount),
      _kind(CUSTOM_MESSAGE), _next(nullptr)
{
}

AIMessage::~AIMessage()
{
    delete[] _parameters;
}

// A count from a script can be anything: past this it is a mistake, not a message.
static const unsigned int MAX_PARAMETER_COUNT = 1024;

AIMessage* AIMessage::create(unsigned int id, const char* sender, const char* receiver, unsigned int parameterCount)
{
    // Tested before anything is allocated: 1024 passes, 1025 is refused.
    if (parameterCount > MAX_PARAMETER_COUNT)
    {
        GP_WARN("A message has at most %u parameters; %u asked for.", MAX_PARAMETER_COUNT, parameterCount);
        return nullptr;
    }
    return new AIMessage(id, sender, receiver, parameterCount);
}

void AIMessage::destroy(AIMessage* message)
{
    delete message;
}

unsigned int AIMessage::getId() const
{
    return _id;
}

const char* AIMessage::getSender() const
{
    return _sender.c_str();
}

const char* AIMessage::getReceiver() const
{
    return _receiver.c_str();
}

double AIMessage::getDeliveryTime() const
{
    return _deliveryTime;
}

unsigned int AIMessage::getParameterCount() const
{
    return _parameterCount;
}

bool AIMessage::hasParameter(unsigned int index, const char* caller) const
{
    // The index is unsigned, so a negative number passed by a caller arrives as a huge one and
    // fails this same test.
    if (index < _parameterCount)
        return true;
    GP_WARN_AS(caller, "Parameter index %u is out of range for a message of %u parameters.", index,
               _parameterCount);
    return false;
}

AIMessage::ParameterType AIMessage::getParameterType(unsigned int index) const
{
    return hasParameter(index, __func__) ? _parameters[index].type : UNDEFINED;
}

template <typename T>
T AIMessage::read(unsigned int index, ParameterType type, T Parameter::*field, const char* caller) const
{
    // The range test must come first, as it keeps _parameters[index] inside the array. A wrong
    // type gives zero without a warning.
    if (!hasParameter(index, caller) || _parameters[index].type != type)
        return T();
    return _parameters[index].*field;
}

template <typename T>
void AIMessage::write(unsigned int index, ParameterType type, T Parameter::*field, T value, const char* caller)
{
    if (!hasParameter(index, caller))
        return;
    Parameter& parameter = _parameters[index];
    // The members share storage: storing before clearing would overwrite a text's pointer and leak
    // the text.
    parameter.clear();
    parameter.*field = value;
    parameter.type = type;
}

int AIMessage::getInt(unsigned int index) const
{
    return read(index, INTEGER, &Parameter::intValue, __func__);
}

void AIMessage::setInt(unsigned int index, int value)
{
    write(index, INTEGER, &Parameter::intValue, value, __func__);
}

long AIMessage::getLong(unsigned int index) const
{
    return read(index, LONG, &Parameter::longValue, __func__);
}

void AIMessage::setLong(unsigned int index, long value)
{
    write(index, LONG, &Parameter::longValue, value, __func__);
}

float AIMessage::getFloat(unsigned int index) const
{
    return read(index, FLOAT, &Parameter::floatValue, __func__);
}

void AIMessage::setFloat(unsigned int index, float value)
{
    write(index, FLOAT, &Parameter::floatValue, value, __func__);
}

double AIMessage::getDouble(unsigned int index) const
{
    return read(index, DOUBLE, &Parameter::doubleValue, __func__);
}

void AIMessage::setDouble(unsigned int index, double value)
{
    write(index, DOUBLE, &Parameter::doubleValue, value, __func__);
}

bool AIMessage::getBoolean(unsigned int index) const
{
    return read(index, BOOLEAN, &Parameter::boolValue, __func__);
}

void AIMessage::setBoolean(unsigned int index, bool value)
{
    write(index, BOOLEAN, &Parameter::boolValue, value, __func__);
}

const char* AIMessage::getString(unsigned int index) const
{
    return read<char*>(index, STRING, &Parameter::stringValue, __func__);
}

void AIMessage::setString(unsigned int index, const char* value)
{
    // Checked before copying, because write would return on a bad index without taking the copy,
    // which would then leak.
    if (!hasParameter(index, __func__))
        return;
    char* copy = nullptr;
    if (value)
    {
        const size_t length = std::strlen(value);
        // One more char for the terminator: "abc" takes 4. The copy is complete before write frees
        // the old text, so value may be this parameter's own current text.
        copy = new char[length + 1];
        std::memcpy(copy, value, length + 1);
    }
    write(index, STRING, &Parameter::stringValue, copy, __func__);
}

}

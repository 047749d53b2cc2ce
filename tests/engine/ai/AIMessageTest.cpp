/*
 * Exercises a message's numbered, typed parameters from creation to destruction. Messages are
 * owned by a unique_ptr whose deleter calls AIMessage::destroy, so a test that stops early still
 * frees them. A helper reads parameter 0 through six typed getters into one line, which lets a
 * table of setters be compared as text. Log captures opened around the calls show that a read of
 * the wrong type stays silent while a bad index leaves a warning.
 */
#include "ai/AIMessage.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using gameplay::AIMessage;
using gameplay::test::LogCapture;

namespace
{

using Strings = std::vector<std::string>;

struct Destroy
{
    void operator()(AIMessage* message) const { AIMessage::destroy(message); }
};
using Message = std::unique_ptr<AIMessage, Destroy>;

// What every getter reads from parameter 0, as one line.
std::string readAll(const AIMessage& message)
{
    // Held in a pointer first because getString returns null when the parameter holds no text, and
    // building a std::string from null is undefined.
    const char* text = message.getString(0);
    // to_string prints floats and doubles with six decimals, so 2.5f reads "2.500000"; the
    // expected lines below depend on that.
    return std::to_string(message.getInt(0)) + " " + std::to_string(message.getLong(0)) + " " +
           std::to_string(message.getFloat(0)) + " " + std::to_string(message.getDouble(0)) + " " +
           (message.getBoolean(0) ? "true" : "false") + " " + (text ? text : "null");
}

TEST(AIMessageTest, ANewMessageHasItsFieldsAndUndefinedParameters)
{
    Message message(AIMessage::create(7, "scout", "base", 2));
    EXPECT_EQ(message->getId(), 7u);
    EXPECT_STREQ(message->getSender(), "scout");
    EXPECT_STREQ(message->getReceiver(), "base");
    EXPECT_EQ(message->getDeliveryTime(), 0.0);
    EXPECT_EQ(message->getParameterCount(), 2u);
    EXPECT_EQ(message->getParameterType(0), AIMessage::UNDEFINED);
    EXPECT_EQ(message->getParameterType(1), AIMessage::UNDEFINED);

    // Null names read back as empty strings rather than null, and a count of zero is valid.
    Message unnamed(AIMessage::create(0, nullptr, nullptr, 0));
    EXPECT_STREQ(unnamed->getSender(), "");
    EXPECT_STREQ(unnamed->getReceiver(), "");
    EXPECT_EQ(unnamed->getParameterCount(), 0u);
}

TEST(AIMessageTest, EachSetterStoresItsTypeAndOnlyItsGetterReadsIt)
{
    // Reading another type than the parameter holds gives that type's zero.
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(AIMessage&);
        AIMessage::ParameterType type;
        const char* read;
    };
    // Non-zero values tell a stored value from the zero of a mismatched read. 1L << 40 is
    // 1099511627776, too large for 32 bits, so narrowing would show. A null string still sets the
    // type to STRING.
    const Case cases[] = {
        {"int", [](AIMessage& m) { m.setInt(0, -3); }, AIMessage::INTEGER,
         "-3 0 0.000000 0.000000 false null"},
        {"long", [](AIMessage& m) { m.setLong(0, 1L << 40); }, AIMessage::LONG,
         "0 1099511627776 0.000000 0.000000 false null"},
        {"float", [](AIMessage& m) { m.setFloat(0, 2.5f); }, AIMessage::FLOAT,
         "0 0 2.500000 0.000000 false null"},
        {"double", [](AIMessage& m) { m.setDouble(0, 0.125); }, AIMessage::DOUBLE,
         "0 0 0.000000 0.125000 false null"},
        {"bool", [](AIMessage& m) { m.setBoolean(0, true); }, AIMessage::BOOLEAN,
         "0 0 0.000000 0.000000 true null"},
        {"string", [](AIMessage& m) { m.setString(0, "go"); }, AIMessage::STRING,
         "0 0 0.000000 0.000000 false go"},
        {"null string", [](AIMessage& m) { m.setString(0, nullptr); }, AIMessage::STRING,
         "0 0 0.000000 0.000000 false null"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Message message(AIMessage::create(1, "a", "b", 1));
        // Start from a text, so each setter has one to free.
        message->setString(0, "previous");
        c.set(*message);
        EXPECT_EQ(message->getParameterType(0), c.type);
        EXPECT_EQ(readAll(*message), c.read);
        EXPECT_TRUE(log.messages().empty());
    }
}

TEST(AIMessageTest, AStringIsCopiedAndReplacedByTheNextValue)
{
    Message message(AIMessage::create(1, "a", "b", 2));
    std::string text = "x";
    message->setString(0, text.c_str());
    // If the message had kept the caller's pointer, it would now read "y".
    text[0] = 'y';
    EXPECT_STREQ(message->getString(0), "x");
    // Compares addresses, not text.
    EXPECT_NE(message->getString(0), text.c_str());

    // The copied text is freed (the leak checker watches), the integer replaces it.
    message->setInt(0, 3);
    EXPECT_EQ(message->getParameterType(0), AIMessage::INTEGER);
    EXPECT_EQ(message->getInt(0), 3);
    EXPECT_EQ(message->getString(0), nullptr);

    // A message destroyed while holding texts frees them too.
    message->setString(0, "kept");
    message->setString(1, "also kept");
}

TEST(AIMessageTest, AnIndexPastTheCountIsRefusedWithAWarning)
{
    Message message(AIMessage::create(1, "a", "b", 2));
    // Fills the last valid slot, so the check after the refused calls can show that they left it
    // alone.
    message->setInt(1, 9);
    LogCapture log;
    message->setInt(5, 4);
    // Index 2 is the first one past a count of 2.
    message->setString(2, "lost");
    EXPECT_EQ(message->getInt(5), 0);
    EXPECT_EQ(message->getString(2), nullptr);
    EXPECT_EQ(message->getParameterType(5), AIMessage::UNDEFINED);
    EXPECT_EQ(log.warnings(), (Strings{"setInt -- Parameter index 5 is out of range for a message of 2 parameters.",
                                       "setString -- Parameter index 2 is out of range for a message of 2 parameters.",
                                       "getInt -- Parameter index 5 is out of range for a message of 2 parameters.",
                                       "getString -- Parameter index 2 is out of range for a message of 2 parameters.",
                                       "getParameterType -- Parameter index 5 is out of range for a message of 2 "
                                       "parameters."}));
    EXPECT_EQ(message->getInt(1), 9);

    Message empty(AIMessage::create(1, "a", "b", 0));
    empty->setBoolean(0, true);
    EXPECT_FALSE(empty->getBoolean(0));
    // The five warnings above plus one each from setBoolean and getBoolean, since index 0 is
    // already out of range for an empty message.
    EXPECT_EQ(log.warnings().size(), 7u);
}

TEST(AIMessageTest, DestroyingNullDoesNothing)
{
    // Called directly because unique_ptr skips its deleter for a null pointer.
    AIMessage::destroy(nullptr);
}

}

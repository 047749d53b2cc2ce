/*
 * Checks how CallDescription reads its text of classes, enumerations and call entries, one to a
 * line. The first test reads a small text, checks the entries by position, then tries the class
 * and enumerator lookups. The second adds one bad line to the same classes and compares the whole
 * error message. The last reads a full description from a file and looks for a few names and a
 * large number of entries.
 */
#include "CallDescription.h"

#include <gtest/gtest.h>

#include <string>

using gameplay::caller::CallDescription;
using gameplay::caller::ScriptType;

namespace
{

const char* const CLASSES = "class Ref Ref ref\n"
                            "class Node Node ref : Ref\n"
                            "class Vector3 Vector3 value\n"
                            "enum Node::Type NODE JOINT\n";

TEST(CallDescriptionTest, ReadsEntriesWithTheirTypes)
{
    CallDescription description;
    std::string error;
    ASSERT_TRUE(description.read(std::string(CLASSES) +
                                     "member Node findNode id=text recursive=bool -> object:Node\n"
                                     "static Node create id=text? -> owned:Node\n"
                                     "member Node getType -> enum:Node::Type\n"
                                     "member Node setTranslation v=object!:Vector3 -> void\n"
                                     "member Node getTranslation -> copy:Vector3\n"
                                     "member Node setData values=reads:unsigned_int count=unsigned_int -> void\n"
                                     "function compare a=text b=text -> int\n",
                                 error))
        << error;
    // Class and enumeration lines are not entries: only the seven member, static and function
    // lines count, in the order of the text. The assertion ends the test before the indexing below
    // could run past the end.
    ASSERT_EQ(7u, description.entries().size());
    const auto& find = description.entries()[0];
    EXPECT_EQ("findNode", find.name);
    ASSERT_EQ(2u, find.parameters.size());
    EXPECT_EQ(ScriptType::BOOL, find.parameters[1].type.kind);
    EXPECT_EQ(ScriptType::BORROWED, find.result.kind);
    EXPECT_EQ(ScriptType::NULLABLE_TEXT, description.entries()[1].parameters[0].type.kind);
    EXPECT_EQ(ScriptType::OWNED, description.entries()[1].result.kind);
    EXPECT_EQ(ScriptType::REQUIRED, description.entries()[3].parameters[0].type.kind);
    EXPECT_EQ(ScriptType::COPY, description.entries()[4].result.kind);
    const ScriptType& values = description.entries()[5].parameters[0].type;
    EXPECT_EQ(ScriptType::READS, values.kind);
    // Spaces separate the words of a line, so the text writes unsigned_int and the reader gives
    // the name back with its space.
    EXPECT_EQ("unsigned int", values.name);
    EXPECT_TRUE(values.isInteger());
    EXPECT_EQ("int", description.entries()[6].result.name);

    EXPECT_TRUE(description.passesAs("Node", "Ref"));
    EXPECT_FALSE(description.passesAs("Ref", "Node"));
    ASSERT_NE(nullptr, description.enumerators("Node::Type"));
    EXPECT_EQ(2u, description.enumerators("Node::Type")->size());
}

// Each line after the classes (so an entry's is line 5).
TEST(CallDescriptionTest, ALineItDoesNotUnderstandIsNamed)
{
    const struct
    {
        const char* line;
        // The last three rows expect no line number: their lines are well formed but refer to a
        // name not described, so the message gives the entry or class instead.
        const char* error;
    } rows[] = {
        {"clas Node Node", "line 5: not a class, enumeration or entry: clas Node Node"},
        {"class Node Node stout", "line 5: unknown class flag 'stout': class Node Node stout"},
        {"member Node getId", "line 5: an entry ends with '-> RESULT': member Node getId"},
        {"member Node setId id text -> void", "line 5: bad parameter 'id': member Node setId id text -> void"},
        {"member Node setId id=owned:Node -> void",
         "line 5: bad parameter 'id=owned:Node': member Node setId id=owned:Node -> void"},
        {"member Node setId =text -> void", "line 5: bad parameter '=text': member Node setId =text -> void"},
        {"member Node getId -> text?", "line 5: an entry ends with '-> RESULT': member Node getId -> text?"},
        {"member Node getParent -> object:Part",
         "an entry of Node.getParent names a class or enumeration not described"},
        {"member Node setType type=enum:Node::Kind -> void",
         "an entry of Node.setType names a class or enumeration not described"},
        {"class Joint Joint ref : Node Bone", "class Joint passes as Bone, which is not described"},
    };
    for (const auto& row : rows)
    {
        // A new description for each row, so nothing read for one row can affect the next.
        CallDescription description;
        std::string error;
        EXPECT_FALSE(description.read(std::string(CLASSES) + row.line + "\n", error)) << row.line;
        EXPECT_EQ(row.error, error) << row.line;
    }
}

// The description the binding generator checks in is one the caller reads.
TEST(CallDescriptionTest, TheBindingsDescriptionReads)
{
    CallDescription description;
    std::string error;
    ASSERT_TRUE(description.readFile(SCRIPT_CALLER_DESCRIPTION, error)) << error;
    EXPECT_TRUE(description.passesAs("Node", "Transform"));
    EXPECT_NE(nullptr, description.enumerators("PhysicsCollisionObject::Type"));
    // A lower bound, so entries can come and go without a change here, while a nearly empty result
    // still fails.
    EXPECT_GT(description.entries().size(), 2000u);
}

}

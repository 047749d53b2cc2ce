/*
 * Holds the property reader to its text format, its inheritance rules, its limits and its lookups.
 * Many tests parse a text under a LogCapture, flatten the tree with dump, and compare that line
 * and the logged messages with a table row; the capture has to exist before the parse to receive
 * its messages. Large inputs come from generators such as nested, longChain and doublingLevels,
 * and trees too big to print are measured by counting. Walking a tree moves its cursors, so the
 * walking helpers rewind first and leave the cursors changed for whatever runs next.
 */
#include "core/Properties.h"
#include "core/MemoryStream.h"

#include "LogCapture.h"
#include "PropertiesText.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using gameplay::MemoryStream;
using gameplay::Properties;
using gameplay::Stream;
using gameplay::test::LogCapture;
using gameplay::test::TempDir;
using Strings = std::vector<std::string>;

namespace
{

using gameplay::test::parseProperties;

// The tree as one line through the public API: "name=value;..." then
// "kind id{...}" per child; a value that reads as missing shows as <null>.
std::string dump(Properties* properties)
{
    std::string out;
    // Rewinding makes the result independent of earlier walks. Properties are written before
    // namespaces wherever they stood in the file, so "pass p { }" followed by "b = 1" gives
    // "b=1;pass p{}".
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        // Without a name, getString reads the property that getNextProperty has just moved to. It
        // is null when the value is a variable with no definition in reach.
        const char* value = properties->getString();
        out += std::string(out.empty() ? "" : ";") + name + "=" + (value ? value : "<null>");
    }
    // The recursion moves the child's cursors, not those of this namespace, so the loop continues
    // with the next sibling.
    while (Properties* child = properties->getNextNamespace())
    {
        out += std::string(out.empty() ? "" : ";") + child->getNamespace();
        // A namespace without an id answers an empty string, not null, so its first character can
        // be tested; it then shows as "n{...}" with no space.
        if (child->getId()[0])
            out += std::string(" ") + child->getId();
        out += "{" + dump(child) + "}";
    }
    return out;
}

// Wraps the content in the given number of namespaces of kind n without ids: nested(2, "x = 1")
// gives "n\n{\nn\n{\nx = 1\n}\n}\n".
std::string nested(int levels, const std::string& content)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "n\n{\n";
    text += content + "\n";
    for (int i = 0; i < levels; ++i)
        text += "}\n";
    return text;
}

// Counts the levels below the given namespace, which itself counts 0, so a parsed nested(2, ...)
// has depth 2. The deepest branch decides.
int depthOf(Properties* properties)
{
    int depth = 0;
    properties->rewind();
    while (Properties* child = properties->getNextNamespace())
        depth = std::max(depth, depthOf(child) + 1);
    return depth;
}

// A tree too large to spell out in a table row.
const std::string UNCHECKED = "*";

// One text with the tree and the complete, ordered list of errors it must give; an empty list
// demands silence. The text is a std::string so that a row can contain a NUL.
struct ParseCase
{
    const char* what;
    std::string text;
    std::string tree;
    Strings errors;
};

// This is 4 + 2100 = 2104 characters. The reader takes 2047 at a time, so the first piece holds "x
// = " and 2043 letters, and the remaining 57 letters are parsed as a line of their own: a name
// without a value. It must be defined before the table, which copies it during static
// initialization.
const std::string LONG_VALUE_LINE = "x = " + std::string(2100, 'a');

// Rows up to the NUL case must parse silently; those after it cover errors and the nesting limit.
// The NUL row passes its length, 16, because a plain literal would end at the NUL. One byte-order
// mark is a separate literal since the "a" after it would otherwise be taken as another hex digit
// of the escape. An error ends the namespace it occurs in: after "===" inside "n a", x is taken as
// a property of the root, so the tree is "x=1;n a{}".
const ParseCase PARSE_CASES[] = {
    {"blank lines and indentation vanish", "\n\n   a = 1\n\t b=2  \n", "a=1;b=2", {}},
    {"last line of two words without newline", "key red", "key=red", {}},
    {"bare property value stops at ':' or '{'", "key red : blue\nlone", "key=red;lone=", {}},
    {"name and '=' then line break is an empty value", "a =\nb = 2", "a=;b=2", {}},
    {"value keeps further '=', braces and //", "x = a = b { } // tail", "x=a = b { } // tail", {}},
    {"leading '=' characters are skipped", "==x = 1", "x=1", {}},
    {"name/value comes before namespaces", "a { x = 1 }", "a { x=1 }", {}},
    {"whole-line comments", "// x = 1\ny = 2", "y=2", {}},
    {"block comment closed by a line ending in */", "/*\nx = 1\nstill */\ny = 2", "y=2", {}},
    {"block comment closed by a line starting with */", "/*\nx = 1\n*/ z = 3\ny = 2", "y=2", {}},
    {"/* ... */ on one line keeps the comment open", "/* c */\nx = 1\n*/\ny = 2", "y=2", {}},
    {"header with '{' on a later line", "material m\n\n{ diffuse = red\n}\nafter = 1",
     "after=1;material m{diffuse=red}", {}},
    {"header with '{' on the next line", "material m\n{\ndiffuse = red\n}", "material m{diffuse=red}", {}},
    {"content after a header's '{' is lost", "material m { diffuse red\nspecular = 1\n}",
     "material m{specular=1}", {}},
    {"a header line with '=' is a property", "material m { diffuse = red\n}\nafter = 1",
     "material m { diffuse=red", {}},
    {"namespace opening and closing on one line", "a b { x y }\nc = 1", "c=1;a b{}", {}},
    {"empty namespace followed by a property", "pass p { }\nb = 1", "b=1;pass p{}", {}},
    {"header with parent id", "material car : base\n{\nx = 1\n}", "material car{x=1}", {}},
    {"header ': base' gives the id base", "material : base {\n}", "material base{}", {}},
    {"nested namespaces", "n a {\nm b {\nx = 1\n}\ny = 2\n}\nz = 3", "z=3;n a{y=2;m b{x=1}}", {}},
    {"a top-level '}' ends the file", "a = 1\n}\nb = 2", "a=1", {}},
    {"CR LF line ends", "a = 1\r\nmaterial m\r\n{\r\nb = 2\r\n}\r\n", "a=1;material m{b=2}", {}},
    {"byte-order mark is skipped", "\xEF\xBB\xBF" "a = 1", "a=1", {}},
    {"byte-order mark before a header", "\xEF\xBB\xBFmaterial m\n{\n}", "material m{}", {}},
    {"a line longer than 2047 characters is read in pieces", LONG_VALUE_LINE,
     "x=" + std::string(2043, 'a') + ";" + std::string(57, 'a') + "=", {}},
    {"whole-value variable is substituted, embedded one is not",
     "${tint} = 1,0,0\ncolor = ${tint}\nother = x${tint}", "color=1,0,0;other=x${tint}", {}},
    {"undefined variable reads as missing", "c = ${nope}", "c=<null>", {}},
    {"variables of enclosing namespaces are seen", "${v} = 1\nn a {\nx = ${v}\n}", "n a{x=1}", {}},
    {"a NUL ends the line's text but not the line", std::string("a = 1\0junk\nb = 2", 16), "a=1;b=2", {}},

    {"attribute without name", "x = 1\n===\ny = 2", "x=1",
     {"readProperties -- Error parsing properties file: attribute without name."}},
    {"name and '=' at the very end", "x =", "",
     {"readProperties -- Error parsing properties file: attribute with name ('x') but no value."}},
    {"'=' followed by a word", "=word\ny = 2", "",
     {"readProperties -- Error parsing properties file: attribute with name ('word') but no value."}},
    {"a lone '{'", "{\ny = 2", "",
     {"readProperties -- Error parsing properties file: failed to determine a valid token for line '{'."}},
    {"an error stops only its namespace", "n a {\n===\nx = 1\n}\ny = 2", "x=1;n a{}",
     {"readProperties -- Error parsing properties file: attribute without name."}},
    {"256 levels of nesting are read", nested(256, "x = 1"), UNCHECKED, {}},
    {"a 257th level is refused", nested(257, "x = 1"), UNCHECKED,
     {"readProperties -- Error parsing properties file: namespace 'n' is nested deeper than 256 levels."}},
};

}

TEST(PropertiesTest, ParsesTheFormat)
{
    for (const ParseCase& c : PARSE_CASES)
    {
        SCOPED_TRACE(c.what);
        // A new capture for each row keeps one row's messages out of the next row's comparison.
        LogCapture log;
        std::unique_ptr<Properties> properties = parseProperties(c.text);
        ASSERT_NE(nullptr, properties);
        // For rows with an unchecked tree the messages alone are compared here; the depth such
        // texts reach is measured in the next test.
        if (c.tree != UNCHECKED)
        {
            EXPECT_EQ(c.tree, dump(properties.get()));
        }
        EXPECT_EQ(c.errors, log.errors());
        EXPECT_EQ(Strings{}, log.warnings());
    }
}

TEST(PropertiesTest, NestingIsCappedAt256Levels)
{
    LogCapture log;
    // The temporary tree lives until the end of the whole expression, so the raw pointer stays
    // valid during the walk. With 300 levels the outer 256 survive and the deeper ones are left
    // out.
    EXPECT_EQ(256, depthOf(parseProperties(nested(256, "x = 1")).get()));
    EXPECT_EQ(256, depthOf(parseProperties(nested(300, "x = 1")).get()));
}

TEST(PropertiesTest, DuplicateNamesAreKeptAndLookupsFindTheFirst)
{
    std::unique_ptr<Properties> properties = parseProperties("a = 1\na = 2\nn x {\n}\nn x {\n}");
    EXPECT_EQ("a=1;a=2;n x{};n x{}", dump(properties.get()));
    EXPECT_STREQ("1", properties->getString("a"));
    // The dump ran the namespace cursor past the last child, which wraps it, so the next child is
    // the first again. Comparing pointers matters here: the second "n x" looks just the same.
    EXPECT_EQ(properties->getNextNamespace(), properties->getNamespace("x"));
}

TEST(PropertiesTest, ReaderReportsStreamFailures)
{
    // Fails readLine, or the seek with a given number (counted from 1).
    class FailingStream : public Stream
    {
    public:
        // A failSeek of 0 means that no seek fails, because the count below has reached 1 by the
        // first attempt.
        FailingStream(const std::string& text, bool failReadLine, int failSeek)
            : _inner(MemoryStream::create(text.data(), text.size())), _failReadLine(failReadLine), _failSeek(failSeek)
        {
        }
        bool canRead() override { return true; }
        bool canWrite() override { return false; }
        bool canSeek() override { return true; }
        void close() override { _inner->close(); }
        size_t read(void* p, size_t s, size_t n) override { return _inner->read(p, s, n); }
        char* readLine(char* s, int n) override { return _failReadLine ? nullptr : _inner->readLine(s, n); }
        size_t write(const void*, size_t, size_t) override { return 0; }
        bool eof() override { return _inner->eof(); }
        size_t length() override { return _inner->length(); }
        long position() override { return _inner->position(); }
        bool seek(long offset, int origin) override
        {
            // Every attempt is counted, including the failing one. The failing attempt never
            // reaches the inner stream, so the position stays where the reader's look-ahead left
            // it.
            return ++_seeks != _failSeek && _inner->seek(offset, origin);
        }
        bool rewind() override { return _inner->rewind(); }

    private:
        std::unique_ptr<MemoryStream> _inner;
        bool _failReadLine;
        int _failSeek;
        int _seeks = 0;
    };

    struct Case
    {
        const char* text;  // starts with a byte-order mark, so no seek is spent testing for one
        bool failReadLine;
        int failSeek;
        std::string tree;
        std::string error;
    };
    // In the second row the reader has consumed the "k" while skipping white space and cannot step
    // back, so the name becomes "ey". In the third, the key is kept with an empty value but
    // nothing after it is read. In the fourth, the namespace whose closing brace could not be
    // revisited does not appear in the tree at all. The seek numbers depend on the order in which
    // the reader seeks, so a change to its look-ahead can require new ones.
    const Case cases[] = {
        {"\xEF\xBB\xBFx = 1", true, 0, "", "readProperties -- Error reading line from file."},
        {"\xEF\xBB\xBFkey red", false, 1, "ey=red",
         "skipWhiteSpace -- Failed to seek backwards one character after skipping whitespace."},
        {"\xEF\xBB\xBFkey\nx = 1", false, 3, "key=",
         "readProperties -- Failed to seek backwards a single character after testing if the next line starts "
         "with '{'."},
        {"\xEF\xBB\xBF" "a b { }", false, 2, "",
         "readProperties -- Failed to seek back to before a '}' character in properties file."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        LogCapture log;
        FailingStream stream(c.text, c.failReadLine, c.failSeek);
        std::unique_ptr<Properties> properties(Properties::createFromStream(&stream));
        // A failure in the middle of reading still returns an object holding what was read so far;
        // dump would dereference null otherwise.
        EXPECT_EQ(c.tree, dump(properties.get()));
        EXPECT_EQ(Strings{c.error}, log.errors());
    }
}

TEST(PropertiesTest, CreateFromNullStreamFails)
{
    LogCapture log;
    EXPECT_EQ(nullptr, Properties::createFromStream(nullptr));
    EXPECT_EQ(Strings{"createFromStream -- Attempting to create a Properties object from a null stream!"},
              log.errors());
}

TEST(PropertiesTest, VariableDefinitionChangesTheOutermostAndLookupTakesTheNearest)
{
    // Definitions take effect in file order. When a defines v, the root has none yet, so the
    // variable stays in a; the root's own definition comes later. Each namespace then finds its
    // nearest one.
    std::unique_ptr<Properties> separate = parseProperties("n a\n{\n${v} = inner\n}\n${v} = outer");
    EXPECT_STREQ("outer", separate->getVariable("v"));
    EXPECT_STREQ("inner", separate->getNamespace("a")->getVariable("v"));

    // Here the root already has v when a defines it, so the root's variable is changed and a gets
    // none of its own. This is why the root also answers "changed".
    std::unique_ptr<Properties> shared = parseProperties("${v} = outer\nn a\n{\n${v} = changed\nx = ${v}\n}");
    EXPECT_STREQ("changed", shared->getVariable("v"));
    EXPECT_STREQ("changed", shared->getNamespace("a")->getString("x"));
    // A name written as ${v} is looked up as a variable, not as a property.
    EXPECT_STREQ("changed", shared->getNamespace("a")->getString("${v}"));
    EXPECT_STREQ("fallback", shared->getVariable("missing", "fallback"));
    EXPECT_STREQ("fallback", shared->getVariable(nullptr, "fallback"));

    // A null value is stored as an empty string, so the variable exists and differs from a missing
    // one.
    shared->setVariable("w", nullptr);
    EXPECT_STREQ("", shared->getVariable("w"));
}

TEST(PropertiesTest, VariableNamesLongerThan255AreIgnored)
{
    // The two lengths on either side of the limit: 255 works in both the definition and the use,
    // 256 in neither.
    for (size_t length : {255u, 256u})
    {
        LogCapture log;
        const std::string name(length, 'v');
        std::unique_ptr<Properties> properties = parseProperties("${" + name + "} = 1\nx = ${" + name + "}");
        const bool accepted = length <= 255;
        EXPECT_EQ(accepted, properties->getVariable(name.c_str()) != nullptr) << length;
        EXPECT_EQ(accepted, properties->getString("x") != nullptr) << length;
        // One warning is expected for the longer name, although it is also used as a value and
        // looked up directly: only the definition reports. The number in the message can be fixed
        // text because 256 is the only length refused here.
        EXPECT_EQ(accepted ? Strings{}
                           : Strings{"setVariable -- Variable name of 256 characters is longer than the limit of "
                                     "255; the definition is ignored."},
                  log.warnings());
    }
}

// Like ParseCase, but the tree is the one after inheritance has been applied. Properties that came
// from the base stand before those the derived namespace added.
struct InheritanceCase
{
    const char* what;
    std::string text;
    std::string tree;
    Strings errors;
};

// The error names b, not a, although a comes first: resolving a needs b, and b then asks for a,
// which is still being resolved. So b stays as read, and a goes on to inherit from that b.
const std::string CYCLE_ERROR_B =
    "applyInheritance -- Error applying inheritance: namespace 'b' inherits from 'a', which depends on it; it is "
    "left as read.";

// Makes length + 1 namespaces, each naming the next as its parent, with the only property in the
// last. longChain(2) gives a0 : a1, a1 : a2 and a plain a2, so resolving a0 must follow the whole
// chain.
std::string longChain(int length)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        text += "n a" + std::to_string(i) + " : a" + std::to_string(i + 1) + " { }\n";
    return text + "n a" + std::to_string(length) + "\n{\nend = 1\n}\n";
}

// In the row that would nest too deep, base is level 1 and holds 255 more, which just fits. Its
// contents under d, itself at level 2, would reach 2 + 255 = 257. The top-level t is needed there:
// a parent is normally sought inside the enclosing namespace, and holder has no base. In the long
// chain, a256 is the 256th parent counted from a0, so the chain is cut there, with a single
// message.
const InheritanceCase INHERITANCE_CASES[] = {
    {"properties and children of the base, overridden and extended",
     "n base\n{\na = 1\nb = 2\npass p\n{\nx = 1\n}\n}\n"
     "n derived : base\n{\nb = 3\ne = 4\npass p\n{\ny = 2\n}\n}",
     "n base{a=1;b=2;pass p{x=1}};n derived{a=1;b=3;e=4;pass p{x=1;y=2}}", {}},
    {"the base may come later in the file", "n d : b\n{\nown = 1\n}\nn b\n{\nq = 1\n}",
     "n d{q=1;own=1};n b{q=1}", {}},
    {"chains resolve from the far end", "n c : b {\n}\nn b : a\n{\ny = 2\n}\nn a\n{\nx = 1\n}",
     "n c{x=1;y=2};n b{x=1;y=2};n a{x=1}", {}},
    {"a nested parent is looked up only inside the enclosing namespace",
     "n top\n{\nm x : outer\n{\n}\n}\nn outer\n{\nq = 1\n}", "n top{m x{}};n outer{q=1}", {}},
    {"a missing parent leaves the namespace as read", "n a : nowhere\n{\nx = 1\n}", "n a{x=1}", {}},
    {"a derived value using its own variable resolves",
     "n base\n{\ncolor = red\n}\nn derived : base\n{\n${c} = blue\ncolor = ${c}\n}",
     "n base{color=red};n derived{color=blue}", {}},
    {"an unresolved override stays unresolved", "n base\n{\ncolor = red\n}\nn d : base\n{\ncolor = ${c}\n}",
     "n base{color=red};n d{color=<null>}", {}},
    {"a namespace inheriting from itself", "n a : a\n{\nx = 1\n}", "n a{x=1}",
     {"applyInheritance -- Error applying inheritance: namespace 'a' inherits from 'a', which depends on it; it "
      "is left as read."}},
    {"a cycle of two", "n a : b\n{\nx = 1\n}\nn b : a\n{\ny = 2\n}", "n a{y=2;x=1};n b{y=2}", {CYCLE_ERROR_B}},
    {"inheriting from an enclosing namespace",
     "n a : i { }\nn o : q\n{\nw = 1\nn i : o\n{\n}\n}\nn q\n{\nk = 1\n}",
     "n a{};n o{k=1;w=1;n i{}};n q{k=1}",
     {"applyInheritance -- Error applying inheritance: namespace 'i' inherits from 'o', which depends on it; it "
      "is left as read."}},
    {"inheritance that would nest too deep",
     "n t : d { }\nn holder\n{\nn d : base\n{\n}\n}\nn base\n{\n" + nested(255, "") + "}", UNCHECKED,
     {"applyInheritance -- Error applying inheritance: namespace 'd' inheriting from 'base' would nest deeper "
      "than 256 levels; it is left as read."}},
    {"a chain of parents longer than 256", longChain(300), UNCHECKED,
     {"applyInheritance -- Error applying inheritance: the chain of parents from namespace 'a256' is longer than "
      "256; it is left as read."}},
};

TEST(PropertiesTest, AppliesInheritance)
{
    for (const InheritanceCase& c : INHERITANCE_CASES)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        std::unique_ptr<Properties> properties = parseProperties(c.text);
        if (c.tree != UNCHECKED)
        {
            EXPECT_EQ(c.tree, dump(properties.get()));
        }
        // Exact comparison also shows that one refusal is reported once, not again by each
        // namespace that depends on it.
        EXPECT_EQ(c.errors, log.errors());
    }
}

// Each level holds two copies of the one before, reached through top-level
// namespaces that resolve them before their enclosing namespace does.
std::string doublingLevels(int levels)
{
    // Level 1 is a single namespace with one property, the seed that the later levels copy.
    std::string text = "n t1\n{\nx = 1\n}\n";
    for (int i = 2; i <= levels; ++i)
    {
        // For i = 2 this writes top-level z2 : a2 and y2 : b2, then t2 holding a2 : t1 and b2 :
        // t1. Level 3 copies t2 twice, so "x = 1" occurs twice in t2, four times in t3, and
        // doubles with each level, while the text grows by a few lines.
        const std::string level = std::to_string(i), previous = std::to_string(i - 1);
        text += "n z" + level + " : a" + level + " { }\nn y" + level + " : b" + level + " { }\n";
        text += "n t" + level + "\n{\nn a" + level + " : t" + previous + "\n{\n}\nn b" + level + " : t" + previous +
                "\n{\n}\n}\n";
    }
    return text;
}

// The namespace passed in counts as well, so a leaf gives 1 and a whole tree includes its root.
size_t countNamespaces(Properties* properties)
{
    size_t count = 1;
    properties->rewind();
    while (Properties* child = properties->getNextNamespace())
        count += countNamespaces(child);
    return count;
}

TEST(PropertiesTest, InheritanceCannotMultiplyTheFileWithoutBound)
{
    {
        // The block ends this capture before the second one below begins.
        LogCapture log;
        std::unique_ptr<Properties> properties = parseProperties(doublingLevels(24));
        // Unbounded, level 24 alone would hold 2^23 namespaces.
        EXPECT_LT(countNamespaces(properties.get()), size_t(1) << 20);
        // The list must not be empty, or the loop below would pass without checking anything.
        // Every message has to come from the byte budget, which shows that no other limit stopped
        // the growth first.
        const Strings errors = log.errors();
        ASSERT_FALSE(errors.empty());
        for (const std::string& error : errors)
            EXPECT_NE(std::string::npos, error.find("bytes, over the")) << error;
    }
    // A few levels stay well inside the budget.
    LogCapture log;
    // The tree is dropped at once because only the silence matters: the budget must not affect
    // ordinary use of inheritance.
    parseProperties(doublingLevels(8));
    EXPECT_EQ(Strings{}, log.errors());
}

// The bytes of names and values in a tree, as its reader sees them.
size_t textBytes(Properties* properties)
{
    // Works only on trees where every value resolves, since strlen must not be given the null of
    // an undefined variable. Variables themselves are not counted, because the property cursor
    // does not show them.
    size_t bytes = std::strlen(properties->getNamespace()) + std::strlen(properties->getId());
    properties->rewind();
    while (const char* name = properties->getNextProperty())
        bytes += std::strlen(name) + std::strlen(properties->getString());
    while (Properties* child = properties->getNextNamespace())
        bytes += textBytes(child);
    return bytes;
}

// Many small namespaces inheriting one long value: the copies are counted in
// bytes, so they stay in proportion to the file however few entries it has.
TEST(PropertiesTest, InheritanceCopiesAtMostAMultipleOfTheFilesBytes)
{
    // Ten thousand copies of 2000 bytes would make about 20 MB out of a file of about 190 KB. The
    // bound below allows ten times the file, about 1.9 MB, so it fails if the copies are counted
    // by entries instead of bytes.
    std::string text = "n base\n{\nlong = " + std::string(2000, 'x') + "\n}\n";
    for (int i = 0; i < 10000; ++i)
        text += "n d" + std::to_string(i) + " : base\n{\n}\n";
    LogCapture log;
    std::unique_ptr<Properties> properties = parseProperties(text);
    EXPECT_LT(textBytes(properties.get()), 10 * text.size());
    const Strings errors = log.errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(std::string::npos, errors.front().find("bytes, over the")) << errors.front();
    // The first ones, inside the budget, got the value.
    EXPECT_EQ(2000u, std::strlen(properties->getNamespace("d0")->getString("long")));
}

// A base is the first namespace of its id that a depth-first walk of the
// enclosing namespace meets, as the tree stands when the derived namespace is
// resolved: copies inheritance made earlier count, namespaces outside the
// enclosing one do not.
TEST(PropertiesTest, ABaseIsTheFirstOfItsIdInFileOrderAsInheritanceLeavesIt)
{
    // Bases are found by short walks until the walks of a file have cost too much, and then through an index
    // of the file: namespaces naming a missing parent make the lookups after them go through the index.
    std::string missingParents;
    // None of these finds its parent, so each lookup has to search the whole file in vain, the
    // costliest case for a walk.
    for (int i = 0; i < 100; ++i)
        missingParents += "n pad" + std::to_string(i) + " : missing\n{\n}\n";
    // The rows with "a : b" tell a copy from its source. Resolving a merges b's x into its own,
    // giving v = 1 and w = 2. When c then looks for x, a's merged one comes first in depth-first
    // order. Since b's x has no w, reading w = 2 through c proves which one was used.
    struct Row
    {
        const char* what;
        std::string text;
        const char* path; // ids from the root to the namespace looked at
        const char* key;
        const char* value; // null: no such key
    } rows[] = {
        {"a nested namespace comes before a later top-level one",
         "n holder\n{\nn x\n{\nv = nested\n}\n}\nn x\n{\nv = top\n}\nn d : x\n{\n}\n", "d", "v", "nested"},
        {"a copy made by an earlier inheritance is found, with its overrides",
         "n a : b\n{\nk x\n{\nw = 2\n}\n}\nn b\n{\nk x\n{\nv = 1\n}\n}\nn c : x\n{\n}\n", "c", "w", "2"},
        {"the copy keeps what its base gave it", "n a : b\n{\nk x\n{\nw = 2\n}\n}\nn b\n{\nk x\n{\nv = 1\n}\n}\nn c : x\n{\n}\n",
         "c", "v", "1"},
        {"a copy made while walks found the bases is in the index made after it",
         "n a : b\n{\nk x\n{\nw = 2\n}\n}\nn b\n{\nk x\n{\nv = 1\n}\n}\n" + missingParents + "n c : x\n{\n}\n", "c",
         "w", "2"},
        {"a child's base is looked for only inside its enclosing namespace",
         "n x\n{\nv = outside\n}\nn holder\n{\nn d : x\n{\n}\n}\n", "holder/d", "v", nullptr},
        {"a base defined after the namespace naming it", "n d : late\n{\n}\nn late\n{\nv = 3\n}\n", "d", "v", "3"},
        {"the enclosing namespace itself is no base",
         "n x\n{\nn inner\n{\nn d : x\n{\n}\n}\nv = self\n}\n", "x/inner/d", "v", nullptr},
    };
    for (const Row& row : rows)
    {
        // Each row runs twice, once small enough for walks and once with the padding in front, so
        // that both ways of finding a base must give the same answer.
        for (const std::string& before : {std::string(), missingParents})
        {
            SCOPED_TRACE(std::string(row.what) + (before.empty() ? "" : ", after namespaces naming a missing parent"));
            std::unique_ptr<Properties> root = parseProperties(before + row.text);
            std::string file;
            std::vector<std::string> path;
            // With nothing before the '#', the file part comes out empty and only the path is
            // used: "holder/d" becomes the ids holder and d.
            gameplay::splitPropertiesUrl(std::string("#") + row.path, &file, &path);
            Properties* space = gameplay::getPropertiesFromNamespacePath(root.get(), path);
            ASSERT_NE(space, nullptr);
            const char* value = space->getString(row.key);
            if (row.value)
            {
                ASSERT_NE(value, nullptr);
                EXPECT_STREQ(value, row.value);
            }
            else
            {
                // The value is printed only when the check fails, and then it is not null.
                EXPECT_EQ(value, nullptr) << value;
            }
        }
    }
}

// Files that grow along one shape each: the bases, variables and keys are
// found without a walk of the file or of a list for each, and the answers
// are those of the small files.
TEST(PropertiesTest, LargeFilesReadWithTheAnswersOfSmallOnes)
{
    // Large enough that a search through the file or a list for each entry would mean on the order
    // of n * n steps, over a billion, and show up as a very slow test.
    const int n = 40000;
    const auto number = [](int i) { return std::to_string(i); };
    // The text is a function so that each large input is built when its row runs instead of all at
    // once. The lambdas capture n and number by reference, which works because both outlive the
    // table. An ASSERT inside a check leaves only that lambda, so the following rows still run.
    struct Row
    {
        const char* what;
        std::function<std::string()> text;
        std::function<void(Properties*)> check;
    } rows[] = {
        {"40,000 namespaces naming a missing parent (about 1.1 MB)",
         [&] {
             std::string t;
             for (int i = 0; i < n; ++i)
                 t += "n a" + number(i) + " : missing\n{\nx = " + number(i) + "\n}\n";
             return t;
         },
         [&](Properties* p) {
             // The last namespace stands behind all the failed parent lookups; it must still be
             // read and keep its own value.
             EXPECT_STREQ(p->getNamespace(("a" + number(n - 1)).c_str())->getString("x"), number(n - 1).c_str());
         }},
        {"40,000 parents defined after their children (about 1.8 MB)",
         [&] {
             std::string t;
             for (int i = 0; i < n; ++i)
                 t += "n c" + number(i) + " : p" + number(i) + "\n{\n}\n";
             for (int i = 0; i < n; ++i)
                 t += "n p" + number(i) + "\n{\nx = " + number(i) + "\n}\n";
             return t;
         },
         [&](Properties* p) {
             // Samples from the start, middle and end are enough here: a wrong pairing of child
             // and parent would show as a wrong number.
             for (int i : {0, n / 2, n - 1})
                 EXPECT_STREQ(p->getNamespace(("c" + number(i)).c_str())->getString("x"), number(i).c_str());
         }},
        {"a derived namespace overriding 40,000 keys (about 0.9 MB)",
         [&] {
             std::string t = "n base\n{\n";
             for (int i = 0; i < n; ++i)
                 t += "k" + number(i) + " = a\n";
             t += "extra = e\n}\nn d : base\n{\n";
             // The overrides run backwards, k39999 down to k0, so the merged order can only match
             // the check if the base's order is kept. It also means that the next key is never
             // found just after the previous one.
             for (int i = n - 1; i >= 0; --i)
                 t += "k" + number(i) + " = b" + number(i) + "\n";
             return t + "own = o\n}\n";
         },
         [&](Properties* p) {
             Properties* d = p->getNamespace("d");
             // The base's order, its values overridden in place, then the keys only d has.
             d->rewind();
             for (int i = 0; i < n; ++i)
                 ASSERT_STREQ(d->getNextProperty(), ("k" + number(i)).c_str());
             EXPECT_STREQ(d->getNextProperty(), "extra");
             EXPECT_STREQ(d->getNextProperty(), "own");
             EXPECT_EQ(d->getNextProperty(), nullptr);
             EXPECT_STREQ(d->getString("k7"), "b7");
         }},
        {"40,000 variables used by 40,000 keys (about 1.4 MB)",
         [&] {
             std::string t;
             for (int i = 0; i < n; ++i)
                 t += "${v" + number(i) + "} = " + number(i) + "\n";
             for (int i = 0; i < n; ++i)
                 t += "k" + number(i) + " = ${v" + number(i) + "}\n";
             return t;
         },
         [&](Properties* p) {
             // Each read takes two lookups, one for the key and one for the variable its value
             // names.
             for (int i = 0; i < n; ++i)
                 ASSERT_STREQ(p->getString(("k" + number(i)).c_str()), number(i).c_str());
         }},
        {"40,000 keys of one namespace read by name, one name twice (about 1 MB)",
         [&] {
             std::string t = "n one\n{\n";
             for (int i = 0; i < n; ++i)
                 t += "key" + number(i) + " = value" + number(i) + "\n";
             // The repeated key5 comes last, so an index that let later entries replace earlier
             // ones would answer "second" instead of "value5".
             return t + "key5 = second\n}\n";
         },
         [&](Properties* p) {
             Properties* one = p->getNamespace("one");
             for (int i = 0; i < n; ++i)
                 ASSERT_STREQ(one->getString(("key" + number(i)).c_str()), ("value" + number(i)).c_str());
             EXPECT_STREQ(one->getString("key5"), "value5");
             // The keys end at key39999, so this name is one past the last and must be a miss.
             EXPECT_FALSE(one->exists("key40000"));
             // A key set after the reads is found by the next one.
             one->setString("late", "1");
             EXPECT_STREQ(one->getString("late"), "1");
         }},
        {"40,000 child namespaces of one namespace, each found by id, by path and from the root (about 1.1 MB)",
         [&] {
             std::string t = "n big\n{\n";
             for (int i = 0; i < n; ++i)
                 t += "item c" + number(i) + "\n{\nkey = " + number(i) + "\n}\n";
             return t + "}\n";
         },
         [&](Properties* p) {
             Properties* big = p->getNamespace("big");
             for (int i = 0; i < n; ++i)
             {
                 const std::string id = "c" + number(i);
                 // Both flags are off: match by id, among the direct children only. The two
                 // lookups below must reach the same object from the root, one by searching the
                 // sub-tree and one by following the path.
                 Properties* child = big->getNamespace(id.c_str(), false, false);
                 ASSERT_NE(child, nullptr) << id;
                 ASSERT_STREQ(child->getString("key"), number(i).c_str());
                 ASSERT_EQ(p->getNamespace(id.c_str()), child) << id;
                 ASSERT_EQ(gameplay::getPropertiesFromNamespacePath(p, {"big", id}), child) << id;
             }
             // By kind, all 40,000 children match and the first one wins.
             EXPECT_STREQ(big->getNamespace("item", true, false)->getId(), "c0");
             // Here "key" names a property in each child, and a property must not be found as a
             // namespace.
             EXPECT_EQ(big->getNamespace("key", true), nullptr);
         }},
        {"a derived namespace merging 20,000 children into its base's (about 0.9 MB)",
         [&] {
             std::string t = "n base\n{\n";
             for (int i = 0; i < n / 2; ++i)
                 t += "pass p" + number(i) + "\n{\nx = 1\n}\n";
             t += "}\nn d : base\n{\n";
             for (int i = 0; i < n / 2; ++i)
                 t += "pass p" + number(i) + "\n{\ny = 2\n}\n";
             // Both namespaces named new are absent from the base. The first is appended to the
             // merged children, and the second then finds it there.
             return t + "pass new\n{\n}\npass new\n{\nz = 3\n}\n}\n";
         },
         [&](Properties* p) {
             Properties* d = p->getNamespace("d");
             Properties* last = d->getNamespace(("p" + number(n / 2 - 1)).c_str());
             // Having both x and y proves a merge: x exists only in the base's child and y only in
             // the derived one.
             EXPECT_STREQ(last->getString("x"), "1");
             EXPECT_STREQ(last->getString("y"), "2");
             // The second "new" merges into the copy of the first.
             int children = 0;
             d->rewind();
             while (d->getNextNamespace())
                 ++children;
             // The 20,000 shared children plus a single "new".
             EXPECT_EQ(children, n / 2 + 1);
             EXPECT_STREQ(d->getNamespace("new")->getString("z"), "3");
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        LogCapture log;
        std::unique_ptr<Properties> properties = parseProperties(row.text());
        ASSERT_NE(properties, nullptr);
        // The first error is read only if the check fails, and then the list is not empty.
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
        row.check(properties.get());
    }
}

TEST(PropertiesTest, CopiedChildrenLinkToTheirNewParent)
{
    // A variable of derived must reach the children derived got from base.
    std::unique_ptr<Properties> properties =
        parseProperties("n base\n{\npass p\n{\nx = ${v}\n}\n}\nn derived : base\n{\n${v} = 7\n}");
    Properties* pass = properties->getNamespace("derived")->getNamespace("p");
    ASSERT_NE(nullptr, pass);
    EXPECT_STREQ("7", pass->getString("x"));
    // In the base nothing defines v, so the original child still reads as missing. The value is
    // looked up through the parents when it is read, not fixed when the child is copied.
    EXPECT_EQ(nullptr, properties->getNamespace("base")->getNamespace("p")->getString("x"));
}

TEST(PropertiesTest, SplitsUrls)
{
    struct Case
    {
        std::string url;
        std::string file;
        Strings path;
    };
    // The last '#' separates the two parts, so "x#y#a" keeps "x#y" as the file. Without a '#' the
    // path is empty and means the whole file, while "f#" gives one empty id, which selects a
    // namespace that has no id.
    const Case cases[] = {
        {"res/a.material", "res/a.material", {}},
        {"f#a/b", "f", {"a", "b"}},
        {"f#a//b", "f", {"a", "", "b"}},
        {"f#", "f", {""}},
        {"x#y#a", "x#y", {"a"}},
    };
    for (const Case& c : cases)
    {
        std::string file;
        Strings path;
        gameplay::splitPropertiesUrl(c.url, &file, &path);
        EXPECT_EQ(c.file, file) << c.url;
        EXPECT_EQ(c.path, path) << c.url;
    }
}

class PropertiesFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Holds a variable used at two levels, a namespace with nested children, and a last one
        // without an id, so that the urls below can select each of them.
        dir.write("res/f.txt",
                  "${v} = 1\ntop = ${v}\n"
                  "n a\n{\nx = ${v}\nk first { }\nk b\n{\ny = 2\n}\n}\n"
                  "n\n{\nnoId = 1\n}\n");
    }
    TempDir dir;
};

TEST_F(PropertiesFileTest, CreateSelectsNamespacesByUrl)
{
    struct Case
    {
        const char* url;
        std::string tree;
    };
    // The same x reads as 1 in the first row and as missing in the last, because v belongs to the
    // root, which is not part of the selected namespace.
    const Case cases[] = {
        {"res/f.txt", "top=1;n a{x=1;k first{};k b{y=2}};n{noId=1}"},
        {"res/f.txt#a/b", "y=2"},
        {"res/f.txt#", "noId=1"},
        // Detached: no variables come along, so x reads as missing.
        {"res/f.txt#a", "x=<null>;k first{};k b{y=2}"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        std::unique_ptr<Properties> properties(Properties::create(c.url));
        ASSERT_NE(nullptr, properties) << c.url;
        EXPECT_EQ(c.tree, dump(properties.get())) << c.url;
        // Nothing may be logged at any level when a url resolves.
        EXPECT_EQ("", log.text()) << c.url;
    }

    // The detached namespace keeps its own kind and id, though its link to the root's variables is
    // gone.
    std::unique_ptr<Properties> a(Properties::create("res/f.txt#a"));
    EXPECT_STREQ("n", a->getNamespace());
    EXPECT_STREQ("a", a->getId());
    EXPECT_EQ(nullptr, a->getVariable("v"));
}

// The reader's limit messages cannot name the file; create adds one line that does.
TEST_F(PropertiesFileTest, CreateNamesAFileThatGoesPastTheLimits)
{
    // The placeholder is replaced by hand below; the string is never passed to a formatter.
    const std::string fileError = "create -- File 'res/%s' goes past the property reader's limits; what lies past "
                                  "them is left out or left as read.";
    struct Case
    {
        const char* file;
        std::string text;
    };
    // One file for each limit: nesting depth, length of a parent chain, and bytes copied by
    // inheritance.
    const Case cases[] = {{"deep.txt", nested(300, "x = 1")}, {"chain.txt", longChain(300)},
                          {"doubling.txt", doublingLevels(24)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        dir.write(std::string("res/") + c.file, c.text);
        LogCapture log;
        std::unique_ptr<Properties> properties(Properties::create((std::string("res/") + c.file).c_str()));
        ASSERT_NE(nullptr, properties);
        ASSERT_FALSE(log.errors().empty());
        std::string expected = fileError;
        expected.replace(expected.find("%s"), 2, c.file);
        // The reader reports first and create adds its line afterwards, so the line with the file
        // name has to be the last one.
        EXPECT_EQ(expected, log.errors().back());
    }

    LogCapture log;
    // A file within the limits must not get the extra line.
    std::unique_ptr<Properties> fine(Properties::create("res/f.txt"));
    EXPECT_EQ(Strings{}, log.errors());
}

TEST_F(PropertiesFileTest, CreateReportsFailures)
{
    struct Case
    {
        const char* url;
        Strings errors;
        Strings warnings;
    };
    // An empty url is reported as an error, while a missing file or namespace is a warning. The
    // last row gives two warnings: the path lookup reports first, then create adds the full url.
    const Case cases[] = {
        {nullptr, {"create -- Attempting to create a Properties object from an empty URL!"}, {}},
        {"", {"create -- Attempting to create a Properties object from an empty URL!"}, {}},
        {"res/missing.txt", {}, {"create -- Failed to open file 'res/missing.txt'."}},
        {"res/f.txt#a/nope",
         {},
         {"getPropertiesFromNamespacePath -- Failed to load properties object from url.",
          "create -- Failed to load properties from url 'res/f.txt#a/nope'."}},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(nullptr, Properties::create(c.url));
        EXPECT_EQ(c.errors, log.errors());
        EXPECT_EQ(c.warnings, log.warnings());
    }
}

TEST(PropertiesTest, CursorsWrapAround)
{
    std::unique_ptr<Properties> properties = parseProperties("p = 1\nq = 2\nn a { }\nn b { }");
    // Before the first getNextProperty there is no current property: reading it gives null or the
    // given default, and setting it is refused.
    EXPECT_EQ(nullptr, properties->getString(nullptr));
    EXPECT_STREQ("none", properties->getString(nullptr, "none"));
    EXPECT_FALSE(properties->setString(nullptr, "x"));

    EXPECT_STREQ("a", properties->getNextNamespace()->getId());
    EXPECT_STREQ("b", properties->getNextNamespace()->getId());
    // Null marks the end once and resets the cursor, so the following call starts again with a. A
    // loop that runs until null can therefore be repeated without a rewind.
    EXPECT_EQ(nullptr, properties->getNextNamespace());
    EXPECT_STREQ("a", properties->getNextNamespace()->getId());

    // Properties have a cursor of their own, which walking the namespaces did not move.
    EXPECT_STREQ("p", properties->getNextProperty());
    // A null name sets the current property. The cursor stays on p, so the read below sees the new
    // value and the next step leads to q.
    EXPECT_TRUE(properties->setString(nullptr, "changed"));
    EXPECT_STREQ("changed", properties->getString());
    EXPECT_STREQ("q", properties->getNextProperty());
    EXPECT_EQ(nullptr, properties->getNextProperty());
    EXPECT_STREQ("none", properties->getString(nullptr, "none"));
    EXPECT_STREQ("p", properties->getNextProperty());

    // The namespace cursor stood on a and the property cursor on p; without the rewind, b and q
    // would follow.
    properties->rewind();
    EXPECT_STREQ("a", properties->getNextNamespace()->getId());
    EXPECT_STREQ("p", properties->getNextProperty());
}

TEST(PropertiesTest, GetNamespaceSearchesDepthFirst)
{
    // Two namespaces have the id t: an empty one inside x, and a later top-level one holding
    // "here".
    std::unique_ptr<Properties> properties = parseProperties("k x\n{\nm t\n{\n}\n}\nm t\n{\nhere = 1\n}\nm u { }");
    // The recursive search enters x before it looks at the next top-level child, so it finds the
    // empty t and the default comes back. Without recursion the nested one is passed over.
    EXPECT_STREQ("", properties->getNamespace("t")->getString("here", ""));
    EXPECT_STREQ("1", properties->getNamespace("t", false, false)->getString("here"));
    EXPECT_STREQ("t", properties->getNamespace("m", true)->getId());
    EXPECT_STREQ("x", properties->getNamespace("k", true, false)->getId());
    // Here m is a kind, not an id, so a search by id finds nothing.
    EXPECT_EQ(nullptr, properties->getNamespace("m", false));
    EXPECT_EQ(nullptr, properties->getNamespace(nullptr));
}

namespace
{

// Collects the children first so that a caller can use their cursors, or this namespace's, while
// going through the list. The pointers belong to the tree and are valid only as long as it is; the
// cursor ends up wrapped to the start.
std::vector<Properties*> childrenOf(Properties* properties)
{
    std::vector<Properties*> children;
    properties->rewind();
    while (Properties* child = properties->getNextNamespace())
        children.push_back(child);
    return children;
}

// getNamespace as a plain walk: the first child whose id (or kind word)
// matches, each child's sub-tree searched before the next child with recurse.
Properties* walkFor(Properties* scope, const std::string& key, bool byName, bool recurse)
{
    for (Properties* child : childrenOf(scope))
    {
        // Comparing with a std::string compares the text, not the addresses of the two strings.
        if ((byName ? child->getNamespace() : child->getId()) == key)
            return child;
        // A child's descendants are searched before its next sibling, so a nested match wins over
        // a later one at this level.
        if (Properties* found = recurse ? walkFor(child, key, byName, true) : nullptr)
            return found;
    }
    return nullptr;
}

// Lists the namespace itself and everything below it, with the kind and id of each as search keys.
// Keys repeat and can be empty, so lookups for a missing id are covered too.
void collect(Properties* scope, std::vector<Properties*>* spaces, std::vector<std::string>* keys)
{
    spaces->push_back(scope);
    keys->push_back(scope->getNamespace());
    keys->push_back(scope->getId());
    for (Properties* child : childrenOf(scope))
        collect(child, spaces, keys);
}

}

// Lookups in trees large enough to be indexed answer as a walk does, from
// every namespace, for every id and kind word, with and without recursion;
// a url path takes the first child of each id and leaves the cursor after it.
TEST(PropertiesTest, LookupsInLargeTreesAnswerAsAWalk)
{
    // Joins the lines made for 0 up to count - 1; each row of the table is put together from such
    // runs.
    const auto many = [](int count, auto line) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += line(i);
        return text;
    };
    const auto number = [](int i) { return std::to_string(i); };
    struct Row
    {
        const char* what;
        std::string text;
    } rows[] = {
        {"40 children repeating four kinds and ten ids, every third holding two of the ids again",
         "n top\n{\n" + many(40, [&](int i) {
             // For i = 0 this puts an i5 inside the first child, ahead of the sixth child, whose
             // own id is i5. A recursive search from top must return the nested one and a plain
             // search the sixth child. The second inner namespace has no id.
             const std::string inner = i % 3 == 0 ? "m i" + number((i + 5) % 10) + "\n{\n}\nm\n{\n}\n" : "";
             return "k" + number(i % 4) + " i" + number(i % 10) + "\n{\n" + inner + "}\n";
         }) + "}\n"},
        {"a chain of 30 levels in the first child, its ids used again at the top level",
         "n first\n{\n" + many(30, [&](int i) { return "c l" + number(i) + "\n{\n"; }) +
             many(30, [](int) { return std::string("}\n"); }) + "}\n" +
             many(20, [&](int i) { return "t l" + number(i * 2) + "\n{\n}\n"; })},
        {"children inheritance rewrote: copies of a base's 20 passes, overrides merged and appended",
         "n base\n{\n" +
             many(20, [&](int i) { return "pass p" + number(i) + "\n{\nx = 1\nstate s" + number(i) + "\n{\n}\n}\n"; }) +
             "}\nn derived : base\n{\npass p3\n{\nstate extra\n{\n}\n}\npass q\n{\n}\npass p7\n{\n}\n}\n" +
             many(20, [&](int i) { return "pass p" + number(19 - i) + "\n{\n}\n"; }) + "n late : derived\n{\n}\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::unique_ptr<Properties> root = parseProperties(row.text);
        ASSERT_NE(root, nullptr);
        std::vector<Properties*> spaces;
        // The first key occurs in none of the trees, so misses are compared as well.
        std::vector<std::string> keys{"absent"};
        collect(root.get(), &spaces, &keys);
        // Each namespace serves as the starting point, because an index must answer for any
        // sub-tree and not just for the root. The reference walk moves the cursors as it goes, so
        // lookups cannot count on where those stand.
        for (Properties* scope : spaces)
        {
            for (const std::string& key : keys)
            {
                for (const bool byName : {false, true})
                {
                    for (const bool recurse : {false, true})
                    {
                        // Pointers are compared, since many of these namespaces have the same kind
                        // and id.
                        ASSERT_EQ(scope->getNamespace(key.c_str(), byName, recurse), walkFor(scope, key, byName, recurse))
                            << "in " << scope->getNamespace() << " " << scope->getId() << ": " << key
                            << (byName ? " by kind" : " by id") << (recurse ? ", recursive" : "");
                    }
                }
                // A path of one id must behave as a search by id without recursion.
                Properties* first = walkFor(scope, key, false, false);
                // A path that leads nowhere logs a warning, and this happens for many of the keys;
                // the capture takes them.
                LogCapture log;
                ASSERT_EQ(gameplay::getPropertiesFromNamespacePath(scope, {key}), first) << key;
                if (!first)
                    continue;
                const std::vector<Properties*> children = childrenOf(scope);
                // Collecting the children has just moved the cursor, so the lookup is repeated to
                // place it again before the check.
                gameplay::getPropertiesFromNamespacePath(scope, {key});
                const size_t at = std::find(children.begin(), children.end(), first) - children.begin();
                // The cursor must stand right after the namespace found: the next call gives its
                // following sibling, or null if it was the last child.
                EXPECT_EQ(scope->getNextNamespace(), at + 1 < children.size() ? children[at + 1] : nullptr) << key;
            }
        }
    }
}

TEST(PropertiesTest, StringsSetExistAndStayValid)
{
    std::unique_ptr<Properties> properties = parseProperties("a = 1");
    // The pointer is kept across the additions and read afterwards. It is not used once "a" itself
    // is given a new value further down.
    const char* a = properties->getString("a");
    // Appending many properties must not move the text already handed out.
    for (int i = 0; i < 100; ++i)
        properties->setString(("n" + std::to_string(i)).c_str(), "v");
    EXPECT_STREQ("1", a);

    // A null value is stored as an empty string and counts as success, so "b" is present and not
    // missing.
    EXPECT_TRUE(properties->setString("b", nullptr));
    EXPECT_STREQ("", properties->getString("b"));
    EXPECT_TRUE(properties->setString("a", "2"));
    EXPECT_STREQ("2", properties->getString("a"));
    // Setting a name of this form creates an ordinary property, which exists confirms. Reading it
    // still goes to the variables, where v is not defined, so the stored text cannot be reached by
    // that name.
    EXPECT_TRUE(properties->setString("${v}", "plain"));
    EXPECT_TRUE(properties->exists("${v}"));
    EXPECT_EQ(nullptr, properties->getString("${v}"));
    EXPECT_FALSE(properties->exists(nullptr));
    EXPECT_FALSE(properties->exists("zz"));
    EXPECT_STREQ("d", properties->getString("zz", "d"));
}

TEST(PropertiesTest, CopyIsDeepWithoutVariables)
{
    std::unique_ptr<Properties> source = parseProperties("${v} = 1\nn a\n{\nx = 2\nm b\n{\ny = ${v}\n}\n}");
    Properties* a = source->getNamespace("a");
    // Puts the source's cursor on x, to show below that a copy starts without a current property.
    a->getNextProperty();
    Properties copy(*a);
    EXPECT_EQ(nullptr, copy.getString());
    // The y in the nested copy still resolves to 1: the copy has no variables of its own but
    // continues to look in source, which therefore has to live as long as such values are read.
    EXPECT_EQ("x=2;m b{y=1}", dump(&copy));
    // Changing the copy must leave the original alone, which shows that the properties are not
    // shared.
    copy.setString("x", "changed");
    EXPECT_STREQ("2", a->getString("x"));

    Properties root(*source);
    // The variable was defined in the namespace being copied, and variables are left behind.
    // Nothing above the copied root can supply v, so y reads as missing here.
    EXPECT_EQ(nullptr, root.getVariable("v"));
    EXPECT_EQ("n a{x=2;m b{y=<null>}}", dump(&root));
}

/*
 * Checks how values stored as text in a Properties namespace come out through its typed getters
 * and static parse functions. Each test parses a small text, or for paths loads a file from a
 * temporary directory, reads values back and compares both the results and the captured log. Two
 * outcomes are kept apart throughout: a name with no value quietly gives a default or a failure,
 * while text that cannot be read as the requested number, vector, matrix, rotation or color also
 * logs a message. Output variables are often filled with other values first, so a reset on failure
 * can be told from an untouched variable.
 */
#include "core/Properties.h"
#include "core/MemoryStream.h"

#include "LogCapture.h"
#include "PropertiesText.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using gameplay::Matrix;
using gameplay::MemoryStream;
using gameplay::Properties;
using gameplay::Quaternion;
using gameplay::Vector2;
using gameplay::Vector3;
using gameplay::Vector4;
using gameplay::test::LogCapture;
using gameplay::test::TempDir;
using Strings = std::vector<std::string>;

namespace
{

using gameplay::test::parseProperties;

// One property "v = <value>" in a fresh namespace.
std::unique_ptr<Properties> single(const std::string& value)
{
    // The value always lands under "v", so single("12") parses "v = 12" and a lookup of another
    // name exercises the missing case.
    return parseProperties("v = " + value + "\n");
}

// The type follows from the form of the text, not from what a getter could read. A number is an
// optional minus, digits and at most one point, and must start with a digit after the sign, so
// "1." counts but ".5", "+1" and "1e5" are strings. Comma-separated text goes by its count of
// parts: "a,b,c,d" is still VECTOR4, and five parts fall back to STRING.
TEST(PropertiesValuesTest, TypeByShape)
{
    struct Case
    {
        const char* value;
        Properties::Type type;
    } cases[] = {
        {"-3.5", Properties::NUMBER}, {"12", Properties::NUMBER}, {"1.", Properties::NUMBER},
        {".5", Properties::STRING}, {"+1", Properties::STRING}, {"1e5", Properties::STRING},
        {"-", Properties::STRING}, {"1.2.3", Properties::STRING}, {"red", Properties::STRING},
        {"1,2", Properties::VECTOR2}, {"1,2,3", Properties::VECTOR3}, {"a,b,c,d", Properties::VECTOR4},
        {"1,2,3,4,5", Properties::STRING},
        {"1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1", Properties::MATRIX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, single(c.value)->getType("v")) << c.value;
    EXPECT_EQ(Properties::NONE, single("1")->getType("missing"));
}

// Only the exact lowercase text "true" reads as true; any other value present, even "1" or "True",
// reads as false.
TEST(PropertiesValuesTest, Bool)
{
    struct Case
    {
        const char* value;
        bool expected;
    } cases[] = {{"true", true}, {"True", false}, {"TRUE", false}, {"1", false}, {"yes", false}, {"false", false}};
    // The default passed is the opposite of the expected result, so a getter that fell back to its
    // default for a present value would fail every row.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, single(c.value)->getBool("v", !c.expected)) << c.value;
    EXPECT_TRUE(single("x")->getBool("missing", true));
    EXPECT_FALSE(single("x")->getBool("missing"));
}

TEST(PropertiesValuesTest, Numbers)
{
    // Getters read the leading number and ignore the rest, so "7abc" gives 7 and "3.7" gives 3 as
    // an integer. "+5" reads as 5 here although getType calls such text a string. The long column
    // relies on a 64-bit long, since 99999999999 does not fit in 32 bits.
    struct Case
    {
        const char* value;
        int asInt;
        long asLong;
        float asFloat;
    } cases[] = {
        {"7abc", 7, 7, 7.0f},
        {"3.7", 3, 3, 3.7f},
        {"  -12", -12, -12, -12.0f},
        {"+5", 5, 5, 5.0f},
        // Out-of-range integers clamp instead of being undefined.
        {"99999999999", INT_MAX, 99999999999L, 99999999999.0f},
        {"-99999999999", INT_MIN, -99999999999L, -99999999999.0f},
        {"99999999999999999999", INT_MAX, LONG_MAX, 99999999999999999999.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // A fresh capture for each row ties any unexpected message to the value named in the
        // trace.
        LogCapture log;
        auto p = single(c.value);
        EXPECT_EQ(c.asInt, p->getInt("v"));
        EXPECT_EQ(c.asLong, p->getLong("v"));
        EXPECT_FLOAT_EQ(c.asFloat, p->getFloat("v"));
        EXPECT_TRUE(log.messages().empty());
    }

    // A missing name gives zero from all three getters without a message, unlike text that holds
    // no number.
    LogCapture log;
    auto missing = single("1");
    EXPECT_EQ(0, missing->getInt("none"));
    EXPECT_EQ(0, missing->getLong("none"));
    EXPECT_EQ(0.0f, missing->getFloat("none"));
    EXPECT_TRUE(log.messages().empty());
}

TEST(PropertiesValuesTest, UnreadableNumbersLogUnderTheGetterName)
{
    LogCapture log;
    auto p = parseProperties("count = abc\n");
    EXPECT_EQ(0, p->getInt("count"));
    EXPECT_EQ(0, p->getLong("count"));
    EXPECT_EQ(0.0f, p->getFloat("count"));
    // Errors are compared in call order, so the three getter calls above must stay in this
    // sequence.
    EXPECT_EQ((Strings{"getInt -- Error attempting to parse property 'count' as an integer.",
                       "getLong -- Error attempting to parse property 'count' as a long integer.",
                       "getFloat -- Error attempting to parse property 'count' as a float."}),
              log.errors());
}

TEST(PropertiesValuesTest, CursorPropertyNamesTheError)
{
    LogCapture log;
    auto p = parseProperties("first = 1\nsecond = x\n");
    // A getter called without a name reads the property the cursor stands on, so getNextProperty
    // must come first. The second step moves on to "second", and the error must carry that name
    // although the caller gave none.
    p->getNextProperty();
    EXPECT_EQ(1, p->getInt());
    p->getNextProperty();
    EXPECT_EQ(0, p->getInt());
    EXPECT_EQ(Strings{"getInt -- Error attempting to parse property 'second' as an integer."}, log.errors());
}

TEST(PropertiesValuesTest, Matrix)
{
    LogCapture log;
    auto p = parseProperties("m = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n"
                   "bad = 1,2,3\n");
    Matrix m;
    ASSERT_TRUE(p->getMatrix("m", &m));
    // Storage order: the 13th to 15th numbers are the translation.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(float(i + 1), m.m[i]);

    // The matrix still holds 1 to 16 from the successful read, so an identity here proves the
    // failed call overwrote it.
    EXPECT_FALSE(p->getMatrix("bad", &m));
    EXPECT_TRUE(m.isIdentity());
    EXPECT_EQ(Strings{"getMatrix -- Error attempting to parse property 'bad' as a matrix."}, log.errors());

    // Spoils the identity left by the previous failure, otherwise the next check would pass even
    // if a missing name left the output alone.
    m.m[3] = 9.0f;
    EXPECT_FALSE(p->getMatrix("missing", &m));
    EXPECT_TRUE(m.isIdentity());
    // The count stays at one, the error for "bad", because a missing matrix resets the output
    // without logging.
    EXPECT_EQ(1u, log.errors().size());
}

TEST(PropertiesValuesTest, Vectors)
{
    LogCapture log;
    auto p = parseProperties("scale = 1,2,3\nspaced = 1 , 2 , 3\nleading = 1, 2, 3\n");
    Vector3 v3;
    EXPECT_TRUE(p->getVector3("scale", &v3));
    EXPECT_EQ(Vector3(1, 2, 3), v3);
    Vector2 v2;
    // Surplus components are ignored: reading "1,2,3" as two dimensions gives (1, 2). Too few
    // components is a failure, as the four-dimensional read further down shows.
    EXPECT_TRUE(p->getVector2("scale", &v2));
    EXPECT_EQ(Vector2(1, 2), v2);
    // Blanks before a number are skipped, blanks before a comma are not.
    EXPECT_TRUE(p->getVector3("leading", &v3));
    EXPECT_EQ(Vector3(1, 2, 3), v3);
    EXPECT_TRUE(log.messages().empty());

    EXPECT_FALSE(p->getVector3("spaced", &v3));
    EXPECT_EQ(Vector3::zero(), v3);
    Vector4 v4(9, 9, 9, 9);
    EXPECT_FALSE(p->getVector4("scale", &v4));
    EXPECT_EQ(Vector4::zero(), v4);
    // These warnings quote the value text and name the parse function rather than the getter and
    // the property.
    EXPECT_EQ((Strings{"parseVector3 -- Error attempting to parse property as a three-dimensional vector: 1 , 2 , 3",
                       "parseVector4 -- Error attempting to parse property as a four-dimensional vector: 1,2,3"}),
              log.warnings());

    // A missing value is silent; a null output still reports the result.
    log.clear();
    EXPECT_FALSE(p->getVector2("missing", &v2));
    EXPECT_EQ(Vector2::zero(), v2);
    EXPECT_TRUE(p->getVector3("scale", nullptr));
    EXPECT_FALSE(Properties::parseVector2("oops", nullptr));
    EXPECT_EQ(Strings{"parseVector2 -- Error attempting to parse property as a two-dimensional vector: oops"},
              log.warnings());
}

TEST(PropertiesValuesTest, AxisAngle)
{
    LogCapture log;
    auto p = parseProperties("r = 0,0,2,90\nbad = 0,0,1\n");
    Quaternion q;
    // The axis (0, 0, 2) is normalized and the angle taken in degrees. Half of 90 is 45, so z is
    // sin 45 and w is cos 45, both sqrt(0.5) or about 0.707; without normalizing, z would be about
    // 1.414.
    ASSERT_TRUE(p->getQuaternionFromAxisAngle("r", &q));
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(0.0f, q.x, 1e-6f);
    EXPECT_NEAR(0.0f, q.y, 1e-6f);
    EXPECT_NEAR(half, q.z, 1e-6f);
    EXPECT_NEAR(half, q.w, 1e-6f);

    // A non-identity start shows that failure resets the rotation to identity, where vectors reset
    // to zero.
    q = Quaternion(1, 2, 3, 4);
    EXPECT_FALSE(p->getQuaternionFromAxisAngle("bad", &q));
    EXPECT_TRUE(q.isIdentity());
    EXPECT_EQ(Strings{"parseAxisAngle -- Error attempting to parse property as an axis-angle rotation: 0,0,1"},
              log.warnings());

    q = Quaternion(1, 2, 3, 4);
    EXPECT_FALSE(Properties::parseAxisAngle(nullptr, &q));
    EXPECT_TRUE(q.isIdentity());
}

TEST(PropertiesValuesTest, Colors)
{
    // Each value is read both as RGB, which needs "#" and six characters, and as RGBA, which needs
    // eight. The "not specified as a color string" wording marks a wrong prefix or length; the
    // shorter message means the form fits but no hex digits could be read. Reading stops at the
    // first bad digit, so "#12zz34" yields 0x12, which is 18 in the lowest byte, blue. A null
    // warning means none is expected.
    struct Case
    {
        const char* value;
        bool rgbParsed;
        Vector3 rgb;
        const char* rgbWarning;
        bool rgbaParsed;
        Vector4 rgba;
        const char* rgbaWarning;
    } cases[] = {
        {"#FF8000", true, Vector3(1, 128 / 255.0f, 0), nullptr, false, Vector4::zero(),
         "parseColor -- Error attempting to parse property as an RGBA color (not specified as a color string): #FF8000"},
        {"#12zz34", true, Vector3(0, 0, 18 / 255.0f), nullptr, false, Vector4::zero(),
         "parseColor -- Error attempting to parse property as an RGBA color (not specified as a color string): #12zz34"},
        {"#FF000080", false, Vector3::zero(),
         "parseColor -- Error attempting to parse property as an RGB color (not specified as a color string): #FF000080",
         true, Vector4(1, 0, 0, 128 / 255.0f), nullptr},
        {"#zzzzzz", false, Vector3::zero(), "parseColor -- Error attempting to parse property as an RGB color: #zzzzzz",
         false, Vector4::zero(),
         "parseColor -- Error attempting to parse property as an RGBA color (not specified as a color string): #zzzzzz"},
        {"#zzzzzzzz", false, Vector3::zero(),
         "parseColor -- Error attempting to parse property as an RGB color (not specified as a color string): #zzzzzzzz",
         false, Vector4::zero(), "parseColor -- Error attempting to parse property as an RGBA color: #zzzzzzzz"},
        {"FF8000", false, Vector3::zero(),
         "parseColor -- Error attempting to parse property as an RGB color (not specified as a color string): FF8000",
         false, Vector4::zero(),
         "parseColor -- Error attempting to parse property as an RGBA color (not specified as a color string): FF8000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        auto p = single(c.value);
        // Capturing starts after parsing, so only messages from the two color reads are compared.
        LogCapture log;
        Vector3 rgb(9, 9, 9);
        EXPECT_EQ(c.rgbParsed, p->getColor("v", &rgb));
        EXPECT_EQ(c.rgb, rgb);
        Vector4 rgba(9, 9, 9, 9);
        EXPECT_EQ(c.rgbaParsed, p->getColor("v", &rgba));
        EXPECT_EQ(c.rgba, rgba);
        // The RGB warning goes first because the RGB read runs first; the type of the output
        // pointer selects the overload.
        Strings expected;
        if (c.rgbWarning)
            expected.push_back(c.rgbWarning);
        if (c.rgbaWarning)
            expected.push_back(c.rgbaWarning);
        EXPECT_EQ(expected, log.warnings());
    }

    LogCapture log;
    Vector3 rgb(9, 9, 9);
    // Null text resets the color to zero but, unlike malformed text, logs nothing.
    EXPECT_FALSE(Properties::parseColor(nullptr, &rgb));
    EXPECT_EQ(Vector3::zero(), rgb);
    EXPECT_TRUE(log.messages().empty());
}

TEST(PropertiesValuesTest, VariableValuesReadThroughTypedGetters)
{
    // References are replaced by the variable's value before a getter interprets it, so "${size}"
    // reads as the vector (4, 5). The variable itself can also be looked up by its full "${n}"
    // name.
    auto p = parseProperties("${size} = 4,5\n${n} = 42\nscale = ${size}\ncount = ${n}\nmissing = ${none}\n");
    Vector2 v;
    EXPECT_TRUE(p->getVector2("scale", &v));
    EXPECT_EQ(Vector2(4, 5), v);
    EXPECT_EQ(42, p->getInt("count"));
    EXPECT_EQ(Properties::NUMBER, p->getType("${n}"));
    // An undefined variable reads as a missing value: no error.
    LogCapture log;
    EXPECT_EQ(Properties::NONE, p->getType("missing"));
    EXPECT_EQ(0, p->getInt("missing"));
    EXPECT_TRUE(log.messages().empty());
}

TEST(PropertiesValuesTest, PathAsWrittenOrBesideTheFile)
{
    TempDir dir;
    dir.write("res/common/car.material", "material car\n{\n    texture = car.png\n    rooted = res/top.png\n"
                                         "    absent = nothing.png\n    pass p\n    {\n        t = car.png\n    }\n}\n");
    dir.write("res/common/car.png", "png");
    dir.write("res/top.png", "png");

    // The part after "#" selects the namespace inside the file, so p is the "car" material itself.
    std::unique_ptr<Properties> p(Properties::create("res/common/car.material#car"));
    ASSERT_NE(nullptr, p);
    std::string path = "unchanged";
    // No "car.png" exists as written, so the name is tried in the directory of the material file,
    // giving "res/common/car.png". "res/top.png" exists as written and comes back unchanged.
    EXPECT_TRUE(p->getPath("texture", &path));
    EXPECT_EQ("res/common/car.png", path);
    EXPECT_TRUE(p->getPath("rooted", &path));
    EXPECT_EQ("res/top.png", path);

    // Unlike the vector and matrix getters, a failed getPath leaves its output alone, both for a
    // file that does not exist and for a missing property.
    path = "unchanged";
    EXPECT_FALSE(p->getPath("absent", &path));
    EXPECT_FALSE(p->getPath("missing", &path));
    EXPECT_EQ("unchanged", path);

    // A nested namespace finds the directory through its enclosing one.
    Properties* pass = p->getNextNamespace();
    ASSERT_NE(nullptr, pass);
    EXPECT_TRUE(pass->getPath("t", &path));
    EXPECT_EQ("res/common/car.png", path);
}

}

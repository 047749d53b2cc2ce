/*
 * Checks a height field from creation to editing: blank grids, grids loaded from RAW and PNG
 * files, interpolated reads, and writes that listeners may veto. Tests that load write a small
 * file into a temporary directory first, then compare the resulting array with heights worked out
 * by hand. Refusals are judged by the null or false result together with the exact captured log
 * text, so the log is cleared between cases that share a test. The listener tests record calls as
 * lines of text, which makes the order of asking and telling part of the expectation.
 */
#include "scene/HeightField.h"

#include "LogCapture.h"
#include "PngWriter.h"
#include "TempDir.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using gameplay::HeightField;
using gameplay::test::LogCapture;
using gameplay::test::PngWriter;
using gameplay::test::TempDir;

namespace
{

// Fields are given up through release() and not delete. unique_ptr skips its deleter for null, so
// the result of a refused creation can be wrapped too.
struct Released
{
    void operator()(HeightField* field) const { field->release(); }
};
typedef std::unique_ptr<HeightField, Released> FieldPtr;

// Copies the grid row by row, so the height at (column, row) sits at row * columns + column. The
// copy stays as it was when the field changes later. The field must not be null.
std::vector<float> heights(const HeightField* field)
{
    return std::vector<float>(field->getArray(), field->getArray() + field->getColumnCount() * field->getRowCount());
}

// Takes a list of numbers because a string built from a plain literal would end at the first zero
// byte, and many samples here are zero.
std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int value : values)
        text += static_cast<char>(value);
    return text;
}

class HeightFieldTest : public ::testing::Test
{
protected:
    // The file has to be written before the load, which reads it back under the same name. The
    // result is null when the loader refuses, so callers assert before they read heights.
    FieldPtr raw(const std::string& name, const std::string& content, unsigned int width, unsigned int height,
                 float minimum = 0.0f, float maximum = 10.0f)
    {
        files.write(name, content);
        return FieldPtr(HeightField::createFromRAW(name.c_str(), width, height, minimum, maximum));
    }

    TempDir files;
    // gtest builds a new fixture for each test, so a test starts with its own directory and its
    // own log.
    LogCapture log;
};

TEST_F(HeightFieldTest, CreateMakesAZeroedGridOfTheSize)
{
    FieldPtr field(HeightField::create(3, 2));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->getColumnCount(), 3u);
    EXPECT_EQ(field->getRowCount(), 2u);
    EXPECT_EQ(heights(field.get()), std::vector<float>(6, 0.0f));
    // One past the limit, 16384 + 1 = 16385, gives null, so there is nothing to release here.
    EXPECT_FALSE(HeightField::create(HeightField::MAX_SIDE + 1, 2));
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"create -- Height field of 16385 by 2 is larger than 16384 on a side."});
}

TEST_F(HeightFieldTest, RawSamplesFillTheGridInFileOrder)
{
    // Four bytes for 2 by 2 points means one byte per sample: 255 / 255 * 10 = 10, the default
    // maximum.
    FieldPtr eight = raw("a.raw", bytes({0, 255, 255, 0}), 2, 2);
    ASSERT_TRUE(eight);
    EXPECT_EQ(heights(eight.get()), (std::vector<float>{0.0f, 10.0f, 10.0f, 0.0f}));

    // Eight bytes for four points are 16-bit little-endian samples, whatever the extension says.
    FieldPtr sixteen = raw("b.RAW", bytes({0xFF, 0xFF, 0x00, 0x80, 0, 0, 0, 0}), 2, 2);
    ASSERT_TRUE(sixteen);
    EXPECT_FLOAT_EQ(sixteen->getArray()[0], 10.0f);
    // The bytes 0x00, 0x80 read low byte first give 0x8000 = 32768, a little above 5. Read the
    // other way round they would give 128 and a height near 0.02.
    EXPECT_FLOAT_EQ(sixteen->getArray()[1], 32768.0f / 65535.0f * 10.0f);

    // Nine bytes: two per point, the last one ignored; a negative minimum is fine.
    FieldPtr odd = raw("c.r16", bytes({0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 7}), 2, 2, -10.0f, 10.0f);
    ASSERT_TRUE(odd);
    // The range runs from -10 to 10, so sample 0 gives -10 and sample 65535 gives -10 + 20 = 10.
    EXPECT_EQ(heights(odd.get()), (std::vector<float>{-10.0f, 10.0f, -10.0f, 10.0f}));
    EXPECT_TRUE(log.warnings().empty());
}

TEST_F(HeightFieldTest, BadRawInputIsRefusedWithItsWarning)
{
    const std::string sizes = "create -- Invalid 'width', 'height' or 'heightMax' parameter for RAW heightfield image: ";
    const std::string depth = "create -- Invalid RAW file - must be 8-bit or 16-bit, but found neither: ";
    // Each row spoils one thing. "w1.raw" has four bytes for 1 * 4 points, so its length fits and
    // the width is to blame; "short.raw" has 3 bytes for 4 points, which is less than one byte a
    // point.
    struct Case
    {
        const char* name;
        std::string content;
        unsigned int width;
        unsigned int height;
        float maximum;
        std::string warning;
    } cases[] = {
        {"w1.raw", bytes({1, 2, 3, 4}), 1, 4, 10.0f, sizes + "w1.raw."},
        {"negative.raw", bytes({1, 2, 3, 4}), 2, 2, -1.0f, sizes + "negative.raw."},
        // Sides above the largest are refused before anything is read or allocated.
        {"huge.raw", bytes({1, 2, 3, 4}), 16385, 2, 10.0f, sizes + "huge.raw."},
        {"unset.raw", bytes({1, 2, 3, 4}), 4294967295u, 4294967295u, 10.0f, sizes + "unset.raw."},
        // Three bytes a point.
        {"rgb.raw", std::string(12, '\x01'), 2, 2, 10.0f, depth + "rgb.raw."},
        // Fewer bytes than points.
        {"short.raw", bytes({1, 2, 3}), 2, 2, 10.0f, depth + "short.raw."},
        {"big.raw", bytes({1}), 16384, 16384, 10.0f, depth + "big.raw."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        // The minimum is fixed at 0, so the maximum of -1 in "negative.raw" lies below it.
        EXPECT_FALSE(raw(c.name, c.content, c.width, c.height, 0.0f, c.maximum));
        EXPECT_EQ(log.warnings(), std::vector<std::string>{c.warning});
    }

    log.clear();
    EXPECT_FALSE(HeightField::createFromRAW("missing.raw", 2, 2, 0.0f, 1.0f));
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{"create -- Falied to read bytes from RAW heightfield image: missing.raw."});

    log.clear();
    // No "map.bmp" was written, yet the warning is about the format: the extension is judged
    // without needing the file.
    EXPECT_FALSE(HeightField::createFromImage("map.bmp", 0.0f, 1.0f));
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"create -- Unsupported heightfield image format: map.bmp."});
}

TEST_F(HeightFieldTest, PngHeightsPackRedGreenBlueWithTheTopRowLast)
{
    // Top row first in the file: (128, 0, 0) and (255, 255, 255); bottom row (0, 0, 0) and (1, 0, 0).
    PngWriter png(2, 2, PNG_COLOR_TYPE_RGB_ALPHA);
    // Four bytes a pixel; the alpha of 9 must not reach the heights. The mixed case of "map.Png"
    // shows that the extension matches in any case.
    png.pixels = {128, 0, 0, 9, 255, 255, 255, 9, 0, 0, 0, 9, 1, 0, 0, 9};
    files.write("map.Png", png.encode());
    FieldPtr field(HeightField::createFromImage("map.Png", 0.0f, 1.0f));
    ASSERT_TRUE(field);
    const std::vector<float> h = heights(field.get());
    // The bottom row of the image becomes row 0 of the field, so h[0] and h[1] come from the last
    // two pixels and h[2] and h[3] from the first two.
    EXPECT_FLOAT_EQ(h[0], 0.0f);
    EXPECT_FLOAT_EQ(h[1], 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(h[2], 0.5f);
    EXPECT_LT(h[3], 1.0f);
    // White stays just below 1. Red and green alone would reach 65535 / 65536, about 0.99998, so
    // this bound fails if blue is dropped.
    EXPECT_GT(h[3], 0.99999f);
    EXPECT_FLOAT_EQ(HeightField::packedHeightFraction(128, 0, 0), 0.5f);

    // The image reader reports a file it cannot read; nothing more is said here.
    log.clear();
    files.write("broken.png", "not a png");
    EXPECT_FALSE(HeightField::createFromImage("broken.png", 0.0f, 1.0f));
    EXPECT_TRUE(log.warnings().empty());
}

TEST_F(HeightFieldTest, GetHeightInterpolatesAndClamps)
{
    FieldPtr field = raw("a.raw", bytes({0, 255, 255, 0}), 2, 2);
    ASSERT_TRUE(field);
    // The grid is 0, 10 in row 0 and 10, 0 in row 1. At (0.25, 1) the height runs from 10 towards
    // 0, giving 10 - 0.25 * 10 = 7.5. A NaN row counts as row 0: at column 0.25 that gives 2.5,
    // where row 1 would give 7.5.
    struct Case
    {
        float column;
        float row;
        float expected;
    } cases[] = {
        {0.5f, 0.5f, 5.0f},   // the centre of the cell
        {-3.0f, 0.5f, 5.0f},  // clamped to column 0: between 0 and 10
        {1.0f, 1.0f, 0.0f},   // the last height exactly
        {0.25f, 0.0f, 2.5f},  // along row 0
        {1.0f, 0.25f, 7.5f},  // along the last column
        {0.25f, 1.0f, 7.5f},  // along the last row
        {9.0f, 9.0f, 0.0f},   // clamped to the far corner
        // Coordinates that are no finite numbers lie outside the grid too.
        {std::numeric_limits<float>::quiet_NaN(), 0.5f, 5.0f},
        {0.25f, std::numeric_limits<float>::quiet_NaN(), 2.5f},
        {-std::numeric_limits<float>::infinity(), 0.5f, 5.0f},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(field->getHeight(c.column, c.row), c.expected) << c.column << ", " << c.row;

    // A grid without points is still a field, and reading it must give 0 instead of indexing an
    // empty array.
    FieldPtr empty(HeightField::create(0, 0));
    EXPECT_EQ(empty->getHeight(0.0f, 0.0f), 0.0f);
}


// Hears setHeight as lines of text ("accept A 1 0 2", "changed A 1 0 2"),
// refuses heights above its ceiling, and may act when told.
class HeightRecorder : public HeightField::Listener
{
public:
    // Neither pointer is owned, so the name and the lines must outlive the recorder. Recorders may
    // share one vector, which then shows their calls interleaved in order.
    HeightRecorder(const char* name, std::vector<std::string>* lines, float ceiling = 1e30f)
        : _name(name), _lines(lines), _ceiling(ceiling)
    {
    }

    bool acceptHeight(unsigned int column, unsigned int row, float height) override
    {
        // The line is added before the answer, so a refusal leaves its trace as well.
        _lines->push_back(line("accept", column, row, height));
        return height <= _ceiling;
    }

    void heightChanged(unsigned int column, unsigned int row, float previous, float height) override
    {
        (void)previous;
        _lines->push_back(line("changed", column, row, height));
        // Calling an empty std::function throws, so recorders without an action skip this.
        if (onChange)
            onChange();
    }

    std::function<void()> onChange;

private:
    std::string line(const char* what, unsigned int column, unsigned int row, float height) const
    {
        char text[64];
        // %g drops trailing zeros, so 4.0f is written as "4".
        std::snprintf(text, sizeof(text), "%s %s %u %u %g", what, _name, column, row, height);
        return text;
    }

    const char* _name;
    std::vector<std::string>* _lines;
    float _ceiling;
};

TEST_F(HeightFieldTest, SetHeightWritesAFiniteHeightInsideTheGridThatEveryListenerAccepts)
{
    FieldPtr field(HeightField::create(3, 2));
    std::vector<std::string> lines;
    HeightRecorder low("low", &lines, 5.0f);
    HeightRecorder any("any", &lines);
    // The order of adding is the order of the expected lines: "low" is asked and told before
    // "any".
    field->addListener(&low);
    field->addListener(&any);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        unsigned int column;
        unsigned int row;
        float height;
        // What the listeners heard, and the error, when refused.
        std::vector<std::string> lines;
        std::string error;
    } cases[] = {
        {2, 1, 4.0f, {"accept low 2 1 4", "accept any 2 1 4", "changed low 2 1 4", "changed any 2 1 4"}, ""},
        {3, 0, 1.0f, {}, "setHeight -- Place (3, 0) lies outside the height field of 3 by 2; the field keeps its heights."},
        {0, 2, 1.0f, {}, "setHeight -- Place (0, 2) lies outside the height field of 3 by 2; the field keeps its heights."},
        {1, 1, nan, {}, "setHeight -- Height nan at (1, 1) must be a finite number; the field keeps its own."},
        {1, 1, -inf, {}, "setHeight -- Height -inf at (1, 1) must be a finite number; the field keeps its own."},
        // The first listener refuses: the second is not asked, and nobody is told.
        {0, 0, 6.0f, {"accept low 0 0 6"}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        std::vector<float> expected = heights(field.get());
        // A successful write leaves four lines, two accepts and two changes; a refused one leaves
        // none or a single accept.
        const bool written = c.lines.size() == 4;
        // Place (2, 1) is index 1 * 3 + 2 = 5. The field is shared by the cases, so the
        // expectation starts from its current heights.
        if (written)
            expected[c.row * 3 + c.column] = c.height;
        lines.clear();
        log.clear();
        EXPECT_EQ(field->setHeight(c.column, c.row, c.height), written);
        EXPECT_EQ(heights(field.get()), expected);
        EXPECT_EQ(lines, c.lines);
        // Bad places and non-finite heights are logged as errors, while a listener's veto is
        // silent.
        EXPECT_EQ(log.errors(), c.error.empty() ? std::vector<std::string>() : std::vector<std::string>{c.error});
    }
    // The recorders are destroyed before the field, which was declared first, so they are taken
    // off while they still exist.
    field->removeListener(&low);
    field->removeListener(&any);
}

// A listener may remove another, or let the field go, while it is told.
TEST_F(HeightFieldTest, AListenerMayRemoveAnotherOrReleaseTheFieldWhenTold)
{
    std::vector<std::string> lines;
    // A raw pointer, because the listener itself releases the field below; a FieldPtr would
    // release it a second time.
    HeightField* field = HeightField::create(2, 2);
    HeightRecorder first("first", &lines);
    HeightRecorder second("second", &lines);
    field->addListener(&first);
    field->addListener(&second);
    // Both listeners have accepted by the time "first" is told, so "second" shows an accept but no
    // change.
    first.onChange = [&] { field->removeListener(&second); };
    EXPECT_TRUE(field->setHeight(0, 0, 1.0f));
    EXPECT_EQ(lines, (std::vector<std::string>{"accept first 0 0 1", "accept second 0 0 1", "changed first 0 0 1"}));

    // The field lives until setHeight returns.
    lines.clear();
    first.onChange = [&] {
        field->removeListener(&first);
        field->release();
    };
    // The callback drops the last reference during this call, so the field must not be touched
    // afterwards.
    EXPECT_TRUE(field->setHeight(1, 1, 2.0f));
    EXPECT_EQ(lines, (std::vector<std::string>{"accept first 1 1 2", "changed first 1 1 2"}));
}

}

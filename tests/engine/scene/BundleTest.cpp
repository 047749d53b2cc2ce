/*
 * Writes small bundles, whole or damaged, and checks that reading them gives the data back or
 * fails with the exact messages expected. Bytes come from BundleWriter or are joined by hand, and
 * are opened either through fromBytes, whose bundles appear as b.gpb in messages, or by a path
 * under the temporary folder. BundleAccess exposes the private stream and read helpers, so that
 * positions and counts can be checked directly. Table-driven tests share the fixture's log and
 * clear it before each row, since they compare its whole content.
 */
#include "scene/Bundle.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "BundleBytes.h"
#include "BundleWriter.h"
#include "Props.h"
#include "graphics/Font.h"
#include "LogCapture.h"
#include "core/MemoryStream.h"
#include "core/Stream.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using gameplay::Bundle;
using gameplay::BundleWriter;
using gameplay::MemoryStream;
using gameplay::test::LogCapture;
using gameplay::test::TempDir;
using Strings = std::vector<std::string>;

namespace gameplay
{

// The internals the loaders of later record kinds build on.
struct BundleAccess
{
    // Counted in bytes from the start of the bundle, as the offsets in the reference table are.
    static long position(Bundle* b) { return b->_stream->position(); }
    static bool seek(Bundle* b, long offset) { return b->_stream->seek(offset, SEEK_SET); }
    static bool seekTo(Bundle* b, const char* id, unsigned int type) { return b->seekTo(id, type) != nullptr; }
    static const char* idAt(Bundle* b, unsigned int offset) { return b->getIdFromOffset(offset); }
    static bool readString(Bundle* b, std::string& s) { return b->readString(s); }
    // The two overloads reach different readers: this one passes an element size of 4, the float
    // one lets the reader take it from the vector. Their error messages differ accordingly.
    static bool readArray(Bundle* b, unsigned int* n, std::vector<unsigned int>* v) { return b->readArray(n, v, 4); }
    static bool readArray(Bundle* b, unsigned int* n, std::vector<float>* v) { return b->readArray(n, v); }
};

}

using gameplay::BundleAccess;

namespace
{

using gameplay::test::fromBytes;

// A bundle without objects: identifier, two version bytes and a reference count of 0.
std::string header(unsigned char major, unsigned char minor)
{
    return BundleWriter(major, minor).bytes();
}

// Four bytes, lowest first, as the bundle stores its integers: 1000, or 0x3E8, becomes E8 03 00
// 00.
std::string u32(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
}

// A mesh record: POSITION 3 and TEXCOORD0 2 (20-byte vertices), then parts of the given index data.
void writeMesh(BundleWriter& w, const std::string& id, uint32_t vertexBytes, uint32_t vertexBytesWritten,
               uint32_t indexBytes = 12, uint32_t indexBytesWritten = 12)
{
    // The stated byte counts and the bytes really written are separate arguments, so a caller can
    // make a record that claims more than it holds. With both equal the record is valid.
    w.beginObject(id, BundleWriter::MESH);
    // The element count, then a usage and a component count for each element: 3 and 2 floats make
    // the 20-byte vertex.
    w.writeUint(2);
    w.writeUint(1);
    w.writeUint(3);
    w.writeUint(8);
    w.writeUint(2);
    w.writeUint(vertexBytes);
    w.writeBytes(std::string(vertexBytesWritten, '\x01').data(), vertexBytesWritten);
    // Box minimum, box maximum, sphere centre and radius, in that order; MeshDataReadsBackByUrl
    // finds the -3 as min.z and the 4 as the radius.
    for (float f : {-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f, 0.5f, 0.5f, 0.5f, 4.0f})
        w.writeFloat(f);
    // One part. The default 12 bytes hold six two-byte indices.
    w.writeUint(1);
    w.writeUint(5); // TRIANGLE_STRIP
    w.writeUint(0x1403);
    w.writeUint(indexBytes);
    w.writeBytes(std::string(indexBytesWritten, '\x00').data(), indexBytesWritten);
}

// Font record fields, each of which a row below may change.
struct FontFields
{
    std::string family = "Sans";
    uint32_t style = 0;
    uint32_t sizeCount = 1;
    uint32_t glyphCount = 1;
    // Kept apart from glyphCount, as texelsWritten is from byteCount, so that a row can state one
    // amount and write another.
    uint32_t glyphsWritten = 1;
    uint32_t width = 2;
    uint32_t height = 3;
    // Has to equal width times height at one byte a texel, here 2 x 3 = 6; a row that changes the
    // width or height must change this too unless the mismatch is what it tests.
    uint32_t byteCount = 6;
    uint32_t texelsWritten = 6;
    uint32_t format = 0;
};

// Writes one size whatever sizeCount says. The order of the writes is the record's layout, so a
// field moved here would be read as its neighbour.
std::string fontBundle(const FontFields& f)
{
    // The record below carries both a size count, present from 1.4, and a format field, present
    // from 1.3, so the version must be at least 1.4.
    BundleWriter w(1, 4);
    w.beginObject("f", BundleWriter::FONT);
    w.writeString(f.family);
    w.writeUint(f.style);
    w.writeUint(f.sizeCount);
    w.writeUint(20);
    w.writeString("A");
    w.writeUint(f.glyphCount);
    // A glyph takes 24 bytes: two integers and four floats.
    for (uint32_t i = 0; i < f.glyphsWritten; ++i)
        w.writeBytes(std::string(24, '\0').data(), 24);
    w.writeUint(f.width);
    w.writeUint(f.height);
    w.writeUint(f.byteCount);
    w.writeBytes(std::string(f.texelsWritten, '\x7f').data(), f.texelsWritten);
    w.writeUint(f.format);
    return w.bytes();
}

class BundleTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so messages and files do not carry over from one
    // test to the next.
    LogCapture log;
    TempDir files;
};

}

TEST_F(BundleTest, MalformedHeadersAndReferenceTablesAreRefusedWithAWarning)
{
    const std::string id = std::string(9, '\0').replace(0, 9, "\xAB\x47\x50\x42\xBB\x0D\x0A\x1A\x0A", 9);
    const std::string v12 = id + "\x01\x02";
    // One complete reference of 13 bytes: id length, a one-letter id, type and offset, or 4 + 1 +
    // 4 + 4.
    const std::string ref = u32(1) + "a" + u32(128) + u32(0);
    struct Row
    {
        const char* what;
        std::string bytes;
        Strings warnings;
        Strings errors;
    };
    // Rows aimed at a single reference must first pass the size check on the count. Two references
    // need 26 bytes: the empty id row has 13 + 12, and its "pad" lifts that to 28, so the failure
    // comes from reference 1 and not from the table. In the row with the overlong id, 4 + 9 bytes
    // just make the 13 that one reference needs.
    const Row rows[] = {
        {"empty file", "", {"create -- Invalid GPB header for bundle 'b.gpb'."}, {}},
        {"identifier cut short", id.substr(0, 8), {"create -- Invalid GPB header for bundle 'b.gpb'."}, {}},
        {"identifier byte changed", std::string(id).replace(3, 1, "X") + "\x01\x02" + u32(0),
         {"create -- Invalid GPB header for bundle 'b.gpb'."}, {}},
        {"no version", id, {"create -- Failed to read GPB version for bundle 'b.gpb'."}, {}},
        {"half a version", id + "\x01", {"create -- Failed to read GPB version for bundle 'b.gpb'."}, {}},
        {"version 1.1", header(1, 1), {"create -- Unsupported version (1.1) for bundle 'b.gpb' (expected 1.2)."}, {}},
        {"version 2.0", header(2, 0), {"create -- Unsupported version (2.0) for bundle 'b.gpb' (expected 1.2)."}, {}},
        {"no reference count", v12 + "\x01\x00", {"create -- Failed to read ref table for bundle 'b.gpb'."}, {}},
        // Each reference takes at least 13 bytes: the table is refused before it is allocated.
        {"count beyond the file", v12 + u32(2) + ref, {"create -- Failed to read ref table for bundle 'b.gpb'."}, {}},
        {"huge count", v12 + u32(0xFFFFFFFFu), {"create -- Failed to read ref table for bundle 'b.gpb'."}, {}},
        {"empty id", v12 + u32(2) + ref + u32(0) + u32(128) + u32(0) + "pad",
         {"create -- Failed to read ref number 1 for bundle 'b.gpb'."}, {}},
        {"id longer than the file", v12 + u32(1) + u32(1000) + "abcdefghi",
         {"create -- Failed to read ref number 0 for bundle 'b.gpb'."},
         {"readString -- Failed to read string from bundle."}},
        {"offset cut short", v12 + u32(2) + ref + u32(5) + "bbbbb" + u32(128) + "\x05\x00",
         {"create -- Failed to read ref number 1 for bundle 'b.gpb'."}, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        log.clear();
        EXPECT_EQ(fromBytes(row.bytes), nullptr);
        // Warnings come from create itself, errors from the string reader beneath it, so only the
        // row whose id runs past the file has both.
        EXPECT_EQ(log.warnings(), row.warnings);
        EXPECT_EQ(log.errors(), row.errors);
    }
}

TEST_F(BundleTest, MinorVersionsFromTwoUpAreAccepted)
{
    // 2 is the lowest minor version taken, as the 1.1 row above shows, and 255 the highest that
    // its single byte can hold.
    for (unsigned char minor : {2, 9, 255})
    {
        Bundle* bundle = fromBytes(header(1, minor));
        ASSERT_NE(bundle, nullptr) << int(minor);
        EXPECT_EQ(bundle->getVersionMajor(), 1u);
        EXPECT_EQ(bundle->getVersionMinor(), minor);
        EXPECT_EQ(bundle->getObjectCount(), 0u);
        // An index at or past the count gives null, here with an empty table.
        EXPECT_EQ(bundle->getObjectId(0), nullptr);
        bundle->release();
    }
    EXPECT_TRUE(log.messages().empty()) << log.text();
}

TEST_F(BundleTest, ReferenceLookupsTakeTheFirstMatchInFileOrder)
{
    BundleWriter w(1, 2);
    w.addReference("a", BundleWriter::FONT, 40);
    // Shares offset 40 with the first "a", so a lookup by offset has two candidates and must give
    // the earlier one.
    w.addReference("b", BundleWriter::MESH, 40);
    w.addReference("a", BundleWriter::MESH, 50);
    w.addReference("other", 77, 60);
    Bundle* bundle = fromBytes(w.bytes() + std::string(100, '\0'));
    ASSERT_NE(bundle, nullptr);

    EXPECT_EQ(bundle->getObjectCount(), 4u);
    EXPECT_STREQ(bundle->getObjectId(0), "a");
    EXPECT_STREQ(bundle->getObjectId(3), "other");
    EXPECT_EQ(bundle->getObjectId(4), nullptr);
    EXPECT_TRUE(bundle->contains("other"));
    EXPECT_FALSE(bundle->contains("c"));
    EXPECT_FALSE(bundle->contains(nullptr));

    EXPECT_STREQ(BundleAccess::idAt(bundle, 40), "a");
    EXPECT_STREQ(BundleAccess::idAt(bundle, 60), "other");
    EXPECT_EQ(BundleAccess::idAt(bundle, 0), nullptr);
    EXPECT_EQ(BundleAccess::idAt(bundle, 41), nullptr);

    // "a" is a font first: asking for a mesh of that id does not find the second "a".
    EXPECT_TRUE(BundleAccess::seekTo(bundle, "a", BundleWriter::FONT));
    EXPECT_EQ(BundleAccess::position(bundle), 40);
    // 17 is not the offset of any reference, so a refused lookup that moved the stream would show.
    ASSERT_TRUE(BundleAccess::seek(bundle, 17));
    EXPECT_FALSE(BundleAccess::seekTo(bundle, "a", BundleWriter::MESH));
    EXPECT_EQ(BundleAccess::position(bundle), 17) << "a refused seek leaves the stream alone";
    EXPECT_FALSE(BundleAccess::seekTo(bundle, "c", BundleWriter::MESH));
    EXPECT_EQ(log.errors(), (Strings{"seekTo -- Object 'a' in bundle 'b.gpb' has type 128 (expected type 34).",
                                     "seekTo -- No object with name 'c' in bundle 'b.gpb'."}));
    bundle->release();
}

TEST_F(BundleTest, ASeekPastTheEndOfTheFileFails)
{
    BundleWriter w(1, 2);
    // The file is only 30 bytes long. Opening it does not check offsets, so the bad one comes to
    // light when the font is sought.
    w.addReference("far", BundleWriter::FONT, 100000);
    Bundle* bundle = fromBytes(w.bytes());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->loadFont("far"), nullptr);
    EXPECT_EQ(log.errors(), (Strings{"seekTo -- Failed to seek to object 'far' in bundle 'b.gpb'.",
                                     "loadFont -- Failed to load ref for font 'far'."}));
    bundle->release();
}

TEST_F(BundleTest, StringsAndArraysCheckTheirCountsAgainstTheFile)
{
    BundleWriter w(1, 2);
    // An empty string or array is just its count of 0, four bytes, which the position checks below
    // rely on.
    w.writeString("");
    w.writeArray(std::vector<uint32_t>{});
    w.writeArray(std::vector<uint32_t>{7, 8});
    w.writeArray(std::vector<float>{0.5f});
    // Times 4 bytes an element this is 0x100000004, which would wrap to 4 if the size were worked
    // out in 32 bits.
    w.writeUint(0x40000001u); // a string, array or float array this long cannot be in the file
    Bundle* bundle = fromBytes(w.bytes());
    ASSERT_NE(bundle, nullptr);
    // The values above belong to no object; they start right after the header and its reference
    // table.
    const long start = w.headerSize();
    ASSERT_TRUE(BundleAccess::seek(bundle, start));

    // Starting values that differ from the expected results, so a reader that returned true
    // without storing anything would be caught.
    std::string s = "x";
    unsigned int n = 99;
    std::vector<unsigned int> u;
    std::vector<float> f;
    EXPECT_TRUE(BundleAccess::readString(bundle, s));
    EXPECT_EQ(s, "");
    EXPECT_EQ(BundleAccess::position(bundle), start + 4);
    EXPECT_TRUE(BundleAccess::readArray(bundle, &n, &u));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(BundleAccess::position(bundle), start + 8);
    EXPECT_TRUE(BundleAccess::readArray(bundle, &n, &u));
    EXPECT_EQ(u, (std::vector<unsigned int>{7, 8}));
    EXPECT_TRUE(BundleAccess::readArray(bundle, &n, &f));
    EXPECT_EQ(f, std::vector<float>{0.5f});
    EXPECT_TRUE(log.messages().empty()) << log.text();

    // Each reader consumes the count it rejects, so the stream is put back here to try the same
    // count as another type.
    const long last = BundleAccess::position(bundle);
    EXPECT_FALSE(BundleAccess::readString(bundle, s));
    ASSERT_TRUE(BundleAccess::seek(bundle, last));
    EXPECT_FALSE(BundleAccess::readArray(bundle, &n, &u));
    ASSERT_TRUE(BundleAccess::seek(bundle, last));
    EXPECT_FALSE(BundleAccess::readArray(bundle, &n, &f));
    // No seek before this one: the failed read above has used up the last four bytes, so not even
    // a length is left and the message is a different one.
    EXPECT_FALSE(BundleAccess::readString(bundle, s)) << "at the end of the file";
    EXPECT_EQ(log.errors(),
              (Strings{"readString -- Failed to read string from bundle.",
                       "readArray -- Failed to read an array of data from bundle (into a std::vector with a specified "
                       "single element read size).",
                       "readArray -- Failed to read an array of data from bundle (into a std::vector).",
                       "readString -- Failed to read the length of a string from a bundle."}));
    bundle->release();
}

TEST_F(BundleTest, BundlesOpenedByPathAreSharedWhileAlive)
{
    files.write("res/a.gpb", header(1, 2));
    Bundle* first = Bundle::create("res/a.gpb");
    ASSERT_NE(first, nullptr);
    Bundle* second = Bundle::create("res/a.gpb");
    EXPECT_EQ(second, first);
    // Each create of a path that is already open adds a reference to the same bundle, so each
    // needs its own release.
    EXPECT_EQ(first->getRefCount(), 2u);
    // The list compares path strings, not files.
    Bundle* otherSpelling = Bundle::create("./res/a.gpb");
    ASSERT_NE(otherSpelling, nullptr);
    EXPECT_NE(otherSpelling, first);
    otherSpelling->release();
    second->release();
    first->release();

    // Gone from the list: the next create reads the file again.
    files.write("res/a.gpb", header(1, 7));
    // The changed minor version tells a fresh read from a bundle still held in the list.
    Bundle* again = Bundle::create("res/a.gpb");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getVersionMinor(), 7u);
    again->release();

    EXPECT_EQ(Bundle::create("res/missing.gpb"), nullptr);
    // A file that cannot be opened is logged as a warning, not as an error.
    EXPECT_EQ(log.warnings(), Strings{"create -- Failed to open file 'res/missing.gpb'."});
}

TEST_F(BundleTest, MaterialPathIsTheBundlePathWithMaterialForItsExtension)
{
    const std::string bytes = header(1, 2);
    struct Row
    {
        const char* bundle;
        const char* materialFile; // written beside it, or null
        const char* expected;
    };
    // The path is cut at its last '.', wherever that is: in "res/v.1/car" it belongs to the
    // folder, so the result is "res/v.material". With no '.', one at index 2 or no such file, the
    // path is empty.
    const Row rows[] = {
        {"res/car.gpb", "res/car.material", "res/car.material"},
        {"res/van.gpb", nullptr, ""},
        {"ab.gpb", "ab.material", ""}, // the last '.' at index 2
        {"abc.gpb", "abc.material", "abc.material"},
        {"res/noext", "res/noext.material", ""},
        {"res/v.1/car", "res/v.material", "res/v.material"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.bundle);
        files.write(row.bundle, bytes);
        // An empty file will do, as it only has to exist.
        if (row.materialFile)
            files.write(row.materialFile, "");
        Bundle* bundle = Bundle::create(row.bundle);
        ASSERT_NE(bundle, nullptr);
        EXPECT_STREQ(bundle->getMaterialPath(), row.expected);
        bundle->release();
    }

    // A missing file is looked for again on every call.
    files.write("res/late.gpb", bytes);
    Bundle* bundle = Bundle::create("res/late.gpb");
    ASSERT_NE(bundle, nullptr);
    EXPECT_STREQ(bundle->getMaterialPath(), "");
    files.write("res/late.material", "");
    EXPECT_STREQ(bundle->getMaterialPath(), "res/late.material");
    bundle->release();
}

TEST_F(BundleTest, MalformedFontRecordsFailWithTheMessageOfTheirField)
{
    struct Row
    {
        const char* what;
        FontFields fields;
        Strings errors;
    };
    // Takes the valid defaults and applies one row's change, so that each row fails for the reason
    // it names.
    auto with = [](auto change) {
        FontFields f;
        change(f);
        return f;
    };
    // The counts are chosen to miss narrowly. Two glyphs need 48 bytes where 46 remain: one glyph
    // of 24 and 22 bytes of later fields. One texel and the 4 format bytes leave 5 where 6 are
    // needed. The 65536 x 16384 texture does match its byte count of 1 << 30, so it gets past that
    // check and fails on the missing data. No sizes gives no font and no message.
    const Row rows[] = {
        {"empty family", with([](FontFields& f) { f.family = ""; }),
         {"loadFont -- Failed to read font family for font 'f'."}},
        {"unknown style", with([](FontFields& f) { f.style = 3; }), {"loadFont -- Failed to read style for font 'f'."}},
        {"no glyphs", with([](FontFields& f) { f.glyphCount = 0; }),
         {"loadFont -- Invalid glyph count (must be greater than 0) for font 'f'."}},
        {"more glyphs than the file holds", with([](FontFields& f) { f.glyphCount = 2; }),
         {"loadFont -- Failed to read glyphs for font 'f'."}},
        // 0x0AAAAAAB glyphs of 24 bytes wrap to 8 bytes in 32 bits.
        {"glyph bytes that wrap in 32 bits", with([](FontFields& f) { f.glyphCount = 0x0AAAAAABu; }),
         {"loadFont -- Failed to read glyphs for font 'f'."}},
        {"byte count one short", with([](FontFields& f) { f.byteCount = 5; }),
         {"loadFont -- Invalid texture byte count for font 'f'."}},
        // 65536 x 65536 is 0 in 32 bits.
        {"texture size that wraps in 32 bits", with([](FontFields& f) { f.width = f.height = 65536; f.byteCount = 0; }),
         {"loadFont -- Invalid texture byte count for font 'f'."}},
        {"texture larger than the file", with([](FontFields& f) { f.width = 65536; f.height = 16384; f.byteCount = 1u << 30; }),
         {"loadFont -- Failed to read texture data for font 'f'."}},
        {"texture cut short", with([](FontFields& f) { f.texelsWritten = 1; }),
         {"loadFont -- Failed to read texture data for font 'f'."}},
        {"unknown format", with([](FontFields& f) { f.format = 2; }), {"loadFont -- Failed to font format'2'."}},
        {"no sizes", with([](FontFields& f) { f.sizeCount = 0; }), {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        log.clear();
        Bundle* bundle = fromBytes(fontBundle(row.fields));
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->loadFont("f"), nullptr);
        EXPECT_EQ(log.errors(), row.errors);
        bundle->release();
    }
}

TEST_F(BundleTest, LoadFontOfAMissingOrMistypedObjectFails)
{
    BundleWriter w(1, 4);
    writeMesh(w, "m", 20, 20);
    Bundle* bundle = fromBytes(w.bytes());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->loadFont("m"), nullptr);
    // A null id is reported as an empty name and finds nothing.
    EXPECT_EQ(bundle->loadFont(nullptr), nullptr);
    EXPECT_EQ(log.errors(), (Strings{"seekTo -- Object 'm' in bundle 'b.gpb' has type 34 (expected type 128).",
                                     "loadFont -- Failed to load ref for font 'm'.",
                                     "seekTo -- No object with name '' in bundle 'b.gpb'.",
                                     "loadFont -- Failed to load ref for font ''."}));
    bundle->release();
}

TEST_F(BundleTest, MeshDataReadsBackByUrl)
{
    BundleWriter w(1, 2);
    // 101 bytes are five 20-byte vertices and one byte over.
    writeMesh(w, "m", 101, 101);
    // An id may contain '#' itself, and a part may have no indices at all.
    writeMesh(w, "a#b", 20, 20, 0, 0);
    files.write("res/m.gpb", w.bytes());

    Bundle::MeshData* data = Bundle::readMeshData("res/m.gpb#m");
    ASSERT_NE(data, nullptr) << log.text();
    EXPECT_EQ(data->vertexFormat.getVertexSize(), 20u);
    EXPECT_EQ(data->vertexCount, 5u) << "a remainder of the byte count is dropped";
    // The odd last byte is not counted as a vertex but is still in the buffer.
    EXPECT_EQ(data->vertexData[100], 1);
    EXPECT_EQ(data->boundingBox.min.z, -3.0f);
    EXPECT_EQ(data->boundingSphere.radius, 4.0f);
    ASSERT_EQ(data->parts.size(), 1u);
    EXPECT_EQ(data->parts[0]->primitiveType, gameplay::Mesh::TRIANGLE_STRIP);
    EXPECT_EQ(data->parts[0]->indexCount, 6u);
    // The caller owns the returned data and deletes it.
    delete data;

    // The url splits at its first '#'.
    data = Bundle::readMeshData("res/m.gpb#a#b");
    ASSERT_NE(data, nullptr) << log.text();
    EXPECT_EQ(data->parts[0]->indexCount, 0u);
    delete data;
    EXPECT_TRUE(log.messages().empty()) << log.text();
}

TEST_F(BundleTest, MeshDataFailuresAreReported)
{
    BundleWriter w(1, 2);
    // Nearly 2 GB stated and four bytes written. The second mesh has good vertices and makes the
    // same claim for its indices, so reading has to get as far as its part before it fails.
    writeMesh(w, "vertices", 0x7FFFFFF0u, 4);
    writeMesh(w, "indices", 20, 20, 0x7FFFFFF0u, 4);
    files.write("res/m.gpb", w.bytes());
    struct Row
    {
        const char* url;
        Strings errors;
    };
    const Row rows[] = {
        {"", {"readMeshData -- Mesh data URL must be non-empty."}},
        {"res/m.gpb", {"readMeshData -- Invalid mesh data URL 'res/m.gpb' (must be of the form 'bundle#id')."}},
        {"res/none.gpb#m", {"readMeshData -- Failed to load bundle 'res/none.gpb'."}},
        {"res/m.gpb#x",
         {"seekTo -- No object with name 'x' in bundle 'res/m.gpb'.",
          "readMeshData -- Failed to load ref from bundle 'res/m.gpb' for mesh with id 'x'."}},
        {"res/m.gpb#vertices", {"readMeshData -- Failed to load vertex data."}},
        {"res/m.gpb#indices", {"readMeshData -- Failed to read index data for mesh part with index 0."}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.url);
        log.clear();
        EXPECT_EQ(Bundle::readMeshData(row.url), nullptr);
        // Compares errors alone; the bundle that does not exist also leaves create's warning in
        // the log.
        EXPECT_EQ(log.errors(), row.errors);
    }
}

// A physics shape may read mesh data while a load holds the same bundle open.
TEST_F(BundleTest, ReadMeshDataOnASharedBundleRestoresItsPosition)
{
    BundleWriter w(1, 2);
    writeMesh(w, "m", 20, 20);
    files.write("res/m.gpb", w.bytes());
    Bundle* bundle = Bundle::create("res/m.gpb");
    ASSERT_NE(bundle, nullptr);
    // Stands for the place a load in progress has reached in the shared stream.
    ASSERT_TRUE(BundleAccess::seek(bundle, 21));

    Bundle::MeshData* data = Bundle::readMeshData("res/m.gpb#m");
    EXPECT_NE(data, nullptr);
    delete data;
    EXPECT_EQ(BundleAccess::position(bundle), 21);
    EXPECT_EQ(Bundle::readMeshData("res/m.gpb#missing"), nullptr);
    // The position has to come back after a failed lookup as well as after a successful read.
    EXPECT_EQ(BundleAccess::position(bundle), 21);
    // readMeshData opened the same bundle through the shared list and has let go of its own
    // reference both times.
    EXPECT_EQ(bundle->getRefCount(), 1u);
    bundle->release();
}

// No GL here: every cut file must fail before a texture is made, so the font
// record comes last. The scene before it is made of generated models.
TEST_F(BundleTest, EveryTruncationOfAValidBundleFailsCleanly)
{
    BundleWriter w(1, 4);
    writeMesh(w, "m", 40, 40);
    w.addMesh("carMesh", gameplay::models::car(2, 1, 0.8f).toRecord());
    w.addMesh("rockMesh", gameplay::models::rock(1, 3, gameplay::models::Color()).toRecord());
    BundleWriter::Node car;
    car.id = "car";
    car.model.mesh = "carMesh";
    car.children.resize(2);
    car.children[0].id = "driver";
    car.children[0].camera.type = BundleWriter::PERSPECTIVE;
    car.children[1].id = "lamp";
    car.children[1].light.type = BundleWriter::SPOT;
    BundleWriter::Node rock;
    rock.id = "rock";
    rock.model.mesh = "rockMesh";
    rock.camera.type = BundleWriter::ORTHOGRAPHIC;
    const float ambient[3] = {0.1f, 0.2f, 0.3f};
    // The scene's active camera is on "driver", a child of "car", so it has to be found below the
    // top level.
    w.addScene("s", {car, rock}, "driver", ambient);
    BundleWriter::FontSize size;
    size.size = 10;
    size.characterSet = "AB";
    size.glyphs = {{32, 3, 0, 0, 0.5f, 1}, {33, 4, 0.5f, 0, 1, 1}};
    size.width = 4;
    size.height = 2;
    size.texels = {1, 2, 3, 4, 5, 6, 7, 8};
    // The same size twice, so that cuts also fall inside a second size.
    ASSERT_TRUE(w.addFont("f", "Sans", 0, {size, size}));
    const std::string bytes = w.bytes();

    // Shows that the uncut scene loads, so failures below are due to the cut. The font is left out
    // here because loading it whole would need a texture.
    Bundle* whole = fromBytes(bytes);
    ASSERT_NE(whole, nullptr);
    gameplay::Scene* scene = whole->loadScene();
    EXPECT_NE(scene, nullptr) << log.text();
    if (scene)
        scene->release();
    whole->release();

    // Runs from an empty file to one byte short of the whole, so at least one byte of the font
    // record is missing each time.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        SCOPED_TRACE(length);
        log.clear();
        Bundle* bundle = fromBytes(bytes.substr(0, length));
        // The cut fell in the header or reference table, so there is no bundle to load from or
        // release.
        if (!bundle)
        {
            EXPECT_FALSE(log.warnings().empty());
            continue;
        }
        // The font record ends the file, so it is incomplete at each of these lengths, even where
        // the objects before it are whole.
        EXPECT_EQ(bundle->loadFont("f"), nullptr);
        EXPECT_FALSE(log.errors().empty());

        // What lies wholly before the cut loads; anything else fails with a message.
        scene = bundle->loadScene();
        if (scene)
            scene->release();
        else
            EXPECT_FALSE(log.errors().empty());
        // "driver" is asked for by its own id although it is stored inside "car".
        for (const char* id : {"car", "driver", "rock"})
        {
            // Cleared for each id, so that a message from an earlier failure cannot stand in for a
            // missing one.
            log.clear();
            gameplay::Node* node = bundle->loadNode(id);
            if (node)
                node->release();
            else
                EXPECT_FALSE(log.errors().empty()) << id;
        }
        for (const char* id : {"m", "carMesh", "rockMesh"})
        {
            log.clear();
            gameplay::Mesh* mesh = bundle->loadMesh(id);
            if (mesh)
                mesh->release();
            else
                EXPECT_FALSE(log.errors().empty()) << id;
        }
        bundle->release();
    }
}

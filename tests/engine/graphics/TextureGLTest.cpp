/*
 * Loads textures and samplers into a live GL context and checks them against GL's own state, the
 * reference counts and the log. One fixture writes small picture files to a temporary directory,
 * and its tests load them by path, then query parameters, levels or texels. The other draws a
 * loaded file through a sprite batch and compares a pixel, which also shows that the data decodes.
 * Successful creates hand out counted references, so a test that takes two must release two. GL
 * queries act on the bound texture, so the order of calls matters.
 */
#include "GLContext.h"
#include "graphics/Image.h"
#include "LogCapture.h"
#include "PngWriter.h"
#include "TempDir.h"
#include "TextureFileWriter.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"

#include "DrawingFixture.h"

#include <png.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using gameplay::Image;
using gameplay::Rectangle;
using gameplay::SpriteBatch;
using gameplay::Texture;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using gameplay::test::PngWriter;
using gameplay::test::TempDir;
using namespace gameplay::test;

namespace
{

// Binds the texture to read from it and leaves it bound. Tests below rely on that: a
// glTexParameteri or glGetTexLevelParameteriv that follows acts on this same handle.
GLint textureParameter(GLuint handle, GLenum name)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, handle);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// The context is declared before the directory, so it is built first and destroyed last. Every
// test gets a fresh pair and the same three files, and writes any further files it needs itself.
class TextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because the tests in this fixture make GL calls on the context.
        GP_REQUIRE_GL(gl);
        // 2 x 2 RGBA: red over blue.
        PngWriter png(2, 2, PNG_COLOR_TYPE_RGB_ALPHA);
        // Rows run from the top here: two red pixels, then two blue ones. Two different rows are
        // what lets a test tell an upright upload from a flipped one.
        png.pixels = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
        const std::string bytes = png.encode();
        files.write("res/t.png", bytes);
        files.write("res/upper.PNG", bytes);
        // Four bytes that end where a DDS header would only begin, with a wrong third letter, so
        // loading stops at the magic number.
        files.write("res/broken.dds", "DDX ");
    }

    GLContext gl{16, 16};
    TempDir files;
};

}

// The cache compares path strings, so the same file under another spelling loads again.
TEST_F(TextureTest, SamePathStringGivesTheSameTexture)
{
    Texture* first = Texture::create("res/t.png");
    ASSERT_NE(first, nullptr);
    Texture* again = Texture::create("res/t.png");
    Texture* otherSpelling = Texture::create("./res/t.png");
    // The extension is in capitals while the bytes are those of t.png, so a loader chosen by a
    // case-sensitive match would fail here.
    Texture* upper = Texture::create("res/upper.PNG");

    EXPECT_EQ(again, first);
    // One reference for each of the two creates. The other spelling made a texture of its own and
    // adds nothing here.
    EXPECT_EQ(first->getRefCount(), 2u);
    EXPECT_STREQ(first->getPath(), "res/t.png");
    EXPECT_EQ(first->getFormat(), Texture::RGBA);
    EXPECT_EQ(first->getWidth(), 2u);
    EXPECT_FALSE(first->isMipmapped());
    ASSERT_NE(otherSpelling, nullptr);
    EXPECT_NE(otherSpelling, first);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(upper->getHandle(), 0u);

    // Once the last reference goes the texture leaves the cache.
    first->release();
    // Takes the count from 1 to 0, so first and again both dangle from here on.
    first->release();
    Texture* reloaded = Texture::create("res/t.png");
    ASSERT_NE(reloaded, nullptr);
    // The count is compared rather than the pointer, since a new texture may be given the address
    // of the one just destroyed. A stale cache entry would not give a fresh count of 1.
    EXPECT_EQ(reloaded->getRefCount(), 1u);
    reloaded->release();
    otherSpelling->release();
    upper->release();
}

// 20,000 textures by path: each path gives its own texture, a second create
// shares it, and one released for good leaves the cache while the others stay.
TEST_F(TextureTest, ManyCachedTexturesAreFoundByTheirPaths)
{
    // Large enough that lookups must tell apart many similar paths, such as res/many/t1.png and
    // res/many/t10.png.
    const unsigned int count = 20000;
    PngWriter png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA);
    png.pixels = {10, 20, 30, 255};
    const std::string bytes = png.encode();
    std::vector<std::string> paths;
    for (unsigned int i = 0; i < count; ++i)
    {
        paths.push_back("res/many/t" + std::to_string(i) + ".png");
        files.write(paths.back(), bytes);
    }

    std::vector<Texture*> textures;
    // The first pass makes all the textures before any is looked up again, so the second pass
    // searches a full cache. After it each texture holds two references.
    for (const std::string& path : paths)
        textures.push_back(Texture::create(path.c_str()));
    for (unsigned int i = 0; i < count; ++i)
    {
        ASSERT_NE(textures[i], nullptr) << paths[i];
        ASSERT_EQ(Texture::create(paths[i].c_str()), textures[i]) << paths[i];
    }
    // The odd ones go, the even ones keep a reference.
    for (unsigned int i = 0; i < count; ++i)
    {
        // Counts go from 2 to 1 for every texture, and the second release takes the odd ones to 0.
        // The odd pointers in the vector are dangling until the next loop replaces them.
        textures[i]->release();
        if (i % 2)
            textures[i]->release();
    }
    for (unsigned int i = 0; i < count; ++i)
    {
        Texture* again = Texture::create(paths[i].c_str());
        ASSERT_NE(again, nullptr) << paths[i];
        // Only even entries can be compared by pointer. An odd one was destroyed, and its
        // successor may or may not sit at the same address.
        if (i % 2 == 0)
        {
            EXPECT_EQ(again, textures[i]) << paths[i];
        }
        // Texture 4 kept one reference and gains one, which makes 2; texture 5 was loaded anew and
        // has 1.
        EXPECT_EQ(again->getRefCount(), i % 2 ? 1u : 2u) << paths[i];
        EXPECT_STREQ(again->getPath(), paths[i].c_str());
        // Replaces the dangling odd pointers, so that the clean-up below releases live textures.
        textures[i] = again;
    }
    for (unsigned int i = 0; i < count; ++i)
    {
        // Mirrors the counts just checked: one release for the odd textures, two for the even.
        textures[i]->release();
        if (i % 2 == 0)
            textures[i]->release();
    }
}

// GL takes rows bottom first, as the image keeps them.
TEST_F(TextureTest, UploadsThePictureUpright)
{
    Texture* texture = Texture::create("res/t.png");
    ASSERT_NE(texture, nullptr);

    // 2 x 2 pixels of 4 bytes. A row is 8 bytes, a multiple of GL's default pack alignment of 4,
    // so no padding is written between rows.
    std::vector<unsigned char> texels(16);
    glBindTexture(GL_TEXTURE_2D, texture->getHandle());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());

    // Texel row 0 is the bottom of the picture, so the blue row comes out first although the PNG
    // stores red first.
    EXPECT_EQ(texels, (std::vector<unsigned char>{0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255}));
    texture->release();
}

// The mipmap flag is no part of the cache key: asking with it finds the texture loaded without it
// and upgrades that object, so holders of the earlier pointer see the change too.
TEST_F(TextureTest, MipmapsAskedOfACachedTextureAreMadeOnIt)
{
    Texture* plain = Texture::create("res/t.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(textureParameter(plain->getHandle(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);

    Texture* mipmapped = Texture::create("res/t.png", true);

    EXPECT_EQ(mipmapped, plain);
    EXPECT_TRUE(plain->isMipmapped());
    GLint levelOneWidth = 0;
    glBindTexture(GL_TEXTURE_2D, plain->getHandle());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    // Level 1 of a 2 pixel wide texture is 2 >> 1 = 1 wide. Had no level been made, GL would
    // report 0.
    EXPECT_EQ(levelOneWidth, 1);
    // Making the levels leaves the filter alone. With GL_LINEAR they are not sampled until a
    // sampler asks for a mipmap filter.
    EXPECT_EQ(textureParameter(plain->getHandle(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    plain->release();
    mipmapped->release();
}

// Expected messages go from the specific to the general: a loader that was reached says what went
// wrong, then create names the path. A path with no extension or an unsupported one reaches no
// loader, so it logs the second message alone.
TEST_F(TextureTest, PathsThatDoNotLoadLogWhy)
{
    struct Case
    {
        const char* path;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"res/t", {"create -- Failed to load texture from file 'res/t'."}},
        {"res/t.jpeg", {"create -- Failed to load texture from file 'res/t.jpeg'."}},
        {"res/missing.png",
         {"create -- Failed to open image file 'res/missing.png'.",
          "create -- Failed to load texture from file 'res/missing.png'."}},
        {"res/missing.pvr",
         {"createCompressedPVRTC -- Failed to load file 'res/missing.pvr'.",
          "create -- Failed to load texture from file 'res/missing.pvr'."}},
        {"res/missing.DDS",
         {"createCompressedDDS -- Failed to open file 'res/missing.DDS'.",
          "create -- Failed to load texture from file 'res/missing.DDS'."}},
        {"res/broken.dds",
         {"createCompressedDDS -- Failed to read DDS file 'res/broken.dds': invalid DDS magic number.",
          "create -- Failed to load texture from file 'res/broken.dds'."}},
    };
    for (const Case& c : cases)
    {
        // Names the path in any failure below, because the loop shares its expectations between
        // all the cases.
        SCOPED_TRACE(c.path);
        LogCapture log;
        EXPECT_EQ(Texture::create(c.path), nullptr);
        // A sampler made from a path goes through the same texture loading and adds no message of
        // its own. The same errors coming a second time also show that the failure was not
        // remembered from the first try.
        EXPECT_EQ(Texture::Sampler::create(c.path), nullptr);
        std::vector<std::string> twice = c.errors;
        twice.insert(twice.end(), c.errors.begin(), c.errors.end());
        EXPECT_EQ(log.errors(), twice);
    }
}

// A texture made from a size and a format has an empty path. Null data is accepted: the storage is
// made without any pixels to fill it.
TEST_F(TextureTest, RawTexturesAreUncachedWithLinearFiltering)
{
    Texture* texture = Texture::create(Texture::RGBA, 4, 4, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->getPath(), "");
    EXPECT_EQ(textureParameter(texture->getHandle(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(texture->getHandle(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(texture->getHandle(), GL_TEXTURE_WRAP_S), GL_REPEAT);
    texture->release();

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // One past the limit of whatever GL runs the test. The other side is 1, so the width alone is
    // what is refused.
    const unsigned int tooLarge = static_cast<unsigned int>(maxSize) + 1;
    LogCapture log;
    // GL_BGRA is 0x80E1, the 32993 of the expected message. The cast is needed because it is no
    // member of the enum.
    EXPECT_EQ(Texture::create(static_cast<Texture::Format>(GL_BGRA), 4, 4, nullptr), nullptr);
    EXPECT_EQ(Texture::create(Texture::RGB, tooLarge, 1, nullptr), nullptr);
    // create is overloaded, so the cast picks which kind of null is meant.
    EXPECT_EQ(Texture::create(static_cast<Image*>(nullptr)), nullptr);
    EXPECT_EQ(Texture::Sampler::create(static_cast<Texture*>(nullptr)), nullptr);
    // The messages must come in the order of the four calls above, with one for each.
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "create -- Unsupported texture format (32993).",
                                "create -- Texture size " + std::to_string(tooLarge) +
                                    "x1 exceeds the largest GL allows (" + std::to_string(maxSize) + ").",
                                "create -- No image given.",
                                "create -- No texture given.",
                            }));
}

// Samplers set only the parameters the texture does not have already: a value
// changed behind the engine's back stays until a sampler asks for another.
TEST_F(TextureTest, SamplerSetsOnlyParametersThatDiffer)
{
    Texture* texture = Texture::create("res/t.png");
    ASSERT_NE(texture, nullptr);
    // The sampler takes a reference of its own on the texture it is given, which the counts at the
    // end confirm.
    Texture::Sampler* clamp = Texture::Sampler::create(texture);
    clamp->setWrapMode(Texture::CLAMP, Texture::CLAMP);
    clamp->setFilterMode(Texture::LINEAR, Texture::LINEAR);
    Texture::Sampler* repeat = Texture::Sampler::create(texture);
    repeat->setWrapMode(Texture::REPEAT, Texture::REPEAT);
    repeat->setFilterMode(Texture::NEAREST, Texture::LINEAR);
    const GLuint handle = texture->getHandle();

    clamp->bind();
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);

    // Acts on the right texture only because the last textureParameter left it bound. The engine
    // does not see these two calls, so its record still says clamp and linear.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    clamp->bind();
    // The second bind finds the recorded values equal to what clamp wants and sends nothing, so
    // both outside changes survive.
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    repeat->bind();
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), handle);
    // The record says clamp and this sampler wants repeat, so the value is sent and overwrites the
    // mirrored one.
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    // Both samplers want LINEAR: GL's NEAREST stays.
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    // The test's own reference and one for each sampler.
    EXPECT_EQ(texture->getRefCount(), 3u);
    clamp->release();
    repeat->release();
    EXPECT_EQ(texture->getRefCount(), 1u);
    texture->release();
}

// Loading through a sampler leaves the caller no texture reference to release: the sampler holds
// the only one, and getTexture adds none.
TEST_F(TextureTest, SamplerFromAPathKeepsTheTexturesOnlyReference)
{
    Texture::Sampler* sampler = Texture::Sampler::create("res/t.png");
    ASSERT_NE(sampler, nullptr);
    Texture* texture = sampler->getTexture();
    EXPECT_EQ(texture->getRefCount(), 1u);

    // Without this the texture would be destroyed along with the sampler and the count below would
    // read freed memory.
    texture->addRef();
    sampler->release();

    EXPECT_EQ(texture->getRefCount(), 1u);
    texture->release();
}

namespace
{

// Red, green and blue as RGB 5:6:5, and how S3TC expands them.
const uint16_t RED_565 = 0xF800;
// Green has six bits, the others five: 0x07E0 is 63 << 5, the full value, and expands to 255.
const uint16_t GREEN_565 = 0x07E0;
const uint16_t BLUE_565 = 0x001F;
// r 31, g 32, b 0: (255, 130, 0) once the bits are replicated.
const uint16_t ORANGE_565 = 0xFC00;

// Repeats one single-colour DXT1 block. A block covers 4 x 4 pixels, so the count is the number of
// such squares in a level, with at least one for levels smaller than that.
std::string blocks(uint16_t rgb565, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += dxt1Block(rgb565);
    return out;
}

// Looks for a whole name in the space-separated list. A plain strstr would also accept a name that
// is only the start or the end of a longer one. With a null list the loop does not run and the
// answer is false.
bool glHasExtension(const char* name)
{
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const size_t length = std::strlen(name);
    // Stepping by the full length after a rejected match stays inside the string, at worst on its
    // terminator, where the next search finds nothing.
    for (const char* at = list; at && (at = std::strstr(at, name)) != nullptr; at += length)
    {
        // The first test guards at[-1], which lies before the string when the match is at its very
        // start.
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    }
    return false;
}

}

// Checks files with and without a mipmap chain: size, compression, levels and the minifying filter
// must follow from the file, with no mipmaps asked for.
TEST_F(TextureTest, FileLevelsBecomeTextureLevels)
{
    // 8 x 8 pixels need 4 blocks, and the 4 x 4, 2 x 2 and 1 x 1 levels need one each, 7 in all.
    files.write("res/chain.dds", ddsFile(8, 8, 4, "DXT1", blocks(RED_565, 4 + 1 + 1 + 1)));
    // Two DXT5 blocks of 16 bytes cover 8 x 4 pixels, hence 32 bytes.
    files.write("res/single.dds", ddsFile(8, 4, 1, "DXT5", std::string(32, '\0')));
    // Channel masks in the order red, green, blue, alpha. With red in the lowest byte, the bytes
    // of a pixel lie in the file as R, G, B, A.
    const uint32_t abgr[4] = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
    files.write("res/rgba.dds", ddsRgbFile(4, 4, 0, 32, abgr, std::string(64, '\x7f')));

    struct Row
    {
        const char* path;
        unsigned int width, height;
        bool compressed;
        int levels;
    };
    const Row rows[] = {
        {"res/chain.dds", 8, 8, true, 4},
        {"res/single.dds", 8, 4, true, 1},
        {"res/rgba.dds", 4, 4, false, 1},
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        Texture* texture = Texture::create(row.path);
        ASSERT_NE(texture, nullptr) << row.path << ": " << log.text();
        EXPECT_EQ(texture->getWidth(), row.width) << row.path;
        EXPECT_EQ(texture->getHeight(), row.height) << row.path;
        // Holds for the uncompressed file as well, so callers cannot use the format to tell the
        // kinds apart; isCompressed does that.
        EXPECT_EQ(texture->getFormat(), Texture::UNKNOWN) << row.path;
        EXPECT_EQ(texture->isCompressed(), row.compressed) << row.path;
        EXPECT_EQ(texture->isMipmapped(), row.levels > 1) << row.path;
        EXPECT_EQ(textureParameter(texture->getHandle(), GL_TEXTURE_MIN_FILTER),
                  row.levels > 1 ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR)
            << row.path;
        GLint compressed = -1, lastWidth = 0;
        // Reads the texture that textureParameter bound just above, without binding it again.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED, &compressed);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, row.levels - 1, GL_TEXTURE_WIDTH, &lastWidth);
        EXPECT_EQ(compressed != 0, row.compressed) << row.path;
        // For the chain this is 8 >> 3 = 1 at level 3. A missing level would report 0. The
        // single-level files read level 0 and give their full width.
        EXPECT_EQ(lastWidth, static_cast<GLint>(row.width >> (row.levels - 1))) << row.path;
        EXPECT_TRUE(log.messages().empty()) << row.path << ": " << log.text();
        texture->release();
    }
}

// GL takes rows as they come, with no padding: odd widths of 24-bit pixels load whole.
TEST_F(TextureTest, UncompressedFilesUploadRedGreenBlue)
{
    // Red sits in the third byte of a little-endian pixel, so the bytes lie as B, G, R, A. The
    // second set has the same colours with no alpha mask.
    const uint32_t argb[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const uint32_t bgr[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    files.write("res/argb.dds", ddsRgbFile(3, 1, 0, 32, argb, std::string("\x01\x02\x03\x04", 4) + "bgra" + "BGRA"));
    files.write("res/bgr.dds", ddsRgbFile(3, 3, 0, 24, bgr, "bgrBGRxyz" "123456789" "abcdefghi"));

    Texture* argbTexture = Texture::create("res/argb.dds");
    ASSERT_NE(argbTexture, nullptr);
    std::vector<unsigned char> texels(12);
    glBindTexture(GL_TEXTURE_2D, argbTexture->getHandle());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Red and blue trade places while green and alpha stay: 1, 2, 3, 4 comes back as 3, 2, 1, 4.
    EXPECT_EQ(std::string(texels.begin(), texels.end()), std::string("\x03\x02\x01\x04", 4) + "rgba" + "RGBA");
    argbTexture->release();

    Texture* bgrTexture = Texture::create("res/bgr.dds");
    ASSERT_NE(bgrTexture, nullptr);
    texels.assign(27, 0);
    // A row of three RGB pixels is 9 bytes. At the default alignment of 4, GL would pad each to 12
    // and write past the 27 bytes given.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, bgrTexture->getHandle());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    // Each triple is reversed and the rows keep the order of the file. Had the upload expected
    // padded rows, the second would not begin with 321.
    EXPECT_EQ(std::string(texels.begin(), texels.end()), "rgbRGBzyx" "321654987" "cbafedihg");
    bgrTexture->release();
}

// The flag has no effect on the load itself when the texture comes from a DDS file. It works on
// the second create, which finds the texture in the cache and makes the levels there.
TEST_F(TextureTest, FileTexturesMakeMipmapsOnlyWhenAskedAgain)
{
    const uint32_t abgr[4] = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
    files.write("res/plain.dds", ddsRgbFile(4, 4, 0, 32, abgr, std::string(64, '\x7f')));
    Texture* texture = Texture::create("res/plain.dds", true);
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->isMipmapped());
    Texture* again = Texture::create("res/plain.dds", true);
    EXPECT_EQ(again, texture);
    EXPECT_TRUE(texture->isMipmapped());
    again->release();
    texture->release();
}

// Formats desktop Mesa cannot decode are refused, not handed out as textures that failed to upload.
TEST_F(TextureTest, CompressedFormatsThisGLCannotDecodeAreRefused)
{
    files.write("res/t.pvr", pvr3File(3, 8, 8, 1, std::string(32, '\0')));
    files.write("res/legacy.pvr", pvrLegacyFile(2, false, 8, 8, 0, 32, std::string(32, '\0')));
    files.write("res/atc.dds", ddsFile(4, 4, 1, "ATC ", std::string(8, '\0')));
    struct Row
    {
        const char* path;
        const char* extension;
        const char* format;
    };
    const Row rows[] = {
        {"res/t.pvr", "GL_IMG_texture_compression_pvrtc", "0x8C02"},
        {"res/legacy.pvr", "GL_IMG_texture_compression_pvrtc", "0x8C01"},
        {"res/atc.dds", "GL_AMD_compressed_ATC_texture", "0x8C92"},
    };
    for (const Row& row : rows)
    {
        // With the extension GL could decode the data and the load might succeed, so the refusal
        // is expected only without it.
        if (glHasExtension(row.extension))
            continue;
        LogCapture log;
        EXPECT_EQ(Texture::create(row.path), nullptr) << row.path;
        // Two messages for each file: createFromFile gives the format number and the reason, then
        // create reports the failed path.
        EXPECT_EQ(log.errors(),
                  (std::vector<std::string>{std::string("createFromFile -- Unsupported compressed texture format (") +
                                                row.format + ") in texture file '" + row.path +
                                                "': this OpenGL cannot decode it.",
                                            std::string("create -- Failed to load texture from file '") + row.path +
                                                "'."}));
    }
}

namespace
{

// The 32 x 32 target holds the largest sprite drawn below, 16 pixels a side. Solid colours make
// the centre pixel enough to judge by.
class TextureFileDrawingTest : public DrawingFixture
{
protected:
    TextureFileDrawingTest() : DrawingFixture(32, 32) {}

    // The centre of the texture drawn as a side x side sprite at the top left.
    GLContext::Pixel drawn(const std::string& path, float side)
    {
        Texture* texture = Texture::create(path.c_str());
        // A colour no test expects, so a failed load shows up as a failed comparison instead of a
        // null dereference.
        if (!texture)
            return GLContext::Pixel{1, 2, 3, 4};
        std::unique_ptr<SpriteBatch> batch(SpriteBatch::create(texture));
        const Rectangle source(0, 0, static_cast<float>(texture->getWidth()),
                               static_cast<float>(texture->getHeight()));
        // Must follow the size queries above. The batch keeps the texture alive for the draw.
        texture->release();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        batch->start();
        batch->draw(Rectangle(0, 0, side, side), source);
        batch->finish();
        // Read after finish, once the batch has drawn. For a side of 8 this is pixel (4, 4).
        return at(static_cast<unsigned int>(side / 2), static_cast<unsigned int>(side / 2));
    }
};

}

// Green 32 of 63 becomes (32 << 2) | (32 >> 4) = 130, while red 31 becomes 255. A plain shift
// without the replicated bits would give 128 and 248.
TEST_F(TextureFileDrawingTest, Dxt1BlockRendersItsColour)
{
    const std::string path = files.write("orange.dds", ddsFile(4, 4, 1, "DXT1", dxt1Block(ORANGE_565)));
    EXPECT_EQ(drawn(path, 8), (GLContext::Pixel{255, 130, 0, 255})) << savePicture("Texture_dxt1");
}

// A block of ETC1 with red 15 of 15 in both halves, codeword table 0 and
// every pixel index 0 (+2): (255, 2, 2).
TEST_F(TextureFileDrawingTest, Etc1DataDecodes)
{
    // The length is given because the block is mostly zero bytes, at which a C string would end.
    // The first byte holds the two red halves, 15 and 15; red 255 + 2 is clamped to 255.
    const std::string block("\xff\0\0\0\0\0\0\0", 8);
    const std::string path = files.write("red.dds", ddsFile(4, 4, 1, "ETC1", block));
    EXPECT_EQ(drawn(path, 8), (GLContext::Pixel{255, 2, 2, 255})) << savePicture("Texture_etc1");
}

// Levels of 16, 8 and 4 pixels in red, green and blue; the chain stops short
// of 1 x 1 and the texture is still complete.
TEST_F(TextureFileDrawingTest, MipmappedFileShowsItsSmallerLevelWhenDrawnSmall)
{
    // At 4 x 4 pixels a block, the levels need 16, 4 and 1 blocks, stored from the largest down.
    const std::string data = blocks(RED_565, 16) + blocks(GREEN_565, 4) + blocks(BLUE_565, 1);
    const std::string path = files.write("levels.dds", ddsFile(16, 16, 3, "DXT1", data));
    EXPECT_EQ(drawn(path, 16), (GLContext::Pixel{255, 0, 0, 255})) << savePicture("Texture_level0");
    // 16 texels over 8 pixels is two texels a pixel, and log2(2) = 1 selects level 1. At 4 pixels
    // the ratio is four, which selects level 2. Each size falls exactly on a level, so no two
    // colours blend.
    EXPECT_EQ(drawn(path, 8), (GLContext::Pixel{0, 255, 0, 255})) << savePicture("Texture_level1");
    EXPECT_EQ(drawn(path, 4), (GLContext::Pixel{0, 0, 255, 255})) << savePicture("Texture_level2");
}

// Mipmaps asked of a cached texture from a file of one level are sampled: a
// red and blue checker drawn at a quarter of its size shows the purple of
// its smaller levels, not red or blue.
TEST_F(TextureFileDrawingTest, MipmapsMadeForAOneLevelFileAreSampled)
{
    const unsigned int side = 16;
    std::string texels;
    for (unsigned int y = 0; y < side; ++y)
    {
        // Texels with an odd x + y are blue, the rest red. The explicit length keeps the zero
        // bytes in the string.
        for (unsigned int x = 0; x < side; ++x)
            texels += (x + y) % 2 ? std::string("\0\0\xff\xff", 4) : std::string("\xff\0\0\xff", 4);
    }
    const uint32_t abgr[4] = {0xFF, 0xFF00, 0xFF0000, 0xFF000000};
    const std::string path = files.write("checker.dds", ddsRgbFile(side, side, 0, 32, abgr, texels));
    // Two creates are needed: the first loads the one level, and the second, with the flag, finds
    // it cached and adds the rest.
    Texture* plain = Texture::create(path.c_str());
    ASSERT_NE(plain, nullptr);
    Texture* texture = Texture::create(path.c_str(), true);
    ASSERT_EQ(texture, plain);
    plain->release();
    EXPECT_TRUE(texture->isMipmapped());

    std::unique_ptr<SpriteBatch> batch(SpriteBatch::create(texture));
    texture->release();
    // The default filter for a file of one level is GL_LINEAR, which reads level 0 alone. Nearest
    // filters also avoid blending, so a mixed colour can only come from a smaller level.
    batch->getSampler()->setFilterMode(Texture::NEAREST_MIPMAP_NEAREST, Texture::NEAREST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    batch->start();
    // 16 texels over 4 pixels selects level 2.
    batch->draw(Rectangle(0, 0, 4, 4), Rectangle(0, 0, static_cast<float>(side), static_cast<float>(side)));
    batch->finish();
    const GLContext::Pixel pixel = at(2, 2);
    const std::string picture = savePicture("Texture_mipmapped_checker");
    // Any 2 x 2 square holds two red and two blue texels, which average to 127.5 in both channels,
    // and later levels keep that. The tolerance allows for rounding either way.
    EXPECT_NEAR(pixel.r, 127, 2) << picture;
    EXPECT_EQ(pixel.g, 0) << picture;
    EXPECT_NEAR(pixel.b, 127, 2) << picture;
}

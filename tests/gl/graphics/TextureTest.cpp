/*
 * Loads small pictures through a real GL context and checks the texture cache, the uploaded
 * texels, the mipmaps, the error messages and the sampler state. Expected values are read back
 * from GL where possible, not just from the engine's own getters. The cache outlives a single
 * test, so each test releases all references it took; a leftover texture would be handed to the
 * next test with a wrong count.
 */
#include "GLContext.h"
#include "graphics/Image.h"
#include "LogCapture.h"
#include "PngWriter.h"
#include "TempDir.h"
#include "graphics/Texture.h"

#include <png.h>

#include <string>
#include <vector>

using gameplay::Image;
using gameplay::Texture;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using gameplay::test::PngWriter;
using gameplay::test::TempDir;

namespace
{

// Leaves the texture bound to GL_TEXTURE_2D; callers that go on to set parameters directly depend
// on that.
GLint textureParameter(GLuint handle, GLenum name)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, handle);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

class TextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        // 2 x 2 RGBA: red over blue.
        PngWriter png(2, 2, PNG_COLOR_TYPE_RGB_ALPHA);
        // PNG rows run from the top down, so the first eight bytes are the red row and the last
        // eight the blue one. Two different rows make an upside-down upload visible.
        png.pixels = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
        const std::string bytes = png.encode();
        files.write("res/t.png", bytes);
        // The same bytes under an upper-case extension, to show that the file type is recognised
        // whatever the case.
        files.write("res/upper.PNG", bytes);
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
    Texture* upper = Texture::create("res/upper.PNG");

    EXPECT_EQ(again, first);
    // One reference for each create call that returned it; the cache itself holds none.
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
    // Matches the second create; this is the release that destroys the texture.
    first->release();
    Texture* reloaded = Texture::create("res/t.png");
    ASSERT_NE(reloaded, nullptr);
    // The count tells a new load from a cache hit. Comparing pointers would not, since a new
    // texture may be given the old address.
    EXPECT_EQ(reloaded->getRefCount(), 1u);
    reloaded->release();
    otherSpelling->release();
    upper->release();
}

// GL takes rows bottom first, as the image keeps them.
TEST_F(TextureTest, UploadsThePictureUpright)
{
    Texture* texture = Texture::create("res/t.png");
    ASSERT_NE(texture, nullptr);

    // 2 x 2 texels of four bytes each.
    std::vector<unsigned char> texels(16);
    glBindTexture(GL_TEXTURE_2D, texture->getHandle());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());

    // Blue comes first because GL returns the bottom row first.
    EXPECT_EQ(texels, (std::vector<unsigned char>{0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255}));
    texture->release();
}

TEST_F(TextureTest, MipmapsAskedOfACachedTextureAreMadeOnIt)
{
    Texture* plain = Texture::create("res/t.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(textureParameter(plain->getHandle(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);

    // The path is already cached without mipmaps, so this asks for them on a texture that others
    // may be using.
    Texture* mipmapped = Texture::create("res/t.png", true);

    EXPECT_EQ(mipmapped, plain);
    EXPECT_TRUE(plain->isMipmapped());
    GLint levelOneWidth = 0;
    glBindTexture(GL_TEXTURE_2D, plain->getHandle());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    // Level 1 of a 2 x 2 texture is 1 x 1. Had no mipmaps been made, GL would report a width of 0
    // for it.
    EXPECT_EQ(levelOneWidth, 1);
    // Making the mipmaps leaves the filter alone; using them is up to a sampler.
    EXPECT_EQ(textureParameter(plain->getHandle(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    // Both pointers are the same texture, which holds one reference for each create, so both
    // releases are needed.
    plain->release();
    mipmapped->release();
}

TEST_F(TextureTest, PathsThatDoNotLoadLogWhy)
{
    struct Case
    {
        const char* path;
        std::vector<std::string> errors;
    };
    // A path with no extension or an unknown one gives just the general message. With a known
    // extension the loader for that format first says what went wrong, and the general message
    // follows. The .DDS row also shows that case does not matter here.
    const Case cases[] = {
        {"res/t", {"create -- Failed to load texture from file 'res/t'."}},
        {"res/t.jpeg", {"create -- Failed to load texture from file 'res/t.jpeg'."}},
        {"res/missing.png",
         {"create -- Failed to open image file 'res/missing.png'.",
          "create -- Failed to load texture from file 'res/missing.png'."}},
        {"res/t.pvr",
         {"createCompressedPVRTC -- PVR textures are not supported yet ('res/t.pvr').",
          "create -- Failed to load texture from file 'res/t.pvr'."}},
        {"res/t.DDS",
         {"createCompressedDDS -- DDS textures are not supported yet ('res/t.DDS').",
          "create -- Failed to load texture from file 'res/t.DDS'."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        LogCapture log;
        EXPECT_EQ(Texture::create(c.path), nullptr);
        EXPECT_EQ(Texture::Sampler::create(c.path), nullptr);
        // The texture and the sampler are each asked for the same path, and a failure is not
        // remembered, so the whole list of messages comes twice.
        std::vector<std::string> twice = c.errors;
        twice.insert(twice.end(), c.errors.begin(), c.errors.end());
        EXPECT_EQ(log.errors(), twice);
    }
}

TEST_F(TextureTest, RawTexturesAreUncachedWithLinearFiltering)
{
    // Null data reserves the storage without filling it.
    Texture* texture = Texture::create(Texture::RGBA, 4, 4, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->getPath(), "");
    EXPECT_EQ(textureParameter(texture->getHandle(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(texture->getHandle(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(texture->getHandle(), GL_TEXTURE_WRAP_S), GL_REPEAT);
    texture->release();

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // One texel more than this GL allows, taken from the running driver because the limit differs
    // between machines.
    const unsigned int tooLarge = static_cast<unsigned int>(maxSize) + 1;
    LogCapture log;
    // GL_BGRA is a real GL constant, 32993 in decimal, but not one of the engine's formats; the
    // message prints that number.
    EXPECT_EQ(Texture::create(static_cast<Texture::Format>(GL_BGRA), 4, 4, nullptr), nullptr);
    EXPECT_EQ(Texture::create(Texture::RGB, tooLarge, 1, nullptr), nullptr);
    // The casts pick the overload, since a bare nullptr would fit more than one kind of pointer.
    EXPECT_EQ(Texture::create(static_cast<Image*>(nullptr)), nullptr);
    EXPECT_EQ(Texture::Sampler::create(static_cast<Texture*>(nullptr)), nullptr);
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
    Texture::Sampler* clamp = Texture::Sampler::create(texture);
    clamp->setWrapMode(Texture::CLAMP, Texture::CLAMP);
    clamp->setFilterMode(Texture::LINEAR, Texture::LINEAR);
    Texture::Sampler* repeat = Texture::Sampler::create(texture);
    repeat->setWrapMode(Texture::REPEAT, Texture::REPEAT);
    // Differs from the other sampler in both wrap modes and the minifying filter, but asks for the
    // same magnifying filter; the last checks depend on that.
    repeat->setFilterMode(Texture::NEAREST, Texture::LINEAR);
    const GLuint handle = texture->getHandle();

    clamp->bind();
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);

    // Sets the parameters directly in GL, where the engine cannot notice. It reaches this texture
    // because textureParameter has just left it bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Asks for what the engine believes is set already, so no GL call is made and both foreign
    // values survive.
    clamp->bind();
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    repeat->bind();
    GLint bound = 0;
    // Read before the next textureParameter call, which would bind the texture itself and hide a
    // bind that did nothing.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), handle);
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    // Both samplers want LINEAR: GL's NEAREST stays.
    EXPECT_EQ(textureParameter(handle, GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    // The test's own reference and one for each of the two samplers.
    EXPECT_EQ(texture->getRefCount(), 3u);
    clamp->release();
    repeat->release();
    EXPECT_EQ(texture->getRefCount(), 1u);
    texture->release();
}

TEST_F(TextureTest, SamplerFromAPathKeepsTheTexturesOnlyReference)
{
    Texture::Sampler* sampler = Texture::Sampler::create("res/t.png");
    ASSERT_NE(sampler, nullptr);
    Texture* texture = sampler->getTexture();
    // The sampler took a reference of its own and the one from loading was given up, so the
    // texture lives exactly as long as the sampler.
    EXPECT_EQ(texture->getRefCount(), 1u);

    // Keeps the texture alive past the sampler, so that its count can still be read.
    texture->addRef();
    sampler->release();

    EXPECT_EQ(texture->getRefCount(), 1u);
    texture->release();
}

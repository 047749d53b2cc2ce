/*
 * Checks frame buffers, render targets and depth-stencil targets against GL itself: most tests
 * change something through the engine and then compare the engine's view with the binding,
 * attachment or pixels that GL reports. The default frame buffer wraps whatever framebuffer is
 * bound when it is created, so a GL context has to exist first and outlive it. The engine's
 * current frame buffer and GL's binding are shared state, which the tests expect to move together.
 * Reference counts are checked along the way, since a slot holds a reference to its target.
 */
#include "graphics/DepthStencilTarget.h"
#include "graphics/FrameBuffer.h"
#include "GLContext.h"
#include "graphics/Image.h"
#include "LogCapture.h"
#include "PngWriter.h"
#include "graphics/RenderTarget.h"
#include "TestGame.h"
#include "graphics/Texture.h"

#include <string>
#include <vector>

using gameplay::DepthStencilTarget;
using gameplay::FrameBuffer;
using gameplay::Image;
using gameplay::RenderTarget;
using gameplay::Texture;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;

namespace
{

typedef GLContext::Pixel Pixel;

// Asks GL for the binding instead of the engine, so a test can notice when
// FrameBuffer::getCurrent() and the real state disagree.
GLuint boundFramebuffer()
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound);
}

// What GL has attached at a frame buffer's attachment point: the object's name, 0 for none.
GLuint attached(const FrameBuffer* frameBuffer, GLenum attachment)
{
    // The query works on the bound framebuffer, so the binding is saved here and put back at the
    // end; otherwise looking at an attachment would disturb the very state the tests compare.
    const GLuint previous = boundFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->getHandle());
    GLint type = GL_NONE;
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // With nothing attached, some versions of GL accept no further query about the attachment, so
    // the name is left at 0.
    if (type != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                              &name);
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    return static_cast<GLuint>(name);
}

// For images of four bytes per pixel only, with x and y inside the image. In a 512-wide image,
// pixel (256, 64) starts at byte (64 x 512 + 256) x 4 = 132096.
Pixel pixelOf(const Image* image, unsigned int x, unsigned int y)
{
    const unsigned char* at = image->getPixels() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
    return Pixel{at[0], at[1], at[2], at[3]};
}

// Clears the bound frame buffer to one colour, and its top half to another.
void clearTopAndBottom(unsigned int width, unsigned int height, Pixel bottom, Pixel top)
{
    // Dividing by 255 makes a byte survive the trip through an 8-bit colour buffer: 128 / 255 is
    // stored as 128 again.
    glClearColor(bottom.r / 255.0f, bottom.g / 255.0f, bottom.b / 255.0f, bottom.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear ignores the viewport but respects the scissor box, which confines the second clear.
    // GL counts rows from the bottom, so starting at height / 2 selects the upper half.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, static_cast<GLint>(height / 2), static_cast<GLsizei>(width), static_cast<GLsizei>(height / 2));
    glClearColor(top.r / 255.0f, top.g / 255.0f, top.b / 255.0f, top.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The test must be off again, or later clears and draws would stay confined to this box.
    glDisable(GL_SCISSOR_TEST);
}

// The two colours differ in red and in blue, so swapped halves or swapped channels both change the
// pixels that are compared.
const Pixel TEAL{0, 128, 128, 255};
const Pixel ORANGE{255, 128, 0, 255};

// A GL context whose framebuffer the engine takes as the default one.
class FrameBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The context is a member and so exists before SetUp runs, which matters because the next
        // call takes over the framebuffer that is bound at that moment.
        GP_REQUIRE_GL(gl);
        FrameBuffer::createDefaultFrameBuffer();
        // Creating the default also makes it current, so this is the way to get hold of it. The
        // pointer is borrowed; tests do not release it.
        defaultFrameBuffer = FrameBuffer::getCurrent();
    }

    // Runs while gl is still alive, since members are destroyed after TearDown.
    void TearDown() override { FrameBuffer::releaseDefaultFrameBuffer(); }

    GLContext gl{64, 64};
    FrameBuffer* defaultFrameBuffer = nullptr;
};

}

// The default frame buffer is whatever the platform had bound at start-up;
// here that is the test context's framebuffer object.
TEST(FrameBuffer, DefaultWrapsTheBoundFramebufferAndBecomesCurrent)
{
    // Uses its own context instead of the fixture, because creating and releasing the default are
    // the steps under test.
    GLContext gl;
    GP_REQUIRE_GL(gl);

    FrameBuffer::createDefaultFrameBuffer();
    FrameBuffer* fb = FrameBuffer::getCurrent();

    ASSERT_NE(fb, nullptr);
    EXPECT_TRUE(fb->isDefault());
    EXPECT_EQ(fb->getHandle(), gl.framebuffer());
    EXPECT_STRNE(fb->getId(), "");
    // The wrapper has no render target of its own, as the framebuffer's storage belongs to the
    // platform.
    EXPECT_EQ(fb->getRenderTarget(0), nullptr);
    GLint attachments = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &attachments);
    EXPECT_EQ(FrameBuffer::getMaxRenderTargets(), static_cast<unsigned int>(attachments));

    // Changes the binding behind the engine's back: bindDefault() must really bind in GL, even
    // though the default is already the current frame buffer as far as the engine knows.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(FrameBuffer::bindDefault(), fb);
    EXPECT_EQ(boundFramebuffer(), gl.framebuffer());

    FrameBuffer::releaseDefaultFrameBuffer();
    // The platform's framebuffer object outlives the engine's wrapper, and
    // nothing dead is left current.
    EXPECT_TRUE(glIsFramebuffer(gl.framebuffer()));
    EXPECT_EQ(FrameBuffer::getCurrent(), nullptr);
}

// Needs no GL context: with no default frame buffer there is nothing to bind, and the call must
// report that and return null.
TEST(FrameBuffer, BindDefaultBeforeStartUpLogsAndReturnsNull)
{
    LogCapture log;

    EXPECT_EQ(FrameBuffer::bindDefault(), nullptr);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"bindDefault -- No default frame buffer: the game has not started."});
}

// A second creation warns and keeps the existing object, without adding a reference or replacing
// the pointer others may hold.
TEST_F(FrameBufferTest, CreatingTheDefaultAgainKeepsTheOneThereIs)
{
    LogCapture log;

    FrameBuffer::createDefaultFrameBuffer();

    EXPECT_EQ(FrameBuffer::bindDefault(), defaultFrameBuffer);
    EXPECT_EQ(defaultFrameBuffer->getRefCount(), 1u);
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{"createDefaultFrameBuffer -- The default frame buffer exists already."});
}

// Giving a size creates a colour target with the same id and attaches it to slot 0. With no size,
// or with one dimension 0, the frame buffer starts empty and reports a size of 0 by 0.
TEST_F(FrameBufferTest, SizedFrameBufferHasARenderTargetOfItsId)
{
    FrameBuffer* fb = FrameBuffer::create("fb", 512, 256);
    FrameBuffer* bare = FrameBuffer::create("bare");
    FrameBuffer* flat = FrameBuffer::create("flat", 512, 0);
    ASSERT_NE(fb, nullptr);

    RenderTarget* target = fb->getRenderTarget(0);
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->getId(), "fb");
    EXPECT_EQ(target->getTexture()->getFormat(), Texture::RGBA);
    EXPECT_EQ(target->getWidth(), 512u);
    // The frame buffer holds the sole reference, so releasing it also destroys the target, which
    // the failed lookup by id at the end confirms.
    EXPECT_EQ(target->getRefCount(), 1u);
    EXPECT_EQ(fb->getWidth(), 512u);
    EXPECT_EQ(fb->getHeight(), 256u);
    EXPECT_EQ(fb->getRenderTargetCount(), 1u);
    EXPECT_EQ(attached(fb, GL_COLOR_ATTACHMENT0), target->getTexture()->getHandle());
    EXPECT_EQ(FrameBuffer::getFrameBuffer("fb"), fb);
    EXPECT_EQ(RenderTarget::getRenderTarget("fb"), target);
    EXPECT_EQ(FrameBuffer::getFrameBuffer("nothing"), nullptr);
    // Valid slots are 0 to max - 1, so max is the first index outside them.
    EXPECT_EQ(fb->getRenderTarget(FrameBuffer::getMaxRenderTargets()), nullptr);
    for (FrameBuffer* empty : {bare, flat})
    {
        EXPECT_EQ(empty->getRenderTargetCount(), 0u);
        EXPECT_EQ(empty->getWidth(), 0u);
        EXPECT_EQ(empty->getHeight(), 0u);
    }

    fb->release();
    bare->release();
    flat->release();
    EXPECT_EQ(FrameBuffer::getFrameBuffer("fb"), nullptr);
    EXPECT_EQ(RenderTarget::getRenderTarget("fb"), nullptr);
}

// Rows come bottom first, as in any image: the bottom half's colour is in row 0.
TEST_F(FrameBufferTest, ScreenshotOfAFrameBufferHasItsSizeAndColours)
{
    FrameBuffer* fb = FrameBuffer::create("fb", 512, 256);
    ASSERT_NE(fb, nullptr);
    // bind() returns the frame buffer that was current before it, here the default.
    EXPECT_EQ(fb->bind(), defaultFrameBuffer);
    clearTopAndBottom(512, 256, TEAL, ORANGE);

    Image* shot = FrameBuffer::createScreenshot();

    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getFormat(), Image::RGBA);
    EXPECT_EQ(shot->getWidth(), 512u);
    EXPECT_EQ(shot->getHeight(), 256u);
    // The halves meet at row 128, so rows 64 and 192 lie in the middle of each. gtest evaluates
    // the streamed part when the check fails, so the picture is saved only then.
    EXPECT_EQ(pixelOf(shot, 256, 64), TEAL) << gameplay::test::savePng("FrameBuffer_screenshot", shot);
    EXPECT_EQ(pixelOf(shot, 256, 192), ORANGE) << gameplay::test::savePng("FrameBuffer_screenshot", shot);
    shot->release();
    EXPECT_EQ(FrameBuffer::bindDefault(), defaultFrameBuffer);
    fb->release();
}

// An image must match the frame buffer in both size and format. One here has the wrong format and
// the other the wrong size, and each must come back unchanged with an error naming both sides.
TEST_F(FrameBufferTest, ScreenshotIntoAnImageOfAnotherKindLeavesItAlone)
{
    FrameBuffer* fb = FrameBuffer::create("fb", 8, 4);
    fb->bind();
    clearTopAndBottom(8, 4, TEAL, TEAL);
    // The images start as zeros and the frame buffer is teal, so any pixel written despite the
    // mismatch would show.
    std::vector<unsigned char> zeros(8 * 4 * 4, 0);
    Image* rgb = Image::create(8, 4, Image::RGB, zeros.data());
    Image* small = Image::create(4, 4, Image::RGBA, zeros.data());
    LogCapture log;

    FrameBuffer::getScreenshot(rgb);
    FrameBuffer::getScreenshot(small);

    EXPECT_EQ(std::vector<unsigned char>(rgb->getPixels(), rgb->getPixels() + 8 * 4 * 3),
              std::vector<unsigned char>(8 * 4 * 3, 0));
    EXPECT_EQ(std::vector<unsigned char>(small->getPixels(), small->getPixels() + 4 * 4 * 4),
              std::vector<unsigned char>(4 * 4 * 4, 0));
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "getScreenshot -- Image is 8x4 RGB; frame buffer 'fb' needs 8x4 RGBA.",
                                "getScreenshot -- Image is 4x4 RGBA; frame buffer 'fb' needs 8x4 RGBA.",
                            }));
    rgb->release();
    small->release();
    fb->release();
}

// Destroying the frame buffer that is current must not leave the engine pointing at it, so the
// default takes over both in the engine and in GL.
TEST_F(FrameBufferTest, DestroyingTheCurrentFrameBufferBindsTheDefault)
{
    FrameBuffer* fb = FrameBuffer::create("fb", 8, 8);
    fb->bind();

    fb->release();

    EXPECT_EQ(FrameBuffer::getCurrent(), defaultFrameBuffer);
    EXPECT_EQ(boundFramebuffer(), gl.framebuffer());
}

// Once the default is gone there is nothing to fall back to, so destroying the current frame
// buffer ends with no current one and binding 0. TearDown then releases the default again, so that
// call has to accept that there is none.
TEST_F(FrameBufferTest, ReleasingTheDefaultWhileAnotherIsCurrentLeavesNothingDangling)
{
    FrameBuffer* fb = FrameBuffer::create("fb", 8, 8);
    fb->bind();
    FrameBuffer::releaseDefaultFrameBuffer();
    EXPECT_EQ(FrameBuffer::getCurrent(), fb);

    fb->release();

    EXPECT_EQ(FrameBuffer::getCurrent(), nullptr);
    EXPECT_EQ(boundFramebuffer(), 0u);
    EXPECT_TRUE(glIsFramebuffer(gl.framebuffer()));
}

// A replaced or emptied slot must not keep drawing into the old texture.
TEST_F(FrameBufferTest, ReplacingOrEmptyingASlotDetachesItInGL)
{
    FrameBuffer* fb = FrameBuffer::create("fb", 8, 8);
    RenderTarget* first = fb->getRenderTarget(0);
    // The slot holds the only reference to the first target; without one of its own the test would
    // lose it when the slot is refilled.
    first->addRef();
    RenderTarget* second = RenderTarget::create("second", 8, 8);

    fb->setRenderTarget(second, 0);
    EXPECT_EQ(attached(fb, GL_COLOR_ATTACHMENT0), second->getTexture()->getHandle());
    EXPECT_EQ(first->getRefCount(), 1u);
    EXPECT_EQ(fb->getRenderTargetCount(), 1u);

    // Setting the target a slot already holds changes nothing: the count stays at 2, one for the
    // test and one for the slot.
    fb->setRenderTarget(second, 0);
    EXPECT_EQ(second->getRefCount(), 2u);
    EXPECT_EQ(fb->getRenderTargetCount(), 1u);

    fb->setRenderTarget(nullptr, 0);
    EXPECT_EQ(attached(fb, GL_COLOR_ATTACHMENT0), 0u);
    EXPECT_EQ(fb->getRenderTargetCount(), 0u);
    EXPECT_EQ(second->getRefCount(), 1u);

    DepthStencilTarget* depth = DepthStencilTarget::create("ds", DepthStencilTarget::DEPTH_STENCIL, 8, 8);
    fb->setRenderTarget(first, 0);
    fb->setDepthStencilTarget(depth);
    // Depth and stencil share one renderbuffer in a packed target, so the same name is expected at
    // both points, and clearing the target must empty both.
    EXPECT_EQ(attached(fb, GL_DEPTH_ATTACHMENT), depth->getDepthBuffer());
    EXPECT_EQ(attached(fb, GL_STENCIL_ATTACHMENT), depth->getDepthBuffer());
    fb->setDepthStencilTarget(nullptr);
    EXPECT_EQ(attached(fb, GL_DEPTH_ATTACHMENT), 0u);
    EXPECT_EQ(attached(fb, GL_STENCIL_ATTACHMENT), 0u);
    EXPECT_EQ(depth->getRefCount(), 1u);

    fb->release();
    first->release();
    second->release();
    depth->release();
}

// Attaching needs the frame buffer bound in GL. When it is not the current one, the earlier
// binding has to be restored, or later drawing would go to the wrong place.
TEST_F(FrameBufferTest, AttachingLeavesTheCurrentFrameBufferBound)
{
    FrameBuffer* current = FrameBuffer::create("current", 8, 8);
    FrameBuffer* other = FrameBuffer::create("other");
    RenderTarget* target = RenderTarget::create("target", 8, 8);
    DepthStencilTarget* depth = DepthStencilTarget::create("depth", DepthStencilTarget::DEPTH, 8, 8);
    current->bind();
    LogCapture log;

    other->setRenderTarget(target, 0);
    other->setDepthStencilTarget(depth);

    EXPECT_EQ(boundFramebuffer(), current->getHandle());
    EXPECT_EQ(FrameBuffer::getCurrent(), current);
    EXPECT_EQ(other->getDepthStencilTarget(), depth);
    EXPECT_EQ(log.text(), "");
    // Moves off "current" before it is released, and shows that the default can still be bound
    // after the attachments.
    EXPECT_EQ(FrameBuffer::bindDefault(), defaultFrameBuffer);
    EXPECT_EQ(boundFramebuffer(), gl.framebuffer());
    for (gameplay::Ref* ref : std::vector<gameplay::Ref*>{current, other, target, depth})
        ref->release();
}

// llvmpipe takes packed depth-stencil; a DEPTH target gets the packed buffer too.
TEST_F(FrameBufferTest, DepthStencilTargetsArePackedWhereGLHasIt)
{
    for (DepthStencilTarget::Format format : {DepthStencilTarget::DEPTH, DepthStencilTarget::DEPTH_STENCIL})
    {
        // Adds the format to any failure message, since both passes run the same checks.
        SCOPED_TRACE(format);
        DepthStencilTarget* target = DepthStencilTarget::create("ds", format, 32, 16);
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(target->isPacked());
        EXPECT_EQ(target->getFormat(), format);
        // There is no separate stencil buffer when packed: the one returned as the depth buffer
        // carries 24 depth bits and 8 stencil bits.
        EXPECT_EQ(target->getStencilBuffer(), 0u);
        EXPECT_EQ(target->getWidth(), 32u);
        EXPECT_EQ(DepthStencilTarget::getDepthStencilTarget("ds"), target);
        GLint depthBits = 0;
        GLint stencilBits = 0;
        glBindRenderbuffer(GL_RENDERBUFFER, target->getDepthBuffer());
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_DEPTH_SIZE, &depthBits);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_STENCIL_SIZE, &stencilBits);
        EXPECT_EQ(depthBits, 24);
        EXPECT_EQ(stencilBits, 8);
        // Releasing in each pass removes the id "ds", so the lookup in the next one can find only
        // the new target.
        target->release();
    }
    EXPECT_EQ(DepthStencilTarget::getDepthStencilTarget("ds"), nullptr);
}

// Every refused call logs an error and leaves its objects as they were. The errors are compared as
// one list, so their order follows the order of the calls.
TEST_F(FrameBufferTest, BadArgumentsLogAndChangeNothing)
{
    FrameBuffer* fb = FrameBuffer::create("fb", 8, 8);
    RenderTarget* target = RenderTarget::create("target", 8, 8);
    const unsigned int max = FrameBuffer::getMaxRenderTargets();
    GLint maxRenderbuffer = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    LogCapture log;

    // The last slot is max - 1, so this index is one too high.
    fb->setRenderTarget(target, max);
    defaultFrameBuffer->setRenderTarget(target, 0);
    // One call leaves three errors, because the refusal of the 1048576-wide texture is reported
    // again by the render target and then by the frame buffer that asked for it.
    EXPECT_EQ(FrameBuffer::create("huge", 1u << 20, 8), nullptr);
    EXPECT_EQ(RenderTarget::create("none", nullptr), nullptr);
    EXPECT_EQ(DepthStencilTarget::create("odd", static_cast<DepthStencilTarget::Format>(5), 8, 8), nullptr);
    EXPECT_EQ(DepthStencilTarget::create("huge", DepthStencilTarget::DEPTH, 8, 1u << 20), nullptr);

    // Neither refused setRenderTarget took a reference, and the frame buffer still has just the
    // target it was created with.
    EXPECT_EQ(target->getRefCount(), 1u);
    EXPECT_EQ(fb->getRenderTargetCount(), 1u);
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    const std::vector<std::string> expected = {
        "setRenderTarget -- Render target index " + std::to_string(max) + " is out of range; frame buffer 'fb' has " +
            std::to_string(max) + " slots.",
        "setRenderTarget -- The default frame buffer takes no render targets.",
        "create -- Texture size 1048576x8 exceeds the largest GL allows (" + std::to_string(maxTexture) + ").",
        "create -- Failed to create texture for render target.",
        "create -- Failed to create render target for frame buffer.",
        "create -- No texture given for render target 'none'.",
        "create -- Unsupported depth-stencil format (5).",
        "create -- Depth-stencil target size 8x1048576 exceeds the largest GL allows (" +
            std::to_string(maxRenderbuffer) + ").",
    };
    EXPECT_EQ(log.errors(), expected);
    // A creation that fails halfway must not leave its id registered.
    EXPECT_EQ(FrameBuffer::getFrameBuffer("huge"), nullptr);
    fb->release();
    target->release();
}

// An attachment GL cannot draw into is reported, kept, and the current frame
// buffer is bound again.
TEST_F(FrameBufferTest, IncompleteAttachmentIsReportedAndKept)
{
    FrameBuffer* fb = FrameBuffer::create("fb");
    // A texture of 0 by 0 has no storage to draw into, which makes the attachment incomplete in
    // GL.
    Texture* empty = Texture::create(Texture::RGBA, 0, 0, nullptr);
    RenderTarget* target = RenderTarget::create("empty", empty);
    LogCapture log;

    fb->setRenderTarget(target, 0);

    // 0x8cd6 is GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT.
    EXPECT_EQ(log.errors(), std::vector<std::string>{"setRenderTarget -- Framebuffer status incomplete: 0x8cd6"});
    EXPECT_EQ(fb->getRenderTarget(0), target);
    EXPECT_EQ(attached(fb, GL_COLOR_ATTACHMENT0), empty->getHandle());
    EXPECT_EQ(boundFramebuffer(), gl.framebuffer());
    fb->release();
    target->release();
    empty->release();
}

namespace
{

// A started game whose platform drew into an off-screen framebuffer of the
// display's size (800 x 600): the default frame buffer has the game's size.
class DefaultFrameBufferTest : public gameplay::test::GameFixture
{
protected:
    // Constructed before the test body runs, so its framebuffer is already bound when run() starts
    // the game and the default frame buffer is created.
    GLContext gl{800, 600};
};

}

TEST_F(DefaultFrameBufferTest, ScreenshotOfTheScreenHasTheSurfaceSize)
{
    GP_REQUIRE_GL(gl);
    ASSERT_EQ(run(), 0);
    FrameBuffer* screen = FrameBuffer::getCurrent();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->isDefault());
    // The colours are the other way round from the earlier screenshot test: orange fills rows 0 to
    // 299 and teal rows 300 to 599.
    clearTopAndBottom(800, 600, ORANGE, TEAL);

    Image* shot = FrameBuffer::createScreenshot();

    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(screen->getWidth(), 800u);
    EXPECT_EQ(screen->getHeight(), 600u);
    EXPECT_EQ(shot->getWidth(), 800u);
    EXPECT_EQ(shot->getHeight(), 600u);
    // Rows 150 and 450 are the middles of the two halves, well away from the border at 300.
    EXPECT_EQ(pixelOf(shot, 400, 150), ORANGE) << gameplay::test::savePng("DefaultFrameBuffer_screenshot", shot);
    EXPECT_EQ(pixelOf(shot, 400, 450), TEAL) << gameplay::test::savePng("DefaultFrameBuffer_screenshot", shot);
    shot->release();
}

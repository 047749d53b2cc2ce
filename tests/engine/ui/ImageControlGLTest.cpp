/*
 * Loads generated single-colour pictures into image controls and checks texture coordinates, size
 * and drawn pixels against them. A probe subclass opens the control's protected state, and the
 * fixture supplies the theme, the picture folder and the GL screen. The texture coordinates are
 * worked out when a source region is set, from the image loaded at that moment, so the order of
 * setImage and setRegionSrc decides the result. Pixel tests lay the control out, clear to black,
 * draw and then read back.
 */
#include "ui/ImageControl.h"
#include "app/Game.h"
#include "graphics/Texture.h"

#include "LogCapture.h"
#include "TextControlFixture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <limits>
#include <string>
#include <vector>

// Image controls: the picture file, source and destination regions, their
// texture coordinates, auto-size from the texture and the drawn quad.

using gameplay::Control;
using gameplay::Game;
using gameplay::ImageControl;
using gameplay::Rectangle;
using gameplay::Texture;
using gameplay::Theme;
using gameplay::Vector2;
using gameplay::test::LogCapture;
using gameplay::test::PngWriter;
using gameplay::test::Probe;
using gameplay::test::Released;

namespace
{

// Lifts protected methods into public reach and reads the control's fields directly, so a test can
// check the coordinates and the batch without drawing.
class ImageProbe : public Probe<ImageControl>
{
public:
    using ImageControl::drawImages;
    using ImageControl::measure;

    // Stands in for a form's frame: an update with no time passed, then a layout with no offset.
    // Sizes taken from the texture are visible only after this.
    void layout()
    {
        update(0.0f);
        updateLayout(Vector2::zero());
    }

    const Theme::UVs& uvs() const { return _uvs; }
    bool hasBatch() const { return _batch != nullptr; }
    float tw() const { return _tw; }
    float th() const { return _th; }
};

class ImageControlTest : public gameplay::test::TextControlFixture
{
protected:
    /** Writes a width x height picture of one colour into the fixture's folder; returns its full path. */
    std::string picture(const std::string& name, unsigned int width, unsigned int height, unsigned char r,
                        unsigned char g, unsigned char b)
    {
        PngWriter png(width, height, PNG_COLOR_TYPE_RGB_ALPHA);
        // Four bytes for each pixel with an opaque alpha, so the colour read back from the screen
        // is not mixed with what lies below.
        for (unsigned int i = 0; i < width * height; ++i)
            png.pixels.insert(png.pixels.end(), {r, g, b, 255});
        return files.write(name, png.encode());
    }

    // With an empty body the control gets no description at all, not an empty one, and so has no
    // id until a test sets one.
    Released<ImageProbe> image(const std::string& body = "")
    {
        Released<ImageProbe> control(new ImageProbe());
        control->initialize("Image", engine->getStyle("Image"),
                            body.empty() ? nullptr : description("image i\n{\n" + body + "\n}\n"));
        return control;
    }
};

// Takes the corners in the order left, top, right, bottom. V runs upwards, so the top of the
// picture is 1 and the whole texture reads 0, 1, 1, 0.
void expectUVs(const Theme::UVs& uvs, float u1, float v1, float u2, float v2, const char* what)
{
    EXPECT_FLOAT_EQ(uvs.u1, u1) << what;
    EXPECT_FLOAT_EQ(uvs.v1, v1) << what;
    EXPECT_FLOAT_EQ(uvs.u2, u2) << what;
    EXPECT_FLOAT_EQ(uvs.v2, v2) << what;
}

TEST_F(ImageControlTest, SourceRegionsGiveTextureCoordinatesFromTheCurrentImage)
{
    const std::string wide = picture("wide.png", 256, 128, 255, 0, 0);
    Released<ImageProbe> control(image());
    expectUVs(control->uvs(), 0, 1, 1, 0, "the whole texture before any region");
    EXPECT_STREQ(control->getType(), "image");

    // Before any image the ratios are 0: one texel row.
    control->setRegionSrc(64, 32, 64, 32);
    expectUVs(control->uvs(), 0, 1, 0, 1, "region before the image");
    control->setImage(wide.c_str());
    expectUVs(control->uvs(), 0, 1, 0, 1, "setImage keeps the coordinates");
    control->setRegionSrc(Rectangle(64, 32, 64, 32));
    // u runs from 64 / 256 = 0.25 to 128 / 256 = 0.5, and v from 1 - 32 / 128 = 0.75 down to 1 -
    // 64 / 128 = 0.5.
    expectUVs(control->uvs(), 0.25f, 0.75f, 0.5f, 0.5f, "region of a 256 x 128 image");
    EXPECT_EQ(control->getRegionSrc(), Rectangle(64, 32, 64, 32));

    // A larger image keeps the old coordinates until the region is set again.
    const std::string big = picture("big.png", 512, 256, 0, 255, 0);
    control->setImage(big.c_str());
    expectUVs(control->uvs(), 0.25f, 0.75f, 0.5f, 0.5f, "after a new image");
    control->setRegionSrc(64, 32, 64, 32);
    // The same pixels on a picture twice as large in both directions: 64 / 512 = 0.125 and 1 - 32
    // / 256 = 0.875.
    expectUVs(control->uvs(), 0.125f, 0.875f, 0.25f, 0.75f, "region of a 512 x 256 image");

    // A part that is not finite keeps the region's; the coordinates follow what is kept.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string refused = " is not a finite number; it is left as it was.";
    // The warnings name the control by its id, so it needs one before the refused calls.
    control->setId("i");
    LogCapture log;
    control->setRegionSrc(nan, 64, 128, -inf);
    EXPECT_EQ(control->getRegionSrc(), Rectangle(64, 64, 128, 32));
    // The kept x of 64 and height of 32 join the new y of 64 and width of 128: u is 64 / 512 to
    // 192 / 512, v is 1 - 64 / 256 to 1 - 96 / 256.
    expectUVs(control->uvs(), 0.125f, 0.75f, 0.375f, 0.625f, "kept parts");

    control->setRegionDst(1, 2, 3, 4);
    EXPECT_EQ(control->getRegionDst(), Rectangle(1, 2, 3, 4));
    control->setRegionDst(Rectangle(5, inf, 7, 8));
    EXPECT_EQ(control->getRegionDst(), Rectangle(5, 2, 7, 8));
    const std::vector<std::string> warnings = {
        "setRegionSrc -- ImageControl 'i' source region x nan" + refused,
        "setRegionSrc -- ImageControl 'i' source region height -inf" + refused,
        "setRegionDst -- ImageControl 'i' destination region y inf" + refused,
    };
    EXPECT_EQ(log.warnings(), warnings);
    // An empty rectangle is finite and is accepted, which takes the destination back to unset.
    control->setRegionDst(Rectangle());
    EXPECT_TRUE(control->getRegionDst().isEmpty());
}

TEST_F(ImageControlTest, DescriptionKeysLoadTheImageThenTheRegions)
{
    // The returned path is not used, because the description names the picture by its bare file
    // name.
    picture("wide.png", 256, 128, 255, 0, 0);
    // The path is found beside the description's file, and srcRegion uses the image just loaded.
    files.write("form.form",
                "image i\n{\n    path = wide.png\n    srcRegion = 64, 32, 64, 32\n    dstRegion = 10, 10, 32, 32\n"
                "    autoSize = AUTO_SIZE_BOTH\n}\n");
    // Read from disk and not through the description helper, since a relative path needs a file to
    // be relative to. The fixture's list keeps the properties alive while the control reads from
    // the namespace inside them.
    descriptions.emplace_back(gameplay::Properties::create(path("form.form").c_str()));
    ASSERT_TRUE(descriptions.back());
    Released<ImageProbe> control(new ImageProbe());
    control->initialize("Image", engine->getStyle("Image"), descriptions.back()->getNextNamespace());
    EXPECT_TRUE(control->hasBatch());
    expectUVs(control->uvs(), 0.25f, 0.75f, 0.5f, 0.5f, "description");
    EXPECT_EQ(control->getRegionDst(), Rectangle(10, 10, 32, 32));
    control->layout();
    EXPECT_EQ(control->getWidth(), 256) << "the whole texture, not the region";
    EXPECT_EQ(control->getHeight(), 128);

    // A path that names no file sets nothing and says nothing of its own.
    LogCapture log;
    Released<ImageProbe> missing(image("path = nowhere/none.png\nsrcRegion = 1, 2, 3, 4"));
    EXPECT_FALSE(missing->hasBatch());
    // The description drops an unknown path before it reaches the loader, unlike setImage with a
    // missing file. The source region after it is still read.
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(missing->getRegionSrc(), Rectangle(1, 2, 3, 4));
}

TEST_F(ImageControlTest, AutoSizeTakesTheWholeTexture)
{
    const std::string file = picture("p.png", 200, 100, 0, 0, 255);
    struct Row
    {
        Control::AutoSize mode;
        float width;
        float height;
    };
    const Row rows[] = {{Control::AUTO_SIZE_BOTH, 200, 100},
                        {Control::AUTO_SIZE_WIDTH, 200, 7},
                        {Control::AUTO_SIZE_HEIGHT, 5, 100},
                        {Control::AUTO_SIZE_NONE, 5, 7}};
    for (const Row& row : rows)
    {
        Released<ImageProbe> control(image());
        // The size is set before the mode, so the row's mode is the one in force at layout. A side
        // the mode leaves out keeps its 5 or 7.
        control->setSize(5, 7);
        control->setAutoSize(row.mode);
        control->setImage(file.c_str());
        // A 20 x 20 part of the picture is chosen so that a size taken from the region would
        // differ from the 200 x 100 expected.
        control->setRegionSrc(10, 10, 20, 20);
        control->layout();
        EXPECT_EQ(control->getWidth(), row.width) << row.mode;
        EXPECT_EQ(control->getHeight(), row.height) << row.mode;
    }
}

TEST_F(ImageControlTest, ThePictureFillsTheContentOrTheDestination)
{
    const std::string file = picture("green.png", 8, 8, 0, 255, 0);
    Released<ImageProbe> control(image());
    control->setImage(file.c_str());
    control->setBounds(Rectangle(20, 20, 100, 80));
    control->layout();

    // Clearing to black before each draw means any green read afterwards comes from that draw and
    // not from the one before.
    game->clear(Game::CLEAR_COLOR, 0, 0, 0, 1, 1, 0);
    EXPECT_EQ(control->drawImages(form.get(), screen()), 1u);
    // The bounds reach from (20, 20) to (120, 100), so these two points lie just inside opposite
    // corners and the third just past the right edge.
    EXPECT_GT(at(21, 21).g, 200);
    EXPECT_GT(at(118, 98).g, 200);
    EXPECT_LT(at(122, 50).g, 50);

    // The destination counts from the control's corner at (20, 20), so on the screen it covers 30
    // to 62 both ways. The points are one pixel inside and one outside each corner.
    control->setRegionDst(10, 10, 32, 32);
    game->clear(Game::CLEAR_COLOR, 0, 0, 0, 1, 1, 0);
    EXPECT_EQ(control->drawImages(form.get(), screen()), 1u);
    const std::string saved = savePicture("ImageControl_Destination");
    EXPECT_GT(at(31, 31).g, 200) << saved;
    EXPECT_GT(at(61, 61).g, 200) << saved;
    EXPECT_LT(at(29, 29).g, 50) << saved;
    EXPECT_LT(at(63, 63).g, 50) << saved;

    // Cut at the control's edge: a destination beyond the content stops at the clip.
    control->setRegionDst(90, 70, 32, 32);
    game->clear(Game::CLEAR_COLOR, 0, 0, 0, 1, 1, 0);
    control->drawImages(form.get(), screen());
    // The destination would reach from (110, 90) to (142, 122), but the control ends at (120,
    // 100): only the part up to there is drawn.
    EXPECT_GT(at(115, 95).g, 200);
    EXPECT_LT(at(125, 105).g, 50);
}

TEST_F(ImageControlTest, ReplacingOrLosingTheImageFreesTheOldBatch)
{
    const std::string a = picture("a.png", 16, 16, 255, 0, 0);
    const std::string b = picture("b.png", 32, 32, 0, 0, 255);
    // A second reference to the texture the control will load from the same path, so the batch's
    // hold on it can be seen in the count and the texture outlives the batch.
    Texture* held = Texture::create(a.c_str());
    ASSERT_NE(held, nullptr);
    const unsigned int alone = held->getRefCount();

    Released<ImageProbe> control(image());
    control->setImage(a.c_str());
    EXPECT_GT(held->getRefCount(), alone) << "the batch holds the texture";
    control->setImage(b.c_str());
    EXPECT_EQ(held->getRefCount(), alone) << "the old batch is gone";
    EXPECT_FLOAT_EQ(control->tw(), 1.0f / 32);

    // A file that does not load: no batch, nothing drawn, the old ratios kept.
    LogCapture log;
    control->setImage((files.path() + "missing.png").c_str());
    EXPECT_FALSE(control->hasBatch());
    // Passes when the loader logged at least one error or one warning; which of the two is left
    // open.
    EXPECT_FALSE(log.errors().empty() && log.warnings().empty()) << "the loader says why";
    // The ratio is still one over the size of b.png, although no image is loaded any more.
    EXPECT_FLOAT_EQ(control->tw(), 1.0f / 32);
    EXPECT_FLOAT_EQ(control->th(), 1.0f / 32);
    control->setBounds(Rectangle(0, 0, 50, 50));
    control->setAutoSize(Control::AUTO_SIZE_BOTH);
    control->layout();
    EXPECT_EQ(control->getWidth(), 50) << "no texture to size to";
    EXPECT_EQ(control->drawImages(form.get(), screen()), 0u);
    // Gives back the reference from Texture::create, which no handle owns.
    held->release();

    Released<ImageControl> made(ImageControl::create("pic", nullptr));
    EXPECT_STREQ(made->getId(), "pic");
}

}

// Runs the game executable as a user would, on the virtual display, with the
// platform's test hooks: fixed frame times, a screenshot, an exit after a few
// frames. The picture must show the game's text, small and large, upright.
#include "graphics/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using gameplay::Image;

namespace
{

struct Rgb
{
    int r, g, b;
};

Rgb pixelAt(const Image& image, unsigned int x, unsigned int yFromTop)
{
    // Images keep the bottom row first.
    const unsigned int bpp = image.getFormat() == Image::RGBA ? 4 : 3;
    const unsigned int row = image.getHeight() - 1 - yFromTop;
    const unsigned char* p = image.getPixels() + (row * image.getWidth() + x) * bpp;
    return {p[0], p[1], p[2]};
}

// Pixels in a rectangle (top-left origin) within 40 of a colour in every channel.
int countNear(const Image& image, unsigned int left, unsigned int top, unsigned int right, unsigned int bottom, Rgb colour)
{
    int count = 0;
    for (unsigned int y = top; y < bottom; ++y)
        for (unsigned int x = left; x < right; ++x)
        {
            const Rgb p = pixelAt(image, x, y);
            if (std::abs(p.r - colour.r) < 40 && std::abs(p.g - colour.g) < 40 && std::abs(p.b - colour.b) < 40)
                ++count;
        }
    return count;
}

TEST(RacerWindow, ScreenshotShowsTheTitleTextSmallAndLarge)
{
    const std::string dir = std::string(::testing::TempDir()) + "racer-shots";
    const std::string command = "rm -rf '" + dir + "' && mkdir -p '" + dir + "' && " +
                                "GAMEPLAY_FIXED_FRAME_MS=16 GAMEPLAY_SCREENSHOT_FRAMES=5 GAMEPLAY_EXIT_AFTER_FRAMES=8 " +
                                "GAMEPLAY_SCREENSHOT_DIR='" + dir + "' timeout 60 '" RACER_EXECUTABLE "'";
    ASSERT_EQ(0, std::system(command.c_str()));

    // Images are reference counted.
    std::unique_ptr<Image, void (*)(Image*)> shot(Image::create((dir + "/screenshot-5.png").c_str()),
                                                  [](Image* image) { if (image) image->release(); });
    ASSERT_NE(nullptr, shot);
    ASSERT_EQ(1280u, shot->getWidth());
    ASSERT_EQ(720u, shot->getHeight());

    // The large word is yellow, below the small white line; the rest is background.
    const Rgb white{255, 255, 255};
    const Rgb yellow{255, 204, 51};
    EXPECT_GT(countNear(*shot, 20, 20, 700, 50, white), 300);
    EXPECT_EQ(0, countNear(*shot, 20, 80, 760, 300, white));
    EXPECT_GT(countNear(*shot, 20, 80, 760, 300, yellow), 10000);
    EXPECT_EQ(0, countNear(*shot, 20, 20, 700, 50, yellow));
    EXPECT_EQ(0, countNear(*shot, 0, 400, 1280, 720, yellow) + countNear(*shot, 0, 400, 1280, 720, white));

    // Upright: the "A" (second letter) is narrow at its apex and wide at its feet.
    auto inkSpan = [&](unsigned int y) {
        int first = -1, last = -1;
        for (unsigned int x = 160; x < 310; ++x)
            if (countNear(*shot, x, y, x + 1, y + 1, yellow) > 0)
            {
                if (first < 0)
                    first = int(x);
                last = int(x);
            }
        return first < 0 ? -1 : last - first;
    };
    unsigned int top = 80, bottom = 300;
    while (top < bottom && inkSpan(top) < 0)
        ++top;
    while (bottom > top && inkSpan(bottom) < 0)
        --bottom;
    ASSERT_LT(top + 50, bottom) << "no large letter found";
    EXPECT_LT(inkSpan(top + 5) * 2, inkSpan(bottom - 5));
}

}

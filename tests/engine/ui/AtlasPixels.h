#ifndef GAMEPLAY_TEST_ATLASPIXELS_H_
#define GAMEPLAY_TEST_ATLASPIXELS_H_

#include "graphics/Image.h"
#include "math/Rectangle.h"
#include "ui/Theme.h"
#include "ui/ThemeSkin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace gameplay
{
namespace test
{

/** An RGB colour read from the frame buffer or from an atlas composited over the clear colour. */
struct Rgb
{
    int r, g, b;
};

inline bool near(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

/** A theme's atlas read back from its PNG file, holding the image's reference. */
class AtlasPixels
{
public:
    explicit AtlasPixels(Image* image) : _image(image) {}
    ~AtlasPixels()
    {
        if (_image)
            _image->release();
    }

    bool valid() const { return _image && _image->getFormat() == Image::RGBA; }

    /** The atlas pixel at (x, y) from the top left, drawn over background with alpha blending. */
    Rgb over(int x, int y, const Rgb& background) const
    {
        const unsigned char* p =
            _image->getPixels() + (size_t(_image->getHeight() - 1 - y) * _image->getWidth() + x) * 4;
        const float a = p[3] / 255.0f;
        return {int(p[0] * a + background.r * (1 - a) + 0.5f), int(p[1] * a + background.g * (1 - a) + 0.5f),
                int(p[2] * a + background.b * (1 - a) + 0.5f)};
    }

private:
    AtlasPixels(const AtlasPixels&) = delete;
    AtlasPixels& operator=(const AtlasPixels&) = delete;

    Image* _image;
};

/**
 * Where a nine-part skin drawn `drawn` pixels wide takes destination column d
 * from: corners as they are, the stretched middle from the region's middle
 * column (every skin of the engine's theme is one colour across its middle).
 */
inline int sourceOffset(int d, int drawn, int size, int before, int after)
{
    if (d < before)
        return d;
    if (d >= drawn - after)
        return size - (drawn - d);
    return before + (size - before - after) / 2;
}

/**
 * Compares every pixel of frame, where skin was drawn in nine parts with its
 * own border and colour white, with the atlas over background; reports the
 * first few differences (naming picture) and returns how many there were.
 */
inline int countSkinDifferences(const AtlasPixels& atlas, const Theme::Skin& skin, const Rectangle& frame,
                                const Rgb& background, const std::function<Rgb(int, int)>& drawn,
                                const std::string& picture)
{
    const Rectangle& region = skin.getRegion();
    const Theme::SideRegions& b = skin.getBorder();
    int wrong = 0;
    for (int y = 0; y < int(frame.height); ++y)
    {
        for (int x = 0; x < int(frame.width); ++x)
        {
            const int sx = sourceOffset(x, int(frame.width), int(region.width), int(b.left), int(b.right));
            const int sy = sourceOffset(y, int(frame.height), int(region.height), int(b.top), int(b.bottom));
            const Rgb expected = atlas.over(int(region.x) + sx, int(region.y) + sy, background);
            const Rgb got = drawn(int(frame.x) + x, int(frame.y) + y);
            if (!near(expected, got) && wrong++ < 10)
                ADD_FAILURE() << skin.getId() << " at " << x << ", " << y << ": expected " << expected.r << " "
                              << expected.g << " " << expected.b << ", drawn " << got.r << " " << got.g << " "
                              << got.b << "\n"
                              << picture;
        }
    }
    return wrong;
}

}
}

#endif

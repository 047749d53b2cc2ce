#ifndef RACER_TEST_SCREENPICTURE_H_
#define RACER_TEST_SCREENPICTURE_H_

#include "ScreenText.h"

#include "gameplay.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

/**
 * Looking at screenshots of the game: pixels near a colour inside a box,
 * and the box a line of screen text fills, measured with the game's font.
 */
namespace picture
{

struct Rgb
{
    int r, g, b;
};

/** The colour of a 0xRRGGBBAA value. */
inline Rgb rgbOf(unsigned int colour)
{
    return {static_cast<int>(colour >> 24), static_cast<int>((colour >> 16) & 0xff),
            static_cast<int>((colour >> 8) & 0xff)};
}

struct Box
{
    int left, top, right, bottom;

    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

using ImagePtr = std::unique_ptr<gameplay::Image, void (*)(gameplay::Image*)>;

/** The PNG file as an image; null when there is none. */
inline ImagePtr loadImage(const std::string& path)
{
    return ImagePtr(gameplay::Image::create(path.c_str()), [](gameplay::Image* image) {
        if (image)
            image->release();
    });
}

/** Whether the pixel at x, y (from the top left) is within 40 of the colour in each channel. */
inline bool isNear(const gameplay::Image& image, int x, int yFromTop, Rgb colour)
{
    // Images keep the bottom row first.
    const unsigned int bpp = image.getFormat() == gameplay::Image::RGBA ? 4 : 3;
    const unsigned int row = image.getHeight() - 1 - static_cast<unsigned int>(yFromTop);
    const unsigned char* p = image.getPixels() + (row * image.getWidth() + static_cast<unsigned int>(x)) * bpp;
    return std::abs(p[0] - colour.r) < 40 && std::abs(p[1] - colour.g) < 40 && std::abs(p[2] - colour.b) < 40;
}

/** The pixels near the colour inside the box (clipped to the image). */
inline int countNear(const gameplay::Image& image, const Box& box, Rgb colour)
{
    int count = 0;
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, static_cast<int>(image.getHeight())); ++y)
        for (int x = std::max(box.left, 0); x < std::min(box.right, static_cast<int>(image.getWidth())); ++x)
            count += isNear(image, x, y, colour) ? 1 : 0;
    return count;
}

/** A line's box: from its corner, its measured width and its size in height, with a small margin. */
inline Box boxOf(gameplay::Font& font, const ScreenText& line)
{
    unsigned int width = 0;
    unsigned int height = 0;
    font.measureText(line.text.c_str(), line.size, &width, &height);
    const int MARGIN = 2;
    return {line.x - MARGIN, line.y - MARGIN, line.x + static_cast<int>(width) + MARGIN,
            line.y + static_cast<int>(line.size) + MARGIN};
}

/** Whether every line shows in its colour in at least a twentieth of its box. */
inline bool showsLines(const gameplay::Image& image, gameplay::Font& font, const std::vector<ScreenText>& lines,
                       std::string* missing)
{
    for (const ScreenText& line : lines)
    {
        const Box box = boxOf(font, line);
        const int area = (box.right - box.left) * (box.bottom - box.top);
        if (countNear(image, box, rgbOf(line.colour)) <= area / 20)
        {
            *missing = line.text;
            return false;
        }
    }
    return true;
}

}

#endif

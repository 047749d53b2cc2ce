#ifndef THEMEGEN_THEMEPAINTER_H_
#define THEMEGEN_THEMEPAINTER_H_

#include <string>
#include <vector>

namespace themegen
{

/** One piece of a theme's atlas: a standalone image, an entry of an image list or a skin. */
struct Piece
{
    std::string id;
    bool skin = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/** An 8-bit RGBA picture, rows top first, straight (not premultiplied) alpha. */
struct Picture
{
    unsigned int width = 0;
    unsigned int height = 0;
    std::vector<unsigned char> rgba;

    /** The four bytes of the pixel at (x, y) from the top left. */
    const unsigned char* at(unsigned int x, unsigned int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

/**
 * Pixels of free space a piece keeps on every side, so that filtering and the
 * first mipmap levels never mix two pieces.
 */
const int PIECE_PADDING = 2;

/**
 * Reads the pieces of a ".theme" file with the engine's property reader:
 * every "image", every child of every "imageList" and every "skin" of its
 * "theme" namespace, with its id and "region". False, with a message in
 * error, when the file does not read, holds no "theme" namespace, or a
 * region is not four whole numbers with a positive width and height.
 */
bool readPieces(const char* themePath, std::vector<Piece>& pieces, std::string& error);

/** Whether a piece of that kind and id has a painter. */
bool canPaint(const Piece& piece);

/**
 * Paints every piece into its region of an atlas as large as the power of
 * two that holds them, and gives transparent pixels the colour of their
 * nearest painted neighbours, so filtering draws no dark fringes. A piece repeated with the same id and
 * region is painted once. False, with a message in error, for an id without
 * a painter, a region closer than PIECE_PADDING to the atlas's top or left
 * edge, or pieces whose padded regions overlap.
 */
bool paintAtlas(const std::vector<Piece>& pieces, Picture& atlas, std::string& error);

}

#endif

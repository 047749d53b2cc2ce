// themegen: paints the atlas of a ".theme" file. Every image, image-list
// entry and skin the file names is painted by its id into the region the file
// gives it; the atlas is the smallest power of two that holds them all.
//
//   themegen THEME.theme OUT.png
#include "ThemePainter.h"

#include "graphics/PngWriter.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: themegen THEME.theme OUT.png\n");
        return 2;
    }
    std::vector<themegen::Piece> pieces;
    themegen::Picture atlas;
    std::string error;
    if (!themegen::readPieces(argv[1], pieces, error) || !themegen::paintAtlas(pieces, atlas, error))
    {
        fprintf(stderr, "themegen: %s\n", error.c_str());
        return 1;
    }
    if (!gameplay::PngWriter::write(argv[2], static_cast<int>(atlas.width), static_cast<int>(atlas.height),
                                    atlas.rgba.data()))
    {
        fprintf(stderr, "themegen: cannot write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}

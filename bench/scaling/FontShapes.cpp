// Fonts: font records of bundles, loaded with Font::create, and text laid out in them.

#include "graphics/Font.h"
#include "math/Rectangle.h"

#include "BundleWriter.h"
#include "Shapes.h"

#include <cmath>
#include <string>
#include <vector>

namespace gameplay
{
namespace scaling
{

namespace
{

// A size of glyphs glyphs, each 8 pixels wide, over a side x side texture.
BundleWriter::FontSize fontSize(unsigned int size, unsigned int glyphs, unsigned int side)
{
    BundleWriter::FontSize s;
    s.size = size;
    s.width = side;
    s.height = side;
    // The texture takes one byte per texel, so a side of 64 gives 4,096 bytes. The cast widens
    // side first, which makes the product a size_t rather than an unsigned int.
    s.texels.assign(static_cast<size_t>(side) * side, 128);
    for (unsigned int i = 0; i < glyphs; ++i)
    {
        // The characters cycle through the 95 codes from 32 to 126, so index 95 is a space again,
        // while the glyph codes on the next line keep rising and stay distinct.
        s.characterSet += static_cast<char>(32 + i % 95);
        // All glyphs map to the same 8 x 8 corner, up to 0.125 on a side of 64, so the texture
        // need not grow with the glyph count.
        s.glyphs.push_back({32 + i, 8, 0.0f, 0.0f, 8.0f / side, 8.0f / side});
    }
    return s;
}

std::string fontBundle(const std::vector<std::string>& fontIds, const std::vector<BundleWriter::FontSize>& sizes)
{
    BundleWriter w;
    for (const std::string& fontId : fontIds)
        w.addFont(fontId, "sans", 0, sizes);
    return w.bytes();
}

// Creates the font of the bundle (its first record), checks it, releases it.
Load fontLoad(const Folder& folder, const std::string& bytes, std::function<bool(Font*)> check)
{
    // Only the path is passed to Font::create, no id, so the bundles given to this function need
    // just one font.
    return refLoad(
        folder, "shape.gpb", bytes, [](const char* path) { return Font::create(path); }, check);
}

// Word i repeats one letter 1 + i % 9 times: "a bb ccc" for three words. Nine words in a row hold
// 45 letters, so the text grows evenly with count; a count of zero gives an empty string.
std::string words(unsigned int count)
{
    std::string text;
    for (unsigned int i = 0; i < count; ++i)
        text += (i ? " " : "") + std::string(1 + i % 9, static_cast<char>('a' + i % 26));
    return text;
}

}

void addFontShapes(std::vector<Shape>& shapes)
{
    const char* reader = "fonts";
    shapes.push_back({reader, "glyphs of one size", "glyphs", 20000, Needs::GL, [](unsigned int n, const Folder& folder) {
                          // The texture stays at 64 x 64 whatever n is, so the glyph records alone
                          // make the bundle grow.
                          return fontLoad(folder, fontBundle({"f"}, {fontSize(20, n, 64)}),
                                          [](Font* font) { return font->getSize() == 20; });
                      }});
    shapes.push_back({reader, "sizes of one font", "sizes", 50, Needs::GL, [](unsigned int n, const Folder& folder) {
                          std::vector<BundleWriter::FontSize> sizes;
                          // Each size gets its own value, 8 to 57 for n = 50, and its own 32 x 32
                          // texture.
                          for (unsigned int i = 0; i < n; ++i)
                              sizes.push_back(fontSize(8 + i, 95, 32));
                          return fontLoad(folder, fontBundle({"f"}, sizes),
                                          [n](Font* font) { return font->getSizeCount() == n; });
                      }});
    // The side grows from 256 to 724 texels: 8 times the texture.
    shapes.push_back({reader, "texels of one size's texture", "texels", 256 * 256, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          // Rounding to the nearest side keeps side * side close to n: 65,536
                          // gives exactly 256, and 524,288 has a root of about 724.08, giving 724.
                          const unsigned int side = static_cast<unsigned int>(std::lround(std::sqrt(static_cast<double>(n))));
                          return fontLoad(folder, fontBundle({"f"}, {fontSize(20, 95, side)}),
                                          [](Font* font) { return font->getSize() == 20; });
                      }});
    shapes.push_back({reader, "fonts of one bundle, each created by id", "fonts", 100, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          std::vector<std::string> fontIds;
                          for (unsigned int i = 0; i < n; ++i)
                              fontIds.push_back(id("f", i));
                          const std::string bytes = fontBundle(fontIds, {fontSize(20, 95, 32)});
                          // The bundle is written while the load is being built, so run does
                          // nothing but create and release fonts.
                          const std::string path = folder.write("fonts.gpb", bytes);
                          Load load;
                          load.bytes = bytes.size();
                          // Path and ids are captured by value because run is called after this
                          // function has returned and its locals are gone.
                          load.run = [path, fontIds] {
                              // The fonts are collected first and released in a second loop, so
                              // all of them are alive together while the later ones are created.
                              std::vector<Font*> fonts;
                              for (const std::string& fontId : fontIds)
                                  fonts.push_back(Font::create(path.c_str(), fontId.c_str()));
                              bool all = true;
                              for (Font* font : fonts)
                              {
                                  // A null font makes the result false but doesn't end the loop,
                                  // so the fonts that were created are still released.
                                  all = all && font;
                                  if (font)
                                      font->release();
                              }
                              return all;
                          };
                          return load;
                      }});
    shapes.push_back({reader, "words of a text laid out with wrapping", "words", 5000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          const std::string text = words(n);
                          Load load = fontLoad(folder, fontBundle({"f"}, {fontSize(20, 95, 64)}), [text](Font* font) {
                              Rectangle bounds;
                              // The width of 400 fits about 50 glyphs of 8 pixels before any
                              // spacing, which forces the text to wrap, while the height of 1e7
                              // leaves room for all the lines.
                              font->measureText(text.c_str(), Rectangle(0, 0, 400, 1e7f), 20, &bounds,
                                                Font::ALIGN_TOP_LEFT, true, true);
                              return bounds.height > 0;
                          });
                          // The text is not part of the bundle, so its size is added to the bytes
                          // of the load separately.
                          load.bytes += text.size();
                          return load;
                      }});
    shapes.push_back({reader, "characters of one unbroken line", "characters", 20000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          // The letter is in the character set of fontSize, and without spaces or
                          // newlines the text offers no place to break.
                          const std::string text(n, 'w');
                          Load load = fontLoad(folder, fontBundle({"f"}, {fontSize(20, 95, 64)}), [text](Font* font) {
                              unsigned int width = 0;
                              unsigned int height = 0;
                              font->measureText(text.c_str(), 20, &width, &height);
                              return width > 0;
                          });
                          load.bytes += text.size();
                          return load;
                      }});
}

}
}

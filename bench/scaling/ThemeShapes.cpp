// Themes (".theme"), loaded with Theme::create over an atlas of their own.

#include "graphics/PngWriter.h"
#include "ui/Theme.h"
#include "ui/ThemeImageList.h"
#include "ui/ThemeStyle.h"
#include "ui/ThemeStyleOverlay.h"

#include "Shapes.h"

#include <string>
#include <vector>

namespace gameplay
{
namespace scaling
{

namespace
{

// A corner of the 64 x 64 atlas that sprite() gives to all it writes, so a larger theme has more
// entries over the same small texture and the atlas costs the same at both sizes.
const char* const REGION = "region = 0, 0, 16, 16";

// Returns the absolute path that themeLoad puts in the theme's texture line. Folder::path joins
// names and creates nothing, so the folder must exist already; it does, since the process's folder
// is made before a maker is called.
std::string writeAtlas(const Folder& folder)
{
    const std::string path = folder.path("atlas.png");
    // Four bytes a pixel, 16384 in all, each 255.
    const std::vector<unsigned char> pixels(64 * 64 * 4, 255);
    PngWriter::write(path.c_str(), 64, 64, pixels.data());
    return path;
}

// normal is spliced in ahead of textColor, so it must be whole lines with their own indentation
// and line break. The hover state sets opacity alone, which gives the style a second state to
// load.
std::string style(const std::string& styleId, const std::string& normal)
{
    return "    style " + styleId + "\n    {\n        stateNormal\n        {\n" + normal +
           "            textColor = #000000ff\n        }\n        stateHover\n        {\n            opacity = 0.5\n"
           "        }\n    }\n";
}

// kind is the keyword the block opens with, so one writer serves skins, cursors' images and the
// images of a list. Inside a list the callers put four more spaces before it, which indents the
// first line alone.
std::string sprite(const char* kind, const std::string& spriteId)
{
    return std::string("    ") + kind + " " + spriteId + "\n    {\n        " + REGION + "\n    }\n";
}

// Loads the theme written around children, hands it to check, releases it.
Load themeLoad(const Folder& folder, const std::string& children, std::function<bool(Theme*)> check)
{
    // children must end in a line break, because the theme's closing brace follows it directly.
    // The bytes reported are those of this text, without the atlas.
    const std::string text = "theme\n{\n    texture = " + writeAtlas(folder) + "\n" + children + "}\n";
    // refLoad calls check with a theme that is not null and releases it afterwards, so a check
    // neither tests for null nor releases.
    return refLoad(
        folder, "shape.theme", text, [](const char* path) { return Theme::create(path); }, check);
}

// count styles "st<i>", each naming its own sprite of that kind ("skin" key, "skin" namespace...).
Load stylesNaming(const Folder& folder, unsigned int count, const char* key, const char* kind)
{
    std::string children;
    for (unsigned int i = 0; i < count; ++i)
    {
        // An image list needs an image inside it, so each gets one, named "mark" in all of them.
        // The other kinds are a single block with a region.
        if (std::string(kind) == "imageList")
            children += "    imageList " + id("l", i) + "\n    {\n" + "    " + sprite("image", "mark") + "    }\n";
        else
            children += sprite(kind, id("l", i));
    }
    // The styles follow everything they name: st7 says "skin = l7", and l7 is already written
    // above.
    for (unsigned int i = 0; i < count; ++i)
        children += style(id("st", i), std::string("            ") + key + " = " + id("l", i) + "\n");
    // The last style stands for all of them, in one lookup that adds little to the load's time.
    // count must be at least 1, since count - 1 is unsigned and would wrap.
    return themeLoad(folder, children, [count](Theme* theme) { return theme->getStyle(id("st", count - 1).c_str()); });
}

}

void addThemeShapes(std::vector<Shape>& shapes)
{
    const char* reader = "themes";
    shapes.push_back({reader, "styles each naming a skin of its own", "styles", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) { return stylesNaming(folder, n, "skin", "skin"); }});
    shapes.push_back({reader, "styles each naming an image list of its own", "styles", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) { return stylesNaming(folder, n, "imageList", "imageList"); }});
    // The key and the kind differ here: a style's cursor names a top-level image block.
    shapes.push_back({reader, "styles each naming a cursor of its own", "styles", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) { return stylesNaming(folder, n, "cursor", "image"); }});
    shapes.push_back({reader, "styles naming one skin, each found by id", "styles", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          std::string children = sprite("skin", "frame");
                          for (unsigned int i = 0; i < n; ++i)
                              children += style(id("st", i), "            skin = frame\n");
                          // The n lookups are part of the timed run. If each searched the styles
                          // from the first, 1000 styles would take 500,500 steps and 8000 would
                          // take 32,004,000, a ratio near 64 instead of 8.
                          return themeLoad(folder, children, [n](Theme* theme) {
                              for (unsigned int i = 0; i < n; ++i)
                              {
                                  if (!theme->getStyle(id("st", i).c_str()))
                                      return false;
                              }
                              return true;
                          });
                      }});
    shapes.push_back({reader, "images of one image list, the last found by id", "images", 3000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          std::string children = "    imageList marks\n    {\n";
                          for (unsigned int i = 0; i < n; ++i)
                              children += "    " + sprite("image", id("i", i));
                          // The one style is there to reach the list, which the check gets through
                          // a style's overlay.
                          children += "    }\n" + style("marked", "            imageList = marks\n");
                          return themeLoad(folder, children, [n](Theme* theme) {
                              Theme::Style* marked = theme->getStyle("marked");
                              // style() puts the imageList key in stateNormal, so the normal
                              // overlay is the one to ask.
                              Theme::ImageList* list = marked ? marked->getOverlay(Theme::Style::OVERLAY_NORMAL)->getImageList() : nullptr;
                              return list && list->getImage(id("i", n - 1).c_str());
                          });
                      }});
    shapes.push_back({reader, "image lists inheriting one base", "image lists", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          std::string children = "    imageList base\n    {\n";
                          // The base keeps 8 images at both sizes, so the work of inheriting it is
                          // the same for each list and just the number of lists grows.
                          for (unsigned int k = 0; k < 8; ++k)
                              children += "    " + sprite("image", id("i", k));
                          children += "    }\n";
                          for (unsigned int i = 0; i < n; ++i)
                              children += "    imageList " + id("l", i) + " : base\n    {\n    " + sprite("image", "own") + "    }\n";
                          // Nothing is looked up: a theme that is not null passes, and the time is
                          // that of the load and the release.
                          return themeLoad(folder, children, [](Theme*) { return true; });
                      }});
}

}
}

// Theme files from arbitrary text: each input is written as a ".theme" file
// in the target's folder, beside a seed atlas "atlas.png" and a small font
// "font.gpb", and loaded with Theme::create. Every style is then copied and
// its overlays read and changed, every sprite drawn through the theme's
// sprite batch (an off-screen context on Mesa's software renderer), and the
// theme released, so the next input reads its file again.
//
// Inputs that name a texture or font by an absolute path or one that climbs
// out of the folder are skipped: they would read the machine's files.
#include "FuzzGL.h"
#include "FuzzLog.h"
#include "FuzzProperties.h"

#include "BundleWriter.h"
#include "animation/AnimationValue.h"
#include "core/Properties.h"
#include "graphics/Font.h"
#include "graphics/PngWriter.h"
#include "graphics/RenderState.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "ui/Theme.h"
#include "ui/ThemeImage.h"
#include "ui/ThemeImageList.h"
#include "ui/ThemeSkin.h"
#include "ui/ThemeStyle.h"
#include "ui/ThemeStyleOverlay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace gameplay;

namespace
{

using Overlay = Theme::Style::Overlay;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the target keeps alive across inputs: the context, its files, and the
// atlas and font held so they stay loaded instead of being read for every input.
struct World
{
    World()
    {
        fuzz::startGL(gl, dir, 8);
        for (const char* shader : {"sprite.vert", "sprite.frag", "font.vert", "font.frag"})
        {
            const std::string source = readFile(std::string(GAMEPLAY_SHADER_DIR) + shader);
            if (source.empty())
                std::abort();
            dir->write(std::string("res/shaders/") + shader, source);
        }
        // 32 x 16 pixels in four colours, so every region shows something.
        std::vector<unsigned char> pixels(32 * 16 * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned char>((i / 4 % 4) * 60 + (i % 4) * 40);
        if (!PngWriter::write((dir->path() + "atlas.png").c_str(), 32, 16, pixels.data()))
            std::abort();

        BundleWriter::FontSize size;
        size.size = 8;
        size.characterSet = " !";
        size.glyphs = {{32, 4, 0.0f, 0.0f, 0.5f, 1.0f}, {33, 4, 0.5f, 0.0f, 1.0f, 1.0f}};
        size.width = 4;
        size.height = 2;
        size.texels = {0, 255, 0, 255, 255, 0, 255, 0};
        BundleWriter writer(1, 4);
        if (!writer.addFont("font", "Fuzz", 0, {size}) || !writer.save(dir->path() + "font.gpb"))
            std::abort();

        RenderState::createDefaultStateBlock();
        Texture* texture = Texture::create("atlas.png", true);
        keeper.reset(SpriteBatch::create(texture));
        if (texture)
            texture->release();
        font = Font::create("font.gpb");
        if (!keeper || !font)
            std::abort();
    }

    std::unique_ptr<test::GLContext> gl;
    std::unique_ptr<test::TempDir> dir;
    std::unique_ptr<SpriteBatch> keeper;
    Font* font = nullptr;
};

// True when a "texture" or "font" value would reach outside the target's folder.
bool leavesTheFolder(Properties* root)
{
    bool outside = false;
    fuzz::visitProperties(root, [&outside](Properties* properties, const char* name) {
        if (std::strcmp(name, "texture") != 0 && std::strcmp(name, "font") != 0)
            return;
        const char* value = properties->getString();
        if (value && (value[0] == '/' || value[0] == '@' || std::strstr(value, "..")))
            outside = true;
    });
    return outside;
}

// The ids of the namespaces at the top of the tree, and those of its styles apart.
void collectIds(Properties* properties, std::vector<std::string>& ids, std::vector<std::string>& styleIds, int depth)
{
    if (depth > 3)
        return;
    properties->rewind();
    while (Properties* child = properties->getNextNamespace())
    {
        if (child->getId()[0] && ids.size() < 64)
            ids.push_back(child->getId());
        if (std::strcmp(child->getNamespace(), "style") == 0 && styleIds.size() < 64)
            styleIds.push_back(child->getId());
        collectIds(child, ids, styleIds, depth + 1);
    }
}

// Reads everything an overlay offers, then changes it as a control changing its own look would.
void exercise(Overlay* overlay, const std::vector<std::string>& ids)
{
    float sink = overlay->getOpacity() + overlay->getFontSize() + overlay->getTextColor().x;
    sink += overlay->getBorder().top + overlay->getSkinColor().y + overlay->getSkinRegion().width;
    sink += overlay->getCursorColor().z + overlay->getCursorRegion().x + overlay->getCursorUVs().u1;
    for (int area = -1; area <= 9; ++area)
        sink += overlay->getSkinUVs(area).v2;
    for (const std::string& id : ids)
        sink += overlay->getImageRegion(id.c_str()).x + overlay->getImageColor(id.c_str()).w +
                overlay->getImageUVs(id.c_str()).u2;
    overlay->setBorder(sink > 0 ? 1.0f : 2.0f, 3.0f, 4.0f, 5.0f);
    overlay->setSkinRegion(Rectangle(1, 2, 3, 4), 0.25f, 0.5f);
    overlay->setSkinColor(Vector4::one());
    overlay->setCursorRegion(Rectangle(4, 3, 2, 1), 0.25f, 0.5f);
    overlay->setCursorColor(Vector4::zero());
    for (const std::string& id : ids)
    {
        overlay->setImageRegion(id.c_str(), Rectangle(0, 0, 8, 8), 0.25f, 0.5f);
        overlay->setImageColor(id.c_str(), Vector4::one());
    }
    AnimationValue value(1);
    overlay->getAnimationPropertyValue(Overlay::ANIMATE_OPACITY, &value);
    value.setFloat(0, 1.0f - value.getFloat(0));
    overlay->setAnimationPropertyValue(Overlay::ANIMATE_OPACITY, &value, 0.5f);
    overlay->setAnimationPropertyValue(0, &value, 0.5f);
}

void draw(Theme* theme, const std::vector<Theme::Style*>& styles, const std::vector<std::string>& ids)
{
    SpriteBatch* batch = theme->getSpriteBatch();
    batch->start();
    for (Theme::Style* style : styles)
    {
        for (int slot = 0; slot < Theme::Style::OVERLAY_MAX; ++slot)
        {
            const Overlay* overlay = style->getOverlay(static_cast<Theme::Style::OverlayType>(slot));
            if (!overlay)
                continue;
            if (const Theme::Skin* skin = overlay->getSkin())
            {
                for (int area = Theme::Skin::TOP_LEFT; area <= Theme::Skin::BOTTOM_RIGHT; ++area)
                {
                    const Theme::UVs& uv = skin->getUVs(area);
                    batch->draw(float(area), 1.0f, 3.0f, 2.0f, uv.u1, uv.v1, uv.u2, uv.v2, skin->getColor(),
                                Rectangle(0, 0, 8, 8));
                }
            }
            for (const std::string& id : ids)
            {
                const Theme::UVs& uv = overlay->getImageUVs(id.c_str());
                batch->draw(0.0f, 0.0f, 4.0f, 4.0f, uv.u1, uv.v1, uv.u2, uv.v2, overlay->getImageColor(id.c_str()));
            }
        }
    }
    const Theme::UVs& empty = theme->getEmptyImage()->getUVs();
    batch->draw(0.0f, 0.0f, 8.0f, 8.0f, empty.u1, empty.v1, empty.u2, empty.v2, Vector4::one());
    batch->finish();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;
    static World world;

    std::unique_ptr<Properties> root = fuzz::readProperties(data, size);
    if (leavesTheFolder(root.get()))
        return 0;

    // The ids controls look up, and every style id the input names, to ask the theme for.
    std::vector<std::string> ids = {"checked", "marker", "track", "textCaret", "outer"};
    std::vector<std::string> styleIds = {"Form", "Button", "EMPTY_STYLE"};
    collectIds(root.get(), ids, styleIds, 0);

    const std::string path = world.dir->write("fuzz.theme", std::string(reinterpret_cast<const char*>(data), size));
    Theme* theme = Theme::create(path.c_str());
    if (!theme)
        return 0;
    Theme* again = Theme::create(path.c_str());
    if (again != theme)
        __builtin_trap();
    again->release();

    std::vector<Theme::Style*> styles;
    for (const std::string& id : styleIds)
    {
        if (Theme::Style* style = theme->getStyle(id.c_str()))
            styles.push_back(style);
    }
    styles.push_back(theme->getEmptyStyle());
    draw(theme, styles, ids);
    for (Theme::Style* style : styles)
    {
        Theme::Style copy(*style);
        for (int slot = 0; slot < Theme::Style::OVERLAY_MAX; ++slot)
        {
            if (Overlay* overlay = copy.getOverlay(static_cast<Theme::Style::OverlayType>(slot)))
                exercise(overlay, ids);
        }
        copy.setMargin(1, 2, 3, 4);
        copy.setPadding(4, 3, 2, 1);
    }
    theme->release();
    return 0;
}

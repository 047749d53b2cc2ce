// Themes: reading a .theme file (texture, images, image lists, skins, styles), the cache and the default theme.
#include "ui/Theme.h"
#include "ui/FiniteNumber.h"
#include "app/Game.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "ui/ThemeImage.h"
#include "ui/ThemeImageList.h"
#include "ui/ThemeSkin.h"
#include "ui/ThemeStyle.h"
#include "ui/ThemeStyleOverlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace gameplay
{

// Live themes read from files, by their file's path (one each); no references held.
static std::unordered_map<std::string, Theme*> _themeCache;
// The default theme, one reference held.
static Theme* _defaultTheme = nullptr;

namespace
{

// Writes the first sprite with that id to out; nothing without an id, a match or an output.
template <typename T>
void findById(const std::vector<T*>& sprites, NameIndex& ids, const char* id, T** out)
{
    // A null id is what an absent key gives, so the caller's value in out stays as it was.
    if (!id || !out)
        return;
    // Each list has its own index, so an image and a skin may share an id without hiding one
    // another.
    const size_t found = ids.find(sprites, id, [](const T* sprite) { return sprite->getId(); });
    if (found != NameIndex::npos)
        *out = sprites[found];
}

}

Theme::UVs::UVs()
    : u1(0.0f), v1(0.0f), u2(0.0f), v2(0.0f)
{
}

Theme::UVs::UVs(float u1, float v1, float u2, float v2)
    : u1(u1), v1(v1), u2(u2), v2(v2)
{
}

// Texture rows count downwards while v counts upwards, hence the subtraction from 1. On a 64 x 64
// atlas (tw = th = 1/64) the region 16, 0, 24, 24 gives u1 = 0.25, v1 = 1, u2 = 40/64 = 0.625 and
// v2 = 1 - 24/64 = 0.625.
Theme::UVs Theme::UVs::fromRegion(const Rectangle& region, float tw, float th)
{
    return UVs(region.x * tw, 1.0f - region.y * th, (region.x + region.width) * tw,
               1.0f - (region.y + region.height) * th);
}

const Theme::UVs& Theme::UVs::empty()
{
    // Built on the first call and kept until the program ends, so the returned reference can be
    // held.
    static const UVs value;
    return value;
}

const Theme::UVs& Theme::UVs::full()
{
    static const UVs value(0.0f, 1.0f, 1.0f, 0.0f);
    return value;
}

Theme::SideRegions::SideRegions()
    : top(0.0f), bottom(0.0f), left(0.0f), right(0.0f)
{
}

Theme::SideRegions::SideRegions(float top, float bottom, float left, float right)
    : top(top), bottom(bottom), left(left), right(right)
{
}

const Theme::SideRegions& Theme::SideRegions::empty()
{
    static const SideRegions value;
    return value;
}

Theme::Theme()
    : _texture(nullptr), _spriteBatch(nullptr), _emptyImage(nullptr), _tw(1.0f), _th(1.0f)
{
}

// Styles are owned outright and deleted; sprites and the texture are reference counted, so the
// theme gives up just its own reference and other holders keep theirs.
Theme::~Theme()
{
    for (Style* style : _styles)
        delete style;
    for (ThemeImage* image : _images)
        image->release();
    for (ImageList* list : _imageLists)
        list->release();
    for (Skin* skin : _skins)
        skin->release();
    delete _spriteBatch;
    if (_texture)
        _texture->release();

    // The identity test matters for a theme that was not put in the cache, such as the built-in
    // one or one whose batch failed: it must not remove another theme's entry.
    const auto cached = _themeCache.find(_path);
    if (cached != _themeCache.end() && cached->second == this)
        _themeCache.erase(cached);

    if (_emptyImage)
        _emptyImage->release();
    // finalizeDefault has already cleared this pointer; for a last release that comes from
    // elsewhere, this keeps getDefault from returning a destroyed theme.
    if (_defaultTheme == this)
        _defaultTheme = nullptr;
}

Theme* Theme::create(const char* url)
{
    if (url)
    {
        const auto cached = _themeCache.find(url);
        if (cached != _themeCache.end())
        {
            cached->second->addRef();
            return cached->second;
        }
    }

    std::unique_ptr<Properties> properties(Properties::create(url));
    if (!properties)
        return nullptr;
    Properties* space = properties.get();
    // An empty name means the root of the file was returned, so the theme is looked for in its
    // first child.
    if (space->getNamespace()[0] == '\0')
        space = space->getNextNamespace();
    if (!space || std::strcmp(space->getNamespace(), "theme") != 0)
        return nullptr;

    std::string texturePath;
    // The resolved path is preferred; when none is found, the raw value goes to the loader, whose
    // failure ends the creation.
    if (!space->getPath("texture", &texturePath))
        texturePath = space->getString("texture", "");
    Texture* texture = Texture::create(texturePath.c_str(), true);
    if (!texture)
        return nullptr;

    Theme* theme = new Theme();
    theme->_path = url;
    // From here the theme owns the texture, so releasing the theme on the failure path below gives
    // the texture back too.
    theme->setTexture(texture);
    if (!theme->_spriteBatch)
    {
        // SpriteBatch::create said why; a theme that cannot draw is no theme.
        theme->release();
        return nullptr;
    }

    theme->readSprites(space);
    // A second pass, so a style may name sprites defined after it.
    space->rewind();
    while (Properties* child = space->getNextNamespace())
    {
        if (std::strcmp(child->getNamespace(), "style") == 0)
            theme->listStyle(Style::create(theme, child));
    }

    // Entered last, so a theme that failed to load cannot be found here. The pointer is stored
    // without a reference; the destructor takes the entry out.
    _themeCache.emplace(theme->_path, theme);
    return theme;
}

void Theme::setTexture(Texture* texture)
{
    _texture = texture;
    _spriteBatch = SpriteBatch::create(texture, nullptr, 0);
    if (_spriteBatch)
    {
        Texture::Sampler* sampler = _spriteBatch->getSampler();
        sampler->setFilterMode(Texture::LINEAR_MIPMAP_LINEAR, Texture::LINEAR);
        // Clamping keeps filtering at the atlas edge from blending in texels of the opposite edge.
        sampler->setWrapMode(Texture::CLAMP, Texture::CLAMP);
    }
    // Without a usable size the ratios keep their initial 1, which avoids a division by zero.
    if (texture && texture->getWidth() > 0 && texture->getHeight() > 0)
    {
        _tw = 1.0f / static_cast<float>(texture->getWidth());
        _th = 1.0f / static_cast<float>(texture->getHeight());
    }
    // Made after the ratios it is given, and even when the texture or the batch is missing.
    _emptyImage = new ThemeImage(_tw, _th, Rectangle::empty(), Vector4::zero());
}

// Needs setTexture to have run, since every sprite is created with the ratios. Other namespaces,
// styles among them, are passed over. File order is kept in the lists, which lets the first of two
// equal ids win.
void Theme::readSprites(Properties* space)
{
    space->rewind();
    while (Properties* child = space->getNextNamespace())
    {
        const char* name = child->getNamespace();
        if (std::strcmp(name, "image") == 0)
        {
            _images.push_back(ThemeImage::create(_tw, _th, child, Vector4::one()));
        }
        else if (std::strcmp(name, "imageList") == 0)
        {
            _imageLists.push_back(ImageList::create(_tw, _th, child));
        }
        else if (std::strcmp(name, "skin") == 0)
        {
            // Only a first child namespace counts as the border.
            SideRegions border;
            // The cursor has to be at the start for the next namespace to be the first child; it
            // is put back afterwards for later readers.
            child->rewind();
            const Properties* first = child->getNextNamespace();
            if (first && std::strcmp(first->getNamespace(), "border") == 0)
                border = readFiniteSides(first, "create", "Skin", child->getId(), "border", border);
            child->rewind();
            _skins.push_back(Skin::create(child->getId(), _tw, _th, readRegion(child, "Skin"), border,
                                          readColor(child, Vector4::one())));
        }
    }
}

Rectangle Theme::readRegion(const Properties* properties, const char* kind)
{
    Rectangle region;
    // Parsing stops at the first mismatch and leaves the remaining parts at 0: "16, 0" gives 16,
    // 0, 0, 0. Spaces after a comma are skipped, but one before a comma ends the parse. "nan" and
    // "inf" are accepted as numbers, hence the check below.
    if (const char* text = properties->getString("region"))
        std::sscanf(text, "%f,%f,%f,%f", &region.x, &region.y, &region.width, &region.height);
    // A number that is not finite counts as a missing one.
    return finiteParts("create", kind, properties->getId(), "region", region, Rectangle());
}

Vector4 Theme::readColor(const Properties* properties, const Vector4& defaultColor)
{
    const char* text = properties->getString("color");
    // A missing colour takes the caller's default, which is all ones for images and skins here; a
    // malformed one does not.
    if (!text)
        return defaultColor;
    Vector4 color;
    Properties::parseColor(text, &color);
    return color;
}

Theme* Theme::getDefault()
{
    if (_defaultTheme)
        return _defaultTheme;

    const Game* game = Game::getInstance();
    const Properties* config = game ? game->getConfig() : nullptr;
    const Properties* ui = config ? config->getNamespace("ui", true) : nullptr;
    const char* path = ui ? ui->getString("theme") : nullptr;
    // The reference that create returns is the one held for the default theme.
    if (path && FileSystem::fileExists(path))
        _defaultTheme = Theme::create(path);

    // Reached with no configuration, no such file or a failed load. The result is kept, so the
    // warning is not repeated until finalizeDefault forgets the theme.
    if (!_defaultTheme)
    {
        GP_WARN("No default theme detected.");
        _defaultTheme = createEmpty();
    }
    return _defaultTheme;
}

Theme* Theme::createEmpty()
{
    const unsigned char transparent[4] = {0, 0, 0, 0};
    Theme* theme = new Theme();
    // Without GL the texture and the batch fail with their own reports; the theme still has no styles to offer.
    theme->setTexture(Texture::create(Texture::RGBA, 1, 1, transparent, false));
    return theme;
}

void Theme::finalizeDefault()
{
    // Cleared separately from the release because controls may still hold the theme; its
    // destructor would then not run yet, and the next getDefault must start afresh.
    Theme* theme = _defaultTheme;
    _defaultTheme = nullptr;
    if (theme)
        theme->release();
}

Theme::Style* Theme::getStyle(const char* id) const
{
    Style* style = nullptr;
    findById(_styles, _styleIds, id, &style);
    return style;
}

bool Theme::ownsStyle(const Style* style) const
{
    // Compares addresses, not ids, so a copy with the same id is not taken for the theme's own.
    return _listedStyles.count(style) != 0;
}

// Both containers must change together: the vector gives lookup order and ownership, the set
// answers ownsStyle.
void Theme::listStyle(Style* style)
{
    _styles.push_back(style);
    _listedStyles.insert(style);
}

Theme::Style* Theme::getEmptyStyle()
{
    if (Style* style = getStyle("EMPTY_STYLE"))
        return style;
    Style::Overlay* overlay = new Style::Overlay();
    // One overlay fills three slots; its initial reference and these two make one for each slot.
    overlay->addRef();
    overlay->addRef();
    Style* style = new Style(this, "EMPTY_STYLE", _tw, _th, SideRegions::empty(), SideRegions::empty(), overlay,
                             overlay, nullptr, overlay, nullptr);
    // Listing it hands it to the destructor and lets the next call find it by id.
    listStyle(style);
    return style;
}

SpriteBatch* Theme::getSpriteBatch() const
{
    return _spriteBatch;
}

Texture* Theme::getTexture() const
{
    return _texture;
}

Theme::ThemeImage* Theme::getEmptyImage() const
{
    return _emptyImage;
}

const char* Theme::getPath() const
{
    return _path.c_str();
}

void Theme::lookUpSprites(const Properties* properties, ImageList** imageList, ThemeImage** cursor,
                          Skin** skin) const
{
    findById(_imageLists, _imageListIds, properties->getString("imageList"), imageList);
    // Searches just the images directly in the theme namespace, so one inside an image list cannot
    // be named as a cursor.
    findById(_images, _imageIds, properties->getString("cursor"), cursor);
    findById(_skins, _skinIds, properties->getString("skin"), skin);
}

}

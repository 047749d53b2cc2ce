#ifndef GAMEPLAY_THEME_H_
#define GAMEPLAY_THEME_H_

#include "core/NameIndex.h"
#include "core/Ref.h"
#include "math/Rectangle.h"
#include "math/Vector4.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace gameplay
{

class Properties;
class SpriteBatch;
class Texture;

/**
 * The look of a set of controls: one atlas texture drawn through one sprite
 * batch, the named pieces cut from it (images, image lists, nine-part skins)
 * and the named styles controls take their per-state looks from.
 *
 * Themes are read from ".theme" property files:
 *
 *     theme
 *     {
 *         texture = default.png
 *         imageList checkBox
 *         {
 *             image checked
 *             {
 *                 region = 16, 0, 24, 24
 *             }
 *         }
 *         skin button
 *         {
 *             border
 *             {
 *                 left = 4
 *             }
 *             region = 0, 32, 32, 32
 *         }
 *         style Button
 *         {
 *             stateNormal
 *             {
 *                 skin = button
 *                 font = res/Font.gpb
 *             }
 *         }
 *     }
 *
 * The texture is found from the resource path or beside the file. A region
 * is x, y, width and height in texture pixels, y downwards. A "border" counts
 * only as its skin's first child. Themes are cached by the exact url
 * they were created from, but the cache holds no reference: a theme whose last
 * user releases it is destroyed, and the next create reads the file again.
 * The headers beside this one define the nested classes: ui/ThemeImage.h,
 * ui/ThemeImageList.h, ui/ThemeSkin.h, ui/ThemeStyle.h and
 * ui/ThemeStyleOverlay.h.
 */
class Theme : public Ref
{
public:
    /** Texture coordinates of a region: (u1, v1) its top left, (u2, v2) its bottom right. */
    class UVs
    {
    public:
        /** All four 0. */
        UVs();

        UVs(float u1, float v1, float u2, float v2);

        /** u = x * tw, v = 1 - y * th at the top-left and bottom-right corners of a region in texture pixels. */
        static UVs fromRegion(const Rectangle& region, float tw, float th);

        /** (0, 0, 0, 0). */
        static const UVs& empty();

        /** The whole texture: u1 0, v1 1, u2 1, v2 0. */
        static const UVs& full();

        float u1;
        float v1;
        float u2;
        float v2;
    };

    /** Four sides in pixels: skin borders, style margins and paddings. */
    class SideRegions
    {
    public:
        /** All four 0. */
        SideRegions();

        SideRegions(float top, float bottom, float left, float right);

        /** All four 0. */
        static const SideRegions& empty();

        float top;
        float bottom;
        float left;
        float right;
    };

    class ThemeImage;
    class ImageList;
    class Skin;
    class Style;

    /**
     * The cached theme of exactly that url with a reference added, or the
     * theme read from the file: its "theme" namespace (the root's first child
     * when the url selects none), an atlas from its "texture", then its
     * images, image lists and skins, then its styles, so a style may name a
     * sprite defined after it. One reference for the caller. Null when the
     * file does not read, its namespace is not "theme" or its texture does
     * not load; the reader and the loader log why, this adds nothing.
     */
    static Theme* create(const char* url);

    /**
     * The theme a "ui" namespace at any depth of the game's configuration
     * names with its "theme" key, when that file exists and loads. Otherwise
     * logs "No default theme detected." once and holds a built-in empty theme
     * (a 1 x 1 transparent atlas, no styles, no path, not cached). Never null;
     * the caller gets no reference of its own.
     */
    static Theme* getDefault();

    /** Releases the default theme and forgets it; the game's shutdown calls it after the control factory's. */
    static void finalizeDefault();

    /** The first style with that id; null when there is none. */
    Style* getStyle(const char* id) const;

    /** Whether style is one of the theme's own styles, not a control's copy of one. */
    bool ownsStyle(const Style* style) const;

    /**
     * The style "EMPTY_STYLE": the file's own when it has one, else made on
     * first use with one default overlay in its normal, focus and disabled
     * slots.
     */
    Style* getEmptyStyle();

    /** The batch every control of the theme draws its sprites with. */
    SpriteBatch* getSpriteBatch() const;

    /** The atlas; its size gives the texture-pixel ratios of styles and controls. */
    Texture* getTexture() const;

    /** An image of region and colour (0, 0, 0, 0), for controls that ask for an image the theme lacks. */
    ThemeImage* getEmptyImage() const;

    /** The url the theme was created from; "" for the built-in empty theme. */
    const char* getPath() const;

    /**
     * For each of the keys "imageList", "cursor" and "skin" in properties,
     * writes the theme's first image list, standalone image or skin of that
     * id to the matching output. An absent key, an id with no match or a null
     * output leaves that output unchanged.
     */
    void lookUpSprites(const Properties* properties, ImageList** imageList, ThemeImage** cursor, Skin** skin) const;

private:
    Theme();
    ~Theme() override;
    Theme(const Theme&) = delete;
    Theme& operator=(const Theme&) = delete;

    // The built-in theme getDefault falls back to.
    static Theme* createEmpty();

    // Takes over the texture's reference and makes the batch, the ratios and the empty image over it.
    void setTexture(Texture* texture);

    // Images, image lists and skins of the theme namespace, in file order.
    void readSprites(Properties* space);

    // Appends a style the theme owns.
    void listStyle(Style* style);

    // The "region" of a sprite namespace: four numbers, any missing or not finite read as 0 (the latter with a
    // warning naming the kind of sprite, "Image" or "Skin", and its id).
    static Rectangle readRegion(const Properties* properties, const char* kind);

    // The "color" of a sprite namespace; (0, 0, 0, 0) with the parser's warning when it does not parse.
    static Vector4 readColor(const Properties* properties, const Vector4& defaultColor);

    std::string _path;
    Texture* _texture;
    SpriteBatch* _spriteBatch;
    ThemeImage* _emptyImage;
    std::vector<Style*> _styles;
    std::vector<ThemeImage*> _images;
    std::vector<ImageList*> _imageLists;
    std::vector<Skin*> _skins;
    // The first of each id in the lists above (which only grow), and the styles listed.
    mutable NameIndex _styleIds;
    mutable NameIndex _imageIds;
    mutable NameIndex _imageListIds;
    mutable NameIndex _skinIds;
    std::unordered_set<const Style*> _listedStyles;
    // 1 / the atlas's width and height in pixels.
    float _tw;
    float _th;
};

}

#endif

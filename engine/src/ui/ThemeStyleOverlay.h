#ifndef GAMEPLAY_THEMESTYLEOVERLAY_H_
#define GAMEPLAY_THEMESTYLEOVERLAY_H_

#include "animation/AnimationTarget.h"
#include "graphics/Font.h"
#include "ui/ThemeStyle.h"

namespace gameplay
{

/**
 * Everything of a style that changes with a control's state: the skin drawn
 * behind the control, the cursor image, the image list, the font, its size,
 * the text colour, alignment and direction, and an opacity that can be
 * animated (ANIMATE_OPACITY).
 *
 * The sprite operations work on the overlay's own skin, cursor and image
 * list; without the part concerned a getter gives the empty value its
 * comment names and a setter does nothing. A setter refuses each number
 * (a side, a region's x, y, width or height, a colour's component, the
 * opacity) that is not finite, with a warning, and keeps that one as it was.
 */
class Theme::Style::Overlay : public Ref, public AnimationTarget
{
    friend class Theme;

public:
    /** The opacity, one component. */
    static const int ANIMATE_OPACITY = 1;

    /** The setters of skin, cursor, image list and font release the old one and retain the new one. */
    Skin* getSkin() const;
    void setSkin(Skin* skin);

    ThemeImage* getCursor() const;
    void setCursor(ThemeImage* cursor);

    ImageList* getImageList() const;
    void setImageList(ImageList* imageList);

    Font* getFont() const;
    void setFont(Font* font);

    unsigned int getFontSize() const;
    void setFontSize(unsigned int fontSize);

    /**
     * Reads "fontSize" of a theme's state namespace or a control's description
     * into fontSize: false when the key is absent, and false after a warning
     * naming the key when the size is negative (fontSize is left alone then).
     */
    static bool readFontSize(const Properties* properties, unsigned int* fontSize);

    Font::Justify getTextAlignment() const;
    void setTextAlignment(Font::Justify alignment);

    bool getTextRightToLeft() const;
    void setTextRightToLeft(bool rightToLeft);

    const Vector4& getTextColor() const;
    void setTextColor(const Vector4& color);

    float getOpacity() const;
    void setOpacity(float opacity);

    /** The skin's border; the empty side regions without a skin. */
    const SideRegions& getBorder() const;

    /** Sets the skin's border without recomputing its texture coordinates (setSkinRegion uses it). */
    void setBorder(float top, float bottom, float left, float right);

    /** The skin's colour; (1, 1, 1, 1) without a skin. */
    const Vector4& getSkinColor() const;
    void setSkinColor(const Vector4& color);

    /** The skin's region; the empty rectangle without a skin. */
    const Rectangle& getSkinRegion() const;

    /** Stores the skin's region and recomputes its nine texture coordinates with the current border. */
    void setSkinRegion(const Rectangle& region, float tw, float th);

    /** The texture coordinates of a skin area (Skin::Area); the empty UVs without a skin. */
    const UVs& getSkinUVs(int area) const;

    /** The region of the image list's image of that id; the empty rectangle without it. */
    const Rectangle& getImageRegion(const char* id) const;

    /** Stores the named image's region and recomputes its texture coordinates. */
    void setImageRegion(const char* id, const Rectangle& region, float tw, float th);

    /** The named image's colour; (0, 0, 0, 0) without it. */
    const Vector4& getImageColor(const char* id) const;
    void setImageColor(const char* id, const Vector4& color);

    /** The named image's texture coordinates; the empty UVs without it. */
    const UVs& getImageUVs(const char* id) const;

    /** The cursor's region; the empty rectangle without a cursor. */
    const Rectangle& getCursorRegion() const;

    /** Stores the cursor's region and recomputes its texture coordinates. */
    void setCursorRegion(const Rectangle& region, float tw, float th);

    /** The cursor's colour; (0, 0, 0, 0) without a cursor. */
    const Vector4& getCursorColor() const;
    void setCursorColor(const Vector4& color);

    /** The cursor's texture coordinates; the empty UVs without a cursor. */
    const UVs& getCursorUVs() const;

    /** 1 for ANIMATE_OPACITY; every other id has no components (all bits set). */
    unsigned int getAnimationPropertyComponentCount(int propertyId) const override;

    void getAnimationPropertyValue(int propertyId, AnimationValue* value) override;

    /** Blends the opacity from its current value towards the value's component 0 by blendWeight. */
    void setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight = 1.0f) override;

private:
    // No sprites, no font, size 0, ALIGN_TOP_LEFT, left to right, white text, opacity 1.
    Overlay();
    // Own copies of the skin, cursor and image list (the list's images too); the font shared.
    Overlay(const Overlay& copy);
    ~Overlay() override;
    Overlay& operator=(const Overlay&) = delete;

    // The image list's image of that id; null without the list or the image.
    ThemeImage* findImage(const char* id) const;

    Skin* _skin;
    ThemeImage* _cursor;
    ImageList* _imageList;
    Font* _font;
    unsigned int _fontSize;
    Font::Justify _alignment;
    bool _textRightToLeft;
    Vector4 _textColor;
    float _opacity;
};

}

#endif

#ifndef GAMEPLAY_THEMESTYLE_H_
#define GAMEPLAY_THEMESTYLE_H_

#include "ui/Theme.h"

namespace gameplay
{

/**
 * The named look a control takes from its theme: margin and padding, and one
 * overlay for each control state (ui/ThemeStyleOverlay.h).
 *
 * The normal overlay is always there; the focus and disabled slots share it
 * when the theme gives them none, and the active and hover slots may be
 * empty, in which case the control chooses a fallback. A style belongs to
 * its theme, or to the control that copied it to change its own look.
 */
class Theme::Style
{
    friend class Theme;
    friend class Control;

public:
    class Overlay;

    /** The overlay slots, in the order of the control states NORMAL, FOCUS, ACTIVE, DISABLED and HOVER. */
    enum OverlayType
    {
        OVERLAY_NORMAL,
        OVERLAY_FOCUS,
        OVERLAY_ACTIVE,
        OVERLAY_DISABLED,
        OVERLAY_HOVER,
        OVERLAY_MAX
    };

    /**
     * A copy whose every filled slot holds an overlay of its own, copied from
     * the same slot (sprites and image lists copied too, the font shared), so
     * slots that shared one overlay get separate copies.
     */
    Style(const Style& copy);

    ~Style();

    /** The theme the style came from; the style holds no reference on it. */
    Theme* getTheme() const;

    const char* getId() const;

    /** The overlay in that slot; null for an empty slot or an index outside the five. */
    Overlay* getOverlay(OverlayType overlayType) const;

    const SideRegions& getMargin() const;
    void setMargin(float top, float bottom, float left, float right);

    const SideRegions& getPadding() const;
    void setPadding(float top, float bottom, float left, float right);

private:
    // Takes over one reference to each overlay given (null for an empty slot).
    Style(Theme* theme, const char* id, float tw, float th, const SideRegions& margin, const SideRegions& padding,
          Overlay* normal, Overlay* focus, Overlay* active, Overlay* disabled, Overlay* hover);

    Style& operator=(const Style&) = delete;

    // A style from a "style" namespace of the theme file.
    static Style* create(Theme* theme, Properties* properties);

    Theme* _theme;
    std::string _id;
    // 1 / the atlas's width and height, for turning regions into texture coordinates.
    float _tw;
    float _th;
    SideRegions _margin;
    SideRegions _padding;
    Overlay* _overlays[OVERLAY_MAX];
};

}

#endif

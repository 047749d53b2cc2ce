#ifndef GAMEPLAY_THEMESKIN_H_
#define GAMEPLAY_THEMESKIN_H_

#include "ui/Theme.h"

namespace gameplay
{

/**
 * A nine-part frame cut from a theme's atlas: a region split by its border
 * into corners that keep their size, edges that stretch one way and a centre
 * that stretches both ways.
 */
class Theme::Skin : public Ref
{
    friend class Theme;

public:
    /** The nine areas, in the order their texture coordinates are kept and drawn. */
    enum Area
    {
        TOP_LEFT,
        TOP,
        TOP_RIGHT,
        LEFT,
        CENTER,
        RIGHT,
        BOTTOM_LEFT,
        BOTTOM,
        BOTTOM_RIGHT
    };

    /** A skin with the nine texture coordinates of region split by border; the id is left empty when null. */
    static Skin* create(const char* id, float tw, float th, const Rectangle& region, const SideRegions& border,
                        const Vector4& color);

    const char* getId() const;
    const SideRegions& getBorder() const;
    const Rectangle& getRegion() const;

    /** The texture coordinates of one of the nine areas; the empty UVs outside TOP_LEFT to BOTTOM_RIGHT. */
    const UVs& getUVs(int area) const;

    const Vector4& getColor() const;

    /**
     * Computes the nine texture coordinates from region and the current
     * border. The stored region is left as it is: whoever moves the skin
     * stores it.
     */
    void setRegion(const Rectangle& region, float tw, float th);

private:
    Skin(float tw, float th, const Rectangle& region, const SideRegions& border, const Vector4& color);
    Skin(const Skin& copy);
    ~Skin() override;
    Skin& operator=(const Skin&) = delete;

    std::string _id;
    SideRegions _border;
    UVs _uvs[9];
    Vector4 _color;
    Rectangle _region;
};

}

#endif

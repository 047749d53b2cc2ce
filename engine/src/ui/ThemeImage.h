#ifndef GAMEPLAY_THEMEIMAGE_H_
#define GAMEPLAY_THEMEIMAGE_H_

#include "ui/Theme.h"

namespace gameplay
{

/** A named region of a theme's atlas with a colour: a standalone image, or one entry of an image list. */
class Theme::ThemeImage : public Ref
{
    friend class Theme;

public:
    /**
     * An image from an "image" namespace: its id, "region" (x, y, width,
     * height in texture pixels) and "color" (defaultColor when absent), with
     * its texture coordinates for the ratios tw and th.
     */
    static ThemeImage* create(float tw, float th, const Properties* properties, const Vector4& defaultColor);

    const char* getId() const;
    const UVs& getUVs() const;
    const Rectangle& getRegion() const;
    const Vector4& getColor() const;

private:
    ThemeImage(float tw, float th, const Rectangle& region, const Vector4& color);
    ThemeImage(const ThemeImage& copy);
    ~ThemeImage() override;
    ThemeImage& operator=(const ThemeImage&) = delete;

    // Stores the region and computes its texture coordinates.
    void setRegion(const Rectangle& region, float tw, float th);

    std::string _id;
    UVs _uvs;
    Rectangle _region;
    Vector4 _color;
};

}

#endif

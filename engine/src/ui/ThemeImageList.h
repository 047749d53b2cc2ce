#ifndef GAMEPLAY_THEMEIMAGELIST_H_
#define GAMEPLAY_THEMEIMAGELIST_H_

#include "ui/Theme.h"

namespace gameplay
{

/**
 * A named set of theme images that controls look up by image id ("checked"
 * and "unchecked" of a check box, the four pieces of a slider).
 */
class Theme::ImageList : public Ref
{
    friend class Theme;

public:
    /**
     * A list from an "imageList" namespace: its id and "color" ((1, 1, 1, 1)
     * when absent), and one image for every child namespace, whatever its
     * name, each taking the list's colour unless it gives its own.
     */
    static ImageList* create(float tw, float th, Properties* properties);

    const char* getId() const;

    /** The first image with that id; null when there is none. */
    ThemeImage* getImage(const char* imageId) const;

private:
    explicit ImageList(const Vector4& color);
    // Copies every image into an image of its own.
    ImageList(const ImageList& copy);
    ~ImageList() override;
    ImageList& operator=(const ImageList&) = delete;

    std::string _id;
    std::vector<ThemeImage*> _images;
    Vector4 _color;
};

}

#endif

// A theme's named set of images.
#include "ui/ThemeImageList.h"
#include "core/Properties.h"
#include "ui/ThemeImage.h"

namespace gameplay
{

// Builds a set of images from the child namespaces of a properties block, copies it deeply and
// finds an image by a linear search on its id. Each pointer in _images stands for one reference
// that the list owns and its destructor releases.
Theme::ImageList::ImageList(const Vector4& color)
    : _color(color)
{
}

Theme::ImageList::ImageList(const ImageList& copy)
    : Ref(copy), _id(copy._id), _color(copy._color)
{
    _images.reserve(copy._images.size());
    // Sharing the images would not do: the overlay setters change an image's region and colour in
    // place.
    for (const ThemeImage* image : copy._images)
        _images.push_back(new ThemeImage(*image));
}

Theme::ImageList::~ImageList()
{
    for (ThemeImage* image : _images)
        image->release();
}

Theme::ImageList* Theme::ImageList::create(float tw, float th, Properties* properties)
{
    ImageList* list = new ImageList(readColor(properties, Vector4::one()));
    list->_id = properties->getId();
    properties->rewind();
    while (const Properties* child = properties->getNextNamespace())
        list->_images.push_back(ThemeImage::create(tw, th, child, list->_color));
    return list;
}

const char* Theme::ImageList::getId() const
{
    return _id.c_str();
}

Theme::ThemeImage* Theme::ImageList::getImage(const char* imageId) const
{
    // A std::string must not be compared with a null pointer, so null stops here.
    if (!imageId)
        return nullptr;
    for (ThemeImage* image : _images)
    {
        if (image->_id == imageId)
            return image;
    }
    return nullptr;
}

}

// Height grids: made empty or read from an image or RAW file (sizes checked), sampled and changed.
#include "scene/HeightField.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gameplay
{

// Heights sit in one row-major array of floats, the point (column, row) at row * columns + column,
// zeroed on construction. Both file loaders end in the path-taking create, which turns each pixel
// or sample into a fraction and scales it by heightMax - heightMin above heightMin; a failed load
// logs a warning and gives null. Afterwards setHeight changes one point, asking the listeners
// first and telling them after, while getHeight blends the points around a fractional position.
HeightField::HeightField(unsigned int columns, unsigned int rows)
    : _heights(new float[uint64_t(columns) * rows]()), _columns(columns), _rows(rows)
{
}

HeightField::~HeightField() = default;

// Zero columns or rows pass this check and give an empty grid, for which getHeight answers 0.
HeightField* HeightField::create(unsigned int columns, unsigned int rows)
{
    if (columns > MAX_SIDE || rows > MAX_SIDE)
    {
        GP_WARN("Height field of %u by %u is larger than %u on a side.", columns, rows, MAX_SIDE);
        return nullptr;
    }
    return new HeightField(columns, rows);
}

// The zero sizes stand for "none given": a PNG brings its own, while a RAW path passed here fails
// the minimum of 2 and gives null.
HeightField* HeightField::createFromImage(const char* path, float heightMin, float heightMax)
{
    return create(path, 0, 0, heightMin, heightMax);
}

HeightField* HeightField::createFromRAW(const char* path, unsigned int width, unsigned int height, float heightMin,
                                        float heightMax)
{
    return create(path, width, height, heightMin, heightMax);
}

// r is the high byte, g the low byte and b adds 256ths of a step, so (128, 0, 0) gives 32768 /
// 65536 = 0.5. The sum needs at most 24 bits, which a float holds exactly, and even (255, 255,
// 255) stays just below 1.
float HeightField::packedHeightFraction(float r, float g, float b)
{
    return (b * (1.0f / 256.0f) + (r * 256.0f + g)) * (1.0f / 65536.0f);
}

HeightField* HeightField::create(const char* path, unsigned int width, unsigned int height, float heightMin,
                                 float heightMax)
{
    const float range = heightMax - heightMin;
    const std::string extension = FileSystem::getExtension(path);

    if (extension == ".PNG")
    {
        Image* image = Image::create(path);
        if (!image)
            return nullptr;
        const Image::Format format = image->getFormat();
        if (format != Image::RGB && format != Image::RGBA)
        {
            image->release();
            GP_WARN("Unsupported pixel format for heightfield image: %s.", path);
            return nullptr;
        }
        // The step between pixels; with RGBA it passes over the alpha byte, which plays no part in
        // the height.
        const unsigned int pixelSize = format == Image::RGB ? 3 : 4;
        const unsigned int columns = image->getWidth();
        const unsigned int rows = image->getHeight();
        HeightField* field = new HeightField(columns, rows);
        // Images keep their bottom row first, which is where grid row 0 comes from.
        const unsigned char* pixel = image->getPixels();
        float* heights = field->_heights.get();
        const uint64_t count = uint64_t(columns) * rows;
        for (uint64_t i = 0; i < count; ++i, pixel += pixelSize)
            heights[i] = packedHeightFraction(pixel[0], pixel[1], pixel[2]) * range + heightMin;
        image->release();
        return field;
    }

    if (extension == ".RAW" || extension == ".R16")
    {
        // The minimum of 2 also keeps count above zero for the division below.
        if (width < 2 || height < 2 || heightMax < 0.0f || width > MAX_SIDE || height > MAX_SIDE)
        {
            GP_WARN("Invalid 'width', 'height' or 'heightMax' parameter for RAW heightfield image: %s.", path);
            return nullptr;
        }
        int size = 0;
        std::unique_ptr<char[]> bytes(FileSystem::readAll(path, &size));
        if (!bytes)
        {
            GP_WARN("Falied to read bytes from RAW heightfield image: %s.", path);
            return nullptr;
        }
        // Whole samples per point; a remainder of the file is ignored.
        const uint64_t count = uint64_t(width) * height;
        // Dividing before multiplying drops the remainder: for a 2 by 2 grid, 9 bytes give 9 / 4 =
        // 2 bytes a point, so 16 bits, while 3 bytes give 0 and are refused.
        const uint64_t bits = uint64_t(size) / count * 8;
        if (bits != 8 && bits != 16)
        {
            GP_WARN("Invalid RAW file - must be 8-bit or 16-bit, but found neither: %s.", path);
            return nullptr;
        }
        HeightField* field = new HeightField(width, height);
        float* heights = field->_heights.get();
        const unsigned char* samples = reinterpret_cast<const unsigned char*>(bytes.get());
        for (uint64_t i = 0; i < count; ++i)
        {
            // 16-bit samples are read low byte first: bytes 0x00, 0x80 make 32768. The largest
            // sample gives a fraction of exactly 1, unlike a white PNG pixel.
            const float fraction = bits == 8 ? samples[i] / 255.0f
                                             : (samples[2 * i] | (samples[2 * i + 1] << 8)) / 65535.0f;
            heights[i] = fraction * range + heightMin;
        }
        return field;
    }

    GP_WARN("Unsupported heightfield image format: %s.", path);
    return nullptr;
}

// The field keeps ownership of the array. Writing through the pointer skips setHeight's finite
// check and its listeners.
float* HeightField::getArray() const
{
    return _heights.get();
}

bool HeightField::setHeight(unsigned int column, unsigned int row, float height)
{
    if (column >= _columns || row >= _rows)
    {
        GP_ERROR("Place (%u, %u) lies outside the height field of %u by %u; the field keeps its heights.", column,
                 row, _columns, _rows);
        return false;
    }
    if (!std::isfinite(height))
    {
        GP_ERROR("Height %g at (%u, %u) must be a finite number; the field keeps its own.", height, column, row);
        return false;
    }
    // A listener may remove listeners or let the field go: the field is held,
    // and a listener removed meanwhile is not asked or told.
    addRef();
    // Looping over a copy keeps the iteration valid when a callback changes _listeners; a listener
    // added meanwhile is neither asked nor told about this change.
    const std::vector<Listener*> listeners = _listeners;
    const auto listening = [this](Listener* listener) {
        return std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end();
    };
    // A listener's shape may refuse what the field takes; none is told until all agree.
    bool accepted = true;
    // A listener no longer registered counts as agreeing, and the first refusal ends the asking.
    for (size_t i = 0; i < listeners.size() && accepted; ++i)
        accepted = !listening(listeners[i]) || listeners[i]->acceptHeight(column, row, height);
    if (accepted)
    {
        float& written = _heights[uint64_t(row) * _columns + column];
        // Saved before the write, so that listeners get the old height while the field already
        // reads as the new one.
        const float previous = written;
        written = height;
        for (Listener* listener : listeners)
        {
            if (listening(listener))
                listener->heightChanged(column, row, previous, height);
        }
    }
    // This may destroy the field, so no member is touched after it; accepted is a local.
    release();
    return accepted;
}

void HeightField::addListener(Listener* listener)
{
    _listeners.push_back(listener);
}

// Takes out the first matching entry, so a listener added twice stays registered once; an unknown
// one changes nothing.
void HeightField::removeListener(Listener* listener)
{
    const std::vector<Listener*>::iterator it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it != _listeners.end())
        _listeners.erase(it);
}

unsigned int HeightField::getColumnCount() const
{
    return _columns;
}

unsigned int HeightField::getRowCount() const
{
    return _rows;
}

float HeightField::getHeight(float column, float row) const
{
    // Besides having nothing to read, an empty grid would make the unsigned _columns - 1 or _rows
    // - 1 below wrap around.
    if (_columns == 0 || _rows == 0)
        return 0.0f;

    // Clamped into the grid; a coordinate that is no number lies at its near edge.
    const float x = !(column > 0.0f) ? 0.0f : std::min(column, float(_columns - 1));
    const float y = !(row > 0.0f) ? 0.0f : std::min(row, float(_rows - 1));
    const unsigned int i0 = static_cast<unsigned int>(x);
    const unsigned int j0 = static_cast<unsigned int>(y);
    const unsigned int i1 = i0 + 1;
    const unsigned int j1 = j0 + 1;
    const float fi = x - i0;
    const float fj = y - j0;
    const float* h = _heights.get();
    auto at = [this, h](unsigned int i, unsigned int j) { return h[uint64_t(j) * _columns + i]; };

    // On the last column or row the next index is outside the grid, so the cases below drop that
    // axis: with 3 columns, column 2 gives i0 = 2 and i1 = 3, and the blend runs along the rows
    // alone.
    if (i1 < _columns && j1 < _rows)
    {
        // The four weights add up to 1: fi = 0.25 and fj = 0.5 give 0.375 to each point of column
        // i0 and 0.125 to each of column i1.
        return (1.0f - fi) * (1.0f - fj) * at(i0, j0) + (1.0f - fi) * fj * at(i0, j1) + fi * fj * at(i1, j1) +
               fi * (1.0f - fj) * at(i1, j0);
    }
    if (i1 < _columns)
        return (1.0f - fi) * at(i0, j0) + fi * at(i1, j0);
    if (j1 < _rows)
        return (1.0f - fj) * at(i0, j0) + fj * at(i0, j1);
    return at(i0, j0);
}

}

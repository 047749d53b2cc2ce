#ifndef GAMEPLAY_HEIGHTFIELD_H_
#define GAMEPLAY_HEIGHTFIELD_H_

#include "core/Ref.h"

#include <memory>
#include <vector>

namespace gameplay
{

/**
 * A grid of float heights, columns by rows, row-major (column i of row j is
 * element j * columns + i), sampled with bilinear interpolation.
 *
 * Height maps are untrusted: the loaders refuse sides above MAX_SIDE and
 * read no sample beyond the bytes the file holds. Their failures are
 * warnings and give null.
 */
class HeightField : public Ref
{
public:
    /**
     * Told of the heights written through setHeight: a collision shape made
     * from the field reads its heights where they are, between the extremes
     * it was made with. A listener removes itself before it goes.
     */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Whether the height may be written at that place; false after an error saying why. */
        virtual bool acceptHeight(unsigned int column, unsigned int row, float height) = 0;

        /** The height was written at that place, where previous was. */
        virtual void heightChanged(unsigned int column, unsigned int row, float previous, float height) = 0;
    };

    /** The largest number of columns or rows a height field may have. */
    static constexpr unsigned int MAX_SIDE = 16384;

    /**
     * A height field of that size with its heights zeroed; null with a
     * warning when a side is above MAX_SIDE.
     */
    static HeightField* create(unsigned int columns, unsigned int rows);

    /**
     * Heights from a PNG image (".png" in any case), 24 bits a pixel with red
     * most significant, mapped into heightMin..heightMax. Grid row 0 is the
     * image's bottom row. The size comes from the image.
     */
    static HeightField* createFromImage(const char* path, float heightMin, float heightMax);

    /**
     * Heights from a RAW file of 8- or 16-bit little-endian samples (".raw"
     * or ".r16"; the sample width comes from the file size), width samples a
     * row, first row first, mapped into heightMin..heightMax.
     */
    static HeightField* createFromRAW(const char* path, unsigned int width, unsigned int height, float heightMin,
                                      float heightMax);

    /** The fraction in [0, 1) that three 8-bit channels give, red most significant. */
    static float packedHeightFraction(float r, float g, float b);

    /**
     * The heights, for reading, and for writing before anything is made from
     * the field. A collision shape made from it reads them unchecked: a
     * height written here later must be finite and lie between the lowest
     * and highest the field had when the shape was made, or the shape stops
     * being solid. setHeight checks a height and widens the shapes instead.
     */
    float* getArray() const;

    /**
     * Writes the height at column and row, and tells the listeners (the
     * collision shapes made from the field widen to take it, and settle what
     * stands on the ground there: see PhysicsRigidBody). False, with an
     * error, and the field keeps its own, for a place outside the grid, a
     * height that is no finite number, or one a listener refuses (a shape
     * whose scaled height would leave its bounds). A terrain drawn from the
     * field keeps the heights its patches were made with.
     */
    bool setHeight(unsigned int column, unsigned int row, float height);

    /** Adds a listener of setHeight; one added twice is told twice. */
    void addListener(Listener* listener);

    /** Removes the first occurrence. */
    void removeListener(Listener* listener);

    unsigned int getColumnCount() const;
    unsigned int getRowCount() const;

    /**
     * The height at fractional grid coordinates, interpolated between the four
     * nearest heights; coordinates outside the grid, or that are no finite
     * numbers, are clamped to its edge (NaN to the first column or row).
     * 0 for a field without heights.
     */
    float getHeight(float column, float row) const;

private:
    HeightField(unsigned int columns, unsigned int rows);

    ~HeightField() override;

    HeightField(const HeightField&) = delete;
    HeightField& operator=(const HeightField&) = delete;

    // The loader behind createFromImage and createFromRAW; reports as "create".
    static HeightField* create(const char* path, unsigned int width, unsigned int height, float heightMin,
                               float heightMax);

    std::unique_ptr<float[]> _heights;
    unsigned int _columns;
    unsigned int _rows;
    std::vector<Listener*> _listeners;
};

}

#endif

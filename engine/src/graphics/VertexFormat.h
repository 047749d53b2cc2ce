#ifndef GAMEPLAY_VERTEXFORMAT_H_
#define GAMEPLAY_VERTEXFORMAT_H_

#include <vector>

namespace gameplay
{

/**
 * The layout of one vertex: an ordered list of elements, each a usage and a
 * number of 32-bit float components. Every vertex buffer of the engine is an
 * interleaved float array laid out by such a format.
 */
class VertexFormat
{
public:
    /**
     * What an element means; the values are the ones scene bundles store.
     * Other values may come from a bundle: such an element keeps its place
     * and size in the vertex, and no shader attribute is bound to it.
     */
    enum Usage : unsigned int
    {
        POSITION = 1,
        NORMAL = 2,
        COLOR = 3,
        TANGENT = 4,
        BINORMAL = 5,
        BLENDWEIGHTS = 6,
        BLENDINDICES = 7,
        TEXCOORD0 = 8,
        TEXCOORD1 = 9,
        TEXCOORD2 = 10,
        TEXCOORD3 = 11,
        TEXCOORD4 = 12,
        TEXCOORD5 = 13,
        TEXCOORD6 = 14,
        TEXCOORD7 = 15
    };

    /** One element of a vertex: its usage and its number of float components (not bytes). */
    class Element
    {
    public:
        Usage usage;
        unsigned int size;

        /** POSITION with no components. */
        Element();

        Element(Usage usage, unsigned int size);

        bool operator==(const Element& e) const;
        bool operator!=(const Element& e) const;
    };

    /** Copies elementCount elements in order. */
    VertexFormat(const Element* elements, unsigned int elementCount);

    /** The index must be below the element count. */
    const Element& getElement(unsigned int index) const;

    unsigned int getElementCount() const;

    /** Bytes of one vertex: 4 times the sum of the element sizes. */
    unsigned int getVertexSize() const;

    /** Same number of elements, equal element by element. */
    bool operator==(const VertexFormat& f) const;
    bool operator!=(const VertexFormat& f) const;

    /** The enumerator's name, or "UNKNOWN" for a value outside 1 to 15. */
    static const char* toString(Usage usage);

private:
    std::vector<Element> _elements;
    unsigned int _vertexSize;
};

}

#endif

// The layout of one interleaved vertex: its elements and their size.
#include "graphics/VertexFormat.h"

namespace gameplay
{

// Such an element adds nothing to the vertex size, yet it still counts in getElementCount and in
// comparisons.
VertexFormat::Element::Element() : usage(POSITION), size(0)
{
}

VertexFormat::Element::Element(Usage usage, unsigned int size) : usage(usage), size(size)
{
}

bool VertexFormat::Element::operator==(const Element& e) const
{
    return usage == e.usage && size == e.size;
}

bool VertexFormat::Element::operator!=(const Element& e) const
{
    return !(*this == e);
}

// A null elements pointer gives an empty format of size 0, whatever elementCount says.
VertexFormat::VertexFormat(const Element* elements, unsigned int elementCount) : _vertexSize(0)
{
    if (elements)
        _elements.assign(elements, elements + elementCount);
    // The size is summed once, since no method changes the elements later. Sizes 3, 3 and 2 make 8
    // floats, so 32 bytes.
    for (const Element& element : _elements)
        _vertexSize += element.size * static_cast<unsigned int>(sizeof(float));
}

const VertexFormat::Element& VertexFormat::getElement(unsigned int index) const
{
    // The index is not checked here; one at or past the count is undefined behaviour.
    return _elements[index];
}

unsigned int VertexFormat::getElementCount() const
{
    return static_cast<unsigned int>(_elements.size());
}

unsigned int VertexFormat::getVertexSize() const
{
    return _vertexSize;
}

bool VertexFormat::operator==(const VertexFormat& f) const
{
    // Order matters: position then normal differs from normal then position, though both take the
    // same bytes. _vertexSize follows from the elements, so it needs no comparison.
    return _elements == f._elements;
}

bool VertexFormat::operator!=(const VertexFormat& f) const
{
    return !(*this == f);
}

const char* VertexFormat::toString(Usage usage)
{
    // A usage that matches no case leaves the switch and reaches the return below it.
    switch (usage)
    {
    case POSITION: return "POSITION";
    case NORMAL: return "NORMAL";
    case COLOR: return "COLOR";
    case TANGENT: return "TANGENT";
    case BINORMAL: return "BINORMAL";
    case BLENDWEIGHTS: return "BLENDWEIGHTS";
    case BLENDINDICES: return "BLENDINDICES";
    case TEXCOORD0: return "TEXCOORD0";
    case TEXCOORD1: return "TEXCOORD1";
    case TEXCOORD2: return "TEXCOORD2";
    case TEXCOORD3: return "TEXCOORD3";
    case TEXCOORD4: return "TEXCOORD4";
    case TEXCOORD5: return "TEXCOORD5";
    case TEXCOORD6: return "TEXCOORD6";
    case TEXCOORD7: return "TEXCOORD7";
    }
    return "UNKNOWN";
}

}

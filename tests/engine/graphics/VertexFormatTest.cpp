/*
 * Checks how a vertex format derives its byte size from its elements, compares with other formats,
 * and names its usages. Each test builds formats from plain arrays of usage and component-count
 * pairs and reads them back through the accessors. The tests share no state and need no graphics
 * context, so they can run in any order.
 */
#include "graphics/VertexFormat.h"

#include <gtest/gtest.h>

#include <vector>

using gameplay::VertexFormat;
using Element = VertexFormat::Element;

namespace
{

TEST(VertexFormatTest, VertexSizeIsFourBytesPerComponent)
{
    struct Row
    {
        std::vector<Element> elements;
        unsigned int bytes;
    };
    // Nine components, 3 + 2 + 4, give 9 * 4 = 36 bytes. The first row covers a format without
    // elements, whose size must be 0.
    const Row rows[] = {
        {{}, 0},
        {{Element(VertexFormat::POSITION, 3)}, 12},
        {{Element(VertexFormat::POSITION, 3), Element(VertexFormat::TEXCOORD0, 2), Element(VertexFormat::COLOR, 4)}, 36},
        {{Element(VertexFormat::POSITION, 3), Element(VertexFormat::NORMAL, 3), Element(VertexFormat::TEXCOORD0, 2)}, 32},
    };
    for (const Row& row : rows)
    {
        const VertexFormat format(row.elements.data(), static_cast<unsigned int>(row.elements.size()));
        EXPECT_EQ(format.getVertexSize(), row.bytes);
        // An assertion, since the loop below indexes row.elements by the format's own count and
        // would read past the vector if that count were larger.
        ASSERT_EQ(format.getElementCount(), row.elements.size());
        for (unsigned int i = 0; i < format.getElementCount(); ++i)
            EXPECT_EQ(format.getElement(i), row.elements[i]);
    }
}

TEST(VertexFormatTest, FormatsAreEqualElementByElementInOrder)
{
    const Element a[] = {Element(VertexFormat::POSITION, 3), Element(VertexFormat::NORMAL, 3)};
    const Element sameAsA[] = {Element(VertexFormat::POSITION, 3), Element(VertexFormat::NORMAL, 3)};
    const Element swapped[] = {Element(VertexFormat::NORMAL, 3), Element(VertexFormat::POSITION, 3)};
    const Element otherSize[] = {Element(VertexFormat::POSITION, 3), Element(VertexFormat::NORMAL, 4)};

    EXPECT_TRUE(VertexFormat(a, 2) == VertexFormat(sameAsA, 2));
    EXPECT_FALSE(VertexFormat(a, 2) != VertexFormat(sameAsA, 2));
    EXPECT_NE(VertexFormat(a, 2), VertexFormat(swapped, 2));
    // Only the component count of the second element differs, so comparing usages alone would not
    // be enough.
    EXPECT_NE(VertexFormat(a, 2), VertexFormat(otherSize, 2));
    // One format is a prefix of the other, so the element counts must take part in the comparison.
    EXPECT_NE(VertexFormat(a, 2), VertexFormat(a, 1));
    EXPECT_EQ(Element(), Element(VertexFormat::POSITION, 0));
}

TEST(VertexFormatTest, FormatCopiesTheCallersElements)
{
    Element elements[] = {Element(VertexFormat::POSITION, 3)};
    const VertexFormat format(elements, 1);
    // The array is overwritten while the format is alive. A format that kept the caller's pointer
    // would now return the COLOR element.
    elements[0] = Element(VertexFormat::COLOR, 4);
    EXPECT_EQ(format.getElement(0), Element(VertexFormat::POSITION, 3));
    EXPECT_EQ(format.getVertexSize(), 12u);
}

TEST(VertexFormatTest, UsageNamesAndUnknownValues)
{
    EXPECT_STREQ(VertexFormat::toString(VertexFormat::POSITION), "POSITION");
    EXPECT_STREQ(VertexFormat::toString(VertexFormat::BLENDINDICES), "BLENDINDICES");
    EXPECT_STREQ(VertexFormat::toString(VertexFormat::TEXCOORD7), "TEXCOORD7");
    // Values without a usage name must give readable text rather than a null pointer.
    EXPECT_STREQ(VertexFormat::toString(static_cast<VertexFormat::Usage>(0)), "UNKNOWN");
    EXPECT_STREQ(VertexFormat::toString(static_cast<VertexFormat::Usage>(16)), "UNKNOWN");
}

}

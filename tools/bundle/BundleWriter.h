#ifndef GAMEPLAY_BUNDLEWRITER_H_
#define GAMEPLAY_BUNDLEWRITER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace gameplay
{

/**
 * Writes scene bundles (".gpb"): the header, the reference table and the
 * records, all little-endian.
 *
 * Made from the file layout alone, without the engine's reader, so that
 * writing with one and reading with the other catches a disagreement in
 * either. Records are appended to a body; a reference made with
 * beginObject() points at the record written next, and the offsets become
 * absolute when bytes() lays the header and table in front of the body.
 * Tests also use the primitive writers and addReference() to make files that
 * are wrong on purpose.
 */
class BundleWriter
{
public:
    /** Object type codes. */
    enum ObjectType
    {
        SCENE = 1,
        NODE = 2,
        ANIMATIONS = 3,
        MESH = 34,
        FONT = 128
    };

    /** One glyph as the font record stores it: glyph i stands for character 32 + i. */
    struct Glyph
    {
        uint32_t code;
        /** Advance in pixels at the font's size. */
        uint32_t width;
        /** Texture rectangle: top-left u, v, then bottom-right u, v. */
        float u1, v1, u2, v2;
    };

    /** One size of a font: its glyph table and 8-bit alpha texture, top row first. */
    struct FontSize
    {
        uint32_t size = 0;
        std::string characterSet;
        std::vector<Glyph> glyphs;
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> texels;
        /** 0 bitmap, 1 distance field; written from version 1.3 on. */
        uint32_t format = 0;
    };

    explicit BundleWriter(uint8_t versionMajor = 1, uint8_t versionMinor = 4);

    uint8_t versionMajor() const { return _versionMajor; }
    uint8_t versionMinor() const { return _versionMinor; }

    /** Adds a reference to the record that the next writes begin. */
    void beginObject(const std::string& id, uint32_t type);

    /** Adds a reference with an absolute offset of the caller's choosing. */
    void addReference(const std::string& id, uint32_t type, uint32_t offset);

    /**
     * Appends a font record and its reference. Before version 1.4 a record
     * holds exactly one size; returns false (writing nothing) otherwise.
     */
    bool addFont(const std::string& id, const std::string& family, uint32_t style,
                 const std::vector<FontSize>& sizes);

    // Primitive writers, appending to the body.
    void writeUint(uint32_t value);
    void writeByte(uint8_t value);
    void writeFloat(float value);
    void writeString(const std::string& text);
    void writeArray(const std::vector<uint32_t>& values);
    void writeArray(const std::vector<float>& values);
    void writeMatrix(const float* m);
    void writeBytes(const void* data, size_t size);

    /** Size of the header and reference table: where the body starts in the file. */
    uint32_t headerSize() const;

    /** The whole file. */
    std::string bytes() const;

    /** Writes the whole file; false when it cannot be written. */
    bool save(const std::string& path) const;

private:
    struct Reference
    {
        std::string id;
        uint32_t type;
        uint32_t offset;
        // Offsets of beginObject() count from the start of the body.
        bool inBody;
    };

    static void put32(std::string& out, uint32_t value);

    uint8_t _versionMajor;
    uint8_t _versionMinor;
    std::vector<Reference> _references;
    std::string _body;
};

}

#endif

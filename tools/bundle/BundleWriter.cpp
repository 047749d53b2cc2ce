#include "BundleWriter.h"

#include <cstdio>
#include <cstring>

namespace gameplay
{

namespace
{

const unsigned char IDENTIFIER[9] = {0xAB, 'G', 'P', 'B', 0xBB, '\r', '\n', 0x1A, '\n'};

uint32_t floatBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

}

BundleWriter::BundleWriter(uint8_t versionMajor, uint8_t versionMinor)
    : _versionMajor(versionMajor), _versionMinor(versionMinor)
{
}

void BundleWriter::beginObject(const std::string& id, uint32_t type)
{
    _references.push_back({id, type, static_cast<uint32_t>(_body.size()), true});
}

void BundleWriter::addReference(const std::string& id, uint32_t type, uint32_t offset)
{
    _references.push_back({id, type, offset, false});
}

bool BundleWriter::addFont(const std::string& id, const std::string& family, uint32_t style,
                           const std::vector<FontSize>& sizes)
{
    const bool hasSizeCount = _versionMajor > 1 || _versionMinor >= 4;
    const bool hasFormat = _versionMajor > 1 || _versionMinor >= 3;
    if (!hasSizeCount && sizes.size() != 1)
        return false;

    beginObject(id, FONT);
    writeString(family);
    writeUint(style);
    if (hasSizeCount)
        writeUint(static_cast<uint32_t>(sizes.size()));
    for (const FontSize& size : sizes)
    {
        writeUint(size.size);
        writeString(size.characterSet);
        writeUint(static_cast<uint32_t>(size.glyphs.size()));
        for (const Glyph& g : size.glyphs)
        {
            writeUint(g.code);
            writeUint(g.width);
            writeFloat(g.u1);
            writeFloat(g.v1);
            writeFloat(g.u2);
            writeFloat(g.v2);
        }
        writeUint(size.width);
        writeUint(size.height);
        writeUint(static_cast<uint32_t>(size.texels.size()));
        writeBytes(size.texels.data(), size.texels.size());
        if (hasFormat)
            writeUint(size.format);
    }
    return true;
}

void BundleWriter::put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void BundleWriter::writeUint(uint32_t value)
{
    put32(_body, value);
}

void BundleWriter::writeByte(uint8_t value)
{
    _body.push_back(static_cast<char>(value));
}

void BundleWriter::writeFloat(float value)
{
    put32(_body, floatBits(value));
}

void BundleWriter::writeString(const std::string& text)
{
    put32(_body, static_cast<uint32_t>(text.size()));
    _body += text;
}

void BundleWriter::writeArray(const std::vector<uint32_t>& values)
{
    put32(_body, static_cast<uint32_t>(values.size()));
    for (uint32_t v : values)
        put32(_body, v);
}

void BundleWriter::writeArray(const std::vector<float>& values)
{
    put32(_body, static_cast<uint32_t>(values.size()));
    for (float v : values)
        put32(_body, floatBits(v));
}

void BundleWriter::writeMatrix(const float* m)
{
    for (int i = 0; i < 16; ++i)
        writeFloat(m[i]);
}

void BundleWriter::writeBytes(const void* data, size_t size)
{
    if (size > 0)
        _body.append(static_cast<const char*>(data), size);
}

uint32_t BundleWriter::headerSize() const
{
    // Identifier, two version bytes, reference count; each reference: id, type, offset.
    size_t size = 9 + 2 + 4;
    for (const Reference& ref : _references)
        size += 4 + ref.id.size() + 4 + 4;
    return static_cast<uint32_t>(size);
}

std::string BundleWriter::bytes() const
{
    std::string out(reinterpret_cast<const char*>(IDENTIFIER), sizeof(IDENTIFIER));
    out.push_back(static_cast<char>(_versionMajor));
    out.push_back(static_cast<char>(_versionMinor));
    put32(out, static_cast<uint32_t>(_references.size()));
    const uint32_t bodyStart = headerSize();
    for (const Reference& ref : _references)
    {
        put32(out, static_cast<uint32_t>(ref.id.size()));
        out += ref.id;
        put32(out, ref.type);
        put32(out, ref.inBody ? bodyStart + ref.offset : ref.offset);
    }
    out += _body;
    return out;
}

bool BundleWriter::save(const std::string& path) const
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const std::string data = bytes();
    const bool written = fwrite(data.data(), 1, data.size(), file) == data.size();
    return fclose(file) == 0 && written;
}

}

#include "scene/Bundle.h"

#include "core/FileSystem.h"
#include "graphics/Font.h"
#include "core/Logger.h"
#include "core/Stream.h"
#include "graphics/Texture.h"

#include <algorithm>
#include <cstring>
#include <limits>

// Reports under a name of our choosing, for the record readers whose work is
// split over helpers but whose messages belong to the public call.
#define BUNDLE_REPORT(level, name, ...)                                     \
    do                                                                      \
    {                                                                       \
        gameplay::Logger::log(level, "%s -- ", name);                       \
        gameplay::Logger::log(level, __VA_ARGS__);                          \
        gameplay::Logger::log(level, "\n");                                 \
    } while (0)

#define BUNDLE_ERROR(name, ...) BUNDLE_REPORT(gameplay::Logger::LEVEL_ERROR, name, __VA_ARGS__)
#define BUNDLE_WARN(name, ...) BUNDLE_REPORT(gameplay::Logger::LEVEL_WARN, name, __VA_ARGS__)

namespace gameplay
{

namespace
{

const unsigned char IDENTIFIER[9] = {0xAB, 0x47, 0x50, 0x42, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

// id (length and at least one byte), type and offset.
const uint64_t MIN_REFERENCE_SIZE = 4 + 1 + 4 + 4;
const uint64_t GLYPH_SIZE = 24;

static_assert(sizeof(Font::Glyph) == GLYPH_SIZE, "glyphs are read straight into Font::Glyph");

// Alive bundles opened by path, for sharing.
std::vector<Bundle*> openBundles;

uint64_t bytesLeft(Stream* stream, uint64_t fileSize)
{
    const long position = stream->position();
    if (position < 0 || static_cast<uint64_t>(position) > fileSize)
        return 0;
    return fileSize - static_cast<uint64_t>(position);
}

bool readUint(Stream* stream, unsigned int* value)
{
    uint32_t v = 0;
    if (stream->read(&v, sizeof(v), 1) != 1)
        return false;
    *value = v;
    return true;
}

bool readString(Stream* stream, uint64_t fileSize, std::string& out)
{
    out.clear();
    unsigned int length = 0;
    if (!readUint(stream, &length))
    {
        GP_ERROR("Failed to read the length of a string from a bundle.");
        return false;
    }
    if (length == 0)
        return true;
    if (length > bytesLeft(stream, fileSize))
    {
        GP_ERROR("Failed to read string from bundle.");
        return false;
    }
    out.resize(length);
    if (stream->read(&out[0], 1, length) != length)
    {
        out.clear();
        GP_ERROR("Failed to read string from bundle.");
        return false;
    }
    return true;
}

bool isStyle(unsigned int style)
{
    return style == Font::PLAIN || style == Font::BOLD || style == Font::ITALIC || style == Font::BOLD_ITALIC;
}

bool isPrimitiveType(unsigned int type)
{
    return type == Mesh::TRIANGLES || type == Mesh::TRIANGLE_STRIP || type == Mesh::LINES ||
           type == Mesh::LINE_STRIP || type == Mesh::POINTS;
}

}

struct Bundle::FontRecord
{
    struct Size
    {
        unsigned int size = 0;
        std::vector<Font::Glyph> glyphs;
        unsigned int width = 0;
        unsigned int height = 0;
        std::vector<unsigned char> texels;
        unsigned int format = 0;
    };

    std::string family;
    unsigned int style = 0;
    std::vector<Size> sizes;
};

Bundle::MeshPartData::MeshPartData()
    : primitiveType(Mesh::TRIANGLES), indexFormat(Mesh::INDEX16), indexCount(0), indexData(nullptr)
{
}

Bundle::MeshPartData::~MeshPartData()
{
    delete[] indexData;
}

Bundle::MeshData::MeshData(const VertexFormat& vertexFormat)
    : vertexFormat(vertexFormat), vertexCount(0), vertexData(nullptr)
{
}

Bundle::MeshData::~MeshData()
{
    delete[] vertexData;
    for (MeshPartData* part : parts)
        delete part;
}

Bundle::Bundle(const std::string& path, Stream* stream, uint64_t fileSize, unsigned char major, unsigned char minor,
               std::vector<Reference>& references)
    : _versionMajor(major), _versionMinor(minor), _path(path), _stream(stream), _fileSize(fileSize), _shared(false)
{
    _references.swap(references);
}

Bundle::~Bundle()
{
    if (_shared)
    {
        auto it = std::find(openBundles.begin(), openBundles.end(), this);
        if (it != openBundles.end())
            openBundles.erase(it);
    }
    _references.clear();
    delete _stream;
}

Bundle* Bundle::create(const char* path)
{
    if (!path)
        path = "";
    for (Bundle* bundle : openBundles)
    {
        if (bundle->_path == path)
        {
            bundle->addRef();
            return bundle;
        }
    }

    Stream* stream = FileSystem::open(path);
    if (!stream)
    {
        GP_WARN("Failed to open file '%s'.", path);
        return nullptr;
    }
    // The size bounds every count the file gives.
    Bundle* bundle = open(stream, path, stream->length());
    if (bundle)
    {
        bundle->_shared = true;
        openBundles.push_back(bundle);
    }
    return bundle;
}

Bundle* Bundle::create(Stream* stream, const char* name)
{
    if (!name)
        name = "";
    if (!stream)
    {
        GP_WARN("Failed to open file '%s'.", name);
        return nullptr;
    }
    return open(stream, name, stream->length());
}

Bundle* Bundle::open(Stream* stream, const std::string& path, uint64_t fileSize)
{
    const char* name = path.c_str();

    unsigned char identifier[9];
    if (stream->read(identifier, 1, 9) != 9 || memcmp(identifier, IDENTIFIER, 9) != 0)
    {
        delete stream;
        BUNDLE_WARN("create", "Invalid GPB header for bundle '%s'.", name);
        return nullptr;
    }

    unsigned char version[2];
    if (stream->read(version, 1, 2) != 2)
    {
        delete stream;
        BUNDLE_WARN("create", "Failed to read GPB version for bundle '%s'.", name);
        return nullptr;
    }
    if (version[0] != 1 || version[1] < 2)
    {
        delete stream;
        BUNDLE_WARN("create", "Unsupported version (%d.%d) for bundle '%s' (expected %d.%d).", version[0], version[1],
                    name, 1, 2);
        return nullptr;
    }

    unsigned int count = 0;
    if (!readUint(stream, &count) || count * MIN_REFERENCE_SIZE > bytesLeft(stream, fileSize))
    {
        delete stream;
        BUNDLE_WARN("create", "Failed to read ref table for bundle '%s'.", name);
        return nullptr;
    }

    std::vector<Reference> references(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        Reference& ref = references[i];
        if (!gameplay::readString(stream, fileSize, ref.id) || ref.id.empty() || !readUint(stream, &ref.type) ||
            !readUint(stream, &ref.offset))
        {
            delete stream;
            BUNDLE_WARN("create", "Failed to read ref number %d for bundle '%s'.", static_cast<int>(i), name);
            return nullptr;
        }
    }

    return new Bundle(path, stream, fileSize, version[0], version[1], references);
}

bool Bundle::contains(const char* id) const
{
    return const_cast<Bundle*>(this)->findReference(id) != nullptr;
}

unsigned int Bundle::getObjectCount() const
{
    return static_cast<unsigned int>(_references.size());
}

const char* Bundle::getObjectId(unsigned int index) const
{
    return index < _references.size() ? _references[index].id.c_str() : nullptr;
}

unsigned int Bundle::getVersionMajor() const
{
    return _versionMajor;
}

unsigned int Bundle::getVersionMinor() const
{
    return _versionMinor;
}

const char* Bundle::getPath() const
{
    return _path.c_str();
}

const char* Bundle::getMaterialPath()
{
    if (!_materialPath.empty())
        return _materialPath.c_str();
    const size_t dot = _path.rfind('.');
    if (dot == std::string::npos || dot <= 2)
        return _materialPath.c_str();
    _materialPath = _path.substr(0, dot) + ".material";
    // A missing file is not remembered: it may appear later.
    if (!FileSystem::fileExists(_materialPath.c_str()))
        _materialPath.clear();
    return _materialPath.c_str();
}

uint64_t Bundle::remaining() const
{
    return bytesLeft(_stream, _fileSize);
}

Bundle::Reference* Bundle::findReference(const char* id)
{
    if (!id)
        return nullptr;
    for (Reference& ref : _references)
    {
        if (ref.id == id)
            return &ref;
    }
    return nullptr;
}

const char* Bundle::getIdFromOffset(unsigned int offset) const
{
    if (offset == 0)
        return nullptr;
    for (const Reference& ref : _references)
    {
        if (ref.offset == offset && !ref.id.empty())
            return ref.id.c_str();
    }
    return nullptr;
}

const char* Bundle::getIdFromOffset() const
{
    const long position = _stream->position();
    if (position <= 0 || static_cast<uint64_t>(position) > std::numeric_limits<unsigned int>::max())
        return nullptr;
    return getIdFromOffset(static_cast<unsigned int>(position));
}

Bundle::Reference* Bundle::seekTo(const char* id, unsigned int type)
{
    if (!id)
        id = "";
    Reference* ref = findReference(id);
    if (!ref)
    {
        GP_ERROR("No object with name '%s' in bundle '%s'.", id, _path.c_str());
        return nullptr;
    }
    if (ref->type != type)
    {
        GP_ERROR("Object '%s' in bundle '%s' has type %d (expected type %d).", id, _path.c_str(),
                 static_cast<int>(ref->type), static_cast<int>(type));
        return nullptr;
    }
    // Past the end would "succeed" on some streams and fail on others.
    if (ref->offset > _fileSize || !_stream->seek(static_cast<long>(ref->offset), SEEK_SET))
    {
        GP_ERROR("Failed to seek to object '%s' in bundle '%s'.", id, _path.c_str());
        return nullptr;
    }
    return ref;
}

Bundle::Reference* Bundle::seekToFirstType(unsigned int type)
{
    for (Reference& ref : _references)
    {
        if (ref.type != type)
            continue;
        if (ref.offset > _fileSize || !_stream->seek(static_cast<long>(ref.offset), SEEK_SET))
        {
            GP_ERROR("Failed to seek to object '%s' in bundle '%s'.", ref.id.c_str(), _path.c_str());
            return nullptr;
        }
        return &ref;
    }
    return nullptr;
}

bool Bundle::read(unsigned int* value)
{
    return readUint(_stream, value);
}

bool Bundle::read(unsigned char* value)
{
    return _stream->read(value, 1, 1) == 1;
}

bool Bundle::read(float* value)
{
    return _stream->read(value, sizeof(float), 1) == 1;
}

bool Bundle::readMatrix(float* m)
{
    return _stream->read(m, sizeof(float), 16) == 16;
}

std::string Bundle::readString()
{
    std::string s;
    readString(s);
    return s;
}

bool Bundle::readString(std::string& out)
{
    return gameplay::readString(_stream, _fileSize, out);
}

bool Bundle::readArray(unsigned int* length, std::vector<unsigned int>* values, unsigned int elementSize)
{
    if (!read(length))
    {
        GP_ERROR("Failed to read the length of an array of data (to be read into a std::vector with a specified "
                 "single element read size).");
        return false;
    }
    if (*length == 0 || !values)
        return true;
    if (elementSize != sizeof(unsigned int) || uint64_t(*length) * elementSize > remaining())
    {
        GP_ERROR("Failed to read an array of data from bundle (into a std::vector with a specified single element "
                 "read size).");
        return false;
    }
    values->resize(*length);
    if (_stream->read(values->data(), elementSize, *length) != *length)
    {
        GP_ERROR("Failed to read an array of data from bundle (into a std::vector with a specified single element "
                 "read size).");
        return false;
    }
    return true;
}

bool Bundle::readArray(unsigned int* length, std::vector<float>* values)
{
    if (!read(length))
    {
        GP_ERROR("Failed to read the length of an array of data (to be read into a std::vector).");
        return false;
    }
    if (*length == 0 || !values)
        return true;
    if (uint64_t(*length) * sizeof(float) > remaining())
    {
        GP_ERROR("Failed to read an array of data from bundle (into a std::vector).");
        return false;
    }
    values->resize(*length);
    if (_stream->read(values->data(), sizeof(float), *length) != *length)
    {
        GP_ERROR("Failed to read an array of data from bundle (into a std::vector).");
        return false;
    }
    return true;
}

Font* Bundle::loadFont(const char* id)
{
    if (!id)
        id = "";
    if (!seekTo(id, FONT))
    {
        GP_ERROR("Failed to load ref for font '%s'.", id);
        return nullptr;
    }

    FontRecord record;
    if (!readFont(id, record))
        return nullptr;

    Font* first = nullptr;
    for (FontRecord::Size& size : record.sizes)
    {
        Texture* texture =
            Texture::create(Texture::ALPHA, size.width, size.height, size.texels.data(), true);
        std::vector<unsigned char>().swap(size.texels);
        if (!texture)
        {
            GP_ERROR("Failed to create texture for font '%s'.", id);
            if (first)
                first->release();
            return nullptr;
        }
        Font* font = Font::create(record.family.c_str(), static_cast<Font::Style>(record.style), size.size,
                                  size.glyphs.data(), static_cast<int>(size.glyphs.size()), texture,
                                  static_cast<Font::Format>(size.format));
        texture->release();
        // A size that cannot be made is passed over; Font::create has said why.
        if (!font)
            continue;
        font->_path = _path;
        font->_id = id;
        if (!first)
            first = font;
        else
            first->addSizeVariant(font);
    }
    return first;
}

bool Bundle::readFont(const char* id, FontRecord& record)
{
    if (!readString(record.family) || record.family.empty())
    {
        BUNDLE_ERROR("loadFont", "Failed to read font family for font '%s'.", id);
        return false;
    }
    // Unknown codes count as unreadable: they have no Font::Style or Font::Format.
    if (!read(&record.style) || !isStyle(record.style))
    {
        BUNDLE_ERROR("loadFont", "Failed to read style for font '%s'.", id);
        return false;
    }

    unsigned int sizeCount = 1;
    if (_versionMinor >= 4 && !read(&sizeCount))
    {
        BUNDLE_ERROR("loadFont", "Failed to read font size count for font '%s'.", id);
        return false;
    }

    // Sizes are appended as they are read, so a large count in a short file allocates nothing.
    for (unsigned int i = 0; i < sizeCount; ++i)
    {
        record.sizes.emplace_back();
        FontRecord::Size& size = record.sizes.back();

        if (!read(&size.size))
        {
            BUNDLE_ERROR("loadFont", "Failed to read size for font '%s'.", id);
            return false;
        }
        std::string characterSet;
        if (!readString(characterSet))
            return false;

        unsigned int glyphCount = 0;
        if (!read(&glyphCount))
        {
            BUNDLE_ERROR("loadFont", "Failed to read glyph count for font '%s'.", id);
            return false;
        }
        if (glyphCount == 0)
        {
            BUNDLE_ERROR("loadFont", "Invalid glyph count (must be greater than 0) for font '%s'.", id);
            return false;
        }
        if (glyphCount > static_cast<unsigned int>(std::numeric_limits<int>::max()) ||
            glyphCount * GLYPH_SIZE > remaining())
        {
            BUNDLE_ERROR("loadFont", "Failed to read glyphs for font '%s'.", id);
            return false;
        }
        size.glyphs.resize(glyphCount);
        if (_stream->read(size.glyphs.data(), GLYPH_SIZE, glyphCount) != glyphCount)
        {
            BUNDLE_ERROR("loadFont", "Failed to read glyphs for font '%s'.", id);
            return false;
        }

        unsigned int byteCount = 0;
        if (!read(&size.width))
        {
            BUNDLE_ERROR("loadFont", "Failed to read texture width for font '%s'.", id);
            return false;
        }
        if (!read(&size.height))
        {
            BUNDLE_ERROR("loadFont", "Failed to read texture height for font '%s'.", id);
            return false;
        }
        if (!read(&byteCount))
        {
            BUNDLE_ERROR("loadFont", "Failed to read texture byte count for font '%s'.", id);
            return false;
        }
        // In 64 bits: a 32-bit product wraps and lets a small byte count pass for a huge texture.
        if (uint64_t(byteCount) != uint64_t(size.width) * size.height)
        {
            BUNDLE_ERROR("loadFont", "Invalid texture byte count for font '%s'.", id);
            return false;
        }
        if (byteCount > remaining())
        {
            BUNDLE_ERROR("loadFont", "Failed to read texture data for font '%s'.", id);
            return false;
        }
        size.texels.resize(byteCount);
        if (_stream->read(size.texels.data(), 1, byteCount) != byteCount)
        {
            BUNDLE_ERROR("loadFont", "Failed to read texture data for font '%s'.", id);
            return false;
        }

        if (_versionMinor >= 3)
        {
            unsigned int format = 0;
            if (!read(&format))
            {
                BUNDLE_ERROR("loadFont", "Failed to font format'%u'.", 0u);
                return false;
            }
            if (format != Font::BITMAP && format != Font::DISTANCE_FIELD)
            {
                BUNDLE_ERROR("loadFont", "Failed to font format'%u'.", format);
                return false;
            }
            size.format = format;
        }
    }
    return true;
}

Bundle::MeshData* Bundle::readMeshData(const char* url)
{
    if (!url || !*url)
    {
        GP_ERROR("Mesh data URL must be non-empty.");
        return nullptr;
    }
    const std::string text(url);
    const size_t hash = text.find('#');
    if (hash == std::string::npos)
    {
        GP_ERROR("Invalid mesh data URL '%s' (must be of the form 'bundle#id').", url);
        return nullptr;
    }
    const std::string path = text.substr(0, hash);
    const std::string id = text.substr(hash + 1);

    Bundle* bundle = Bundle::create(path.c_str());
    if (!bundle)
    {
        GP_ERROR("Failed to load bundle '%s'.", path.c_str());
        return nullptr;
    }

    // The bundle may be shared with a load in progress: give its stream back where it was.
    const long position = bundle->_stream->position();
    MeshData* data = nullptr;
    if (!bundle->seekTo(id.c_str(), MESH))
        GP_ERROR("Failed to load ref from bundle '%s' for mesh with id '%s'.", path.c_str(), id.c_str());
    else
        data = bundle->readMeshData();
    if (position >= 0 && !bundle->_stream->seek(position, SEEK_SET))
    {
        GP_ERROR("Failed to restore file pointer after reading mesh data '%s'.", url);
        delete data;
        data = nullptr;
    }
    bundle->release();
    return data;
}

Bundle::MeshData* Bundle::readMeshData()
{
    unsigned int elementCount = 0;
    if (!read(&elementCount))
    {
        GP_ERROR("Failed to load vertex element count.");
        return nullptr;
    }
    if (elementCount == 0)
    {
        GP_ERROR("Failed to load mesh data; invalid vertex element count (must be greater than 0).");
        return nullptr;
    }
    // Each element is a usage and a size.
    if (uint64_t(elementCount) * 8 > remaining())
    {
        GP_ERROR("Failed to load vertex usage.");
        return nullptr;
    }
    std::vector<VertexFormat::Element> elements(elementCount);
    for (unsigned int i = 0; i < elementCount; ++i)
    {
        unsigned int usage = 0;
        unsigned int size = 0;
        if (!read(&usage) || usage < VertexFormat::POSITION || usage > VertexFormat::TEXCOORD7)
        {
            GP_ERROR("Failed to load vertex usage.");
            return nullptr;
        }
        // GL attributes have one to four components; more would also overflow the vertex size.
        if (!read(&size) || size == 0 || size > 4)
        {
            GP_ERROR("Failed to load vertex size.");
            return nullptr;
        }
        elements[i] = VertexFormat::Element(static_cast<VertexFormat::Usage>(usage), size);
    }

    MeshData* data = new MeshData(VertexFormat(elements.data(), elementCount));

    unsigned int vertexByteCount = 0;
    if (!read(&vertexByteCount))
    {
        GP_ERROR("Failed to load vertex byte count.");
        delete data;
        return nullptr;
    }
    if (vertexByteCount == 0)
    {
        GP_ERROR("Failed to load mesh data; invalid vertex byte count of 0.");
        delete data;
        return nullptr;
    }
    data->vertexCount = vertexByteCount / data->vertexFormat.getVertexSize();
    if (vertexByteCount > remaining())
    {
        GP_ERROR("Failed to load vertex data.");
        delete data;
        return nullptr;
    }
    data->vertexData = new unsigned char[vertexByteCount];
    if (_stream->read(data->vertexData, 1, vertexByteCount) != vertexByteCount)
    {
        GP_ERROR("Failed to load vertex data.");
        delete data;
        return nullptr;
    }

    float box[6];
    if (_stream->read(box, sizeof(float), 6) != 6)
    {
        GP_ERROR("Failed to load mesh bounding box.");
        delete data;
        return nullptr;
    }
    data->boundingBox = BoundingBox(Vector3(box), Vector3(box + 3));
    float sphere[4];
    if (_stream->read(sphere, sizeof(float), 4) != 4)
    {
        GP_ERROR("Failed to load mesh bounding sphere.");
        delete data;
        return nullptr;
    }
    data->boundingSphere = BoundingSphere(Vector3(sphere), sphere[3]);

    unsigned int partCount = 0;
    if (!read(&partCount))
    {
        GP_ERROR("Failed to load mesh part count.");
        delete data;
        return nullptr;
    }
    // Parts are appended as they are read, so a large count in a short file allocates little.
    for (unsigned int i = 0; i < partCount; ++i)
    {
        const int index = static_cast<int>(i);
        unsigned int primitiveType = 0;
        unsigned int indexFormat = 0;
        unsigned int indexByteCount = 0;
        if (!read(&primitiveType) || !isPrimitiveType(primitiveType))
        {
            GP_ERROR("Failed to load primitive type for mesh part with index %d.", index);
            delete data;
            return nullptr;
        }
        if (!read(&indexFormat))
        {
            GP_ERROR("Failed to load index format for mesh part with index %d.", index);
            delete data;
            return nullptr;
        }
        if (!read(&indexByteCount))
        {
            GP_ERROR("Failed to load index byte count for mesh part with index %d.", index);
            delete data;
            return nullptr;
        }
        MeshPartData* part = new MeshPartData();
        data->parts.push_back(part);
        unsigned int indexSize = 0;
        switch (indexFormat)
        {
        case Mesh::INDEX8:
            indexSize = 1;
            break;
        case Mesh::INDEX16:
            indexSize = 2;
            break;
        case Mesh::INDEX32:
            indexSize = 4;
            break;
        default:
            GP_ERROR("Unsupported index format for mesh part with index %d.", index);
            delete data;
            return nullptr;
        }
        part->primitiveType = static_cast<Mesh::PrimitiveType>(primitiveType);
        part->indexFormat = static_cast<Mesh::IndexFormat>(indexFormat);
        part->indexCount = indexByteCount / indexSize;
        if (indexByteCount > remaining())
        {
            GP_ERROR("Failed to read index data for mesh part with index %d.", index);
            delete data;
            return nullptr;
        }
        if (indexByteCount > 0)
        {
            part->indexData = new unsigned char[indexByteCount];
            if (_stream->read(part->indexData, 1, indexByteCount) != indexByteCount)
            {
                GP_ERROR("Failed to read index data for mesh part with index %d.", index);
                delete data;
                return nullptr;
            }
        }
    }
    return data;
}

}

#include "scene/Bundle.h"

#include "core/FileStamp.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "core/PropertyFiles.h"
#include "core/Stream.h"
#include "animation/Animation.h"
#include "animation/AnimationTarget.h"
#include "graphics/Font.h"
#include "graphics/Material.h"
#include "graphics/MeshPart.h"
#include "graphics/Texture.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "scene/AbandonedNodes.h"
#include "scene/Camera.h"
#include "scene/ChildBatch.h"
#include "scene/Joint.h"
#include "scene/Light.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/NodeIndex.h"
#include "scene/Scene.h"
#include "scene/TransformBatch.h"
#include "scene/UnreachedRecords.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace gameplay
{

namespace
{

const unsigned char IDENTIFIER[9] = {0xAB, 0x47, 0x50, 0x42, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

// id (length and at least one byte), type and offset.
const uint64_t MIN_REFERENCE_SIZE = 4 + 1 + 4 + 4;
const uint64_t GLYPH_SIZE = 24;
// A node record's transform.
const uint64_t MATRIX_SIZE = 16 * sizeof(float);
// A node record's type and transform, passed over by the walk up the parent ids.
const uint64_t NODE_TYPE_AND_TRANSFORM_SIZE = 4 + MATRIX_SIZE;

static_assert(sizeof(Font::Glyph) == GLYPH_SIZE, "glyphs are read straight into Font::Glyph");

// Alive bundles opened by path, for sharing: a scene file may hold many open at once.
std::unordered_map<std::string, Bundle*> openBundles;

// The alive bundle opened by path, with a reference for the caller; null when none is.
Bundle* shareOpen(const std::string& path)
{
    const auto shared = openBundles.find(path);
    if (shared == openBundles.end())
        return nullptr;
    shared->second->addRef();
    return shared->second;
}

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

template <typename T>
uint32_t largestIndex(const unsigned char* data, unsigned int count)
{
    T largest = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        T value;
        memcpy(&value, data + static_cast<size_t>(i) * sizeof(T), sizeof(T));
        largest = std::max(largest, value);
    }
    return largest;
}

// The largest of count little-endian indices of size bytes (1, 2 or 4).
uint32_t largestIndex(const unsigned char* data, unsigned int size, unsigned int count)
{
    if (size == 1)
        return largestIndex<uint8_t>(data, count);
    if (size == 2)
        return largestIndex<uint16_t>(data, count);
    return largestIndex<uint32_t>(data, count);
}

bool isPrimitiveType(unsigned int type)
{
    return type == Mesh::TRIANGLES || type == Mesh::TRIANGLE_STRIP || type == Mesh::LINES ||
           type == Mesh::LINE_STRIP || type == Mesh::POINTS;
}

// The tops of the trees of nodes, each once, in the order met. A climb stops at a node an earlier one
// passed: many nodes of one deep tree cost its size, not its size times its depth.
std::vector<Node*> topsOf(const std::vector<Node*>& nodes)
{
    std::vector<Node*> tops;
    // Few nodes (a load of one skinned node): plain climbs.
    if (nodes.size() <= 16)
    {
        for (Node* node : nodes)
        {
            Node* top = node->getRootNode();
            if (std::find(tops.begin(), tops.end(), top) == tops.end())
                tops.push_back(top);
        }
        return tops;
    }
    std::unordered_map<const Node*, Node*> topOf;
    std::vector<const Node*> path;
    for (Node* node : nodes)
    {
        path.clear();
        Node* n = node;
        auto known = topOf.find(n);
        while (known == topOf.end() && n->getParent())
        {
            path.push_back(n);
            n = n->getParent();
            known = topOf.find(n);
        }
        Node* top = n;
        if (known != topOf.end())
        {
            top = known->second;
        }
        else
        {
            path.push_back(n);
            tops.push_back(n);
        }
        for (const Node* passed : path)
            topOf.emplace(passed, top);
    }
    return tops;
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
    : _versionMajor(major), _versionMinor(minor), _path(path), _stream(stream), _fileSize(fileSize), _shared(false),
      _callerScene(nullptr), _sceneIndex(nullptr), _bindingJoints(false), _loadingNode(false), _destination(nullptr),
      _unreached(nullptr), _keepSceneAnswers(false), _propertyFiles(nullptr), _partialTable(false)
{
    _references.swap(references);
    // Lookups by id and by offset keep the first reference in file order.
    _referenceIndex.reserve(_references.size());
    _offsetIndex.reserve(_references.size());
    for (unsigned int i = 0; i < _references.size(); ++i)
    {
        _referenceIndex.emplace(_references[i].id, i);
        _offsetIndex.emplace(_references[i].offset, i);
        if (_references[i].type == ANIMATIONS)
            _animationReferences.push_back(i);
    }
}

Bundle::~Bundle()
{
    clearLoadState();
    if (_shared)
    {
        auto it = openBundles.find(_path);
        if (it != openBundles.end() && it->second == this)
            openBundles.erase(it);
    }
    _references.clear();
    delete _stream;
}

Bundle* Bundle::create(const char* path)
{
    if (!path)
        path = "";
    if (Bundle* shared = shareOpen(path))
        return shared;

    // Taken before the table is read: a file written while it is read differs from it after.
    const FileStamp stamp = FileStamp::of(path);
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
        bundle->_stamp = stamp;
        bundle->_shared = true;
        openBundles.emplace(bundle->_path, bundle);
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
        GP_WARN_AS("create", "Invalid GPB header for bundle '%s'.", name);
        return nullptr;
    }

    unsigned char version[2];
    if (stream->read(version, 1, 2) != 2)
    {
        delete stream;
        GP_WARN_AS("create", "Failed to read GPB version for bundle '%s'.", name);
        return nullptr;
    }
    if (version[0] != 1 || version[1] < 2)
    {
        delete stream;
        GP_WARN_AS("create", "Unsupported version (%d.%d) for bundle '%s' (expected %d.%d).", version[0], version[1],
                    name, 1, 2);
        return nullptr;
    }

    unsigned int count = 0;
    if (!readUint(stream, &count) || count * MIN_REFERENCE_SIZE > bytesLeft(stream, fileSize))
    {
        delete stream;
        GP_WARN_AS("create", "Failed to read ref table for bundle '%s'.", name);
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
            GP_WARN_AS("create", "Failed to read ref number %d for bundle '%s'.", static_cast<int>(i), name);
            return nullptr;
        }
    }

    return new Bundle(path, stream, fileSize, version[0], version[1], references);
}

std::array<unsigned char, 15> Bundle::headerOf() const
{
    std::array<unsigned char, 15> header{};
    const uint32_t count = static_cast<uint32_t>(_references.size());
    memcpy(header.data(), IDENTIFIER, 9);
    header[9] = _versionMajor;
    header[10] = _versionMinor;
    memcpy(header.data() + 11, &count, sizeof(count));
    return header;
}

Bundle::Places Bundle::findPlaces(unsigned int type) const
{
    Places places;
    places.stamp = _stamp;
    places.header = headerOf();
    const uint32_t count = static_cast<uint32_t>(_references.size());
    uint64_t position = places.header.size();
    for (unsigned int i = 0; i < count; ++i)
    {
        const Reference& ref = _references[i];
        if (ref.type == type && _referenceIndex.find(std::string_view(ref.id))->second == i)
            places.entries.emplace(ref.id, Places::Entry{position, ref.offset});
        // Its id's length and bytes, its type and offset.
        position += 4 + ref.id.size() + 4 + 4;
    }
    return places;
}

void Bundle::closeFile()
{
    if (_shared)
    {
        const auto it = openBundles.find(_path);
        if (it != openBundles.end() && it->second == this)
            openBundles.erase(it);
        _shared = false;
    }
    delete _stream;
    _stream = nullptr;
}

bool Bundle::reopenFile()
{
    if (_stream)
        return true;
    // Same size and header, a file written since may still have another table.
    const FileStamp stamp = FileStamp::of(_path.c_str());
    std::unique_ptr<Stream> stream(FileSystem::open(_path.c_str()));
    std::array<unsigned char, 15> header;
    if (!stream || (_stamp.isKnown() && stamp != _stamp) || stream->length() != _fileSize ||
        stream->read(header.data(), 1, header.size()) != header.size() || header != headerOf())
    {
        GP_WARN("Bundle '%s' is no longer the file its reference table was read from.", _path.c_str());
        return false;
    }
    _stream = stream.release();
    if (openBundles.emplace(_path, this).second)
        _shared = true;
    return true;
}

Bundle* Bundle::reopen(const std::string& path, const Places& places, const std::string& id, unsigned int type)
{
    if (Bundle* shared = shareOpen(path))
        return shared;
    const auto place = places.entries.find(id);
    if (place == places.entries.end())
        return nullptr;
    // Unless the file is the one the places were found in, an entry before id's may have its id now, and
    // only a read of the table tells: a full read's first answer.
    const FileStamp stamp = FileStamp::of(path.c_str());
    if (stamp != places.stamp)
        return nullptr;
    std::unique_ptr<Stream> stream(FileSystem::open(path.c_str()));
    if (!stream)
        return nullptr;
    const uint64_t fileSize = stream->length();
    std::array<unsigned char, 15> header;
    if (stream->read(header.data(), 1, header.size()) != header.size() || header != places.header ||
        place->second.position > fileSize || !stream->seek(static_cast<long>(place->second.position), SEEK_SET))
        return nullptr;
    // The table's entry for id: its length and bytes, its type and offset, as they were.
    unsigned int length = 0;
    std::string entryId(id.size(), '\0');
    unsigned int entryType = 0;
    unsigned int offset = 0;
    if (!readUint(stream.get(), &length) || length != id.size() ||
        stream->read(entryId.data(), 1, length) != length || entryId != id || !readUint(stream.get(), &entryType) ||
        entryType != type || !readUint(stream.get(), &offset) || offset != place->second.offset)
        return nullptr;
    std::vector<Reference> references{{id, type, offset}};
    Bundle* bundle = new Bundle(path, stream.release(), fileSize, header[9], header[10], references);
    bundle->_stamp = stamp;
    bundle->_partialTable = true;
    return bundle;
}

std::shared_ptr<const Bundle::Places> Bundle::meshPlaces()
{
    if (!_meshPlaces && !_partialTable)
        _meshPlaces = std::make_shared<const Places>(findPlaces(MESH));
    return _meshPlaces;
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
    const auto found = _referenceIndex.find(std::string_view(id));
    return found == _referenceIndex.end() ? nullptr : &_references[found->second];
}

// Every reference has a non-empty id: the table is refused otherwise.
const char* Bundle::getIdFromOffset(unsigned int offset) const
{
    if (offset == 0)
        return nullptr;
    const auto found = _offsetIndex.find(offset);
    return found == _offsetIndex.end() ? nullptr : _references[found->second].id.c_str();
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

void Bundle::findNodeIds(const std::string& prefix, std::vector<std::string>& ids)
{
    // Many prefixes over one large table would each read all of it.
    if (_nodeIdOrder.empty())
    {
        for (unsigned int i = 0; i < _references.size(); ++i)
        {
            if (_references[i].type == NODE)
                _nodeIdOrder.push_back(i);
        }
        std::stable_sort(_nodeIdOrder.begin(), _nodeIdOrder.end(),
                         [this](unsigned int a, unsigned int b) { return _references[a].id < _references[b].id; });
    }
    auto first = std::lower_bound(_nodeIdOrder.begin(), _nodeIdOrder.end(), prefix,
                                  [this](unsigned int i, const std::string& p) { return _references[i].id < p; });
    std::vector<unsigned int> found;
    for (auto it = first; it != _nodeIdOrder.end() && _references[*it].id.compare(0, prefix.size(), prefix) == 0;
         ++it)
        found.push_back(*it);
    std::sort(found.begin(), found.end());
    for (unsigned int i : found)
        ids.push_back(_references[i].id);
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
        GP_ERROR_AS("loadFont", "Failed to read font family for font '%s'.", id);
        return false;
    }
    // Unknown codes count as unreadable: they have no Font::Style or Font::Format.
    if (!read(&record.style) || !isStyle(record.style))
    {
        GP_ERROR_AS("loadFont", "Failed to read style for font '%s'.", id);
        return false;
    }

    unsigned int sizeCount = 1;
    if (_versionMinor >= 4 && !read(&sizeCount))
    {
        GP_ERROR_AS("loadFont", "Failed to read font size count for font '%s'.", id);
        return false;
    }

    // Sizes are appended as they are read, so a large count in a short file allocates nothing.
    for (unsigned int i = 0; i < sizeCount; ++i)
    {
        record.sizes.emplace_back();
        FontRecord::Size& size = record.sizes.back();

        if (!read(&size.size))
        {
            GP_ERROR_AS("loadFont", "Failed to read size for font '%s'.", id);
            return false;
        }
        std::string characterSet;
        if (!readString(characterSet))
            return false;

        unsigned int glyphCount = 0;
        if (!read(&glyphCount))
        {
            GP_ERROR_AS("loadFont", "Failed to read glyph count for font '%s'.", id);
            return false;
        }
        if (glyphCount == 0)
        {
            GP_ERROR_AS("loadFont", "Invalid glyph count (must be greater than 0) for font '%s'.", id);
            return false;
        }
        if (glyphCount > static_cast<unsigned int>(std::numeric_limits<int>::max()) ||
            glyphCount * GLYPH_SIZE > remaining())
        {
            GP_ERROR_AS("loadFont", "Failed to read glyphs for font '%s'.", id);
            return false;
        }
        size.glyphs.resize(glyphCount);
        if (_stream->read(size.glyphs.data(), GLYPH_SIZE, glyphCount) != glyphCount)
        {
            GP_ERROR_AS("loadFont", "Failed to read glyphs for font '%s'.", id);
            return false;
        }

        unsigned int byteCount = 0;
        if (!read(&size.width))
        {
            GP_ERROR_AS("loadFont", "Failed to read texture width for font '%s'.", id);
            return false;
        }
        if (!read(&size.height))
        {
            GP_ERROR_AS("loadFont", "Failed to read texture height for font '%s'.", id);
            return false;
        }
        // A glyph is a piece of its texture: a wider one is no glyph, and its width, scaled to a
        // drawing size, would leave every range the layout counts in.
        for (size_t g = 0; g < size.glyphs.size(); ++g)
        {
            if (size.glyphs[g].width > size.width)
            {
                GP_ERROR_AS("loadFont", "Glyph %zu of font '%s' is %u pixels wide, wider than its texture (%u) in "
                            "bundle '%s'.",
                            g, id, size.glyphs[g].width, size.width, _path.c_str());
                return false;
            }
        }
        if (!read(&byteCount))
        {
            GP_ERROR_AS("loadFont", "Failed to read texture byte count for font '%s'.", id);
            return false;
        }
        // In 64 bits: a 32-bit product wraps and lets a small byte count pass for a huge texture.
        if (uint64_t(byteCount) != uint64_t(size.width) * size.height)
        {
            GP_ERROR_AS("loadFont", "Invalid texture byte count for font '%s'.", id);
            return false;
        }
        if (byteCount > remaining())
        {
            GP_ERROR_AS("loadFont", "Failed to read texture data for font '%s'.", id);
            return false;
        }
        size.texels.resize(byteCount);
        if (_stream->read(size.texels.data(), 1, byteCount) != byteCount)
        {
            GP_ERROR_AS("loadFont", "Failed to read texture data for font '%s'.", id);
            return false;
        }

        if (_versionMinor >= 3)
        {
            unsigned int format = 0;
            if (!read(&format))
            {
                GP_ERROR_AS("loadFont", "Failed to font format'%u'.", 0u);
                return false;
            }
            if (format != Font::BITMAP && format != Font::DISTANCE_FIELD)
            {
                GP_ERROR_AS("loadFont", "Failed to font format'%u'.", format);
                return false;
            }
            size.format = format;
        }
    }
    return true;
}

void Bundle::clearLoadState()
{
    holdBoundSkinsJoints();
    for (MeshSkinData& data : _meshSkins)
        data.model->release();
    _meshSkins.clear();
    for (Model* model : _boundSkins)
        model->release();
    _boundSkins.clear();
    for (Node* node : _heldNodes)
        node->release();
    _heldNodes.clear();
    _topRecords.clear();
    for (auto& loaded : _loadedMeshes)
        loaded.second->release();
    _loadedMeshes.clear();
    _trackedNodes.reset();
    _nodeIndex.reset();
    _keptSceneAnswers.clear();
    _keepSceneAnswers = false;
    _nodesInProgress.clear();
    for (MovedNode& moved : _movedNodes)
    {
        moved.node->release();
        if (moved.parent)
            moved.parent->release();
    }
    _movedNodes.clear();
    for (MovedNode& moved : _boundNodes)
    {
        moved.node->release();
        moved.parent->release();
    }
    _boundNodes.clear();
    _callerScene = nullptr;
    _sceneIndex = nullptr;
    _bindingJoints = false;
    _destination = nullptr;
    _unreached = nullptr;
    _loadingNode = false;
    _skinnedRecords.clear();
    _ownSceneIndex.reset();
    _topIndex.reset();
    _propertyFiles = nullptr;
    _ownPropertyFiles.reset();
}

bool Bundle::loadSceneAnimations(Scene* scene)
{
    for (unsigned int index : _animationReferences)
    {
        const Reference& ref = _references[index];
        if (ref.offset > _fileSize || !_stream->seek(static_cast<long>(ref.offset), SEEK_SET))
        {
            GP_ERROR_AS("loadScene", "Failed to seek to object '%s' in bundle '%s'.", ref.id.c_str(),
                        _path.c_str());
            return false;
        }
        if (!readAnimations(scene))
            return false;
    }
    return true;
}

bool Bundle::readAnimations(Scene* scene)
{
    unsigned int animationCount = 0;
    if (!read(&animationCount))
    {
        GP_ERROR("Failed to read the number of animations in the scene.");
        return false;
    }
    for (unsigned int i = 0; i < animationCount; ++i)
    {
        if (!readAnimation(scene))
            return false;
    }
    return true;
}

bool Bundle::readAnimation(Scene* scene)
{
    std::string animationId;
    if (!readString(animationId))
        return false;
    unsigned int channelCount = 0;
    if (!read(&channelCount))
    {
        GP_ERROR("Failed to read animation channel count for animation '%s'.", animationId.c_str());
        return false;
    }
    Animation* animation = nullptr;
    for (unsigned int i = 0; i < channelCount; ++i)
    {
        if (!readAnimationChannel(scene, &animation, animationId.c_str()))
            return false;
    }
    return true;
}

bool Bundle::readAnimationChannel(Scene* scene, Animation** animation, const char* animationId)
{
    std::string targetId;
    if (!readString(targetId) || targetId.empty())
    {
        GP_ERROR("Failed to read target id for animation '%s'.", animationId);
        return false;
    }
    unsigned int attribute = 0;
    if (!read(&attribute))
    {
        GP_ERROR("Failed to read target attribute for animation '%s'.", animationId);
        return false;
    }
    Node* target = findInScene(scene, targetId.c_str());
    if (!target)
    {
        GP_ERROR("Failed to find the animation target (with id '%s') for animation '%s'.", targetId.c_str(),
                 animationId);
        return false;
    }
    return readAnimationChannelData(animation, animationId, target, attribute, "readAnimationChannel");
}

bool Bundle::readAnimationChannelData(Animation** animation, const char* animationId, AnimationTarget* target,
                                      unsigned int attribute, const char* reporter)
{
    unsigned int keyCount = 0;
    std::vector<unsigned int> keyTimes;
    unsigned int valueCount = 0;
    std::vector<float> keyValues;
    unsigned int length = 0;
    std::vector<float> tangents;
    std::vector<unsigned int> interpolations;
    if (!readArray(&keyCount, &keyTimes, sizeof(unsigned int)) || !readArray(&valueCount, &keyValues) ||
        !readArray(&length, &tangents) || !readArray(&length, &tangents) ||
        !readArray(&length, &interpolations, sizeof(unsigned int)))
        return false;
    if (!target || attribute == 0)
        return true;

    // Values are read key after key by the property's component count: any other length runs past the array.
    const int propertyId = static_cast<int>(attribute);
    const unsigned int components = target->getAnimationPropertyComponentCount(propertyId);
    if (AnimationTarget::isAnimatable(components) && uint64_t(keyCount) * components != valueCount)
    {
        GP_ERROR_AS(reporter,
                    "Animation '%s' holds %u key values where %u keys of property %u need %llu.", animationId,
                    valueCount, keyCount, attribute, static_cast<unsigned long long>(uint64_t(keyCount) * components));
        return false;
    }
    std::vector<unsigned long> times(keyTimes.begin(), keyTimes.end());
    if (!*animation)
    {
        *animation = target->createAnimation(animationId, propertyId, keyCount, times.data(), keyValues.data(),
                                             Curve::LINEAR);
        return *animation != nullptr;
    }
    return (*animation)->buildChannel(target, propertyId, keyCount, times.data(), keyValues.data(),
                                      Curve::LINEAR) != nullptr;
}

bool Bundle::loadNodeAnimations()
{
    for (unsigned int index : _animationReferences)
    {
        const Reference& ref = _references[index];
        if (ref.offset > _fileSize || !_stream->seek(static_cast<long>(ref.offset), SEEK_SET))
        {
            GP_ERROR_AS("loadNode", "Failed to seek to object '%s' in bundle '%s'.", ref.id.c_str(), _path.c_str());
            return false;
        }
        unsigned int animationCount = 0;
        if (!read(&animationCount))
        {
            GP_ERROR_AS("loadNode", "Failed to read the number of animations for object '%s'.", ref.id.c_str());
            return false;
        }
        for (unsigned int i = 0; i < animationCount; ++i)
        {
            if (!loadNodeAnimation())
                return false;
        }
    }
    return true;
}

bool Bundle::loadNodeAnimation()
{
    std::string animationId;
    if (!readString(animationId))
        return false;
    unsigned int channelCount = 0;
    if (!read(&channelCount))
    {
        GP_ERROR_AS("loadNode", "Failed to read the number of animation channels for animation '%s'.",
                    animationId.c_str());
        return false;
    }
    Animation* animation = nullptr;
    for (unsigned int i = 0; i < channelCount; ++i)
    {
        std::string targetId;
        if (!readString(targetId) || targetId.empty())
        {
            GP_ERROR_AS("loadNode", "Failed to read target id for animation '%s'.", animationId.c_str());
            return false;
        }
        // Channels aimed at nodes this call did not create are read past.
        auto tracked = _trackedNodes->find(targetId);
        Node* target = tracked != _trackedNodes->end() ? tracked->second : nullptr;
        unsigned int attribute = 0;
        if (!read(&attribute))
        {
            if (target)
                GP_ERROR_AS("loadNode", "Failed to read target attribute for animation '%s'.", animationId.c_str());
            else
                GP_ERROR_AS("loadNode", "Failed to skip over target attribute for animation '%s'.",
                            animationId.c_str());
            return false;
        }
        if (!readAnimationChannelData(&animation, animationId.c_str(), target, attribute, "loadNode"))
            return false;
    }
    return true;
}

Scene* Bundle::loadScene(const char* id)
{
    return loadScene(id, nullptr);
}

Scene* Bundle::loadScene(const char* id, PropertyFiles* files)
{
    clearLoadState();
    _propertyFiles = files;
    Scene* scene = nullptr;
    {
        TransformBatch batch;
        scene = readScene(id);
    }
    clearLoadState();
    return scene;
}

Scene* Bundle::readScene(const char* id)
{
    if (id)
    {
        if (!seekTo(id, SCENE))
        {
            GP_ERROR_AS("loadScene", "Failed to load scene with id '%s' from bundle.", id);
            return nullptr;
        }
    }
    else
    {
        const bool hasScene = std::any_of(_references.begin(), _references.end(),
                                          [](const Reference& ref) { return ref.type == SCENE; });
        if (!hasScene)
        {
            GP_ERROR_AS("loadScene", "Failed to load scene from bundle; bundle contains no scene objects.");
            return nullptr;
        }
        if (!seekToFirstType(SCENE))
            return nullptr;
    }

    Scene* scene = Scene::create(getIdFromOffset());
    // Child records look for nodes of the scene: the nodes read so far, by id.
    _ownSceneIndex.reset(new NodeIndex(scene));
    _sceneIndex = _ownSceneIndex.get();
    unsigned int nodeCount = 0;
    if (!read(&nodeCount))
    {
        GP_ERROR_AS("loadScene", "Failed to read the scene's number of children.");
        AbandonedNodes::releaseScene(scene);
        return nullptr;
    }
    for (unsigned int i = 0; i < nodeCount; ++i)
    {
        Node* node = readNode(scene, nullptr, 1);
        if (!node)
        {
            AbandonedNodes::releaseScene(scene);
            return nullptr;
        }
        scene->addNode(node);
        _sceneIndex->appended(node);
        node->release();
    }

    std::string activeCamera;
    if (!readString(activeCamera))
    {
        AbandonedNodes::releaseScene(scene);
        return nullptr;
    }
    if (activeCamera.size() >= 2 && activeCamera[0] == '#')
    {
        // A node without a camera clears the camera that addNode made active.
        Node* node = findInScene(scene, activeCamera.c_str() + 1);
        if (node)
            scene->setActiveCamera(node->getCamera());
    }

    float color[3];
    static const char* const components[3] = {"red", "green", "blue"};
    for (int i = 0; i < 3; ++i)
    {
        if (!read(&color[i]))
        {
            GP_ERROR_AS("loadScene", "Failed to read %s component of the scene's ambient color in bundle '%s'.",
                        components[i], _path.c_str());
            AbandonedNodes::releaseScene(scene);
            return nullptr;
        }
    }
    scene->setAmbientColor(color[0], color[1], color[2]);

    if (!loadSceneAnimations(scene))
    {
        AbandonedNodes::releaseScene(scene);
        return nullptr;
    }

    // Joint lookups may read records outside the scene; each gives one node.
    _trackedNodes.reset(new std::map<std::string, Node*>());
    if (!resolveJointReferences(scene, nullptr))
    {
        AbandonedNodes::releaseScene(scene);
        return nullptr;
    }
    // The scene is new: no one else has met the records its skins did not keep. Binding moves none of the
    // scene's nodes, and a skeleton it takes out of the scene is held by the skin of a model there: only the
    // records read for the skins can be out of the scene's reach.
    if (!_trackedNodes->empty())
    {
        holdBoundSkinsJoints();
        dropUnreachedRecords(nullptr, scene);
    }
    return scene;
}

Node* Bundle::loadNode(const char* id)
{
    return loadNode(id, nullptr);
}

Node* Bundle::loadNode(const char* id, Scene* scene)
{
    if (!scene)
        return loadNodeWithIndex(id, nullptr);
    UnreachedRecords unreached;
    Node* node = nullptr;
    {
        NodeIndex index(scene);
        node = loadNodeWithIndex(id, &index, nullptr, nullptr, &unreached);
    }
    unreached.release(scene, node);
    return node;
}

Node* Bundle::loadNodeWithIndex(const char* id, NodeIndex* sceneIndex, PropertyFiles* files, Node* destination,
                                UnreachedRecords* unreached)
{
    clearLoadState();
    _propertyFiles = files;
    _destination = destination;
    _unreached = unreached;
    _loadingNode = true;
    TransformBatch batch;
    _trackedNodes.reset(new std::map<std::string, Node*>());
    Scene* scene = sceneIndex ? sceneIndex->getScene() : nullptr;
    _callerScene = scene;
    _sceneIndex = sceneIndex;

    Node* node = findOrReadNode(id, scene, nullptr);
    bool bound = node && resolveJointReferences(scene, node);
    if (node)
        returnBoundNodes(node);
    // Channels are made on the nodes the call read: a node handed back needs none of them read.
    if (node && (!bound || (!_trackedNodes->empty() && !loadNodeAnimations())))
    {
        // What the call read goes, the records it held for skins too: without a scene, nobody else sees it;
        // into one, the caller lets go of it once its indexes are gone.
        dropUnreachedRecords(nullptr);
        if (scene)
        {
            Node* top = node->getRootNode();
            if (_unreached && top->Node::getScene() != scene)
                _unreached->hold(top);
            node->release();
        }
        else
        {
            AbandonedNodes::releaseNode(node);
        }
        node = nullptr;
    }
    if (node)
    {
        returnStrayNodes(node);
        holdBoundSkinsJoints();
        dropUnreachedRecords(node);
    }
    else
    {
        restoreMovedNodes();
    }
    clearLoadState();
    return node;
}

Node* Bundle::findExistingNode(const char* id, Scene* sceneContext, Node* nodeContext, bool* inScene)
{
    if (inScene)
        *inScene = false;
    if (!id)
        return nullptr;
    Node* node = nullptr;
    if (_nodeIndex)
    {
        if (_keepSceneAnswers && sceneContext)
        {
            const auto kept = _keptSceneAnswers.find(id);
            node = kept != _keptSceneAnswers.end() ? kept->second : _sceneIndex->find(id);
        }
    }
    else if (sceneContext)
    {
        node = findInScene(sceneContext, id);
    }
    if (node)
    {
        if (inScene)
            *inScene = true;
        return node;
    }
    if (_nodeIndex)
    {
        const auto found = _nodeIndex->find(id);
        if (found == _nodeIndex->end())
            return nullptr;
        if (inScene)
            *inScene = found->second.second;
        return found->second.first;
    }
    return nodeContext ? findUnder(nodeContext, id) : nullptr;
}

Node* Bundle::findInScene(Scene* scene, const char* id)
{
    if (_sceneIndex && _sceneIndex->getScene() == scene)
        return _sceneIndex->find(id);
    return scene->findNode(id, true, true);
}

Node* Bundle::findUnder(Node* root, const char* id)
{
    if (_topIndex && _topIndex->getRoot() == root)
        return _topIndex->find(id);
    return root->findNode(id, true, true);
}

void Bundle::movingExisting(Node* existing)
{
    keepSceneAnswers(existing);
    if (_sceneIndex)
        _sceneIndex->leaving(existing);
    if (_topIndex)
        _topIndex->leaving(existing);
}

Node* Bundle::findOrReadNode(const char* id, Scene* sceneContext, Node* nodeContext)
{
    if (!id)
        id = "";
    Node* node = findExistingNode(id, sceneContext, nodeContext);
    if (!node)
        node = findTracked(id);
    if (node)
    {
        node->addRef();
        return node;
    }
    if (!seekTo(id, NODE))
        return nullptr;
    return readNode(sceneContext, nodeContext, 1);
}

Node* Bundle::findTracked(const char* id)
{
    // The node read from the record that id's reference names, tracked under that record's own id.
    const Reference* ref = _trackedNodes ? findReference(id) : nullptr;
    const char* recordId = ref && ref->type == NODE ? getIdFromOffset(ref->offset) : nullptr;
    if (!recordId)
        return nullptr;
    const auto tracked = _trackedNodes->find(recordId);
    return tracked == _trackedNodes->end() ? nullptr : tracked->second;
}

bool Bundle::passSkinnedRecord(unsigned int depth, bool* passed)
{
    *passed = false;
    const long start = _stream->position();
    const auto known = _skinnedRecords.find(start);
    if (known != _skinnedRecords.end() && !known->second)
        return true;
    if (!skipNode(depth))
        return false;
    *passed = _skinnedRecords[start];
    // Not passed: read from its start.
    return *passed || _stream->seek(start, SEEK_SET);
}

Node* Bundle::readNode(Scene* sceneContext, Node* nodeContext, unsigned int depth)
{
    const char* id = getIdFromOffset();
    const char* name = id ? id : "";
    if (depth > MAX_NODE_DEPTH)
    {
        GP_ERROR("Node '%s' is nested more than %u levels deep in bundle '%s'.", name, MAX_NODE_DEPTH,
                 _path.c_str());
        return nullptr;
    }

    if (_trackedNodes && id)
    {
        auto tracked = _trackedNodes->find(id);
        if (tracked != _trackedNodes->end())
        {
            if (!skipNode(depth))
                return nullptr;
            tracked->second->addRef();
            return tracked->second;
        }
    }

    unsigned int type = 0;
    if (!read(&type))
    {
        GP_ERROR("Failed to read node type for node '%s'.", name);
        return nullptr;
    }
    if (type != Node::NODE && type != Node::JOINT)
    {
        GP_ERROR("Unsupported node type (%d) for node '%s'.", static_cast<int>(type), name);
        return nullptr;
    }

    Node* node = type == Node::JOINT ? Joint::create(id) : Node::create(id);
    if (_trackedNodes && id)
        _trackedNodes->emplace(id, node);
    // Without a scene or a context, the new node is where its descendants' records look for nodes.
    Node* context = nodeContext ? nodeContext : (sceneContext ? nullptr : node);
    if (context == node)
        _topIndex.reset(new NodeIndex(node));

    _nodesInProgress.push_back(node);
    const bool complete = readNodeContent(node, sceneContext, context, depth);
    _nodesInProgress.pop_back();
    if (!complete)
    {
        if (_trackedNodes && id)
        {
            auto tracked = _trackedNodes->find(id);
            if (tracked != _trackedNodes->end() && tracked->second == node)
                _trackedNodes->erase(tracked);
        }
        node->release();
        return nullptr;
    }
    return node;
}

bool Bundle::readNodeContent(Node* node, Scene* sceneContext, Node* nodeContext, unsigned int depth)
{
    const char* name = node->getId();
    float m[16];
    if (!readMatrix(m))
    {
        GP_ERROR_AS("readNode", "Failed to read transform for node '%s'.", name);
        return false;
    }
    setTransform(m, node);

    // The parent id is known from the nesting.
    std::string parentId;
    if (!readString(parentId))
        return false;

    unsigned int childCount = 0;
    if (!read(&childCount))
    {
        GP_ERROR_AS("readNode", "Failed to read children count for node '%s'.", name);
        return false;
    }
    // The node is told of its children once, after the last; a record nested
    // in another is told with it, by the outermost record.
    ChildBatch children(node, depth == 1);
    for (unsigned int i = 0; i < childCount; ++i)
    {
        bool inScene = false;
        Node* existing = findExistingNode(getIdFromOffset(), sceneContext, nodeContext, &inScene);
        if (existing)
        {
            if (!skipNode(depth + 1))
                return false;
            // A skeleton's record read for a skin is no part of the node or scene the caller asked for: the
            // scene's nodes stay where they are, instead of following a record the load may let go of.
            if (inScene && _bindingJoints)
                continue;
            // A node of the one being loaded: the skin's tree may be all that holds it, out of that one's reach.
            if (_bindingJoints && existing->getParent())
            {
                existing->addRef();
                existing->getParent()->addRef();
                _boundNodes.push_back({existing, existing->getParent()});
            }
            // Put back where it was if the load fails: it is the caller's, not ours.
            else if (_callerScene && existing->getScene() == _callerScene)
            {
                existing->addRef();
                Node* parent = existing->getParent();
                if (parent)
                    parent->addRef();
                _movedNodes.push_back({existing, parent});
            }
            movingExisting(existing);
            if (!adoptChild(node, existing))
                return false;
            continue;
        }
        // A record read for a skin's joints (a joint's, or its skeleton's top) brings the skeleton, without
        // the other skinned nodes on it: each would bring its own skin's joints in turn.
        if (_bindingJoints && _loadingNode)
        {
            bool passed = false;
            if (!passSkinnedRecord(depth + 1, &passed))
                return false;
            if (passed)
                continue;
        }
        Node* child = readNode(sceneContext, nodeContext, depth + 1);
        if (!child)
            return false;
        // Nor does it take the node being loaded (met again as a tracked record): that one goes back to the
        // caller as a top node. Under the record, its skins would take the record's tree for their model's
        // own and not hold it; once the caller moved the node, nothing would reach that tree, kept alive by
        // skins holding each other.
        if (_bindingJoints && child == nodeContext && !child->getParent())
        {
            child->release();
            continue;
        }
        const bool adopted = adoptChild(node, child);
        child->release();
        if (!adopted)
            return false;
    }
    // Before what the node carries joins it, as when each child told it.
    children.close();

    Camera* camera = nullptr;
    if (!readCamera(&camera))
        return false;
    if (camera)
    {
        node->setCamera(camera);
        camera->release();
    }
    Light* light = nullptr;
    if (!readLight(&light))
        return false;
    if (light)
    {
        node->setLight(light);
        light->release();
    }
    Model* model = nullptr;
    if (!readModel(&model))
        return false;
    if (model)
    {
        node->setModel(model);
        model->release();
    }
    return true;
}

bool Bundle::adoptChild(Node* node, Node* child)
{
    // A node met again inside its own record: a tracked node's id reused by one of its descendants.
    if (std::find(_nodesInProgress.begin(), _nodesInProgress.end(), child) != _nodesInProgress.end())
    {
        GP_ERROR_AS("readNode", "Node '%s' cannot be a child of '%s': its record contains that one in bundle '%s'.",
                     child->getId(), node->getId(), _path.c_str());
        return false;
    }
    node->addChild(child);
    // Below the top node, the new parent is still being read: nothing below it is searched yet.
    if (_topIndex && _topIndex->getRoot() == node)
        _topIndex->appended(child);
    return true;
}

void Bundle::returnStrayNodes(const Node* loaded)
{
    for (auto it = _movedNodes.rbegin(); it != _movedNodes.rend(); ++it)
    {
        const Node* top = it->node;
        while (top != loaded && top->getParent())
            top = top->getParent();
        if (top == loaded)
            continue;
        if (it->parent)
        {
            // A parent that is the node's own descendant by now keeps it where it is; addChild has said why.
            it->parent->addChild(it->node);
            if (_sceneIndex && it->node->getParent() == it->parent)
                _sceneIndex->attachedBelow(it->node);
        }
        else
        {
            _callerScene->addNode(it->node);
            if (_sceneIndex)
                _sceneIndex->appended(it->node);
        }
    }
}

void Bundle::returnBoundNodes(Node* loaded)
{
    if (_boundNodes.empty())
        return;
    std::vector<Node*> reached(1, loaded);
    loaded->findNodes("", reached, true, false);
    const std::unordered_set<const Node*> reachable(reached.begin(), reached.end());
    // Latest first: each goes back to a parent where the nodes moved before it left it.
    for (auto it = _boundNodes.rbegin(); it != _boundNodes.rend(); ++it)
    {
        if (reachable.count(it->node))
            continue;
        // A parent below the node by now (a skeleton's record took it too) cannot have it back.
        const Node* above = it->parent;
        while (above && above != it->node)
            above = above->getParent();
        if (above)
            continue;
        if (_topIndex && _topIndex->getRoot() == loaded)
            _topIndex->invalidate();
        it->parent->addChild(it->node);
    }
}

void Bundle::dropUnreachedRecords(Node* loaded)
{
    if (!_callerScene)
    {
        dropUnreachedRecords(loaded, nullptr);
        return;
    }
    // Into a scene, the caller's indexes may have met what the load read: the caller lets go of the trees
    // once they are gone, keeping what its scene keeps by then.
    if (!_unreached)
        return;
    for (Node* top : topsOf(_heldNodes))
    {
        if (top != loaded && top->Node::getScene() != _callerScene)
            _unreached->hold(top);
    }
}

void Bundle::dropUnreachedRecords(Node* loaded, Scene* scene)
{
    std::vector<Node*> tops;
    for (Node* top : topsOf(_heldNodes))
    {
        if (top != loaded && !(scene && top->Node::getScene() == scene))
            tops.push_back(top);
    }
    if (tops.empty())
        return;
    // What the loaded nodes keep alive: a tree they only hang a joint in goes once the load lets go of it.
    const std::unordered_set<const Node*> reached = AbandonedNodes::heldBy(scene, loaded);
    std::vector<Node*> lost;
    for (Node* top : tops)
    {
        if (!reached.count(top))
            lost.push_back(top);
    }
    // What the lost trees hold of the loaded nodes keeps its models.
    if (!lost.empty())
        AbandonedNodes::releaseModelsOutside(std::move(lost), reached);
}

void Bundle::restoreMovedNodes()
{
    if (_sceneIndex && !_movedNodes.empty())
        _sceneIndex->invalidate();
    for (auto it = _movedNodes.rbegin(); it != _movedNodes.rend(); ++it)
    {
        if (it->parent)
            it->parent->addChild(it->node);
        else if (_callerScene)
            _callerScene->addNode(it->node);
    }
}

bool Bundle::skipNode(unsigned int depth)
{
    const long start = _stream->position();
    const char* id = getIdFromOffset();
    const char* name = id ? id : "";
    if (depth > MAX_NODE_DEPTH)
    {
        GP_ERROR("Node '%s' is nested more than %u levels deep in bundle '%s'.", name, MAX_NODE_DEPTH,
                 _path.c_str());
        return false;
    }
    unsigned int type = 0;
    if (!read(&type))
    {
        GP_ERROR("Failed to skip node type for node '%s'.", name);
        return false;
    }
    // Joints have the same layout; any other type has none we know.
    if (type != Node::NODE && type != Node::JOINT)
    {
        GP_ERROR("Unsupported node type (%d) for node '%s'.", static_cast<int>(type), name);
        return false;
    }
    if (remaining() < MATRIX_SIZE || !_stream->seek(static_cast<long>(MATRIX_SIZE), SEEK_CUR))
    {
        GP_ERROR("Failed to skip over node transform for node '%s'.", name);
        return false;
    }
    std::string parentId;
    if (!readString(parentId))
        return false;
    unsigned int childCount = 0;
    if (!read(&childCount))
    {
        GP_ERROR("Failed to skip over node's children count for node '%s'.", name);
        return false;
    }
    for (unsigned int i = 0; i < childCount; ++i)
    {
        if (!skipNode(depth + 1))
            return false;
    }
    CameraRecord camera;
    LightRecord light;
    ModelRecord model;
    if (!readCameraRecord(camera) || !readLightRecord(light) || !readModelRecord(model))
        return false;
    if (start >= 0)
        _skinnedRecords[start] = type != Node::JOINT && model.skin;
    return true;
}

void Bundle::setTransform(const float* m, Node* node)
{
    Vector3 scale;
    Quaternion rotation;
    Vector3 translation;
    Matrix(m).decompose(&scale, &rotation, &translation);
    node->setScale(scale);
    node->setTranslation(translation);
    node->setRotation(rotation);
}

bool Bundle::readCameraRecord(CameraRecord& record)
{
    const char* path = _path.c_str();
    if (!read(&record.type))
    {
        GP_ERROR_AS("readCamera", "Failed to load camera type in bundle '%s'.", path);
        return false;
    }
    if (record.type == 0)
        return true;
    if (record.type != Camera::PERSPECTIVE && record.type != Camera::ORTHOGRAPHIC)
    {
        GP_ERROR_AS("readCamera", "Unsupported camera type (%d) in bundle '%s'.", static_cast<int>(record.type),
                     path);
        return false;
    }
    if (!read(&record.aspectRatio))
    {
        GP_ERROR_AS("readCamera", "Failed to load camera aspect ratio in bundle '%s'.", path);
        return false;
    }
    if (!read(&record.nearPlane))
    {
        GP_ERROR_AS("readCamera", "Failed to load camera near plane in bundle '%s'.", path);
        return false;
    }
    if (!read(&record.farPlane))
    {
        GP_ERROR_AS("readCamera", "Failed to load camera far plane in bundle '%s'.", path);
        return false;
    }
    if (record.type == Camera::PERSPECTIVE)
    {
        if (!read(&record.fieldOfView))
        {
            GP_ERROR_AS("readCamera", "Failed to load camera field of view in bundle '%s'.", path);
            return false;
        }
        return true;
    }
    if (!read(&record.zoomX))
    {
        GP_ERROR_AS("readCamera", "Failed to load camera zoomX in bundle '%s'.", path);
        return false;
    }
    if (!read(&record.zoomY))
    {
        GP_ERROR_AS("readCamera", "Failed to load camera zoomY in bundle '%s'.", path);
        return false;
    }
    return true;
}

bool Bundle::readCamera(Camera** camera)
{
    *camera = nullptr;
    CameraRecord r;
    if (!readCameraRecord(r))
        return false;
    if (r.type == Camera::PERSPECTIVE)
        *camera = Camera::createPerspective(r.fieldOfView, r.aspectRatio, r.nearPlane, r.farPlane);
    else if (r.type == Camera::ORTHOGRAPHIC)
        *camera = Camera::createOrthographic(r.zoomX, r.zoomY, r.aspectRatio, r.nearPlane, r.farPlane);
    return true;
}

bool Bundle::readLightRecord(LightRecord& record)
{
    const char* path = _path.c_str();
    if (!read(&record.type))
    {
        GP_ERROR_AS("readLight", "Failed to load light type in bundle '%s'.", path);
        return false;
    }
    if (record.type == 0)
        return true;
    if (record.type != Light::DIRECTIONAL && record.type != Light::POINT && record.type != Light::SPOT)
    {
        GP_ERROR_AS("readLight", "Unsupported light type (%d) in bundle '%s'.", static_cast<int>(record.type), path);
        return false;
    }
    if (_stream->read(record.color, sizeof(float), 3) != 3)
    {
        GP_ERROR_AS("readLight", "Failed to load light color in bundle '%s'.", path);
        return false;
    }
    if (record.type == Light::SPOT)
    {
        if (!read(&record.range))
        {
            GP_ERROR_AS("readLight", "Failed to load spot light range in bundle '%s'.", path);
            return false;
        }
        if (!read(&record.innerAngle))
        {
            GP_ERROR_AS("readLight", "Failed to load spot light inner angle in bundle '%s'.", path);
            return false;
        }
        if (!read(&record.outerAngle))
        {
            GP_ERROR_AS("readLight", "Failed to load spot light outer angle in bundle '%s'.", path);
            return false;
        }
    }
    else if (record.type == Light::POINT && !read(&record.range))
    {
        GP_ERROR_AS("readLight", "Failed to load point light range in bundle '%s'.", path);
        return false;
    }
    return true;
}

bool Bundle::readLight(Light** light)
{
    *light = nullptr;
    LightRecord r;
    if (!readLightRecord(r))
        return false;
    const Vector3 color(r.color);
    if (r.type == Light::SPOT)
        *light = Light::createSpot(color, r.range, r.innerAngle, r.outerAngle);
    else if (r.type == Light::POINT)
        *light = Light::createPoint(color, r.range);
    else if (r.type == Light::DIRECTIONAL)
        *light = Light::createDirectional(color);
    return true;
}

bool Bundle::readModelRecord(ModelRecord& record)
{
    std::string mesh;
    if (!readString(mesh))
        return false;
    if (mesh.size() < 2 || mesh[0] != '#')
        return true;
    record.meshId = mesh.substr(1);
    const char* meshId = record.meshId.c_str();

    unsigned char hasSkin = 0;
    if (!read(&hasSkin))
    {
        GP_ERROR_AS("readModel", "Failed to load whether model with mesh '%s' has a mesh skin in bundle '%s'.",
                     meshId, _path.c_str());
        return false;
    }
    if (hasSkin)
    {
        record.skin.reset(new MeshSkinRecord());
        if (!readMeshSkin(*record.skin))
            return false;
    }

    unsigned int materialCount = 0;
    if (!read(&materialCount))
    {
        GP_ERROR_AS("readModel", "Failed to load material count for model with mesh '%s' in bundle '%s'.", meshId,
                     _path.c_str());
        return false;
    }
    // Names are appended as they are read, so a large count in a short file allocates little.
    for (unsigned int i = 0; i < materialCount; ++i)
    {
        record.materials.emplace_back();
        if (!readString(record.materials.back()))
            return false;
    }
    return true;
}

bool Bundle::readModel(Model** model)
{
    *model = nullptr;
    ModelRecord r;
    if (!readModelRecord(r))
        return false;
    if (r.meshId.empty())
        return true;

    // Models naming one mesh share it within a load, so what a load builds follows the file's size.
    Mesh* mesh = nullptr;
    const auto loaded = _loadedMeshes.find(r.meshId);
    if (loaded != _loadedMeshes.end())
    {
        mesh = loaded->second;
    }
    else
    {
        mesh = loadMesh(r.meshId.c_str());
        if (!mesh)
        {
            GP_ERROR("Failed to load mesh '%s' for a model in bundle '%s'.", r.meshId.c_str(), _path.c_str());
            return false;
        }
        _loadedMeshes.emplace(r.meshId, mesh);
    }
    *model = Model::create(mesh);
    if (r.skin)
        addMeshSkin(*model, *r.skin);

    const std::string materialPath = getMaterialPath();
    if (materialPath.empty())
        return true;
    if (!_propertyFiles)
    {
        _ownPropertyFiles.reset(new PropertyFiles());
        _propertyFiles = _ownPropertyFiles.get();
    }
    const unsigned int partCount = (*model)->getMeshPartCount();
    for (unsigned int i = 0; i < r.materials.size(); ++i)
    {
        // A name the material file does not hold leaves that part without a material.
        const std::string url = materialPath + "#" + r.materials[i];
        std::unique_ptr<Properties> properties(_propertyFiles->create(url));
        Material* material = Material::createFromUrl(url.c_str(), properties.get(), nullptr, nullptr);
        if (!material)
            continue;
        (*model)->setMaterial(material, partCount > 0 ? static_cast<int>(i) : -1);
        material->release();
    }
    return true;
}

Mesh* Bundle::loadMesh(const char* id)
{
    if (!id)
        id = "";
    const long position = _stream->position();
    if (position < 0)
    {
        GP_ERROR("Failed to save the current file position before loading mesh '%s'.", id);
        return nullptr;
    }
    Mesh* mesh = createMesh(id);
    // Restored on every outcome: a model record goes on reading after its mesh.
    if (!_stream->seek(position, SEEK_SET))
    {
        GP_ERROR_AS("loadMesh", "Failed to restore file pointer after loading mesh '%s'.", id);
        if (mesh)
            mesh->release();
        return nullptr;
    }
    return mesh;
}

Mesh* Bundle::createMesh(const char* id)
{
    if (!seekTo(id, MESH))
    {
        GP_ERROR_AS("loadMesh", "Failed to locate ref for mesh '%s'.", id);
        return nullptr;
    }
    std::unique_ptr<MeshData> data(readMeshData());
    if (!data)
    {
        GP_ERROR_AS("loadMesh", "Failed to load mesh data for mesh '%s'.", id);
        return nullptr;
    }
    Mesh* mesh = Mesh::createMesh(data->vertexFormat, data->vertexCount, false);
    if (!mesh)
    {
        GP_ERROR_AS("loadMesh", "Failed to create mesh '%s'.", id);
        return nullptr;
    }
    mesh->_url = _path + "#" + id;
    mesh->_bundlePlaces = meshPlaces();
    mesh->setVertexData(reinterpret_cast<const float*>(data->vertexData), 0, data->vertexCount);
    mesh->setBoundingBox(data->boundingBox);
    mesh->setBoundingSphere(data->boundingSphere);
    for (size_t i = 0; i < data->parts.size(); ++i)
    {
        const MeshPartData* partData = data->parts[i];
        MeshPart* part = mesh->addPart(partData->primitiveType, partData->indexFormat, partData->indexCount, false);
        if (!part)
        {
            GP_ERROR_AS("loadMesh", "Failed to create mesh part (with index %d) for mesh '%s'.", static_cast<int>(i),
                         id);
            mesh->release();
            return nullptr;
        }
        part->setIndexData(partData->indexData, 0, partData->indexCount);
    }
    return mesh;
}

Bundle::MeshData* Bundle::readMeshData(const char* url)
{
    return readMeshData(url, nullptr);
}

Bundle::MeshData* Bundle::readMeshDataOf(const Mesh* mesh)
{
    if (!mesh)
    {
        GP_ERROR("Mesh data of a null mesh.");
        return nullptr;
    }
    return readMeshData(mesh->_url.c_str(), mesh->_bundlePlaces.get());
}

Bundle::MeshData* Bundle::readMeshData(const char* url, const Places* places)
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

    // A mesh body per mesh of a big bundle would otherwise read its whole reference table per body.
    Bundle* bundle = places ? reopen(path, *places, id, MESH) : nullptr;
    if (!bundle)
        bundle = Bundle::create(path.c_str());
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
        if (!read(&usage))
        {
            GP_ERROR("Failed to load vertex usage.");
            return nullptr;
        }
        if (!read(&size))
        {
            GP_ERROR("Failed to load vertex size.");
            return nullptr;
        }
        // GL attributes have one to four components. An unknown usage is kept: its
        // bytes still count in the vertex, and no shader attribute is bound to it.
        if (size == 0 || size > 4)
        {
            GP_ERROR("Unsupported size (%u) of vertex element %u; it must be 1 to 4.", size, i);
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
    if (data->vertexCount == 0)
    {
        GP_ERROR("Failed to load mesh data; vertex byte count %u holds no whole vertex of %u bytes.", vertexByteCount,
                 data->vertexFormat.getVertexSize());
        delete data;
        return nullptr;
    }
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
        if (!read(&primitiveType))
        {
            GP_ERROR("Failed to load primitive type for mesh part with index %d.", index);
            delete data;
            return nullptr;
        }
        if (!isPrimitiveType(primitiveType))
        {
            GP_ERROR("Unsupported primitive type (%u) for mesh part with index %d.", primitiveType, index);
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
            // GL would read past the vertex buffer for an index that names no vertex.
            const uint32_t maxIndex = largestIndex(part->indexData, indexSize, part->indexCount);
            if (part->indexCount > 0 && maxIndex >= data->vertexCount)
            {
                GP_ERROR("Index %u of mesh part with index %d names no vertex; the mesh has %u.", maxIndex, index,
                         data->vertexCount);
                delete data;
                return nullptr;
            }
        }
    }
    return data;
}

bool Bundle::readMeshSkin(MeshSkinRecord& record)
{
    const char* path = _path.c_str();
    if (!readMatrix(record.bindShape))
    {
        GP_ERROR("Failed to load bind shape for mesh skin in bundle '%s'.", path);
        return false;
    }
    // Each joint string takes at least its length: a count the file cannot hold allocates nothing.
    unsigned int jointCount = 0;
    if (!read(&jointCount) || uint64_t(jointCount) * 4 > remaining() || jointCount > MeshSkin::MAX_JOINTS)
    {
        GP_ERROR("Failed to load joint count for mesh skin in bundle '%s'.", path);
        return false;
    }
    if (jointCount == 0)
    {
        GP_ERROR("Invalid joint count (must be greater than 0) for mesh skin in bundle '%s'.", path);
        return false;
    }
    record.joints.resize(jointCount);
    for (std::string& joint : record.joints)
    {
        if (!readString(joint))
            return false;
    }

    unsigned int bindPoseCount = 0;
    if (!read(&bindPoseCount))
    {
        GP_ERROR("Failed to load number of joint bind poses in bundle '%s'.", path);
        return false;
    }
    if (bindPoseCount == 0)
        return true;
    if (uint64_t(jointCount) * MATRIX_SIZE > remaining())
    {
        GP_ERROR("Failed to load joint count for mesh skin in bundle '%s'.", path);
        return false;
    }
    record.inverseBindPoses.resize(jointCount);
    for (unsigned int i = 0; i < jointCount; ++i)
    {
        if (!readMatrix(record.inverseBindPoses[i].data()))
        {
            GP_ERROR("Failed to load joint bind pose matrix (for joint with index %d) in bundle '%s'.",
                     static_cast<int>(i), path);
            return false;
        }
    }
    return true;
}

void Bundle::addMeshSkin(Model* model, MeshSkinRecord& record)
{
    MeshSkin* skin = new MeshSkin();
    skin->setBindShape(record.bindShape);
    skin->setJointCount(static_cast<unsigned int>(record.joints.size()));
    model->assignSkin(skin);
    model->addRef();
    _meshSkins.push_back({model, std::move(record.joints), std::move(record.inverseBindPoses)});
}

bool Bundle::resolveJointReferences(Scene* sceneContext, Node* nodeContext)
{
    // Many skins naming joints in a large tree would each walk it per joint: lookups answer as the trees
    // were when binding began, from an index made once. Nodes read while binding are found through the
    // tracked nodes instead. A caller's scene has an index kept for its whole load: its answers are kept
    // before binding moves a node, where a walk of the scene for every node stitched into it would cost
    // the square of the scene.
    if (!_meshSkins.empty())
    {
        _keepSceneAnswers = sceneContext && _sceneIndex && _sceneIndex != _ownSceneIndex.get() &&
                            _sceneIndex->getScene() == sceneContext;
        std::vector<Node*> nodes;
        if (sceneContext && !_keepSceneAnswers)
            sceneContext->findNodes("", nodes, true, false);
        const size_t sceneNodes = nodes.size();
        if (nodeContext)
            nodeContext->findNodes("", nodes, true, false);
        _nodeIndex.reset(new std::unordered_map<std::string, std::pair<Node*, bool>>());
        _nodeIndex->reserve(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
            _nodeIndex->emplace(nodes[i]->getId(), std::make_pair(nodes[i], i < sceneNodes));
    }
    // Reading a joint's record may queue more skins: the list grows while it is walked.
    bool resolved = true;
    _bindingJoints = true;
    for (size_t i = 0; i < _meshSkins.size() && resolved; ++i)
    {
        MeshSkinData data = _meshSkins[i];
        resolved = resolveJoints(data, sceneContext, nodeContext);
    }
    _bindingJoints = false;
    _nodeIndex.reset();
    _keptSceneAnswers.clear();
    _keepSceneAnswers = false;
    _reachedThrough.clear();
    if (!resolved)
        return false;
    for (MeshSkinData& data : _meshSkins)
        _boundSkins.push_back(data.model);
    _meshSkins.clear();
    return true;
}

void Bundle::holdBoundSkinsJoints()
{
    for (Model* model : _boundSkins)
    {
        if (MeshSkin* skin = model->getSkin())
            skin->holdJointsLeft();
    }
    for (MeshSkinData& data : _meshSkins)
    {
        if (MeshSkin* skin = data.model->getSkin())
            skin->holdJointsLeft();
    }
}

void Bundle::keepSceneAnswers(Node* subtree)
{
    if (!_keepSceneAnswers)
        return;
    std::vector<Node*> reached(1, subtree);
    subtree->findNodes("", reached, true, false);
    for (Node* node : reached)
    {
        if (_keptSceneAnswers.find(node->getId()) == _keptSceneAnswers.end())
        {
            Node* answer = _sceneIndex->find(node->getId());
            _keptSceneAnswers.emplace(node->getId(), answer);
        }
    }
}

bool Bundle::resolveJoints(MeshSkinData& data, Scene* sceneContext, Node* nodeContext)
{
    MeshSkin* skin = data.model->getSkin();
    for (unsigned int j = 0; j < data.joints.size(); ++j)
    {
        const std::string& reference = data.joints[j];
        if (reference.size() < 2 || reference[0] != '#')
            continue;
        const char* id = reference.c_str() + 1;
        // A string naming no node record leaves the slot unbound, quietly.
        const Reference* ref = findReference(id);
        if (!findExistingNode(id, sceneContext, nodeContext) && (!ref || ref->type != NODE))
            continue;
        Node* node = findOrReadNode(id, sceneContext, nodeContext);
        if (!node)
            return false;
        _heldNodes.push_back(node);
        if (node->getType() != Node::JOINT)
            continue;
        Joint* joint = static_cast<Joint*>(node);
        if (!data.inverseBindPoses.empty())
            joint->setInverseBindPose(Matrix(data.inverseBindPoses[j].data()));
        skin->setJoint(joint, j);
    }

    Joint* first = skin->getJoint(0u);
    if (!first)
        return true;
    // The root joint is the highest ancestor that is a joint of this skin.
    std::unordered_set<const Node*> joints;
    for (unsigned int j = 0; j < skin->getJointCount(); ++j)
        joints.insert(skin->getJoint(j));
    Joint* rootJoint = first;
    Node* top = first;
    for (Node* n = first->getParent(); n; n = n->getParent())
    {
        if (joints.count(n))
            rootJoint = static_cast<Joint*>(n);
        top = n;
    }

    // The skeleton may hang below records this load has not read yet: read its top.
    std::string topId;
    if (!findTopRecord(top->getId(), topId))
        return false;
    if (topId != rootJoint->getId())
    {
        Node* topNode = findOrReadNode(topId.c_str(), sceneContext, nodeContext);
        if (!topNode)
            return false;
        _heldNodes.push_back(topNode);
    }
    skin->setRootJoint(rootJoint);

    // The skeleton is drawn through the model; but a root holding the model's
    // own node (joints nested under it) keeps the model in the scene, and so
    // does one holding the node the caller will attach the loaded node under.
    Node* rootNode = skin->getRootNode();
    if (!sceneContext || !rootNode)
        return true;
    const Node* modelTop = nullptr;
    for (Node* n = data.model->getNode(); n; n = n->getParent())
    {
        if (n == rootNode)
            return true;
        modelTop = n;
    }
    for (const Node* n = modelTop == nodeContext ? _destination : nullptr; n; n = n->getParent())
    {
        if (n == rootNode)
            return true;
    }
    // Only a top-level node of the scene leaves it (a joint's getScene asks its skins' models, so the node's
    // own is asked); skins sharing a root tell the index once. It leaves only while the search of the scene
    // (or the node being loaded) still reaches the model's tree without it: directly, or through roots taken
    // out before for skins whose models it reaches. Skins whose skeletons hold each other's models would
    // otherwise take every one of them out.
    if (!modelTop || rootNode->getParent() || rootNode->Node::getScene() != sceneContext)
        return true;
    // A root back at the top level is where a search starts again.
    _reachedThrough.erase(rootNode);
    const Node* from = reachedFrom(modelTop);
    if (from == rootNode || (from != nodeContext && from->Node::getScene() != sceneContext))
        return true;
    keepSceneAnswers(rootNode);
    if (_sceneIndex && _sceneIndex->getScene() == sceneContext)
        _sceneIndex->leaving(rootNode);
    sceneContext->removeNode(rootNode);
    _reachedThrough[rootNode] = modelTop;
    return true;
}

const Node* Bundle::reachedFrom(const Node* top)
{
    const Node* from = top;
    for (auto link = _reachedThrough.find(from); link != _reachedThrough.end(); link = _reachedThrough.find(from))
        from = link->second;
    // Each root on the way links straight to the end, so a chain is followed once.
    while (top != from)
    {
        const auto link = _reachedThrough.find(top);
        top = link->second;
        link->second = from;
    }
    return from;
}

bool Bundle::findTopRecord(const char* id, std::string& top)
{
    const char* path = _path.c_str();
    std::string current = id;
    // Every id met on the way has the same top: skins naming joints of one
    // chain walk it once in a load.
    std::vector<std::string> walked;
    auto remember = [&](const std::string& found) {
        for (std::string& below : walked)
            _topRecords.emplace(std::move(below), found);
        top = found;
        return true;
    };
    // A chain of distinct records is no longer than the table: a longer walk goes round a cycle.
    for (size_t step = 0; step <= _references.size(); ++step)
    {
        const auto known = _topRecords.find(current);
        if (known != _topRecords.end())
            return remember(std::string(known->second));
        const Reference* ref = findReference(current.c_str());
        if (!ref)
        {
            GP_ERROR_AS("resolveJointReferences", "No object with name '%s' in bundle '%s'.", current.c_str(), path);
            return false;
        }
        if (!seekTo(current.c_str(), ref->type))
            return false;
        if (remaining() < NODE_TYPE_AND_TRANSFORM_SIZE ||
            !_stream->seek(static_cast<long>(NODE_TYPE_AND_TRANSFORM_SIZE), SEEK_CUR))
        {
            GP_ERROR_AS("resolveJointReferences",
                        "Failed to skip over node type and transform for node '%s' in bundle '%s'.", current.c_str(),
                        path);
            return false;
        }
        std::string parent;
        if (!readString(parent))
            return false;
        walked.push_back(current);
        if (parent.empty())
            return remember(current);
        current = parent;
    }
    GP_ERROR_AS("resolveJointReferences", "The parent ids above node '%s' form a cycle in bundle '%s'.", id, path);
    return false;
}

}

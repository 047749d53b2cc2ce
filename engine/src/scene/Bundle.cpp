// Bundles, in this order: opening a file (its header and reference table) and sharing the bundles
// opened by path; the places of records and opening a file again at one of them; the public getters;
// the lookups of the table by id, offset and type; the reading helpers every record reader uses; the
// clearing of a load's state. The records are read in BundleFonts.cpp, BundleAnimations.cpp,
// BundleNodes.cpp (scenes and nodes), BundleModels.cpp (cameras, lights and models), BundleMeshes.cpp
// and BundleSkins.cpp.
#include "scene/Bundle.h"

#include "core/FileStamp.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/PropertyFiles.h"
#include "core/Stream.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/NodeIndex.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace gameplay
{

namespace
{

// Matched byte for byte against a file's first nine bytes by open, and copied into headerOf's
// answer so that a file opened again is held to the same start.
const unsigned char IDENTIFIER[9] = {0xAB, 0x47, 0x50, 0x42, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};

// id (length and at least one byte), type and offset.
const uint64_t MIN_REFERENCE_SIZE = 4 + 1 + 4 + 4;

// Alive bundles opened by path, for sharing: a scene file may hold many open at once.
std::unordered_map<std::string, Bundle*> openBundles;

// The alive bundle opened by path, with a reference for the caller; null when none is.
Bundle* shareOpen(const std::string& path)
{
    // The map holds plain pointers without a reference of its own. What is found here is alive
    // because closeFile and the destructor take a bundle's entry out, so any new way of ending a
    // bundle must do the same.
    const auto shared = openBundles.find(path);
    if (shared == openBundles.end())
        return nullptr;
    shared->second->addRef();
    return shared->second;
}

// Zero when the position cannot be told or lies past the end, so that the callers' bounds checks
// refuse. Without the test, position 120 in a 100-byte file would wrap round to a huge unsigned
// count.
uint64_t bytesLeft(Stream* stream, uint64_t fileSize)
{
    const long position = stream->position();
    if (position < 0 || static_cast<uint64_t>(position) > fileSize)
        return 0;
    return fileSize - static_cast<uint64_t>(position);
}

// Four bytes in the host's byte order. The caller's value is written only after a whole read, so
// it keeps what it had on failure.
bool readUint(Stream* stream, unsigned int* value)
{
    uint32_t v = 0;
    if (stream->read(&v, sizeof(v), 1) != 1)
        return false;
    *value = v;
    return true;
}

// A length of zero is a success with an empty string, so a caller that needs text has to test for
// it, as open does for ids. On failure out is empty too, never half filled.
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
    // Checked before the resize: a damaged length such as 0xFFFFFFFF with 20 bytes left is refused
    // here instead of asking for 4 GB.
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

}

// Takes over the stream, which the destructor deletes, and the contents of references, which
// leaves the caller's vector empty.
Bundle::Bundle(const std::string& path, Stream* stream, uint64_t fileSize, unsigned char major, unsigned char minor,
               std::vector<Reference>& references)
    : _versionMajor(major), _versionMinor(minor), _path(path), _stream(stream), _fileSize(fileSize), _shared(false),
      _callerScene(nullptr), _sceneIndex(nullptr), _bindingJoints(false), _loadingNode(false), _destination(nullptr),
      _unreached(nullptr), _keepSceneAnswers(false), _propertyFiles(nullptr), _partialTable(false)
{
    // The indexes built below hold positions in this vector, so it must not be reordered or lose
    // entries while the bundle is in use.
    _references.swap(references);
    // Lookups by id and by offset keep the first reference in file order.
    _referenceIndex.reserve(_references.size());
    _offsetIndex.reserve(_references.size());
    for (unsigned int i = 0; i < _references.size(); ++i)
    {
        // emplace leaves a key that is already there alone: with the same id at 3 and 7, the index
        // answers 3. Entry 7 can still be reached by its index or its offset.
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
        // Only this bundle's own entry goes: one that another bundle has for the same path must
        // stay, or that bundle would no longer be shared.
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
    // Sharing goes by the text of the path, so two spellings of one file open two bundles. The
    // caller owes one release either way.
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
        // Registered only once the table has been read, so a file that was refused is tried afresh
        // by the next call.
        bundle->_stamp = stamp;
        bundle->_shared = true;
        openBundles.emplace(bundle->_path, bundle);
    }
    return bundle;
}

// The stream is taken over whatever happens: open deletes it on failure, the bundle's destructor
// otherwise. Nothing is entered in openBundles here, so a later create by path does not get this
// bundle.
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

// Reads strictly in file order: 9 bytes of identifier, 2 of version, 4 of count, then the entries
// from byte 15 on. findPlaces and headerOf depend on this layout. Each failing return deletes the
// stream first, and a new one must too.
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
    // The major version must be 1 and the minor at least 2: 1.2 and 1.5 pass, 1.1 and 2.0 are
    // refused.
    if (version[0] != 1 || version[1] < 2)
    {
        delete stream;
        GP_WARN_AS("create", "Unsupported version (%d.%d) for bundle '%s' (expected %d.%d).", version[0], version[1],
                    name, 1, 2);
        return nullptr;
    }

    unsigned int count = 0;
    // Tested before the vector is made, so the count cannot ask for more entries than the file has
    // room for: 100 entries need at least 1300 bytes. The constant is 64 bits wide, so the product
    // cannot wrap.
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
        // The namespace is spelled out because the plain name would find the member functions,
        // which need a bundle. An entry with an empty id refuses the whole file.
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

// Rebuilds the file's first 15 bytes from what was kept, the count at byte 11 in the host's order
// as readUint took it, so that a reopened file can be compared in one step.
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

// Works out where each entry lies from the sizes of those before it, without touching the stream.
// The first is at byte 15; with a four-letter id it takes 4 + 4 + 4 + 4 = 16 bytes, so the next is
// at 31.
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
        // Only the entry a lookup by id would answer gets a place. When the first entry with an id
        // has another type, a later one of the right type is left out, as seekTo would not reach
        // it either.
        if (ref.type == type && _referenceIndex.find(std::string_view(ref.id))->second == i)
            places.entries.emplace(ref.id, Places::Entry{position, ref.offset});
        // Its id's length and bytes, its type and offset.
        position += 4 + ref.id.size() + 4 + 4;
    }
    return places;
}

// The table stays, so lookups by id go on working, but whatever reads or seeks needs reopenFile
// first. The bundle leaves openBundles because create would otherwise hand out one without a
// stream.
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

// On success after a close the stream stands just past the header, at byte 15, not where it was
// when closed: seek before reading a record. On failure the bundle stays closed and the new stream
// is deleted.
bool Bundle::reopenFile()
{
    if (_stream)
        return true;
    // Same size and header, a file written since may still have another table.
    const FileStamp stamp = FileStamp::of(_path.c_str());
    std::unique_ptr<Stream> stream(FileSystem::open(_path.c_str()));
    std::array<unsigned char, 15> header;
    // A stamp that is not known is not compared, and size and header then decide alone. The null
    // test has to come first, since the later ones use the stream.
    if (!stream || (_stamp.isKnown() && stamp != _stamp) || stream->length() != _fileSize ||
        stream->read(header.data(), 1, header.size()) != header.size() || header != headerOf())
    {
        GP_WARN("Bundle '%s' is no longer the file its reference table was read from.", _path.c_str());
        return false;
    }
    _stream = stream.release();
    // Another bundle may have been opened by this path in the meantime. It keeps the entry, and
    // this one stays unshared, so closing it leaves the other's entry alone.
    if (openBundles.emplace(_path, this).second)
        _shared = true;
    return true;
}

// Opens a bundle for one record by reading only its table entry. Null is reported without a
// message and means that the caller needs a full read. A bundle already open by the path is
// returned as it is, without looking for id or type in it.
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
    // The position is held against the file's size before it is narrowed to long for the seek.
    if (stream->read(header.data(), 1, header.size()) != header.size() || header != places.header ||
        place->second.position > fileSize || !stream->seek(static_cast<long>(place->second.position), SEEK_SET))
        return nullptr;
    // The table's entry for id: its length and bytes, its type and offset, as they were.
    unsigned int length = 0;
    std::string entryId(id.size(), '\0');
    unsigned int entryType = 0;
    unsigned int offset = 0;
    // Each read goes on where the one before ended, so the order of these tests is the order of
    // the entry's fields. The length is compared before the bytes are read because the buffer has
    // exactly id's size.
    if (!readUint(stream.get(), &length) || length != id.size() ||
        stream->read(entryId.data(), 1, length) != length || entryId != id || !readUint(stream.get(), &entryType) ||
        entryType != type || !readUint(stream.get(), &offset) || offset != place->second.offset)
        return nullptr;
    // The table has this single entry, so the bundle knows no other id. It is kept out of
    // openBundles, where create would give it to callers expecting the whole table.
    std::vector<Reference> references{{id, type, offset}};
    Bundle* bundle = new Bundle(path, stream.release(), fileSize, header[9], header[10], references);
    bundle->_stamp = stamp;
    bundle->_partialTable = true;
    return bundle;
}

// Built on the first call and kept; being shared, the answer can outlive the bundle. A partial
// table gives null, since positions counted from its one entry would not be those of the file.
std::shared_ptr<const Bundle::Places> Bundle::meshPlaces()
{
    if (!_meshPlaces && !_partialTable)
        _meshPlaces = std::make_shared<const Places>(findPlaces(MESH));
    return _meshPlaces;
}

bool Bundle::contains(const char* id) const
{
    // The cast only reaches the non-const lookup, which changes nothing. An entry of any type
    // counts, and a null id gives false.
    return const_cast<Bundle*>(this)->findReference(id) != nullptr;
}

unsigned int Bundle::getObjectCount() const
{
    return static_cast<unsigned int>(_references.size());
}

// The pointer is into the table and lasts no longer than the bundle.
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

// Gives an empty string, not null, when there is no such file. "res/duck.gpb" becomes
// "res/duck.material", and only a path that was found is kept for later calls.
const char* Bundle::getMaterialPath()
{
    if (!_materialPath.empty())
        return _materialPath.c_str();
    const size_t dot = _path.rfind('.');
    // A last dot among the first three characters is not taken for an extension: in "../duck" it
    // is at 1 and belongs to the folder.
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
    // Zero stands for no object, whatever the table holds.
    if (offset == 0)
        return nullptr;
    const auto found = _offsetIndex.find(offset);
    return found == _offsetIndex.end() ? nullptr : _references[found->second].id.c_str();
}

// Names the record that starts exactly where the stream stands, so it must be asked before any of
// the record is read; a few bytes in, it finds nothing.
const char* Bundle::getIdFromOffset() const
{
    const long position = _stream->position();
    // Offsets in the table have 32 bits. A larger position would be cut down by the cast and could
    // match some other record.
    if (position <= 0 || static_cast<uint64_t>(position) > std::numeric_limits<unsigned int>::max())
        return nullptr;
    return getIdFromOffset(static_cast<unsigned int>(position));
}

// On success the stream stands at the record's first byte, ready for the matching reader. An id of
// the wrong type is an error, and no later entry with the same id is tried.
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

// Goes by table order. Having none of the type is not an error and gives null without a message;
// when the first one cannot be reached, the search stops there instead of trying the next.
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

// Appends to ids, in table order, the id of each node entry that starts with prefix; an id listed
// twice is given twice.
void Bundle::findNodeIds(const std::string& prefix, std::vector<std::string>& ids)
{
    // Many prefixes over one large table would each read all of it.
    if (_nodeIdOrder.empty())
    {
        // Sorted once and kept for later calls, as positions in the table, so the ids are not
        // copied.
        for (unsigned int i = 0; i < _references.size(); ++i)
        {
            if (_references[i].type == NODE)
                _nodeIdOrder.push_back(i);
        }
        std::stable_sort(_nodeIdOrder.begin(), _nodeIdOrder.end(),
                         [this](unsigned int a, unsigned int b) { return _references[a].id < _references[b].id; });
    }
    // In sorted order the matches form one run starting here: with "arm", "arm_l" and "body", the
    // prefix "arm" takes the first two and the loop ends at "body".
    auto first = std::lower_bound(_nodeIdOrder.begin(), _nodeIdOrder.end(), prefix,
                                  [this](unsigned int i, const std::string& p) { return _references[i].id < p; });
    std::vector<unsigned int> found;
    for (auto it = first; it != _nodeIdOrder.end() && _references[*it].id.compare(0, prefix.size(), prefix) == 0;
         ++it)
        found.push_back(*it);
    // Sorting the positions themselves brings the matches back from id order to table order.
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

// A failed read and a stored empty string look the same here; use the overload with a result where
// that matters.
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

// The length is given back even when the elements are not read. With null values they are still in
// the stream and the caller has to read or skip them; with a length of zero the vector keeps its
// old contents.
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
    // The vector's elements are four bytes, so no other size can be read into it. The product is
    // taken in 64 bits: in 32, a length of 0x40000000 times 4 would come to 0 and pass.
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

// Follows the same rules as the overload above. After a short read the vector already has its new
// size, so its contents count only when the result is true.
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

// Gives back the references a load took and sets its flags for the next one. The lists are emptied
// as they go, so the destructor's call after an earlier one releases nothing twice.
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
        // A moved node may have had no parent, while those in _boundNodes are released with theirs
        // untested: an entry added there needs a parent.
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
    // These pointers are only forgotten, not released: the bundle gives up no reference with them.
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

}

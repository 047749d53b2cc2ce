#ifndef GAMEPLAY_BUNDLE_H_
#define GAMEPLAY_BUNDLE_H_

#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "graphics/Mesh.h"
#include "core/Ref.h"
#include "graphics/VertexFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gameplay
{

class Font;
class Stream;

/**
 * Reader of binary scene bundles (".gpb"): a header, a table of named,
 * typed references to records, and the records themselves.
 *
 * The file is opened once and kept open while the bundle lives; objects are
 * read on demand by id, each with one seek to its record. Bundles opened by
 * path are shared: a second create() of the same path string while the first
 * is alive returns it with one more reference. All loads share one stream
 * position, so a bundle serves one caller at a time.
 *
 * Bundle files are untrusted: every count is checked against the bytes left
 * in the file before anything is allocated for it. Failures of create() are
 * warnings; failures of the loaders are errors; both return null.
 */
class Bundle : public Ref
{
    // Tests reach the stream position and the internal seeks through it.
    friend struct BundleAccess;

public:
    /** Object type codes of the reference table. */
    enum ObjectType
    {
        SCENE = 1,
        NODE = 2,
        ANIMATIONS = 3,
        MESH = 34,
        FONT = 128
    };

    /** One part of a mesh record, as read. */
    class MeshPartData
    {
    public:
        MeshPartData();
        ~MeshPartData();

        Mesh::PrimitiveType primitiveType;
        Mesh::IndexFormat indexFormat;
        unsigned int indexCount;
        unsigned char* indexData;

    private:
        MeshPartData(const MeshPartData&) = delete;
        MeshPartData& operator=(const MeshPartData&) = delete;
    };

    /** A mesh record as read, for callers that want the raw data; they delete it. */
    class MeshData
    {
    public:
        explicit MeshData(const VertexFormat& vertexFormat);
        ~MeshData();

        VertexFormat vertexFormat;
        unsigned int vertexCount;
        unsigned char* vertexData;
        BoundingBox boundingBox;
        BoundingSphere boundingSphere;
        std::vector<MeshPartData*> parts;

    private:
        MeshData(const MeshData&) = delete;
        MeshData& operator=(const MeshData&) = delete;
    };

    /**
     * The open bundle of that path with one more reference, or the file read
     * afresh. Null, with a warning, when it cannot be opened, is not a bundle
     * of version 1.2 or later, or its reference table does not fit the file.
     */
    static Bundle* create(const char* path);

    /**
     * A bundle over a stream the bundle then owns (deleted on every outcome).
     * name stands for the path in messages and ids; such a bundle is never
     * shared through the open-bundle list.
     */
    static Bundle* create(Stream* stream, const char* name);

    /** True when a reference with that id exists. */
    bool contains(const char* id) const;

    unsigned int getObjectCount() const;

    /** The id of the reference at that index in file order; null past the end. */
    const char* getObjectId(unsigned int index) const;

    unsigned int getVersionMajor() const;
    unsigned int getVersionMinor() const;

    /** The path (or name) the bundle was opened with. */
    const char* getPath() const;

    /**
     * A new font of the record's first size with the others as its variants.
     * Null with an error when the record cannot be read or a texture cannot be
     * made, and null without one when the record has no sizes; whatever was
     * built by then is released.
     */
    Font* loadFont(const char* id);

    /**
     * The mesh record named by "bundle path#mesh id" as raw data the caller
     * deletes; null after an error. A bundle that is already open is shared,
     * and its stream position is the same afterwards.
     */
    static MeshData* readMeshData(const char* url);

    /**
     * The material file that goes with the bundle: the bundle's path with its
     * extension replaced by ".material" when that file exists; "" otherwise,
     * and for a path whose last '.' stands in its first three characters.
     */
    const char* getMaterialPath();

private:
    struct Reference
    {
        std::string id;
        unsigned int type;
        unsigned int offset;
    };

    // A font record read in full, so that no GL object is made for a record that fails.
    struct FontRecord;

    Bundle(const std::string& path, Stream* stream, uint64_t fileSize, unsigned char major, unsigned char minor,
           std::vector<Reference>& references);

    ~Bundle() override;

    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    static Bundle* open(Stream* stream, const std::string& path, uint64_t fileSize);

    // Bytes from the stream position to the end of the file; 0 when the position cannot be told.
    uint64_t remaining() const;

    // The first reference in table order with that id, or null.
    Reference* findReference(const char* id);

    // The id of the first reference with a non-empty id at that offset; null for 0 and no match.
    const char* getIdFromOffset(unsigned int offset) const;
    const char* getIdFromOffset() const;

    // Seek to the record of id, which must be of that type; null after an error.
    Reference* seekTo(const char* id, unsigned int type);

    // Seek to the first record of that type; null (without a message when none has it).
    Reference* seekToFirstType(unsigned int type);

    // Each read is true only when every requested byte arrived.
    bool read(unsigned int* value);
    bool read(unsigned char* value);
    bool read(float* value);
    bool readMatrix(float* m);

    // Strings and arrays fail, with the messages of their own, when their count outruns the file.
    std::string readString();
    bool readString(std::string& out);
    bool readArray(unsigned int* length, std::vector<unsigned int>* values, unsigned int elementSize);
    bool readArray(unsigned int* length, std::vector<float>* values);

    // The mesh record at the stream position.
    MeshData* readMeshData();

    // The font record at the stream position; false after an error.
    bool readFont(const char* id, FontRecord& record);

    unsigned char _versionMajor;
    unsigned char _versionMinor;
    std::string _path;
    std::string _materialPath;
    std::vector<Reference> _references;
    Stream* _stream;
    uint64_t _fileSize;
    // Whether the bundle is in the open-bundle list.
    bool _shared;
};

}

#endif

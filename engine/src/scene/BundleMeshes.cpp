// Mesh records of bundles, in this order: the raw data of a record; loadMesh and the mesh made from
// a record; readMeshData by url, opening the file again at the mesh's place when it can; the mesh
// record itself, its counts checked against the file and each index naming a vertex.
#include "scene/Bundle.h"

#include "core/Logger.h"
#include "core/Stream.h"
#include "graphics/MeshPart.h"

#include <algorithm>
#include <cstring>

namespace gameplay
{

namespace
{

// Scans the indices as values of type T and returns the largest, or 0 when count is 0, so a result
// of 0 does not prove that an index was there. As uint16_t, the bytes 05 00 02 01 are 5 and 258 in
// little-endian order, and 258 is returned.
template <typename T>
uint32_t largestIndex(const unsigned char* data, unsigned int count)
{
    T largest = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        // Copied out byte by byte, because an unsigned char array may not be read through a
        // pointer to a wider type, nor is an index in it sure to be aligned for one.
        T value;
        memcpy(&value, data + static_cast<size_t>(i) * sizeof(T), sizeof(T));
        largest = std::max(largest, value);
    }
    return largest;
}

// The largest of count little-endian indices of size bytes (1, 2 or 4).
uint32_t largestIndex(const unsigned char* data, unsigned int size, unsigned int count)
{
    // A size other than 1 or 2 is read as 4 bytes, so the caller has to rule out unknown formats
    // first; readMeshData does so in its switch over the index format.
    if (size == 1)
        return largestIndex<uint8_t>(data, count);
    if (size == 2)
        return largestIndex<uint16_t>(data, count);
    return largestIndex<uint32_t>(data, count);
}

// Tested on the raw number before it is cast to Mesh::PrimitiveType, so that no part carries a
// value outside the enum.
bool isPrimitiveType(unsigned int type)
{
    return type == Mesh::TRIANGLES || type == Mesh::TRIANGLE_STRIP || type == Mesh::LINES ||
           type == Mesh::LINE_STRIP || type == Mesh::POINTS;
}

}

// The null pointer matters: readMeshData may delete a part before it has index bytes, and a part
// with none keeps it null for good.
Bundle::MeshPartData::MeshPartData()
    : primitiveType(Mesh::TRIANGLES), indexFormat(Mesh::INDEX16), indexCount(0), indexData(nullptr)
{
}

Bundle::MeshPartData::~MeshPartData()
{
    delete[] indexData;
}

// The vertex format is set at construction, which is why readMeshData reads all the vertex
// elements before it makes this object. The null vertexData lets a failure right after that delete
// it.
Bundle::MeshData::MeshData(const VertexFormat& vertexFormat)
    : vertexFormat(vertexFormat), vertexCount(0), vertexData(nullptr)
{
}

// Owns the vertex bytes and the parts, and each part owns its index bytes. A single delete of the
// MeshData therefore cleans up after a failure at whatever point the reading stopped.
Bundle::MeshData::~MeshData()
{
    delete[] vertexData;
    for (MeshPartData* part : parts)
        delete part;
}

// Wraps createMesh so that the stream ends where it began, whether or not a mesh was made. The
// caller gets the mesh with a reference to release, or null. A null id is looked up as the empty
// string.
Mesh* Bundle::loadMesh(const char* id)
{
    if (!id)
        id = "";
    // Taken before createMesh, whose seekTo moves the stream to the mesh's own record. Without a
    // known position there is no way back, so nothing is loaded.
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
        // The caller could not read on from a wrong place, so a mesh that was made is given up and
        // the load counts as failed.
        if (mesh)
            mesh->release();
        return nullptr;
    }
    return mesh;
}

// Leaves the stream wherever the reading stopped; loadMesh is the one that puts it back. The raw
// data belongs to the unique_ptr and is freed on every return, also after success, once the
// vertices and indices have been handed to the mesh.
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
    // The same form that readMeshData takes apart again: path "a.gpb" and id "box" give
    // "a.gpb#box". The places stored next to it let readMeshDataOf try reopen before a full
    // Bundle::create.
    mesh->_url = _path + "#" + id;
    mesh->_bundlePlaces = meshPlaces();
    mesh->setVertexData(reinterpret_cast<const float*>(data->vertexData), 0, data->vertexCount);
    mesh->setBoundingBox(data->boundingBox);
    mesh->setBoundingSphere(data->boundingSphere);
    // Parts are added in the order of the record. readModel counts on that order when it gives the
    // material with index i to the part with index i.
    for (size_t i = 0; i < data->parts.size(); ++i)
    {
        const MeshPartData* partData = data->parts[i];
        MeshPart* part = mesh->addPart(partData->primitiveType, partData->indexFormat, partData->indexCount, false);
        if (!part)
        {
            GP_ERROR_AS("loadMesh", "Failed to create mesh part (with index %d) for mesh '%s'.", static_cast<int>(i),
                         id);
            // The parts added so far go with the mesh: it is handed out complete or not at all.
            mesh->release();
            return nullptr;
        }
        part->setIndexData(partData->indexData, 0, partData->indexCount);
    }
    return mesh;
}

// With no places to go by, the bundle is opened through Bundle::create.
Bundle::MeshData* Bundle::readMeshData(const char* url)
{
    return readMeshData(url, nullptr);
}

// Reads the raw data again from the url and places that createMesh stored in the mesh. The result
// is a new MeshData for the caller to delete.
Bundle::MeshData* Bundle::readMeshDataOf(const Mesh* mesh)
{
    if (!mesh)
    {
        GP_ERROR("Mesh data of a null mesh.");
        return nullptr;
    }
    return readMeshData(mesh->_url.c_str(), mesh->_bundlePlaces.get());
}

// Opens the bundle, reads the one record and releases the bundle again. The caller owns the
// returned data; null stands for every kind of failure, each logged here or in the reading of the
// record.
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
    // Split at the first '#': "a.gpb#box" has it at 5, giving path "a.gpb" and id "box". Further
    // '#' characters stay in the id.
    const std::string path = text.substr(0, hash);
    const std::string id = text.substr(hash + 1);

    // A mesh body per mesh of a big bundle would otherwise read its whole reference table per body.
    Bundle* bundle = places ? reopen(path, *places, id, MESH) : nullptr;
    // Reached without places and also when reopen gave nothing, so a failed reopen costs time but
    // not the result.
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
    // Done after a failed read too. If the position could not be told beforehand, nothing is
    // restored and the data is kept; if the restoring itself fails, the data is dropped and the
    // call fails.
    if (position >= 0 && !bundle->_stream->seek(position, SEEK_SET))
    {
        GP_ERROR("Failed to restore file pointer after reading mesh data '%s'.", url);
        delete data;
        data = nullptr;
    }
    bundle->release();
    return data;
}

// Reads a record from the stream's current position, so a seekTo must come first. The fields have
// no markers and are found by order alone: elements, vertex bytes, box, sphere, parts. On failure
// the stream stays where it stopped, and the callers move it back.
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
    // Bounded by the check above, which multiplies in 64 bits: a count of 536870912 times 8 would
    // wrap to 0 in 32 bits and pass.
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

    // From here on each failing return has to delete data first, since a plain pointer holds it.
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
    // Only whole vertices count: 100 bytes at 32 bytes a vertex make 3, with 4 bytes left over.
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
    // Sized by the byte count and not by the vertices, so that leftover bytes are read as well and
    // the stream ends at the bounding box.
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
    // The first three floats are one corner and the last three the other; in the sphere below,
    // three floats of centre come before the radius.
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
        // Handed to data before its fields are checked, so that deleting data on the failures
        // below frees this part too.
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
        // Rounds down: 7 bytes of INDEX16 make 3 indices. The odd byte is still read, which keeps
        // the next part's fields in place.
        part->indexCount = indexByteCount / indexSize;
        if (indexByteCount > remaining())
        {
            GP_ERROR("Failed to read index data for mesh part with index %d.", index);
            delete data;
            return nullptr;
        }
        // A part without index bytes is accepted, with a count of 0 and null indexData.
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
            // The largest index speaks for all of them: with 24 vertices, 23 passes and 24 fails.
            // The limit is the count of whole vertices, so leftover vertex bytes cannot be named.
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

}

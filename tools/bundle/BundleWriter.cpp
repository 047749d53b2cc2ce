/*
 * Builds a bundle file in memory and saves it. The add methods append records to one growing body
 * string through the primitive writers, while beginObject() notes where a record starts in a
 * separate reference list. Because the table in front of the body grows with each reference, final
 * positions are known only when bytes() joins header, table and body. Field order in the write
 * calls is the file layout, so reordering them changes the format.
 */
#include "BundleWriter.h"

#include <cstdio>
#include <cstring>

namespace gameplay
{

namespace
{

// Has no terminating zero, so its length has to come from sizeof; headerSize() counts the same
// nine bytes as a literal.
const unsigned char IDENTIFIER[9] = {0xAB, 'G', 'P', 'B', 0xBB, '\r', '\n', 0x1A, '\n'};

// Copies the bit pattern instead of converting the number: 1.0f gives 0x3F800000, which put32()
// stores as 00 00 80 3F.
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

// Writes nothing to the body; it only captures the current body length, so it must run before the
// first byte of the record it names.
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
    // Version 1.3 writes the format but no size count, 1.4 writes both, and a major version above
    // 1 writes both whatever its minor number.
    const bool hasSizeCount = _versionMajor > 1 || _versionMinor >= 4;
    const bool hasFormat = _versionMajor > 1 || _versionMinor >= 3;
    // Checked before beginObject(), so a refused font leaves neither a reference nor stray bytes
    // behind.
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

void BundleWriter::addMesh(const std::string& id, const Mesh& mesh)
{
    beginObject(id, MESH);
    writeUint(static_cast<uint32_t>(mesh.elements.size()));
    for (const VertexElement& e : mesh.elements)
    {
        writeUint(e.usage);
        writeUint(e.size);
    }
    // The length is in bytes, not floats or vertices: 24 floats are announced as 96.
    writeUint(static_cast<uint32_t>(mesh.vertices.size() * sizeof(float)));
    for (float v : mesh.vertices)
        writeFloat(v);
    for (float v : mesh.boundsMin)
        writeFloat(v);
    for (float v : mesh.boundsMax)
        writeFloat(v);
    for (float v : mesh.sphereCenter)
        writeFloat(v);
    writeFloat(mesh.sphereRadius);
    writeUint(static_cast<uint32_t>(mesh.parts.size()));
    for (const MeshPart& part : mesh.parts)
    {
        writeUint(part.primitiveType);
        writeUint(part.indexFormat);
        // Any format other than INDEX8 and INDEX16 is stored in four bytes.
        const uint32_t indexSize = part.indexFormat == INDEX8 ? 1 : (part.indexFormat == INDEX16 ? 2 : 4);
        // Also a byte length: six INDEX16 indices give 12.
        writeUint(static_cast<uint32_t>(part.indices.size() * indexSize));
        for (uint32_t index : part.indices)
        {
            // Emits the low bytes first and drops the rest, so index 70000 in an INDEX16 part is
            // stored as 4464.
            for (uint32_t i = 0; i < indexSize; ++i)
                writeByte(static_cast<uint8_t>((index >> (8 * i)) & 0xFF));
        }
    }
}

void BundleWriter::addAnimations(const std::string& id, const std::vector<Animation>& animations)
{
    beginObject(id, ANIMATIONS);
    writeUint(static_cast<uint32_t>(animations.size()));
    for (const Animation& animation : animations)
    {
        writeString(animation.id);
        writeUint(static_cast<uint32_t>(animation.channels.size()));
        for (const AnimationChannel& channel : animation.channels)
        {
            writeString(channel.target);
            writeUint(channel.attribute);
            // Each array carries its own count, so an empty one still takes four bytes and keeps
            // the following fields in place.
            writeArray(channel.keyTimes);
            writeArray(channel.keyValues);
            writeArray(channel.tangentsIn);
            writeArray(channel.tangentsOut);
            writeArray(channel.interpolations);
        }
    }
}

void BundleWriter::addNode(const Node& node)
{
    writeNode(node, "");
}

void BundleWriter::addScene(const std::string& id, const std::vector<Node>& nodes, const std::string& activeCamera,
                            const float ambientColor[3])
{
    beginObject(id, SCENE);
    writeUint(static_cast<uint32_t>(nodes.size()));
    for (const Node& node : nodes)
        writeNode(node, "");
    // Without a camera a zero-length string is written, not a lone "#".
    writeString(activeCamera.empty() ? std::string() : "#" + activeCamera);
    for (int i = 0; i < 3; ++i)
        writeFloat(ambientColor[i]);
}

// Recurses depth first. Children sit between the child count and this node's own camera, light and
// model, so those three come after all descendants. Top-level nodes pass an empty parentId, and so
// do the children of a node without an id.
void BundleWriter::writeNode(const Node& node, const std::string& parentId)
{
    // Taken before the type is written, so the reference points at the type field.
    if (!node.id.empty())
        beginObject(node.id, NODE);
    writeUint(node.type);
    writeMatrix(node.transform);
    writeString(parentId);
    writeUint(static_cast<uint32_t>(node.children.size()));
    for (const Node& child : node.children)
        writeNode(child, node.id);
    writeCamera(node.camera);
    writeLight(node.light);
    writeModel(node.model);
}

// The type byte decides which fields follow; any type other than NO_CAMERA and PERSPECTIVE gets
// the two zoom values.
void BundleWriter::writeCamera(const Camera& camera)
{
    writeByte(camera.type);
    if (camera.type == NO_CAMERA)
        return;
    writeFloat(camera.aspectRatio);
    writeFloat(camera.nearPlane);
    writeFloat(camera.farPlane);
    if (camera.type == PERSPECTIVE)
    {
        writeFloat(camera.fieldOfView);
    }
    else
    {
        writeFloat(camera.zoomX);
        writeFloat(camera.zoomY);
    }
}

void BundleWriter::writeLight(const Light& light)
{
    writeByte(light.type);
    if (light.type == NO_LIGHT)
        return;
    for (float c : light.color)
        writeFloat(c);
    // A directional light ends after its colour; a spot light has both the range and the two
    // angles.
    if (light.type == POINT || light.type == SPOT)
        writeFloat(light.range);
    if (light.type == SPOT)
    {
        writeFloat(light.innerAngle);
        writeFloat(light.outerAngle);
    }
}

void BundleWriter::writeModel(const Model& model)
{
    if (model.mesh.empty())
    {
        // The empty mesh reference ends the model record: no skin flag or material count follows.
        writeString("");
        return;
    }
    writeString("#" + model.mesh);
    writeByte(model.skinned ? 1 : 0);
    if (model.skinned)
        writeSkin(model.skin);
    writeUint(static_cast<uint32_t>(model.materials.size()));
    for (const std::string& name : model.materials)
        writeString(name);
}

void BundleWriter::writeSkin(const Skin& skin)
{
    writeMatrix(skin.bindShape);
    writeUint(static_cast<uint32_t>(skin.joints.size()));
    for (const std::string& joint : skin.joints)
        writeString(joint);
    // Counted separately from the joints, so a skin without poses stores a zero here.
    writeUint(static_cast<uint32_t>(skin.inverseBindPoses.size()));
    for (const std::array<float, 16>& pose : skin.inverseBindPoses)
        writeMatrix(pose.data());
}

// Shifting makes the byte order independent of the host: 0x01020304 becomes 04 03 02 01.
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

// The prefix counts bytes and no terminator is stored, so "abc" takes seven bytes.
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
    // An empty vector's data() may be null, so nothing is passed on for size zero.
    if (size > 0)
        _body.append(static_cast<const char*>(data), size);
}

// Must match what bytes() writes before the body, or every relocated offset shifts. One reference
// with the id "font" gives 15 + 4 + 4 + 4 + 4 = 31.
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
        // With a 31-byte header, a record at body offset 0 is listed at 31; offsets from
        // addReference() go out unchanged.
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
    // fclose() comes first so the file is closed even after a short write, and its result counts
    // because buffered data may fail only then.
    return fclose(file) == 0 && written;
}

}

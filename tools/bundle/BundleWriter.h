#ifndef GAMEPLAY_BUNDLEWRITER_H_
#define GAMEPLAY_BUNDLEWRITER_H_

#include <array>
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

    /** One element of a vertex: a usage code (1 position ... 15 texture coordinates 7) and a float count. */
    struct VertexElement
    {
        uint32_t usage;
        uint32_t size;
    };

    /** Primitive type codes (the OpenGL values). */
    enum PrimitiveType
    {
        POINTS = 0,
        LINES = 1,
        LINE_STRIP = 3,
        TRIANGLES = 4,
        TRIANGLE_STRIP = 5
    };

    /** Index format codes (the OpenGL values). */
    enum IndexFormat
    {
        INDEX8 = 0x1401,
        INDEX16 = 0x1403,
        INDEX32 = 0x1405
    };

    /** One part of a mesh: its indices, stored in 1, 2 or 4 bytes each as the format says. */
    struct MeshPart
    {
        uint32_t primitiveType = TRIANGLES;
        uint32_t indexFormat = INDEX16;
        std::vector<uint32_t> indices;
    };

    /** A mesh record: interleaved float vertices laid out by the elements, bounds, parts. */
    struct Mesh
    {
        std::vector<VertexElement> elements;
        std::vector<float> vertices;
        float boundsMin[3] = {0, 0, 0};
        float boundsMax[3] = {0, 0, 0};
        float sphereCenter[3] = {0, 0, 0};
        float sphereRadius = 0;
        std::vector<MeshPart> parts;
    };

    /** Camera kinds of the camera record; NO_CAMERA writes the type byte alone. */
    enum CameraType : uint8_t
    {
        NO_CAMERA = 0,
        PERSPECTIVE = 1,
        ORTHOGRAPHIC = 2
    };

    struct Camera
    {
        uint8_t type = NO_CAMERA;
        float aspectRatio = 1;
        float nearPlane = 0.1f;
        float farPlane = 100;
        /** Degrees; perspective only. */
        float fieldOfView = 45;
        /** Orthographic only. */
        float zoomX = 1;
        float zoomY = 1;
    };

    /** Light kinds of the light record; NO_LIGHT writes the type byte alone. */
    enum LightType : uint8_t
    {
        NO_LIGHT = 0,
        DIRECTIONAL = 1,
        POINT = 2,
        SPOT = 3
    };

    struct Light
    {
        uint8_t type = NO_LIGHT;
        float color[3] = {1, 1, 1};
        /** Point and spot lights. */
        float range = 10;
        /** Radians; spot lights only. */
        float innerAngle = 0.5f;
        float outerAngle = 1;
    };

    /**
     * A mesh skin: the bind shape, one joint reference string per joint
     * (normally "#" and a joint node's id, written as given) and either no
     * inverse bind poses or one per joint.
     */
    struct Skin
    {
        float bindShape[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::vector<std::string> joints;
        std::vector<std::array<float, 16>> inverseBindPoses;
    };

    /**
     * A model: the id of a mesh object (empty: no model), its skin when it
     * has joints, and one material name per mesh part.
     */
    struct Model
    {
        std::string mesh;
        std::vector<std::string> materials;
        bool skinned = false;
        Skin skin;
    };

    /** Node kinds of the node record; joints are what skins bind. */
    enum NodeType : uint32_t
    {
        PLAIN_NODE = 1,
        JOINT = 2
    };

    /**
     * A node record with its children nested. Each record gets a reference of
     * its own under its id, which is how the reader names nodes; a node with
     * an empty id gets none and is read without an id. A child's record names
     * its parent's id, which the reader follows up from a skeleton's joints.
     */
    struct Node
    {
        std::string id;
        uint32_t type = PLAIN_NODE;
        /** Column-major local transform, translation in elements 12 to 14. */
        float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::vector<Node> children;
        Camera camera;
        Light light;
        Model model;
    };

    /**
     * One channel of an animation record: the target node's id, the animated
     * property id, key times in milliseconds and the property's components
     * key after key. Tangents and interpolations are written as given; the
     * reader passes over them.
     */
    struct AnimationChannel
    {
        std::string target;
        uint32_t attribute = 0;
        std::vector<uint32_t> keyTimes;
        std::vector<float> keyValues;
        std::vector<float> tangentsIn;
        std::vector<float> tangentsOut;
        std::vector<uint32_t> interpolations;
    };

    struct Animation
    {
        std::string id;
        std::vector<AnimationChannel> channels;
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

    /** Appends a mesh record and its reference; indices are cut to the part's index size. */
    void addMesh(const std::string& id, const Mesh& mesh);

    /** Appends an animations object holding these animation records, and its reference. */
    void addAnimations(const std::string& id, const std::vector<Animation>& animations);

    /** Appends a node record (children nested) with a reference for every record in it. */
    void addNode(const Node& node);

    /**
     * Appends a scene record and its reference; the nodes are the scene's
     * top-level node records, each referenced as addNode does. activeCamera
     * is a node id ("" for none), written as "#" and the id.
     */
    void addScene(const std::string& id, const std::vector<Node>& nodes, const std::string& activeCamera,
                  const float ambientColor[3]);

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

    void writeNode(const Node& node, const std::string& parentId);
    void writeCamera(const Camera& camera);
    void writeLight(const Light& light);
    void writeModel(const Model& model);
    void writeSkin(const Skin& skin);

    uint8_t _versionMajor;
    uint8_t _versionMinor;
    std::vector<Reference> _references;
    std::string _body;
};

}

#endif

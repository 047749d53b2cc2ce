// The camera, light and model records a node record carries, in that order: each parsed into its
// record first, so that passing over a node builds nothing, then made into its object. A model shares
// its mesh with the load's other models of that mesh and takes its materials from the material file.
#include "scene/Bundle.h"

#include "core/Logger.h"
#include "core/Properties.h"
#include "core/PropertyFiles.h"
#include "core/Stream.h"
#include "graphics/Material.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Model.h"

namespace gameplay
{

// Fills a plain record and makes no Camera, which lets skipNode call it just to move the stream
// on. Returns false for a failed read or an unknown type; having no camera is a success.
bool Bundle::readCameraRecord(CameraRecord& record)
{
    const char* path = _path.c_str();
    if (!read(&record.type))
    {
        GP_ERROR_AS("readCamera", "Failed to load camera type in bundle '%s'.", path);
        return false;
    }
    // Type 0 stands for no camera. Nothing follows it, so the stream is already at the light
    // record.
    if (record.type == 0)
        return true;
    // How many bytes follow an unknown type cannot be told, so the light and model behind it could
    // not be found either.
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
    // A perspective camera ends with one value, an orthographic one with two. Reading the wrong
    // number would shift everything after it.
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

// True with a null camera means that the node has none, so callers test the result first and the
// pointer second. A camera that was made comes with a reference, which readNodeContent releases
// after setCamera.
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

// The layout depends on the type: colour comes first for all three, then a spot light has range,
// inner and outer angle, a point light its range, and a directional light nothing more.
bool Bundle::readLightRecord(LightRecord& record)
{
    const char* path = _path.c_str();
    if (!read(&record.type))
    {
        GP_ERROR_AS("readLight", "Failed to load light type in bundle '%s'.", path);
        return false;
    }
    // As with cameras, a type of 0 is the whole record.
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

// Has the same contract as readCamera: false stops the reading of the node, while true with a null
// light lets it go on to the model.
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

// Reads the mesh reference, the skin if there is one, and the material names, without loading any
// of them. An empty meshId afterwards means no model. skipNode also looks at skin to note which
// records are skinned.
bool Bundle::readModelRecord(ModelRecord& record)
{
    std::string mesh;
    if (!readString(mesh))
        return false;
    // A reference is '#' and at least one character: "#box" gives the id "box". Anything else,
    // such as "" or "#", means no model, and then no skin flag or material count follows in the
    // file.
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
    // Any nonzero byte counts as yes. The skin stands between the flag and the material count, so
    // it has to be read in full to reach the names; without one the pointer stays null.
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

// The whole record is read before anything is built. That order is needed because loadMesh moves
// the stream away and puts it back, which must leave it at the end of this record, where the next
// one starts.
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
    // Keyed by the id without its '#'. With two models naming "#box", the first loads the mesh and
    // the second finds it here, with no second read.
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
        // The reference that loadMesh returned is not released here, as the entry goes on pointing
        // at the mesh for later models. A mesh that failed to load gets no entry.
        _loadedMeshes.emplace(r.meshId, mesh);
    }
    *model = Model::create(mesh);
    if (r.skin)
        addMeshSkin(*model, *r.skin);

    // Without a material path the model is still a success; it keeps its mesh and skin and gets no
    // materials.
    const std::string materialPath = getMaterialPath();
    if (materialPath.empty())
        return true;
    // When the caller of the load passed no files, one set is made at the first model that needs
    // it and serves the models after it. _ownPropertyFiles owns that set; _propertyFiles only
    // points to the one in use.
    if (!_propertyFiles)
    {
        _ownPropertyFiles.reset(new PropertyFiles());
        _propertyFiles = _ownPropertyFiles.get();
    }
    // Chooses the index given to setMaterial: a mesh with parts takes the material with index i on
    // the part with index i, while one without parts takes it under -1, for the model as a whole.
    const unsigned int partCount = (*model)->getMeshPartCount();
    for (unsigned int i = 0; i < r.materials.size(); ++i)
    {
        // A name the material file does not hold leaves that part without a material.
        const std::string url = materialPath + "#" + r.materials[i];
        // Lives for one turn of the loop, so the material has to be made before the turn ends.
        std::unique_ptr<Properties> properties(_propertyFiles->create(url));
        Material* material = Material::createFromUrl(url.c_str(), properties.get(), nullptr, nullptr);
        if (!material)
            continue;
        (*model)->setMaterial(material, partCount > 0 ? static_cast<int>(i) : -1);
        // Drops the reference from createFromUrl, leaving the material to the model.
        material->release();
    }
    return true;
}

}

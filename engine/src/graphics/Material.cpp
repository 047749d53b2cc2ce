// Materials and reading them from property files: techniques, passes, effect defines, parameters
// and render states; node binding and cloning.
#include "graphics/Material.h"

#include "core/Logger.h"
#include "core/Properties.h"
#include "graphics/Effect.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"
#include "graphics/Texture.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace gameplay
{

// A new material has no current technique. The create functions and clone set one only when there
// is a technique to point at, so the pointer always refers to an entry of the technique list or is
// null.
Material::Material() : _currentTechnique(nullptr)
{
}

Material::~Material()
{
    // A technique a script keeps outlives its material as one of none.
    for (Technique* technique : _techniques)
    {
        technique->_material = nullptr;
        technique->_parent = nullptr;
        technique->release();
    }
}

// The cast picks the overload: a bare nullptr would say nothing about which kind of callback is
// meant, while the typed null leads to the loader that skips the callback step.
Material* Material::create(const char* url)
{
    return create(url, static_cast<PassCallback>(nullptr), nullptr);
}

Material* Material::create(const char* url, PassCallback callback, void* cookie)
{
    // The parsed file belongs to this function and is freed on return, after createFromUrl has
    // read all it needs. A failed read arrives there as null and is reported there.
    std::unique_ptr<Properties> properties(Properties::create(url));
    return createFromUrl(url, properties.get(), callback, cookie);
}

// Chooses the namespace to load and builds the source text for messages, then leaves the namespace
// check to the private create. A root without any child namespace yields null here, which that
// check rejects.
Material* Material::createFromUrl(const char* url, Properties* properties, PassCallback callback, void* cookie)
{
    if (!properties)
    {
        GP_WARN_AS("create", "Failed to create material from file: %s", url ? url : "");
        return nullptr;
    }

    // A whole file is read as its unnamed root: the material is its first namespace.
    Properties* materialProperties =
        std::strlen(properties->getNamespace()) == 0 ? properties->getNextNamespace() : properties;
    // Messages name the file without its fragment: "a.material#wood" becomes "a.material". Without
    // a '#', find returns npos and substr keeps the whole string.
    std::string file = url;
    file = file.substr(0, file.find('#'));
    return create(materialProperties, callback, cookie, "material file '" + file + "'");
}

Material* Material::create(Properties* materialProperties)
{
    return create(materialProperties, static_cast<PassCallback>(nullptr), nullptr);
}

Material* Material::create(Properties* materialProperties, PassCallback callback, void* cookie)
{
    // The null test only protects the getId call. A null namespace still goes on to the private
    // create, which logs it and returns null.
    const std::string id = materialProperties ? materialProperties->getId() : "";
    return create(materialProperties, callback, cookie, "material '" + id + "'");
}

// Loads each child namespace of that kind in file order; false at the first that fails.
template <class Load>
static bool loadChildren(Properties* properties, const char* kind, Load load)
{
    // loadRenderState has already walked the same namespaces to their end when this runs, so
    // without the rewind no technique or pass would be found.
    properties->rewind();
    while (Properties* child = properties->getNextNamespace())
    {
        // Children of another kind, such as samplers beside the passes, are passed over without
        // ending the walk. Having no child of the wanted kind therefore counts as success.
        if (std::strcmp(child->getNamespace(), kind) == 0 && !load(child))
            return false;
    }
    return true;
}

// All loading from property files ends here. The material's own parameters and states are read
// first, then each technique with its passes. One failing pass fails its technique, and that fails
// the whole material.
Material* Material::create(Properties* materialProperties, PassCallback callback, void* cookie,
                           const std::string& source)
{
    // The check comes before anything is allocated, so this return has nothing to release.
    if (!materialProperties || std::strcmp(materialProperties->getNamespace(), "material") != 0)
    {
        GP_ERROR("Properties object must be non-null and have namespace equal to 'material'.");
        return nullptr;
    }

    Material* material = new Material();
    loadRenderState(material, materialProperties, source);
    if (!loadChildren(materialProperties, "technique", [&](Properties* technique) {
            return loadTechnique(material, technique, callback, cookie, source);
        }))
    {
        // The destructor releases the techniques loaded before the failing one. The failing one
        // never entered the list and was already released by loadTechnique.
        material->release();
        return nullptr;
    }

    // The first technique in file order becomes current. A namespace without techniques still
    // gives a material, with no current technique.
    if (!material->_techniques.empty())
        material->_currentTechnique = material->_techniques.front();
    return material;
}

// The technique joins the material's list only after all its passes have loaded. Until then this
// function holds its reference and must release it on failure; afterwards the material's
// destructor does so.
bool Material::loadTechnique(Material* material, Properties* techniqueProperties, PassCallback callback,
                             void* cookie, const std::string& source)
{
    Technique* technique = new Technique(techniqueProperties->getId(), material);
    loadRenderState(technique, techniqueProperties, source);

    if (!loadChildren(techniqueProperties, "pass",
                      [&](Properties* pass) { return loadPass(technique, pass, callback, cookie, source); }))
    {
        GP_ERROR("Failed to create pass for technique.");
        technique->release();
        return false;
    }

    material->_techniques.push_back(technique);
    return true;
}

// The number of items of a define list ("A;B=1;C").
static size_t defineCount(const std::string& defines)
{
    if (defines.empty())
        return 0;
    // Separators plus one: "A;B=1;C" has two semicolons and gives 3. Empty items count as well, so
    // "A;" gives 2.
    return static_cast<size_t>(std::count(defines.begin(), defines.end(), ';')) + 1;
}

// Builds one pass: render state, then the joined defines, then the limits, then the effect. The
// pass enters the technique's list only at the end, so each earlier return has to release it here.
bool Material::loadPass(Technique* technique, Properties* passProperties, PassCallback callback, void* cookie,
                        const std::string& source)
{
    const char* vertexShader = passProperties->getString("vertexShader");
    const char* fragmentShader = passProperties->getString("fragmentShader");
    const char* fileDefines = passProperties->getString("defines");

    Pass* pass = new Pass(passProperties->getId(), technique);
    loadRenderState(pass, passProperties, source);

    std::string defines = fileDefines ? fileDefines : "";
    if (callback)
    {
        // The callback gets a pass whose parameters and states are loaded but whose effect is not
        // yet made, which is why its defines can still take part in the compilation.
        const std::string extra = callback(pass, cookie);
        if (!extra.empty())
        {
            // The separator is added only between two non-empty parts: "A;B" and "C=1" give
            // "A;B;C=1", while an empty file list gives just "C=1", with no empty item to count.
            if (!defines.empty())
                defines += ';';
            defines += extra;
        }
    }

    // Every define becomes a line of every shader compiled for the pass; a
    // list without bound would be compiled (and cached) in full.
    const size_t count = defineCount(defines);
    // Both limits are inclusive and apply to the joined text: 64 defines pass and 65 fail, even
    // when the file alone stays below the limit. The test stands before initialize so that an
    // oversized list is never compiled.
    if (count > MAX_PASS_DEFINES || defines.size() > MAX_PASS_DEFINES_LENGTH)
    {
        GP_ERROR("Pass '%s' in %s has %zu defines in %zu characters; at most %u defines in %u characters are "
                 "allowed.",
                 pass->getId(), source.c_str(), count, defines.size(), MAX_PASS_DEFINES, MAX_PASS_DEFINES_LENGTH);
        pass->release();
        return false;
    }

    // The order of the tests matters: initialize is reached only when both shader names are
    // present. A missing name is noticed only here, after the callback has already run.
    if (!vertexShader || !fragmentShader || !pass->initialize(vertexShader, fragmentShader, defines.c_str()))
    {
        GP_WARN("Failed to create pass for technique.");
        pass->release();
        return false;
    }
    technique->_passes.push_back(pass);
    return true;
}

namespace
{

// One row of a lookup table from a word in a material file to its enum value. Being a template, it
// lets parseMode serve both wrap and filter modes.
template <class Mode>
struct ModeWord
{
    const char* word;
    Mode mode;
};

const ModeWord<Texture::Wrap> WRAP_WORDS[] = {{"REPEAT", Texture::REPEAT}, {"CLAMP", Texture::CLAMP}};

// The same table serves minFilter and magFilter. A new filter needs only a row here, because
// parseMode takes the table's length from its type.
const ModeWord<Texture::Filter> FILTER_WORDS[] = {
    {"NEAREST", Texture::NEAREST},
    {"LINEAR", Texture::LINEAR},
    {"NEAREST_MIPMAP_NEAREST", Texture::NEAREST_MIPMAP_NEAREST},
    {"LINEAR_MIPMAP_NEAREST", Texture::LINEAR_MIPMAP_NEAREST},
    {"NEAREST_MIPMAP_LINEAR", Texture::NEAREST_MIPMAP_LINEAR},
    {"LINEAR_MIPMAP_LINEAR", Texture::LINEAR_MIPMAP_LINEAR},
};

// Reads a wrap or filter word; logs under function (the Part's step name)
// and returns false, for the sampler to keep its current mode, when it does not parse.
template <class Mode, size_t N>
bool parseMode(const char* function, const char* kind, const ModeWord<Mode> (&words)[N], const char* word,
               const std::string& source, Mode* mode)
{
    std::string problem;
    if (!word || word[0] == '\0')
    {
        problem = std::string("Texture ") + kind + " mode string must be non-null and non-empty (" + source + ").";
    }
    else
    {
        for (const ModeWord<Mode>& entry : words)
        {
            // The comparison is exact, including case: "CLAMP" is found, "clamp" falls through to
            // the error below.
            if (std::strcmp(entry.word, word) == 0)
            {
                *mode = entry.mode;
                return true;
            }
        }
        problem = std::string("Unsupported texture ") + kind + " mode string ('" + word + "') in " + source + ".";
    }
    // The three calls make up one message: prefix, text, line end. The prefix carries the name of
    // the wrapper that passed __func__, not the name of this template.
    Logger::log(Logger::LEVEL_ERROR, "%s -- ", function);
    Logger::log(Logger::LEVEL_ERROR, "%s", problem.c_str());
    Logger::log(Logger::LEVEL_ERROR, "\n");
    return false;
}

bool parseTextureWrapMode(const char* word, const std::string& source, Texture::Wrap* mode)
{
    return parseMode(__func__, "wrap", WRAP_WORDS, word, source, mode);
}

bool parseTextureFilterMode(const char* word, const std::string& source, Texture::Filter* mode)
{
    return parseMode(__func__, "filter", FILTER_WORDS, word, source, mode);
}

}

// A vector uniform, set only when every component parses.
template <class Vector>
static void setVector(RenderState* renderState, const char* name, const char* value,
                      bool (*parse)(const char*, Vector*))
{
    // The vector is filled in a local first, so text that does not parse leaves the parameter
    // untouched; getParameter is not even called.
    Vector vector;
    if (parse(value, &vector))
        renderState->getParameter(name)->setValue(vector);
}

// The shape of a value decides what a property line of a material means.
static void loadParameter(RenderState* renderState, Properties* properties, const char* name)
{
    // Calls without a name read the property that getNextProperty last stepped to, so this
    // function is only meaningful inside that loop in loadRenderState.
    const char* value = properties->getString();
    switch (properties->getType())
    {
    case Properties::NUMBER:
        renderState->getParameter(name)->setValue(properties->getFloat());
        break;
    case Properties::VECTOR2:
        setVector(renderState, name, value, &Properties::parseVector2);
        break;
    case Properties::VECTOR3:
        setVector(renderState, name, value, &Properties::parseVector3);
        break;
    case Properties::VECTOR4:
        setVector(renderState, name, value, &Properties::parseVector4);
        break;
    case Properties::MATRIX:
    {
        Matrix matrix;
        if (properties->getMatrix(nullptr, &matrix))
            renderState->getParameter(name)->setValue(matrix);
        break;
    }
    default:
        // Words are auto-binding names, checked when a node is bound.
        renderState->setParameterAutoBinding(name, value);
        break;
    }
}

// Shared by material, technique and pass, so all three accept the same parameters, samplers and
// state blocks. It returns nothing: a bad sampler is logged and skipped, and the rest still loads.
void Material::loadRenderState(RenderState* renderState, Properties* properties, const std::string& source)
{
    // One rewind serves both loops below, first over the properties, then over the child
    // namespaces.
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        // The pass keys choose the effect; they are read by loadPass only.
        if (std::strcmp(name, "vertexShader") == 0 || std::strcmp(name, "fragmentShader") == 0 ||
            std::strcmp(name, "defines") == 0)
            continue;
        loadParameter(renderState, properties, name);
    }

    while (Properties* child = properties->getNextNamespace())
    {
        const char* kind = child->getNamespace();
        if (std::strcmp(kind, "sampler") == 0)
        {
            const char* name = child->getId();
            if (name[0] == '\0')
            {
                GP_ERROR("Texture sampler is missing required uniform name.");
                continue;
            }
            std::string path;
            if (!child->getPath("path", &path))
            {
                GP_ERROR("Texture sampler '%s' is missing required image file path.", name);
                continue;
            }
            const bool mipmap = child->getBool("mipmap", false);

            // These starting values only keep the variables initialized. When a word does not
            // parse, its flag is false and the sampler's own mode is used instead.
            Texture::Wrap wrapS = Texture::REPEAT;
            Texture::Wrap wrapT = Texture::REPEAT;
            Texture::Filter minFilter = Texture::NEAREST;
            Texture::Filter magFilter = Texture::NEAREST;
            const bool hasWrapS = parseTextureWrapMode(child->getString("wrapS"), source, &wrapS);
            const bool hasWrapT = parseTextureWrapMode(child->getString("wrapT"), source, &wrapT);
            const bool hasMinFilter = parseTextureFilterMode(child->getString("minFilter"), source, &minFilter);
            const bool hasMagFilter = parseTextureFilterMode(child->getString("magFilter"), source, &magFilter);

            Texture::Sampler* sampler = renderState->getParameter(name)->setValue(path.c_str(), mipmap);
            if (!sampler)
                continue;
            // The setter takes both directions at once, so an unparsed one is filled from the
            // sampler. With wrapS "CLAMP" and an unknown wrapT, S becomes CLAMP and T stays as it
            // was.
            sampler->setWrapMode(hasWrapS ? wrapS : sampler->getWrapS(), hasWrapT ? wrapT : sampler->getWrapT());
            sampler->setFilterMode(hasMinFilter ? minFilter : sampler->getMinFilter(),
                                   hasMagFilter ? magFilter : sampler->getMagFilter());
        }
        else if (std::strcmp(kind, "renderState") == 0)
        {
            RenderState::StateBlock* block = renderState->getStateBlock();
            child->rewind();
            while (const char* name = child->getNextProperty())
                block->setState(name, child->getString());
        }
    }
}

// Builds the material around an effect that already exists, so no step after the null test reports
// failure and each object can join its parent's list at once.
Material* Material::create(Effect* effect)
{
    if (!effect)
    {
        GP_ERROR("A material needs an effect.");
        return nullptr;
    }
    Material* material = new Material();
    Technique* technique = new Technique(nullptr, material);
    material->_techniques.push_back(technique);
    Pass* pass = new Pass(nullptr, technique);
    technique->_passes.push_back(pass);
    // The effect is assigned directly instead of through initialize, as there are no shader files
    // to load. The addRef gives the pass a reference of its own, leaving the caller's untouched.
    pass->_effect = effect;
    effect->addRef();
    material->_currentTechnique = technique;
    return material;
}

Material* Material::create(const char* vshPath, const char* fshPath, const char* defines)
{
    Material* material = new Material();
    Technique* technique = new Technique(nullptr, material);
    material->_techniques.push_back(technique);
    Pass* pass = new Pass(nullptr, technique);
    if (!pass->initialize(vshPath, fshPath, defines))
    {
        GP_WARN("Failed to create pass for material: vertexShader = %s, fragmentShader = %s, defines = %s",
                vshPath ? vshPath : "", fshPath ? fshPath : "", defines ? defines : "");
        // Two releases are needed: the pass is not yet in the technique's list, while the
        // technique is already in the material's and goes with it.
        pass->release();
        material->release();
        return nullptr;
    }
    technique->_passes.push_back(pass);
    material->_currentTechnique = technique;
    return material;
}

unsigned int Material::getTechniqueCount() const
{
    return static_cast<unsigned int>(_techniques.size());
}

Technique* Material::getTechniqueByIndex(unsigned int index) const
{
    // The index is unsigned, so this one comparison covers the whole range; with no techniques
    // even index 0 is refused.
    if (index >= _techniques.size())
    {
        GP_ERROR("Technique index %u out of range; the material has %u techniques.", index, getTechniqueCount());
        return nullptr;
    }
    return _techniques[index];
}

Technique* Material::getTechnique(const char* id) const
{
    if (!id)
        return nullptr;
    // When ids repeat, the first in the list wins, so setTechnique cannot select a later one;
    // getTechniqueByIndex still reaches it.
    for (Technique* technique : _techniques)
    {
        if (technique->_id == id)
            return technique;
    }
    return nullptr;
}

Technique* Material::getTechnique() const
{
    return _currentTechnique;
}

void Material::setTechnique(const char* id)
{
    // A null or unknown id gives null here, and the current technique stays without any message.
    Technique* technique = getTechnique(id);
    if (technique)
        _currentTechnique = technique;
}

void Material::setNodeBinding(Node* node)
{
    // The node is passed on untested, so a null reaches the base class and every technique as it
    // is.
    RenderState::setNodeBinding(node);
    for (Technique* technique : _techniques)
        technique->setNodeBinding(node);
}

// Copies the base class part first, then each technique in order, handing the same context to
// every step. Each copy gets the new material as its parent, not this one.
Material* Material::clone(NodeCloneContext& context) const
{
    Material* material = new Material();
    RenderState::cloneInto(material, context);
    for (Technique* technique : _techniques)
    {
        Technique* copy = technique->clone(material, context);
        material->_techniques.push_back(copy);
        // The current technique is matched by pointer, not by id, so repeated or empty ids cannot
        // mislead it: if the second of three is current here, the second copy becomes current
        // there.
        if (technique == _currentTechnique)
            material->_currentTechnique = copy;
    }
    return material;
}

}

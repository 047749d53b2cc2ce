#ifndef GAMEPLAY_MATERIAL_H_
#define GAMEPLAY_MATERIAL_H_

#include "graphics/RenderState.h"

#include <string>
#include <vector>

namespace gameplay
{

class Effect;
class NodeCloneContext;
class Pass;
class Properties;
class Technique;

/**
 * How geometry is shaded: one or more techniques (alternative ways of
 * drawing, one of them current), each of one or more passes.
 *
 * To draw with a material, take the current technique and, for each of its
 * passes in order, call Pass::bind, issue the draw call, then Pass::unbind.
 * Parameters and state blocks may sit on the material, a technique or a
 * pass; binding a pass applies them in that order.
 */
class Material : public RenderState
{
    friend class Bundle;
    friend class Technique;
    friend class Terrain;

public:
    /** Extra defines for one pass of a material being loaded; appended after the file's own. */
    typedef std::string (*PassCallback)(Pass* pass, void* cookie);

    /**
     * A material from a ".material" file: its first "material" namespace, or
     * with "path#id" the namespace of that id. One reference for the caller;
     * null, after logging, when the file cannot be read or a pass cannot be
     * made.
     */
    static Material* create(const char* url);

    /** As above; callback may add defines to each pass before its effect is made. */
    static Material* create(const char* url, PassCallback callback, void* cookie);

    /**
     * A material from a "material" namespace already read; the caller keeps
     * and frees materialProperties. Null, after logging, for any other
     * namespace or when a pass cannot be made.
     */
    static Material* create(Properties* materialProperties);
    static Material* create(Properties* materialProperties, PassCallback callback, void* cookie);

    /** Most defines a pass of a material file may have, the callback's included. */
    static const unsigned int MAX_PASS_DEFINES = 64;

    /** Longest defines text of a pass, in characters. */
    static const unsigned int MAX_PASS_DEFINES_LENGTH = 4096;

    /**
     * One technique with one pass drawing with effect (retained), both with
     * empty ids; one reference for the caller. Null, after logging, for a null effect.
     */
    static Material* create(Effect* effect);

    /**
     * One technique with one pass of the shader files (effects are shared
     * through the effect cache). Null, after logging, when the effect cannot be made.
     */
    static Material* create(const char* vshPath, const char* fshPath, const char* defines = nullptr);

    unsigned int getTechniqueCount() const;

    /** Null, after logging, when index is not below the count. */
    Technique* getTechniqueByIndex(unsigned int index) const;

    /** The first technique of that id; null when none. */
    Technique* getTechnique(const char* id) const;

    /** The current technique; null only when there is none. */
    Technique* getTechnique() const;

    /** Makes the technique of that id current; when none has it, the current one stays. */
    void setTechnique(const char* id);

    /** Binds this material, then every technique (and so every pass) to the node. */
    void setNodeBinding(Node* node) override;

    /**
     * A copy with one reference for the caller: own techniques, passes and
     * parameters, shared effects, no vertex attribute bindings, no node.
     */
    Material* clone(NodeCloneContext& context) const;

private:
    Material();
    ~Material() override;

    // create(url, ...) once the url is read: properties is what Properties::create(url) gave (the caller
    // keeps it), null when it failed.
    static Material* createFromUrl(const char* url, Properties* properties, PassCallback callback, void* cookie);

    // The loader's steps; source names the file (or namespace) in messages.
    static Material* create(Properties* materialProperties, PassCallback callback, void* cookie,
                            const std::string& source);
    static void loadRenderState(RenderState* renderState, Properties* properties, const std::string& source);
    static bool loadTechnique(Material* material, Properties* techniqueProperties, PassCallback callback,
                              void* cookie, const std::string& source);
    static bool loadPass(Technique* technique, Properties* passProperties, PassCallback callback, void* cookie,
                         const std::string& source);

    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    Technique* _currentTechnique;
    std::vector<Technique*> _techniques;
};

}

#endif

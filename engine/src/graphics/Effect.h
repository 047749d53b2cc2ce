#ifndef GAMEPLAY_EFFECT_H_
#define GAMEPLAY_EFFECT_H_

#include "math/Matrix.h"
#include "core/Ref.h"
#include "graphics/Texture.h"
#include "graphics/Uniform.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "graphics/gl.h"

#include <map>
#include <string>

namespace gameplay
{

/**
 * A linked GLSL program of one vertex and one fragment shader, with the
 * locations of its active vertex attributes and one Uniform per active
 * uniform.
 *
 * Effects made from files have their "#include" directives expanded and are
 * shared through a cache keyed by both paths and the defines. Defines are one
 * string of items separated by ';'; each item becomes a "#define" line put in
 * front of both stages, after those of the configuration's "graphics"
 * "shaderDefines". The program binds "a_position" to attribute 0, because a
 * compatibility-profile context draws nothing while attribute 0 is off.
 * A shader file that fails to compile leaves its expanded source beside it,
 * under its path plus ".err".
 */
class Effect : public Ref
{
public:
    /** Deepest nesting of "#include" files; deeper nesting (a cycle, usually) fails the effect. */
    static constexpr int MAX_INCLUDE_DEPTH = 32;

    /** Most texture units one sampler-array uniform binds. */
    static constexpr unsigned int MAX_SAMPLER_ARRAY = 32;

    /**
     * The effect of two shader files and defines (null or empty for none),
     * shared through the cache; one reference for the caller. Null, after
     * logging, when a file cannot be read or expanded, or the program does
     * not compile or link.
     */
    static Effect* createFromFile(const char* vshPath, const char* fshPath, const char* defines = nullptr);

    /** Compiles two source strings as they are: no includes, no ".err" file, not cached, empty id. */
    static Effect* createFromSource(const char* vshSource, const char* fshSource, const char* defines = nullptr);

    /** "vertex path;fragment path;defines" for effects made from files; "" otherwise. */
    const char* getId() const;

    /** The location of an active attribute; -1 when the program has none of that name. */
    GLint getVertexAttribute(const char* name) const;

    /**
     * The uniform of that name. An element of an array uniform ("u[2]") is
     * made on first request and kept under its full name. Null when none.
     */
    Uniform* getUniform(const char* name) const;

    /** The index-th uniform in byte-wise name order; null when index is not below the count. */
    Uniform* getUniform(unsigned int index) const;

    /** Uniforms in the map, element uniforms made by getUniform(name) included. */
    unsigned int getUniformCount() const;

    // Each setValue writes to the program currently in use: bind the effect first.
    void setValue(Uniform* uniform, float value);
    void setValue(Uniform* uniform, const float* values, unsigned int count = 1);
    void setValue(Uniform* uniform, int value);
    void setValue(Uniform* uniform, const int* values, unsigned int count = 1);
    void setValue(Uniform* uniform, const Matrix& value);
    void setValue(Uniform* uniform, const Matrix* values, unsigned int count = 1);
    void setValue(Uniform* uniform, const Vector2& value);
    void setValue(Uniform* uniform, const Vector2* values, unsigned int count = 1);
    void setValue(Uniform* uniform, const Vector3& value);
    void setValue(Uniform* uniform, const Vector3* values, unsigned int count = 1);
    void setValue(Uniform* uniform, const Vector4& value);
    void setValue(Uniform* uniform, const Vector4* values, unsigned int count = 1);

    /** Binds the sampler on the uniform's texture unit and points the uniform at that unit. */
    void setValue(Uniform* uniform, Texture::Sampler* sampler);

    /**
     * Binds samplers[i] on unit index + i. A null entry binds no texture on
     * its unit; more than MAX_SAMPLER_ARRAY samplers log and bind the first
     * MAX_SAMPLER_ARRAY.
     */
    void setValue(Uniform* uniform, Texture::Sampler* const* samplers, unsigned int count);

    /** Puts the program in use; this effect becomes the current one. */
    void bind();

    /** The effect bound last (no reference added); null before any bind or once it is destroyed. */
    static Effect* getCurrentEffect();

    /**
     * A number no other effect of this process has had, even one made later
     * at the same address. Whoever caches a Uniform compares it before
     * touching the uniform, which may have died with its effect.
     */
    unsigned int getSerial() const;

private:
    Effect();
    ~Effect() override;

    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // A null path means: no include expansion, no ".err" file, the source stands for the path in messages.
    static Effect* createFromSource(const char* vshPath, const char* vshSource, const char* fshPath,
                                   const char* fshSource, const char* defines);

    // Appends the expansion of source to out; false, after logging, on a faulty directive.
    static bool replaceIncludes(const char* filePath, const char* source, std::string& out, int depth = 0);

    GLuint _program;
    unsigned int _serial;
    std::string _id;
    std::map<std::string, GLint> _vertexAttributes;
    mutable std::map<std::string, Uniform*> _uniforms;
};

}

#endif

#ifndef GAMEPLAY_UNIFORM_H_
#define GAMEPLAY_UNIFORM_H_

#include "graphics/gl.h"

#include <string>

namespace gameplay
{

class Effect;

/**
 * One active uniform of an effect's program: its name, location and GL type,
 * and for a sampler the first texture unit it takes. Only its effect makes
 * and deletes it.
 */
class Uniform
{
    friend class Effect;

public:
    /** The name; for an array the base name without "[0]", for an element uniform the full element name. */
    const char* getName() const;

    /** The GL type (GL_FLOAT_VEC4, GL_FLOAT_MAT4, GL_SAMPLER_2D, ...). */
    GLenum getType() const;

    Effect* getEffect() const;

private:
    Uniform();
    ~Uniform();

    Uniform(const Uniform&) = delete;
    Uniform& operator=(const Uniform&) = delete;

    std::string _name;
    GLint _location;
    GLenum _type;
    // First texture unit of a GL_SAMPLER_2D uniform; 0 for every other type.
    unsigned int _index;
    Effect* _effect;
};

}

#endif

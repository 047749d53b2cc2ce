// One active uniform of an effect.
#include "graphics/Uniform.h"

namespace gameplay
{

Uniform::Uniform() : _location(-1), _type(0), _index(0), _effect(nullptr)
{
}

Uniform::~Uniform()
{
}

const char* Uniform::getName() const
{
    return _name.c_str();
}

GLenum Uniform::getType() const
{
    return _type;
}

Effect* Uniform::getEffect() const
{
    return _effect;
}

}

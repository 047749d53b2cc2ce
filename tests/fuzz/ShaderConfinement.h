#ifndef GAMEPLAY_FUZZ_SHADERCONFINEMENT_H_
#define GAMEPLAY_FUZZ_SHADERCONFINEMENT_H_

// A shader that fails to compile gets an ".err" file written beside it, so
// fuzz targets point every shader key of their input at files of their own
// before loading: "fx.vert" for vertex shaders, "fx.frag" for fragment
// shaders, and "other/fx.frag" is let through as well.
#include "FuzzProperties.h"

#include "core/Properties.h"

#include <cstring>

namespace gameplay
{
namespace fuzz
{

inline void confineShaders(Properties* root)
{
    visitProperties(root, [](Properties* properties, const char* name) {
        const bool vertex = std::strcmp(name, "vertexShader") == 0;
        if (!vertex && std::strcmp(name, "fragmentShader") != 0)
            return;
        const char* value = properties->getString();
        const bool known = value && (std::strcmp(value, "fx.vert") == 0 || std::strcmp(value, "fx.frag") == 0 ||
                                     std::strcmp(value, "other/fx.frag") == 0);
        if (!known)
            properties->setString(nullptr, vertex ? "fx.vert" : "fx.frag");
    });
}

}
}

#endif

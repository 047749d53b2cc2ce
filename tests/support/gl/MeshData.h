#ifndef GAMEPLAY_TEST_MESHDATA_H_
#define GAMEPLAY_TEST_MESHDATA_H_

#include "graphics/Mesh.h"
#include "graphics/gl.h"

#include <vector>

namespace gameplay
{
namespace test
{

/** The floats of a mesh's vertex buffer, read back from GL (the array buffer binding is left at 0). */
inline std::vector<float> vertexData(Mesh* mesh)
{
    std::vector<float> data(static_cast<size_t>(mesh->getVertexCount()) * mesh->getVertexSize() / sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, mesh->getVertexBuffer());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return data;
}

}
}

#endif

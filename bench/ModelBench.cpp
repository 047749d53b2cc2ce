// Drawing 1,000 models that share one material from one camera through
// Model::draw, beside a raw GL loop that issues the same draws with the same
// state changes (program, the material's uniforms, vertex array, index buffer)
// and the same per-draw matrix products, on the same program and buffers.
// Both run on an off-screen context of Mesa's software renderer; the models
// are specks, so the time is the CPU's, not the rasteriser's.

#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/Pass.h"
#include "graphics/RenderState.h"
#include "graphics/Technique.h"
#include "scene/Camera.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "GLContext.h"
#include "GLBenchWorld.h"
#include "SceneEye.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace gameplay;

namespace
{

// Models per iteration, laid out as 25 rows of 40.
const int MODEL_COUNT = 1000;

// A scene of MODEL_COUNT nodes, each with its own model of one shared quad
// mesh (one indexed part) and one shared lit material.
struct ModelWorld
{
    // An early return leaves material null, which ready() reports. The world is a function-local
    // static in readyWorld, shared by both benchmarks and destroyed at process exit. The shared
    // context is first made inside this constructor, so it is destroyed after the world and still
    // exists while the world releases its GL objects.
    ModelWorld()
    {
        if (!bench::startGL())
            return;

        scene = Scene::create("bench");
        test::addEye(scene, 45.0f, 0.5f, 100.0f, Vector3(0.0f, 0.0f, 20.0f), 0.0f);
        scene->setAmbientColor(0.2f, 0.2f, 0.2f);

        // Quads 0.02 wide on a grid with steps of 0.5 cover few pixels and never overlap.
        mesh = Mesh::createQuad(-0.01f, -0.01f, 0.02f, 0.02f);
        const unsigned short indices[4] = {0, 1, 2, 3};
        // An explicit part makes the mesh indexed, matching the glDrawElements call with four
        // 16-bit indices in BM_RawGLDraw.
        mesh->addPart(Mesh::TRIANGLE_STRIP, Mesh::INDEX16, 4)->setIndexData(indices, 0, 4);

        material = Material::create("res/shaders/colored.vert", "res/shaders/colored.frag", "LIGHTING");
        if (!material)
            return;
        // The auto-bound values come from the engine; BM_RawGLDraw computes the same products by
        // hand.
        material->setParameterAutoBinding("u_worldViewProjectionMatrix", RenderState::WORLD_VIEW_PROJECTION_MATRIX);
        material->setParameterAutoBinding("u_inverseTransposeWorldMatrix",
                                          RenderState::INVERSE_TRANSPOSE_WORLD_MATRIX);
        material->setParameterAutoBinding("u_ambientColor", RenderState::SCENE_AMBIENT_COLOR);
        // These three constants are repeated in BM_RawGLDraw; change both places together, or the
        // two loops no longer set equal values.
        material->getParameter("u_diffuseColor")->setValue(Vector4(1.0f, 0.5f, 0.25f, 1.0f));
        material->getParameter("u_lightDirection")->setValue(Vector3(-1.0f, -1.0f, -1.0f));
        material->getParameter("u_lightColor")->setValue(Vector3(0.8f, 0.8f, 0.8f));
        material->getStateBlock()->setDepthTest(true);

        for (int i = 0; i < MODEL_COUNT; ++i)
        {
            Node* node = scene->addNode("model");
            // Column i % 40 and row i / 40: model 41 is at column 1, row 1, so at (-9.5, -5.5).
            // The grid spans x from -10 to 9.5 and y from -6 to 6.
            node->setTranslation(static_cast<float>(i % 40) * 0.5f - 10.0f, static_cast<float>(i / 40) * 0.5f - 6.0f,
                                 0.0f);
            Model* model = Model::create(mesh);
            model->setMaterial(material);
            node->setModel(model);
            // The node keeps the model alive from here on, so the pointers in models are borrowed
            // and valid only as long as the scene.
            model->release();
            models.push_back(model);
            nodes.push_back(node);
        }
    }

    // The checks cover a constructor that returned early. The default state block goes last, after
    // the objects that draw with it.
    ~ModelWorld()
    {
        if (scene)
            scene->release();
        if (material)
            material->release();
        if (mesh)
            mesh->release();
        RenderState::releaseDefaultStateBlock();
    }

    // Creating the material is the last step that can return early, so a non-null material means
    // the whole world was built.
    bool ready() const { return material != nullptr; }

    Scene* scene = nullptr;
    Mesh* mesh = nullptr;
    Material* material = nullptr;
    std::vector<Model*> models;
    std::vector<Node*> nodes;
};

void BM_ModelDraw(benchmark::State& state)
{
    ModelWorld* w = bench::readyWorld<ModelWorld>(state, "no GL context or material");
    if (!w)
        return;
    for (auto _ : state)
    {
        for (Model* model : w->models)
            model->draw();
        // Waits for the queued drawing once per 1,000 draws, in both benchmarks, so that neither
        // leaves work behind for the next iteration.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * MODEL_COUNT);
}
BENCHMARK(BM_ModelDraw)->Unit(benchmark::kMicrosecond);

// The same program, buffers and uniform values, set by hand per draw.
void BM_RawGLDraw(benchmark::State& state)
{
    ModelWorld* w = bench::readyWorld<ModelWorld>(state, "no GL context or material");
    if (!w)
        return;
    Pass* pass = w->material->getTechnique()->getPassByIndex(0);
    // Binding the pass makes its program current, and the query below reads the name back. This
    // relies on unbind() leaving the program in use.
    pass->bind();
    pass->unbind();
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    const GLuint program = static_cast<GLuint>(current);
    // Locations are looked up once, outside the timed loop, so no draw pays for a search by name.
    const GLint wvp = glGetUniformLocation(program, "u_worldViewProjectionMatrix");
    const GLint normalMatrix = glGetUniformLocation(program, "u_inverseTransposeWorldMatrix");
    const GLint ambient = glGetUniformLocation(program, "u_ambientColor");
    const GLint diffuse = glGetUniformLocation(program, "u_diffuseColor");
    const GLint lightDirection = glGetUniformLocation(program, "u_lightDirection");
    const GLint lightColor = glGetUniformLocation(program, "u_lightColor");

    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    // The vertex array records the attribute layout and the vertex buffer bound at each pointer
    // call, so the loop needs only to bind it again.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, w->mesh->getVertexBuffer());
    const GLsizei stride = static_cast<GLsizei>(w->mesh->getVertexSize());
    const GLint position = glGetAttribLocation(program, "a_position");
    const GLint normal = glGetAttribLocation(program, "a_normal");
    glVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(static_cast<GLuint>(position));
    // The normal follows the three position floats, so it starts at byte 12 of each vertex.
    glVertexAttribPointer(static_cast<GLuint>(normal), 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(static_cast<GLuint>(normal));
    glBindVertexArray(0);
    const GLuint indexBuffer = w->mesh->getPart(0)->getIndexBuffer();

    const Matrix& viewProjection = w->scene->getActiveCamera()->getViewProjectionMatrix();
    const Vector3& ambientColor = w->scene->getAmbientColor();
    const Vector4 diffuseColor(1.0f, 0.5f, 0.25f, 1.0f);
    const Vector3 direction(-1.0f, -1.0f, -1.0f);
    const Vector3 color(0.8f, 0.8f, 0.8f);
    // A shared material draws every model with the node it was bound to last.
    Node* bound = w->nodes.back();
    Matrix product;
    Matrix inverseTranspose;
    for (auto _ : state)
    {
        for (int i = 0; i < MODEL_COUNT; ++i)
        {
            glUseProgram(program);
            Matrix::multiply(viewProjection, bound->getWorldMatrix(), &product);
            glUniformMatrix4fv(wvp, 1, GL_FALSE, product.m);
            // Assigned to a local copy first, because invert() and transpose() work in place and
            // must not touch the node's own matrix.
            inverseTranspose = bound->getWorldMatrix();
            inverseTranspose.invert();
            inverseTranspose.transpose();
            glUniformMatrix4fv(normalMatrix, 1, GL_FALSE, inverseTranspose.m);
            glUniform3f(ambient, ambientColor.x, ambientColor.y, ambientColor.z);
            // Passing the address of x relies on the vector's components lying next to each other
            // as floats.
            glUniform4fv(diffuse, 1, &diffuseColor.x);
            glUniform3fv(lightDirection, 1, &direction.x);
            glUniform3fv(lightColor, 1, &color.x);
            glBindVertexArray(vao);
            // The index buffer binding is part of the vertex array's state, so this has to follow
            // glBindVertexArray.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
            glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, nullptr);
            glBindVertexArray(0);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * MODEL_COUNT);
    // The function may be called several times in a run, so it deletes the vertex array it made;
    // the vertex and index buffers belong to the mesh.
    glDeleteVertexArrays(1, &vao);
}
BENCHMARK(BM_RawGLDraw)->Unit(benchmark::kMicrosecond);

}

#ifndef GAMEPLAY_TEST_TERRAINFIXTURE_H_
#define GAMEPLAY_TEST_TERRAINFIXTURE_H_

#include "graphics/PngWriter.h"
#include "math/Quaternion.h"
#include "scene/Camera.h"
#include "scene/HeightField.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Terrain.h"
#include "scene/TerrainPatch.h"

#include "DrawingFixture.h"
#include "TerrainFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/**
 * A running game over a GL context (the default terrain material and its
 * shaders come from the build's resources) with the terrain fixture files in
 * the test's folder. Terrains and nodes made through it are released before
 * the game goes.
 */
class TerrainFixture : public DrawingFixture
{
protected:
    explicit TerrainFixture(unsigned int width = 64, unsigned int height = 64) : DrawingFixture(width, height) {}

    ~TerrainFixture() override
    {
        for (Scene* scene : _scenes)
            scene->release();
        for (Node* node : _nodes)
            node->release();
        for (Terrain* terrain : _terrains)
            terrain->release();
    }

    void SetUp() override
    {
        DrawingFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        definition = TerrainFiles::write(files.path());
    }

    /** The full path of a file in the test's folder. */
    std::string pathOf(const std::string& name) const { return files.path() + name; }

    /** Writes a definition into the test's folder and loads it; null stays null. */
    Terrain* load(const std::string& text, const std::string& name = "test.terrain")
    {
        return keep(Terrain::create(files.write(name, text).c_str()));
    }

    /** A height field of heights(x, z). */
    static HeightField* field(unsigned int columns, unsigned int rows,
                              const std::function<float(unsigned int, unsigned int)>& heights = nullptr)
    {
        HeightField* field = HeightField::create(columns, rows);
        for (unsigned int z = 0; heights && z < rows; ++z)
        {
            for (unsigned int x = 0; x < columns; ++x)
                field->getArray()[z * columns + x] = heights(x, z);
        }
        return field;
    }

    /** Writes a columns by rows PNG height map of zero heights; returns its full path. */
    std::string flatPng(const std::string& name, unsigned int columns, unsigned int rows) const
    {
        const std::vector<unsigned char> black(size_t(columns) * rows * 4, 0);
        const std::string path = pathOf(name);
        gameplay::PngWriter::write(path.c_str(), static_cast<int>(columns), static_cast<int>(rows), black.data());
        return path;
    }

    Terrain* keep(Terrain* terrain)
    {
        if (terrain)
            _terrains.push_back(terrain);
        return terrain;
    }

    /** A node carrying terrain, released by the fixture. */
    Node* nodeWith(Terrain* terrain, const char* id = "ground")
    {
        Node* node = Node::create(id);
        node->setTerrain(terrain);
        _nodes.push_back(node);
        return node;
    }

    /**
     * A scene holding node, seen through camera from a node at eye turned by
     * turn (the camera is released); the fixture releases the scene.
     */
    Scene* view(Node* node, Camera* camera, const Vector3& eye, const Quaternion& turn = Quaternion::identity())
    {
        Scene* scene = Scene::create("terrain");
        _scenes.push_back(scene);
        Node* eyeNode = Node::create("eye");
        eyeNode->setCamera(camera);
        camera->release();
        eyeNode->setTranslation(eye);
        eyeNode->setRotation(turn);
        scene->addNode(eyeNode);
        eyeNode->release();
        scene->setActiveCamera(eyeNode->getCamera());
        scene->addNode(node);
        return scene;
    }

    /** A turn that makes a camera look straight down. */
    static Quaternion lookingDown()
    {
        Quaternion turn;
        Quaternion::createFromAxisAngle(Vector3(1.0f, 0.0f, 0.0f), static_cast<float>(-M_PI / 2.0), &turn);
        return turn;
    }

    std::string definition;

private:
    std::vector<Scene*> _scenes;
    std::vector<Terrain*> _terrains;
    std::vector<Node*> _nodes;
};

/** The fixture with the two-layer definition loaded as terrain. */
class FixtureTerrainTest : public TerrainFixture
{
protected:
    explicit FixtureTerrainTest(unsigned int width = 64, unsigned int height = 64) : TerrainFixture(width, height) {}

    void SetUp() override
    {
        TerrainFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        terrain = keep(Terrain::create(definition.c_str()));
        ASSERT_NE(terrain, nullptr);
    }

    Terrain* terrain = nullptr;
};

}
}

#endif

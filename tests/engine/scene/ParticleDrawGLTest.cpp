#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/PngWriter.h"
#include "graphics/RenderState.h"
#include "math/Rectangle.h"
#include "scene/Camera.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/ParticleEmitter.h"
#include "scene/Scene.h"

#include "DrawingFixture.h"
#include "SceneEye.h"

#include <cmath>
#include <cstdlib>
#include <string>

// Particles on screen: quads in world space through the node's view-projection,
// facing the camera, tested against the depth of what is drawn before them,
// blended as their mode says. Every picture is saved into the build folder.

using gameplay::Camera;
using gameplay::Material;
using gameplay::Mesh;
using gameplay::Model;
using gameplay::Node;
using gameplay::ParticleEmitter;
using gameplay::Rectangle;
using gameplay::RenderState;
using gameplay::Scene;
using gameplay::Vector2;
using gameplay::Vector3;
using gameplay::Vector4;
using gameplay::test::GLContext;

namespace
{

const unsigned int PARTICLE_VIEW = 96;

// A perspective camera at (0, 0, 5) looking down -z, and a node "fire" at
// (1, 0.5, 0) for the particles.
class ParticleDrawTest : public gameplay::test::DrawingFixture
{
protected:
    ParticleDrawTest() : DrawingFixture(PARTICLE_VIEW, PARTICLE_VIEW) {}

    void SetUp() override
    {
        DrawingFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        scene = Scene::create("particles");
        gameplay::test::addEye(scene, 60.0f, 1.0f, 20.0f, Vector3(0.0f, 0.0f, 5.0f), 0.0f);
        fire = scene->addNode("fire");
        fire->setTranslation(1.0f, 0.5f, 0.0f);
    }

    void TearDown() override
    {
        if (scene)
            scene->release();
        if (emitter)
            emitter->release();
    }

    // A picture of width x 1 pixels with the given RGBA colours, left to right.
    std::string picture(const std::string& name, const std::vector<unsigned char>& rgba)
    {
        const std::string path = files.path() + name;
        EXPECT_TRUE(gameplay::PngWriter::write(path.c_str(), static_cast<int>(rgba.size() / 4), 1, rgba.data()));
        return path;
    }

    // One particle of size 1 that stays at the node, on the texture's frames.
    void makeEmitter(const std::string& texture, ParticleEmitter::TextureBlending blending, const Vector4& color)
    {
        emitter = ParticleEmitter::create(texture.c_str(), blending, 10);
        ASSERT_NE(emitter, nullptr);
        emitter->setVelocity(Vector3::zero(), Vector3::zero());
        emitter->setColor(color, Vector4::zero(), color, Vector4::zero());
        emitter->setEnergy(100000, 100000);
        fire->setParticleEmitter(emitter);
    }

    // An opaque blue square of side 3 around (1, 0.5) at depth z, drawn with depth testing.
    void drawSquareAt(float z)
    {
        Mesh* mesh = Mesh::createQuad(-1.5f, -1.5f, 3.0f, 3.0f);
        Model* model = Model::create(mesh);
        mesh->release();
        Material* material = Material::create("res/shaders/colored.vert", "res/shaders/colored.frag", nullptr);
        ASSERT_NE(material, nullptr);
        material->setParameterAutoBinding("u_worldViewProjectionMatrix", RenderState::WORLD_VIEW_PROJECTION_MATRIX);
        material->getParameter("u_diffuseColor")->setValue(Vector4(0.0f, 0.0f, 1.0f, 1.0f));
        material->getStateBlock()->setDepthTest(true);
        model->setMaterial(material);
        material->release();
        Node* square = scene->addNode("square");
        square->setTranslation(1.0f, 0.5f, z);
        square->setModel(model);
        model->release();
        model->draw();
        scene->removeNode(square);
    }

    void clear() { game->clear(gameplay::Game::CLEAR_COLOR_DEPTH, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0); }

    // The pixel where a world point lands.
    GLContext::Pixel pixelOf(const Vector3& world) const
    {
        Vector2 screen;
        scene->getActiveCamera()->project(Rectangle(0, 0, PARTICLE_VIEW, PARTICLE_VIEW), world, &screen);
        return at(static_cast<unsigned int>(std::lround(screen.x)), static_cast<unsigned int>(std::lround(screen.y)));
    }

    static bool near(const GLContext::Pixel& p, int r, int g, int b, int tolerance = 12)
    {
        return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
    }

    Scene* scene = nullptr;
    Node* fire = nullptr;
    ParticleEmitter* emitter = nullptr;
};

const Vector3 CENTRE(1.0f, 0.5f, 0.0f);

// The sheet is filtered linearly, so away from a texel's centre the other
// frame's colour bleeds in a little: the tolerance allows for it.
TEST_F(ParticleDrawTest, AParticleShowsItsFramesAtItsProjectedPlace)
{
    const int bleed = 40;
    makeEmitter(picture("redgreen.png", {255, 0, 0, 255, 0, 255, 0, 255}), ParticleEmitter::BLEND_TRANSPARENT,
                Vector4::one());
    emitter->setSpriteFrameCoords(2, 1, 1);
    emitter->setSpriteAnimated(true);
    emitter->setSpriteLooped(true);
    emitter->setSpriteFrameDuration(100);
    emitter->emitOnce(1);

    clear();
    EXPECT_EQ(emitter->draw(), 1u);
    const std::string first = savePicture("ParticleDraw_red");
    EXPECT_TRUE(near(pixelOf(CENTRE), 255, 0, 0, bleed)) << pixelOf(CENTRE) << first;
    // The quad is one unit wide: a point 0.3 from its centre is on it, one 0.7 away is not.
    EXPECT_TRUE(near(pixelOf(CENTRE + Vector3(0.0f, 0.3f, 0.0f)), 255, 0, 0, bleed)) << first;
    EXPECT_TRUE(near(pixelOf(CENTRE + Vector3(0.7f, 0.0f, 0.0f)), 0, 0, 0)) << first;
    EXPECT_TRUE(near(pixelOf(CENTRE + Vector3(0.0f, -0.7f, 0.0f)), 0, 0, 0)) << first;
    EXPECT_TRUE(near(pixelOf(Vector3::zero()), 0, 0, 0)) << first;

    emitter->update(100.0f);
    clear();
    EXPECT_EQ(emitter->draw(), 1u);
    const std::string second = savePicture("ParticleDraw_green");
    EXPECT_TRUE(near(pixelOf(CENTRE), 0, 255, 0, bleed)) << pixelOf(CENTRE) << second;
}

TEST_F(ParticleDrawTest, WhatIsDrawnInFrontHidesAParticleAndWhatIsBehindDoesNot)
{
    makeEmitter(picture("red.png", {255, 0, 0, 255}), ParticleEmitter::BLEND_TRANSPARENT, Vector4::one());
    emitter->emitOnce(1);

    clear();
    drawSquareAt(1.0f);
    emitter->draw();
    const std::string hidden = savePicture("ParticleDraw_hidden");
    EXPECT_TRUE(near(pixelOf(CENTRE), 0, 0, 255)) << pixelOf(CENTRE) << hidden;

    clear();
    drawSquareAt(-1.0f);
    emitter->draw();
    const std::string shown = savePicture("ParticleDraw_shown");
    EXPECT_TRUE(near(pixelOf(CENTRE), 255, 0, 0)) << pixelOf(CENTRE) << shown;
    // The square shows around the particle.
    EXPECT_TRUE(near(pixelOf(CENTRE + Vector3(0.0f, 0.9f, -1.0f)), 0, 0, 255)) << shown;
}

TEST_F(ParticleDrawTest, AdditiveParticlesAddUp)
{
    const Vector4 grey(0.3f, 0.3f, 0.3f, 1.0f);
    makeEmitter(picture("white.png", {255, 255, 255, 255}), ParticleEmitter::BLEND_ADDITIVE, grey);
    emitter->emitOnce(1);
    clear();
    emitter->draw();
    const std::string one = savePicture("ParticleDraw_additive_one");
    EXPECT_TRUE(near(pixelOf(CENTRE), 77, 77, 77, 3)) << pixelOf(CENTRE) << one;

    emitter->emitOnce(1);
    clear();
    emitter->draw();
    const std::string two = savePicture("ParticleDraw_additive_two");
    EXPECT_TRUE(near(pixelOf(CENTRE), 153, 153, 153, 3)) << pixelOf(CENTRE) << two;

    // Transparent blending would show the last one only.
    emitter->setTextureBlending(ParticleEmitter::BLEND_TRANSPARENT);
    clear();
    emitter->draw();
    EXPECT_TRUE(near(pixelOf(CENTRE), 77, 77, 77, 3)) << pixelOf(CENTRE) << savePicture("ParticleDraw_transparent");
}

}

/*
 * Builds a tube skinned to two joints, draws it with the skinned material and checks both the
 * palette uniforms and the pixels. The fixture's SetUp makes scene, camera, joints, skin and model
 * in that order; the tests then move the joints and either bind the pass by hand or render a
 * picture. Joint transforms reach the shader through the skin's matrix palette, which is uploaded
 * when the pass is bound. The tube's shape, the joints' places and the sampled points depend on
 * each other: the bend lies at z = 1, where the upper joint stands.
 */
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"
#include "math/Rectangle.h"
#include "math/Vector4.h"
#include "scene/Camera.h"
#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "DrawingFixture.h"
#include "LogCapture.h"

#include <cmath>
#include <string>
#include <vector>

// Skinned drawing: the MATRIX_PALETTE auto-binding uploads the skin's rows,
// and the skinned material of res/ bends a tube as its upper joint's
// animation plays.

using gameplay::Camera;
using gameplay::Joint;
using gameplay::Material;
using gameplay::Matrix;
using gameplay::Mesh;
using gameplay::MeshPart;
using gameplay::MeshSkin;
using gameplay::Model;
using gameplay::Node;
using gameplay::Pass;
using gameplay::Rectangle;
using gameplay::Scene;
using gameplay::Vector2;
using gameplay::Vector3;
using gameplay::Vector4;
using gameplay::VertexFormat;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;

namespace
{

const float TUBE_RADIUS = 0.25f;
const float TUBE_LENGTH = 2.0f;

/**
 * A tube along +z from 0 to TUBE_LENGTH: POSITION, NORMAL and two blend
 * weights and indices per vertex (the shader takes the missing two as 0).
 * The lower half follows joint 0, the upper joint 1, the middle ring both.
 */
Mesh* createTubeMesh()
{
    // Nine rings over a length of 2 stand 0.25 apart, so ring 4 falls exactly on z = 1, the
    // joint's height. With an even number of rings none would lie there to share both joints.
    const int sides = 16;
    const int rings = 9;
    std::vector<float> vertices;
    for (int ring = 0; ring < rings; ++ring)
    {
        const float z = TUBE_LENGTH * static_cast<float>(ring) / static_cast<float>(rings - 1);
        // The exact comparison with 1 works because ring 4 gives 2 * 4 / 8, which a float holds
        // without rounding.
        const float upper = z < 1.0f ? 0.0f : (z > 1.0f ? 1.0f : 0.5f);
        // Runs to sides inclusive: each ring has 17 vertices, the last at the place of the first,
        // so that the index a + 1 below stays in its ring for side 15.
        for (int side = 0; side <= sides; ++side)
        {
            const double angle = 2.0 * M_PI * side / sides;
            const float c = static_cast<float>(std::cos(angle));
            const float s = static_cast<float>(std::sin(angle));
            // Ten floats in the order of the elements below: position, outward unit normal, two
            // weights that sum to 1, and the joint indices 0 and 1.
            vertices.insert(vertices.end(), {TUBE_RADIUS * c, TUBE_RADIUS * s, z, c, s, 0.0f, 1.0f - upper, upper,
                                             0.0f, 1.0f});
        }
    }
    std::vector<unsigned short> indices;
    for (int ring = 0; ring + 1 < rings; ++ring)
    {
        for (int side = 0; side < sides; ++side)
        {
            // a and b are neighbours on one ring, d and c stand above them on the next. Ring 1,
            // side 2 gives a = 19, b = 20, c = 37, d = 36. Both triangles wind counter-clockwise
            // seen from outside.
            const unsigned short a = static_cast<unsigned short>(ring * (sides + 1) + side);
            const unsigned short b = static_cast<unsigned short>(a + 1);
            const unsigned short c = static_cast<unsigned short>(b + sides + 1);
            const unsigned short d = static_cast<unsigned short>(a + sides + 1);
            indices.insert(indices.end(), {a, b, c, a, c, d});
        }
    }
    const VertexFormat::Element elements[] = {
        VertexFormat::Element(VertexFormat::POSITION, 3), VertexFormat::Element(VertexFormat::NORMAL, 3),
        VertexFormat::Element(VertexFormat::BLENDWEIGHTS, 2), VertexFormat::Element(VertexFormat::BLENDINDICES, 2)};
    // 9 rings of 17 make 153 vertices, well within 16-bit indices. The 10 is the element sizes'
    // sum, 3 + 3 + 2 + 2, and has to change with them.
    const unsigned int vertexCount = static_cast<unsigned int>(vertices.size() / 10);
    Mesh* mesh = Mesh::createMesh(VertexFormat(elements, 4), vertexCount);
    mesh->setVertexData(vertices.data());
    const unsigned int indexCount = static_cast<unsigned int>(indices.size());
    mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX16, indexCount)->setIndexData(indices.data(), 0, indexCount);
    // The farthest vertices, on the end rings, are sqrt(1 + 0.25 * 0.25), about 1.03, from the
    // centre, so 1.1 holds them all. The centre is also the bend's pivot, so the turned end stays
    // inside.
    mesh->setBoundingSphere(gameplay::BoundingSphere(Vector3(0.0f, 0.0f, 1.0f), 1.1f));
    return mesh;
}

// The clear colour of render() in bytes: 0.2 * 255 = 51. The two have to change together.
const GLContext::Pixel BACKGROUND{0, 0, 51, 255};

// The tube on its node in a scene, seen from -y (x to the right, z up); its
// two joints stand in a skeleton of their own beside it: the lower at the
// origin, the upper one unit up.
class SkinnedModelTest : public gameplay::test::DrawingFixture
{
protected:
    SkinnedModelTest() : DrawingFixture(96, 96) {}

    void SetUp() override
    {
        DrawingFixture::SetUp();
        // A skip or a failed assertion in the base SetUp returns only from that function, so it
        // has to be asked for here before anything uses GL.
        if (IsSkipped() || HasFatalFailure())
            return;

        scene = Scene::create("tube");
        scene->setAmbientColor(0.3f, 0.3f, 0.3f);
        Node* eye = scene->addNode("eye");
        Camera* camera = Camera::createPerspective(45.0f, 1.0f, 1.0f, 20.0f);
        eye->setCamera(camera);
        scene->setActiveCamera(camera);
        camera->release();
        eye->setTranslation(0.0f, -7.0f, 1.0f);
        // A camera looks along its own -z; the quarter turn about x points it along +y at the tube
        // and makes +z its up direction.
        eye->rotateX(static_cast<float>(M_PI / 2));

        lower = Joint::create("lower");
        upper = Joint::create("upper");
        lower->addChild(upper);
        upper->setTranslation(0.0f, 0.0f, 1.0f);
        Matrix down;
        Matrix::createTranslation(0.0f, 0.0f, -1.0f, &down);
        // Undoes the upper joint's unit of height, so the unbent pose leaves vertices in place: z
        // = 1.75 becomes 0.75 relative to the joint, is rotated there and is moved back up by 1.
        upper->setInverseBindPose(down);

        MeshSkin* skin = new MeshSkin();
        skin->setJointCount(2);
        // The positions 0 and 1 are what the vertices' blend indices refer to.
        skin->setJoint(lower, 0);
        skin->setJoint(upper, 1);
        skin->setRootJoint(lower);
        Mesh* mesh = createTubeMesh();
        Model* model = Model::create(mesh);
        mesh->release();
        model->assignSkin(skin);
        LogCapture log;
        ASSERT_NE(model->setMaterial("res/Skinned.material"), nullptr) << log.text();
        EXPECT_EQ(log.text(), "");
        // Lit from the eye's side.
        model->getMaterial()->getParameter("u_lightDirection")->setValue(Vector3(0.0f, 1.0f, 0.0f));
        tube = scene->addNode("tube");
        tube->setModel(model);
        model->release();
    }

    // Runs even when SetUp stopped early, hence the null checks. The joints are not part of the
    // scene, so the fixture gives up its own references to them.
    void TearDown() override
    {
        if (scene)
            scene->release();
        if (upper)
            upper->release();
        if (lower)
            lower->release();
    }

    void render()
    {
        game->clear(gameplay::Game::CLEAR_COLOR_DEPTH, 0.0f, 0.0f, 0.2f, 1.0f, 1.0f, 0);
        tube->getModel()->draw();
    }

    // The rectangle has to match the 96 x 96 target of the constructor, or the point lands on
    // another pixel.
    GLContext::Pixel pixelAt(const Vector3& world) const
    {
        Vector2 screen;
        scene->getActiveCamera()->project(Rectangle(0, 0, 96, 96), world, &screen);
        return at(static_cast<unsigned int>(std::lround(screen.x)), static_cast<unsigned int>(std::lround(screen.y)));
    }

    // The palette rows as the program holds them.
    static std::vector<float> uploadedRows(unsigned int count)
    {
        // Reads whichever program is current, so a pass must have been bound before the call.
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        std::vector<float> values;
        for (unsigned int i = 0; i < count; ++i)
        {
            const std::string name = "u_matrixPalette[" + std::to_string(i) + "]";
            // A row GL cannot read, such as one whose name has no location, keeps these values and
            // shows up as a mismatch.
            float row[4] = {-99.0f, -99.0f, -99.0f, -99.0f};
            glGetUniformfv(static_cast<GLuint>(program),
                           glGetUniformLocation(static_cast<GLuint>(program), name.c_str()), row);
            values.insert(values.end(), row, row + 4);
        }
        return values;
    }

    static std::vector<float> rows(const Vector4* palette, unsigned int count)
    {
        std::vector<float> values;
        for (unsigned int i = 0; i < count; ++i)
            values.insert(values.end(), {palette[i].x, palette[i].y, palette[i].z, palette[i].w});
        return values;
    }

    Pass* pass() const { return tube->getModel()->getMaterial()->getTechnique()->getPassByIndex(0); }

    Scene* scene = nullptr;
    Node* tube = nullptr;
    Joint* lower = nullptr;
    Joint* upper = nullptr;
};

}

TEST_F(SkinnedModelTest, MatrixPaletteUploadsTheSkinsRowsAtEveryBind)
{
    MeshSkin* skin = tube->getModel()->getSkin();
    upper->rotateY(0.5f);
    LogCapture log;
    pass()->bind();
    // Each joint takes three rows of four floats, so two joints make 6 rows.
    EXPECT_EQ(uploadedRows(6), rows(skin->getMatrixPalette(), 6));
    pass()->unbind();

    lower->setTranslation(0.0f, 0.0f, 2.0f);
    pass()->bind();
    EXPECT_EQ(uploadedRows(6), rows(skin->getMatrixPalette(), 6));
    // Index 11 is the fourth value of the third row, joint 0's z translation. The comparison above
    // takes its expected rows from the skin itself; this one checks against a number known
    // beforehand.
    EXPECT_EQ(uploadedRows(3)[11], 2.0f) << "the lower joint's move";
    pass()->unbind();
    EXPECT_EQ(log.text(), "");

    // Without a skin the count is 0: nothing is uploaded, the rows stay.
    const std::vector<float> before = uploadedRows(6);
    tube->getModel()->assignSkin(nullptr);
    pass()->bind();
    EXPECT_EQ(uploadedRows(6), before);
    pass()->unbind();
    EXPECT_EQ(log.text(), "");
}

TEST_F(SkinnedModelTest, TheTubeBendsWithItsUpperJointsAnimation)
{
    // The quarter turn about the joint at z = 1 carries oldTop, 0.75 above it, to side, 0.75 along
    // +x. bottom follows the lower joint and stays covered in both pictures.
    const Vector3 oldTop(0.0f, 0.0f, 1.75f);
    const Vector3 side(0.75f, 0.0f, 1.0f);
    const Vector3 bottom(0.0f, 0.0f, 0.25f);

    render();
    const std::string straight = savePicture("SkinnedModel_tube_straight");
    EXPECT_NE(pixelAt(oldTop), BACKGROUND) << straight;
    EXPECT_NE(pixelAt(bottom), BACKGROUND) << straight;
    EXPECT_EQ(pixelAt(side), BACKGROUND) << straight;

    // A quarter turn about y takes +z to +x; played to its end by the frames.
    float from[] = {0.0f, 0.0f, 0.0f, 1.0f};
    // A quaternion as x, y, z, w: for 90 degrees about y, sin 45 and cos 45, both sqrt(0.5).
    float to[] = {0.0f, static_cast<float>(std::sqrt(0.5)), 0.0f, static_cast<float>(std::sqrt(0.5))};
    gameplay::Animation* bend =
        upper->createAnimationFromTo("bend", gameplay::Transform::ANIMATE_ROTATE, from, to, gameplay::Curve::LINEAR, 500);
    ASSERT_NE(bend, nullptr);
    bend->play();
    frame();
    // The two steps add up to 600, past the animation's 500; after one of them the turn would be
    // unfinished and the sampled points would not fit.
    frame(300);
    frame(300);
    EXPECT_FALSE(bend->getClip()->isPlaying());
    render();
    const std::string bent = savePicture("SkinnedModel_tube_bent");
    EXPECT_EQ(pixelAt(oldTop), BACKGROUND) << bent;
    EXPECT_NE(pixelAt(bottom), BACKGROUND) << bent;
    EXPECT_NE(pixelAt(side), BACKGROUND) << bent;
}

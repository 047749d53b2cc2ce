/*
 * Sprites are added to a batch between start and finish, and most tests read the collected
 * vertices and indices from its mesh batch before anything is drawn. That makes corner order,
 * texture coordinates, rotation and clipping comparable as numbers. Other tests check capacity,
 * the references held on the shared effect, and which textures and effects creation refuses. The
 * last one draws to the framebuffer and reads pixels back, to confirm that the numbers put the
 * picture the right way up.
 */
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/MeshBatch.h"
#include "graphics/Pass.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Technique.h"
#include "graphics/Texture.h"

#include "DrawingFixture.h"
#include "LogCapture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using gameplay::Effect;
using gameplay::Rectangle;
using gameplay::SpriteBatch;
using gameplay::Texture;
using gameplay::Vector2;
using gameplay::Vector4;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

// Position and texture coordinates of one vertex; colour is checked separately.
struct Corner
{
    float x, y, u, v;

    // Positions allow a larger error than texture coordinates because they are in pixels, where
    // rounding errors are larger. Rotation needs the slack: the cosine of a float quarter turn is
    // not exactly 0.
    bool operator==(const Corner& o) const
    {
        return std::fabs(x - o.x) < 1e-4f && std::fabs(y - o.y) < 1e-4f && std::fabs(u - o.u) < 1e-6f &&
               std::fabs(v - o.v) < 1e-6f;
    }
};

// GoogleTest finds this operator by the argument's type and uses it to print the corners of a
// failed comparison.
std::ostream& operator<<(std::ostream& out, const Corner& c)
{
    return out << "(" << c.x << ", " << c.y << " | " << c.u << ", " << c.v << ")";
}

using Corners = std::vector<Corner>;

class SpriteBatchTest : public gameplay::test::DrawingFixture
{
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before GL is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Width and height differ, so mixing them up changes the texture coordinates the tests
        // expect.
        texture = Texture::create(Texture::RGBA, 256, 128, nullptr);
        ASSERT_NE(texture, nullptr);
    }

    void TearDown() override
    {
        // Still null when SetUp returned early, as TearDown runs in that case too.
        if (texture)
            texture->release();
    }

    // A null texture stands for the fixture's own, so a test that wants to pass null has to call
    // SpriteBatch::create itself. The caller owns the result.
    std::unique_ptr<SpriteBatch> make(Texture* t = nullptr, Effect* effect = nullptr, unsigned int capacity = 0)
    {
        return std::unique_ptr<SpriteBatch>(SpriteBatch::create(t ? t : texture, effect, capacity));
    }

    static Corners corners(const SpriteBatch& batch)
    {
        // The mesh batch hands out untyped vertex memory; reading it this way holds only while the
        // batch fills it with QuadVertex.
        const auto* v = reinterpret_cast<const SpriteBatch::QuadVertex*>(batch.getMeshBatch()->getVertices());
        Corners out;
        for (unsigned int i = 0; i < batch.getMeshBatch()->getVertexCount(); ++i)
            out.push_back({v[i].x, v[i].y, v[i].u, v[i].v});
        return out;
    }

    Texture* texture = nullptr;
};

TEST_F(SpriteBatchTest, RectanglesInTexturePixelsMapWithVOneAtTheTop)
{
    std::unique_ptr<SpriteBatch> batch = make();
    ASSERT_NE(batch, nullptr);
    batch->start();
    // The source covers 64 of 256 texels across and 32 of 128 down, measured from the top: u runs
    // from 0 to 0.25 and v from 1 down to 1 - 0.25 = 0.75. The corners come out top left, bottom
    // left, top right, bottom right, the order a triangle strip needs.
    batch->draw(Rectangle(10, 20, 32, 16), Rectangle(0, 0, 64, 32), Vector4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(corners(*batch), (Corners{{10, 20, 0, 1}, {10, 36, 0, 0.75f}, {42, 20, 0.25f, 1}, {42, 36, 0.25f, 0.75f}}));
    const auto* v = reinterpret_cast<const SpriteBatch::QuadVertex*>(batch->getMeshBatch()->getVertices());
    EXPECT_EQ(v[3].z, 0.0f);
    EXPECT_EQ(v[3].r, 0.1f);
    EXPECT_EQ(v[3].a, 0.4f);
}

TEST_F(SpriteBatchTest, QuadsJoinIntoOneStrip)
{
    std::unique_ptr<SpriteBatch> batch = make();
    batch->start();
    batch->draw(0, 0, 10, 10, 0, 1, 1, 0, Vector4::one());
    // The final true makes (100, 50) the centre, so the 20 x 10 quad starts at (100 - 10, 50 - 5)
    // = (90, 45).
    batch->draw(100, 50, 0, 20, 10, 0, 1, 1, 0, Vector4::one(), true);
    const gameplay::MeshBatch* mesh = batch->getMeshBatch();
    EXPECT_EQ(mesh->getVertexCount(), 8u);
    // Repeating 3 and 4 joins the quads: the triangles 2-3-3, 3-3-4, 3-4-4 and 4-4-5 have no area
    // and draw nothing. That makes 4 + 2 + 4 = 10 indices for 8 vertices.
    EXPECT_EQ(std::vector<unsigned short>(mesh->getIndices(), mesh->getIndices() + mesh->getIndexCount()),
              (std::vector<unsigned short>{0, 1, 2, 3, 3, 4, 4, 5, 6, 7}));
    // The second quad was placed by its centre.
    EXPECT_EQ(corners(*batch)[4], (Corner{90, 45, 0, 1}));
}

TEST_F(SpriteBatchTest, RotatedFormsMirrorVAtAngleZero)
{
    std::unique_ptr<SpriteBatch> batch = make();
    batch->start();
    // v1 = 0.9 lands at y = 20 + 40 = 60 and v2 = 0.2 at y = 20, the reverse of the unrotated
    // form.
    batch->draw(10, 20, 0, 30, 40, 0.1f, 0.9f, 0.6f, 0.2f, Vector4::one(), Vector2(0.5f, 0.5f), 0.0f);
    // The same corners as the plain quad, with v1 at the bottom.
    EXPECT_EQ(corners(*batch),
              (Corners{{10, 60, 0.1f, 0.9f}, {10, 20, 0.1f, 0.2f}, {40, 60, 0.6f, 0.9f}, {40, 20, 0.6f, 0.2f}}));

    // Starting again empties the batch, so the corner indices below count from the second quad.
    batch->start();
    batch->draw(0, 0, 0, 10, 10, 0, 1, 1, 0, Vector4::one(), Vector2(0, 0), static_cast<float>(M_PI / 2));
    // A quarter turn counter-clockwise about the top-left corner.
    const Corners turned = corners(*batch);
    // Corner 1 is the pivot and stays where it is. Corner 3 lies at (10, 0) without rotation, and
    // the quarter turn takes it to (0, 10).
    EXPECT_EQ(turned[1], (Corner{0, 0, 0, 0}));
    EXPECT_EQ(turned[3], (Corner{0, 10, 1, 0}));
}

TEST_F(SpriteBatchTest, ClippingCutsPositionsAndTextureCoordinatesAlike)
{
    // The last eight values are the quad after clipping; they are not compared when the quad is
    // dropped.
    struct Row
    {
        const char* name;
        Rectangle quad;
        Rectangle clip;
        bool kept;
        float x, y, width, height, u1, v1, u2, v2;
    };
    // A cut moves the texture edge by the same share as the position. In "left half cut" 50 of 100
    // pixels go, so u1 moves from 0 to 0.5 and the width becomes 50. A quad that only touches the
    // clip's edge is kept with width 0, while one wholly outside is dropped.
    const Row rows[] = {
        {"inside", {10, 10, 20, 20}, {0, 0, 100, 100}, true, 10, 10, 20, 20, 0, 1, 1, 0},
        {"left half cut", {0, 0, 100, 10}, {50, 0, 150, 100}, true, 50, 0, 50, 10, 0.5f, 1, 1, 0},
        {"top and bottom cut", {0, 0, 10, 100}, {0, 25, 10, 50}, true, 0, 25, 10, 50, 0, 0.75f, 1, 0.25f},
        {"right edge cut", {0, 0, 100, 10}, {0, 0, 25, 10}, true, 0, 0, 25, 10, 0, 1, 0.25f, 0},
        {"wholly left", {0, 0, 10, 10}, {20, 0, 10, 10}, false, 0, 0, 10, 10, 0, 1, 1, 0},
        {"touching the left edge", {0, 0, 20, 10}, {20, 0, 10, 10}, true, 20, 0, 0, 10, 1, 1, 1, 0},
        // Emptied by the left edge of an inverted clip: the right edge has no width left to share.
        {"emptied quad", {0, 0, 100, 10}, {100, 0, -10, 10}, true, 100, 0, -10, 10, 1, 1, 1, 0},
        {"emptied quad, vertical", {0, 0, 10, 100}, {0, 100, 10, -10}, true, 0, 100, 10, -10, 0, 0, 1, 0},
    };
    for (const Row& row : rows)
    {
        // Copies are needed because clipQuad changes its arguments in place.
        float x = row.quad.x, y = row.quad.y, w = row.quad.width, h = row.quad.height;
        float u1 = 0, v1 = 1, u2 = 1, v2 = 0;
        EXPECT_EQ(SpriteBatch::clipQuad(row.clip, x, y, w, h, u1, v1, u2, v2), row.kept) << row.name;
        if (!row.kept)
            continue;
        const float got[] = {x, y, w, h, u1, v1, u2, v2};
        const float want[] = {row.x, row.y, row.width, row.height, row.u1, row.v1, row.u2, row.v2};
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-5f) << row.name << ", value " << i;
    }

    // The clipped draw forms add nothing for a dropped quad and the cut quad otherwise.
    std::unique_ptr<SpriteBatch> batch = make();
    batch->start();
    batch->draw(0, 0, 10, 10, 0, 1, 1, 0, Vector4::one(), Rectangle(20, 0, 10, 10));
    EXPECT_EQ(batch->getMeshBatch()->getVertexCount(), 0u);
    // The dropped quad added no vertices, so corner 0 belongs to this one.
    batch->draw(0, 0, 100, 10, 0, 1, 1, 0, Vector4::one(), Rectangle(50, 0, 150, 100));
    EXPECT_EQ(corners(*batch)[0], (Corner{50, 0, 0.5f, 1}));
}

TEST_F(SpriteBatchTest, InitialCapacityDefaultsTo128Sprites)
{
    std::unique_ptr<SpriteBatch> batch = make();
    // make passes capacity 0, which selects the default. The 130 vertices below are 128 + 2, as
    // many as a strip of 128 triangles has.
    EXPECT_EQ(batch->getMeshBatch()->getCapacity(), 128u);
    EXPECT_EQ(batch->getMeshBatch()->getVertexCapacity(), 130u);
    EXPECT_EQ(make(nullptr, nullptr, 7)->getMeshBatch()->getCapacity(), 7u);
}

TEST_F(SpriteBatchTest, DefaultBatchesHoldTheCachedSpriteEffectEachForThemselves)
{
    // Another holder of the cached effect, as a material file naming the sprite shaders would be.
    Effect* other = Effect::createFromFile("res/shaders/sprite.vert", "res/shaders/sprite.frag");
    ASSERT_NE(other, nullptr);
    // The count is taken while no batch is alive, so it is the value to come back to after each
    // scope.
    const unsigned int alone = other->getRefCount();
    {
        std::unique_ptr<SpriteBatch> a = make();
        std::unique_ptr<SpriteBatch> b = make();
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Equal pointers show that the batch took the cached effect and did not compile its own.
        EXPECT_EQ(a->getMaterial()->getTechnique()->getPassByIndex(0)->getEffect(), other);
        EXPECT_EQ(b->getMaterial()->getTechnique()->getPassByIndex(0)->getEffect(), other);
    }
    // Both batches are gone by now and each has given back just what it took. One release too many
    // would take the effect away from the holder here.
    EXPECT_EQ(other->getRefCount(), alone);
    {
        std::unique_ptr<SpriteBatch> c = make();
        EXPECT_EQ(c->getMaterial()->getTechnique()->getPassByIndex(0)->getEffect(), other);
    }
    EXPECT_EQ(other->getRefCount(), alone);
    other->release();
}

TEST_F(SpriteBatchTest, CreationRefusesTexturesWithoutAreaAndEffectsWithoutSampler)
{
    GLuint handle = 0;
    glGenTextures(1, &handle);
    // Wrapping an existing GL handle allows a width of 0 without uploading an image.
    Texture* flat = Texture::create(handle, 0, 16, Texture::RGBA);
    Effect* noSampler = Effect::createFromSource(
        "attribute vec3 a_position;\nuniform mat4 u_projectionMatrix;\n"
        "void main() { gl_Position = u_projectionMatrix * vec4(a_position, 1.0); }\n",
        "void main() { gl_FragColor = vec4(1.0); }\n");
    ASSERT_NE(noSampler, nullptr);

    // Opened after the effect is compiled, so the list below holds messages from the three refused
    // creations only.
    LogCapture log;
    EXPECT_EQ(make(flat), nullptr);
    EXPECT_EQ(make(nullptr, noSampler), nullptr);
    // Called directly because make would put the fixture's texture in place of null. The cast
    // gives the null a type, so that the texture overload is chosen.
    EXPECT_EQ(SpriteBatch::create(static_cast<Texture*>(nullptr)), nullptr);
    EXPECT_EQ(log.errors(), (Strings{"create -- Texture has no area (0 x 16).",
                                     "create -- No uniform of type GL_SAMPLER_2D found in sprite effect.",
                                     "create -- Texture must not be null."}));
    // The refused batch must not keep a reference to the effect; the one left is the test's own.
    EXPECT_EQ(noSampler->getRefCount(), 1u);
    flat->release();
    noSampler->release();
}

TEST_F(SpriteBatchTest, TwoColourSpriteLandsInTopLeftPixels)
{
    // Picture rows are stored bottom first: the top row red, the bottom row green.
    unsigned char texels[] = {0, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    Texture* twoColour = Texture::create(Texture::RGBA, 2, 2, texels);
    ASSERT_NE(twoColour, nullptr);
    std::unique_ptr<SpriteBatch> batch = make(twoColour);
    // Released before drawing on purpose: from here on the batch has to keep the texture alive
    // itself.
    twoColour->release();
    ASSERT_NE(batch, nullptr);
    // Without filtering between texels the border of red and green stays sharp, and the sampled
    // pixels have exact colours.
    batch->getSampler()->setFilterMode(Texture::NEAREST, Texture::NEAREST);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    batch->start();
    batch->draw(Rectangle(8, 16, 32, 16), Rectangle(0, 0, 2, 2));
    batch->finish();
    const std::string picture = savePicture("SpriteBatch_twoColour");

    const GLContext::Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};
    // The sprite covers x 8 to 40 and y 16 to 32, with the colours meeting at y = 24. So y = 20
    // falls in the red half and y = 28 in the green one. The four black points lie 4 pixels
    // outside, one beyond each edge.
    EXPECT_EQ(at(24, 20), red) << picture;
    EXPECT_EQ(at(24, 28), green) << picture;
    EXPECT_EQ(at(4, 20), black) << picture;
    EXPECT_EQ(at(44, 28), black) << picture;
    EXPECT_EQ(at(24, 12), black) << picture;
    EXPECT_EQ(at(24, 36), black) << picture;
}

}

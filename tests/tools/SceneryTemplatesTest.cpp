// The race's template scene as the scenery generator made it: every template
// a map may place is there, and scenery stays small enough to keep its
// collision box off the road.
#include "BundleBytes.h"
#include "TempDir.h"
#include "graphics/Mesh.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

TEST(SceneryTemplatesTest, EveryTemplateIsThereAndSceneryKeepsItsFootprint)
{
    std::ifstream in(std::string(RESOURCE_DIR) + "StaticObjects.gpb", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Read from memory in an empty resource folder, so no material (and no GL) is needed.
    gameplay::test::TempDir dir;
    gameplay::Bundle* bundle = gameplay::test::fromBytes(bytes.str(), "StaticObjects.gpb");
    ASSERT_NE(bundle, nullptr);
    gameplay::Scene* scene = bundle->loadScene(nullptr);
    bundle->release();
    ASSERT_NE(scene, nullptr);

    const float FOOTPRINT = 2.5f;
    struct Template
    {
        const char* name;
        bool scenery;
    };
    const Template templates[] = {{"Tree", true},  {"Pine", true},   {"Bush", true},    {"Cactus", true},
                                  {"Rock", true},  {"House", true},  {"Barn", true},    {"WIND", false},
                                  {"Sky", false},  {"BotRed", false}, {"BotBlue", false}};
    for (const Template& t : templates)
    {
        SCOPED_TRACE(t.name);
        gameplay::Node* node = scene->findNode(t.name, false);
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->getModel(), nullptr);
        if (!t.scenery)
            continue;
        const gameplay::BoundingBox& box = node->getModel()->getMesh()->getBoundingBox();
        const gameplay::Vector3& at = node->getTranslation();
        const float halfX = std::max(std::fabs(box.min.x + at.x), std::fabs(box.max.x + at.x));
        const float halfY = std::max(std::fabs(box.min.y + at.y), std::fabs(box.max.y + at.y));
        EXPECT_LE(halfX, FOOTPRINT);
        EXPECT_LE(halfY, FOOTPRINT);
        EXPECT_GT(std::min(halfX, halfY), 0.3f) << "big enough to be seen and hit";
        EXPECT_NEAR(box.min.z + at.z, 0.0f, 1e-5f) << "standing on the ground";
        EXPECT_TRUE(node->getRotation().isIdentity()) << "the map's turn is the only one";
    }
    scene->release();
}

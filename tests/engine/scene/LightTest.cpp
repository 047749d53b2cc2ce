/*
 * Checks lights of the three types: creation from property text, the values derived from range and
 * angles, the refusal of operations a type does not have, and cloning. Errors are compared as
 * whole messages, with a log capture opened just before the calls under test. Lights and nodes are
 * reference counted, so a test releases what it created or cloned.
 */
#include "scene/Light.h"

#include "scene/Node.h"
#include "scene/NodeCloneContext.h"

#include "LogCapture.h"
#include "MathExpect.h"
#include "PropertiesText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using gameplay::Light;
using gameplay::Node;
using gameplay::NodeCloneContext;
using gameplay::Vector3;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;
using gameplay::test::parseProperties;

namespace
{

TEST(LightTest, CreateFromPropertiesTable)
{
    struct Row
    {
        // The properties inside the light block. Each failing row leaves out or misspells one of
        // them and keeps what its type otherwise needs, so the error can name just that one. Type
        // names are case-sensitive: "point" is refused where "POINT" works.
        const char* body;
        int type; // 0 when creation fails
        const char* error;
    };
    const Row rows[] = {
        {"type = DIRECTIONAL\ncolor = 1, 0.5, 0", Light::DIRECTIONAL, nullptr},
        {"type = POINT\ncolor = 1, 1, 1\nrange = 4", Light::POINT, nullptr},
        {"type = SPOT\ncolor = 1, 1, 1\nrange = 10\ninnerAngle = 0.3\nouterAngle = 0.6", Light::SPOT, nullptr},
        {"color = 1, 1, 1", 0, "create -- Invalid 'type' parameter for light definition."},
        {"type = point\ncolor = 1, 1, 1\nrange = 4", 0, "create -- Invalid 'type' parameter for light definition."},
        {"type = DIRECTIONAL", 0, "create -- Missing valid 'color' parameter for light definition."},
        {"type = POINT\ncolor = 1, 1, 1", 0, "create -- Missing valid 'range' parameter for point light definition."},
        {"type = SPOT\ncolor = 1, 1, 1\ninnerAngle = 0.3\nouterAngle = 0.6", 0,
         "create -- Missing valid 'range' parameter for spot light definition."},
        {"type = SPOT\ncolor = 1, 1, 1\nrange = 10\nouterAngle = 0.6", 0,
         "create -- Missing valid 'innerAngle' parameter for spot light definition."},
        {"type = SPOT\ncolor = 1, 1, 1\nrange = 10\ninnerAngle = 0.3", 0,
         "create -- Missing valid 'outerAngle' parameter for spot light definition."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.body);
        // The body is wrapped in a named block because Light::create is given a namespace, which
        // getNextNamespace then fetches from the parsed text.
        auto properties = parseProperties(std::string("light\n{\n") + row.body + "\n}\n");
        // Opened after parsing, so it holds what creation reports.
        LogCapture log;
        Light* light = Light::create(properties->getNextNamespace());
        if (row.type == 0)
        {
            EXPECT_EQ(light, nullptr);
            EXPECT_EQ(log.errors(), std::vector<std::string>{row.error});
            // A failed creation gives null, so there is no light to check or release.
            continue;
        }
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->getLightType(), row.type);
        EXPECT_TRUE(log.errors().empty());
        light->release();
    }
}

TEST(LightTest, RangeInverseFollowsTheRange)
{
    Light* light = Light::createPoint(Vector3(1.0f, 1.0f, 1.0f), 4.0f);
    EXPECT_FLOAT_EQ(light->getRangeInverse(), 0.25f);
    // The inverse must be renewed with the range: 1 / 4 = 0.25 becomes 1 / 2 = 0.5. A stale value
    // would still read 0.25.
    light->setRange(2.0f);
    EXPECT_FLOAT_EQ(light->getRange(), 2.0f);
    EXPECT_FLOAT_EQ(light->getRangeInverse(), 0.5f);
    light->release();
}

TEST(LightTest, SpotCosinesFollowTheAngles)
{
    Light* light = Light::createSpot(1.0f, 1.0f, 1.0f, 10.0f, 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(light->getInnerAngleCos(), std::cos(0.5f));
    EXPECT_FLOAT_EQ(light->getOuterAngleCos(), std::cos(1.0f));
    // The new outer angle of 0.25 is smaller than the inner 0.5. Both are kept as set: the inner
    // angle is neither clamped nor swapped, and its cosine stays.
    light->setOuterAngle(0.25f);
    EXPECT_FLOAT_EQ(light->getOuterAngle(), 0.25f);
    EXPECT_FLOAT_EQ(light->getOuterAngleCos(), std::cos(0.25f));
    EXPECT_FLOAT_EQ(light->getInnerAngle(), 0.5f);
    EXPECT_FLOAT_EQ(light->getInnerAngleCos(), std::cos(0.5f));
    light->setInnerAngle(0.1f);
    EXPECT_FLOAT_EQ(light->getInnerAngleCos(), std::cos(0.1f));
    light->release();
}

TEST(LightTest, OperationsOfAnotherTypeReportAndGiveZero)
{
    struct Row
    {
        const char* name;
        // Setters return nothing, so their lambdas add a 0 and getters and setters share one
        // check.
        std::function<float(Light*)> call;
    };
    const std::vector<Row> rangeRows = {
        {"getRange", [](Light* l) { return l->getRange(); }},
        {"getRangeInverse", [](Light* l) { return l->getRangeInverse(); }},
        {"setRange", [](Light* l) { l->setRange(9.0f); return 0.0f; }},
    };
    const std::vector<Row> angleRows = {
        {"getInnerAngle", [](Light* l) { return l->getInnerAngle(); }},
        {"getInnerAngleCos", [](Light* l) { return l->getInnerAngleCos(); }},
        {"getOuterAngle", [](Light* l) { return l->getOuterAngle(); }},
        {"getOuterAngleCos", [](Light* l) { return l->getOuterAngleCos(); }},
        {"setInnerAngle", [](Light* l) { l->setInnerAngle(0.5f); return 0.0f; }},
        {"setOuterAngle", [](Light* l) { l->setOuterAngle(0.5f); return 0.0f; }},
    };

    Light* directional = Light::createDirectional(0.25f, 0.5f, 0.75f);
    Light* point = Light::createPoint(1.0f, 1.0f, 1.0f, 4.0f);
    struct Case
    {
        Light* light;
        const std::vector<Row>* rows;
    };
    // A point light has a range, so it is paired with the angle rows alone; a directional light
    // has neither range nor angles and gets both tables. That makes 3 + 6 + 6 = 15 refused calls.
    for (const Case& c : {Case{directional, &rangeRows}, Case{directional, &angleRows}, Case{point, &angleRows}})
    {
        for (const Row& row : *c.rows)
        {
            SCOPED_TRACE(std::string(row.name) + " on type " + std::to_string(c.light->getLightType()));
            // A new capture for each call, so exactly one error is expected, starting with the
            // name of the method called.
            LogCapture log;
            EXPECT_EQ(row.call(c.light), 0.0f);
            EXPECT_EQ(log.errors(), std::vector<std::string>{std::string(row.name) + " -- Unsupported light type (" +
                                                             std::to_string(c.light->getLightType()) + ")."});
        }
    }
    // Nothing of theirs was touched.
    expectVector(Vector3(0.25f, 0.5f, 0.75f), directional->getColor());
    // The range and its inverse, 4 and 1 / 4, survive the refused angle setters.
    EXPECT_FLOAT_EQ(point->getRange(), 4.0f);
    EXPECT_FLOAT_EQ(point->getRangeInverse(), 0.25f);
    directional->release();
    point->release();
}

TEST(LightTest, ColourServesEveryType)
{
    // The lights start black, so the colour read back can only come from setColor.
    for (Light* light : {Light::createDirectional(0, 0, 0), Light::createPoint(0, 0, 0, 1), Light::createSpot(0, 0, 0, 1, 0.1f, 0.2f)})
    {
        LogCapture log;
        light->setColor(0.1f, 0.2f, 0.3f);
        expectVector(Vector3(0.1f, 0.2f, 0.3f), light->getColor());
        EXPECT_TRUE(log.errors().empty());
        light->release();
    }
}

TEST(LightTest, CloneKeepsValuesAndFindsOnlyClonedNodes)
{
    Node* node = Node::create("lamp");
    Light* light = Light::createSpot(0.5f, 0.5f, 0.5f, 8.0f, 0.2f, 0.4f);
    node->setLight(light);

    // Nothing is registered here, so the clone finds no counterpart for "lamp" and stays without a
    // node instead of pointing at the original's.
    NodeCloneContext outside;
    Light* loose = light->clone(outside);
    EXPECT_EQ(loose->getNode(), nullptr);
    EXPECT_EQ(loose->getLightType(), Light::SPOT);
    EXPECT_FLOAT_EQ(loose->getRange(), 8.0f);
    // The derived cosine has to come along with the copied angle of 0.4.
    EXPECT_FLOAT_EQ(loose->getOuterAngleCos(), std::cos(0.4f));
    EXPECT_EQ(loose->getRefCount(), 1u);

    NodeCloneContext inside;
    Node* copy = Node::create("copy");
    // The pair must be registered before the light is cloned, since the clone looks up its node's
    // copy in the context.
    inside.registerClonedNode(node, copy);
    Light* placed = light->clone(inside);
    EXPECT_EQ(placed->getNode(), copy);

    // Gives back the reference the test holds on each light; the node's own hold on the original
    // ends separately from this one.
    for (Light* l : {loose, placed, light})
        l->release();
    node->release();
    copy->release();
}

}

// The scenery generator: writes the race's template models as one scene
// bundle, res/StaticObjects.gpb, one node per template: the sky, the two
// opponent cars, the finish gate and the scenery pieces the maps place by
// name. The race never draws these nodes; it clones them.
//
// World conventions: Z up, one unit per map tile. Scenery and the gate rest
// on the ground (node at z = 0); a car's nose points along +Y and its node
// origin is 1.0 above the ground, where the race puts every car. The gate
// spans 12 units across X, the road's width, and is driven through along Y.
//
// Every scenery piece stands within 2.5 units of its origin across X and Y,
// so the collision box made from its bounds stays clear of the road.
//
// Models name the materials "lit" and "sky", which the bundle's material
// file (res/StaticObjects.material) defines.
//
//     scenerygen <output.gpb>

#include "BundleWriter.h"
#include "Props.h"
#include "Shapes.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace gameplay;
using namespace gameplay::models;

namespace
{

struct Template
{
    const char* id;
    ProceduralMesh mesh;
    const char* material;
    // Where the node stands.
    Vec3 origin;
};

std::vector<Template> templates()
{
    std::vector<Template> list;

    // Seen from inside: the sky's material draws both sides.
    list.push_back({"Sky", dome(600.0f, 8, 32, Color(0.45f, 0.65f, 0.95f)), "sky", Vec3(0, 0, -30.0f)});

    // The cars stand on their wheels one unit below their node.
    const Transform onGround = Transform::translation(Vec3(0, 0, -1.0f));
    CarColors red;
    red.body = Color(0.85f, 0.1f, 0.1f);
    ProceduralMesh redCar = car(2.6f, 1.6f, 1.1f, red);
    redCar.transform(onGround);
    list.push_back({"BotRed", redCar, "lit", Vec3(0, 0, 1.0f)});
    CarColors blue;
    blue.body = Color(0.1f, 0.25f, 0.9f);
    ProceduralMesh blueCar = car(2.6f, 1.6f, 1.1f, blue);
    blueCar.transform(onGround);
    list.push_back({"BotBlue", blueCar, "lit", Vec3(0, 0, 1.0f)});

    list.push_back({"WIND", gate(12.0f, 4.0f, Color(0.9f, 0.9f, 0.9f), Color(0.95f, 0.8f, 0.1f)), "lit", Vec3()});
    list.push_back({"Tree", tree(4.0f, Color(0.45f, 0.3f, 0.15f), Color(0.15f, 0.55f, 0.2f)), "lit", Vec3()});
    list.push_back({"Rock", rock(2.0f, 7, Color(0.55f, 0.55f, 0.57f)), "lit", Vec3()});
    list.push_back({"House", house(4.0f, 3.0f, 2.5f, 1.5f, Color(0.9f, 0.85f, 0.7f), Color(0.7f, 0.2f, 0.15f)),
                    "lit", Vec3()});
    list.push_back({"Pine", pine(5.5f, Color(0.4f, 0.27f, 0.15f), Color(0.1f, 0.38f, 0.22f)), "lit", Vec3()});
    list.push_back({"Bush", bush(2.2f, Color(0.25f, 0.55f, 0.18f)), "lit", Vec3()});
    list.push_back({"Cactus", cactus(3.0f, Color(0.3f, 0.6f, 0.3f)), "lit", Vec3()});
    list.push_back({"Barn", barn(3.6f, 4.4f, 2.2f, 1.6f, Color(0.65f, 0.15f, 0.1f), Color(0.35f, 0.35f, 0.38f),
                                 Color(0.95f, 0.95f, 0.9f)),
                    "lit", Vec3()});
    return list;
}

}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output.gpb>\n", argv[0]);
        return 2;
    }

    BundleWriter writer;
    std::vector<BundleWriter::Node> nodes;
    for (const Template& t : templates())
    {
        const std::string mesh = std::string(t.id) + "Mesh";
        writer.addMesh(mesh, t.mesh.toRecord());
        BundleWriter::Node node;
        node.id = t.id;
        Transform::translation(t.origin).toMatrix(node.transform);
        node.model.mesh = mesh;
        node.model.materials = {t.material};
        nodes.push_back(node);
    }
    const float ambient[3] = {0.4f, 0.4f, 0.4f};
    writer.addScene("StaticObjects", nodes, "", ambient);
    if (!writer.save(argv[1]))
    {
        std::fprintf(stderr, "%s: cannot write '%s'\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}

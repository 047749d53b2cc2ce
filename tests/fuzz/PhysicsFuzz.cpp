// Feeds arbitrary property text to the collision-object readers: every
// namespace of it goes to Node::setCollisionObject (shape definitions, rigid
// bodies, ghost objects), the objects made are stepped and tested against
// each other, and the nodes are released with their objects.
//
// A headless game supplies the physics controller (no window, no GL context,
// OpenAL's null driver). Height-field images come from a folder of small
// files made here (under TMPDIR, which scripts/fuzz.sh puts in memory);
// paths into /dev, /proc and /sys are skipped, since reading such a "file"
// can block.
#include "FuzzGame.h"
#include "FuzzLog.h"
#include "TempDir.h"
#include "app/Game.h"
#include "core/MemoryStream.h"
#include "core/Properties.h"
#include "graphics/PngWriter.h"
#include "physics/PhysicsController.h"
#include "scene/Node.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using gameplay::fuzz::FuzzGame;

void writeFile(const std::string& path, const void* data, size_t size)
{
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

bool namesASpecialFile(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    return text.find("/dev") != std::string::npos || text.find("/proc") != std::string::npos ||
           text.find("/sys") != std::string::npos;
}

void attachAll(gameplay::Properties* space, std::vector<gameplay::Node*>& nodes, int depth)
{
    while (gameplay::Properties* child = space->getNextNamespace())
    {
        gameplay::Node* node = gameplay::Node::create("fuzz");
        node->setTranslation(static_cast<float>(nodes.size()) * 0.75f, 0.0f, 0.0f);
        node->setCollisionObject(child);
        nodes.push_back(node);
        if (depth < 4)
            attachAll(child, nodes, depth + 1);
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gameplay::fuzz::silenceLog();
    setenv("ALSOFT_DRIVERS", "null", 1);

    // Also the resource path, so the shapes find the files by their names.
    static const gameplay::test::TempDir folder;
    const std::string& root = folder.path();
    const unsigned char rgba[3 * 2 * 4] = {0, 0, 0, 255, 128, 0, 0, 255, 255, 255, 255, 255,
                                           9, 9, 9, 255, 1, 2, 3, 255, 200, 0, 0, 255};
    gameplay::PngWriter::write((root + "h.png").c_str(), 3, 2, rgba);
    const unsigned char samples[8] = {0, 255, 255, 0, 7, 9, 11, 13};
    writeFile(root + "h.raw", samples, 4);
    writeFile(root + "h.r16", samples, 8);

    static FuzzGame game;
    game.run();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gameplay::PhysicsController* physics = gameplay::Game::getInstance()->getPhysicsController();
    if (!physics || namesASpecialFile(data, size))
        return 0;

    std::unique_ptr<gameplay::MemoryStream> stream(gameplay::MemoryStream::create(data, size));
    std::unique_ptr<gameplay::Properties> properties(gameplay::Properties::createFromStream(stream.get()));
    if (!properties)
        return 0;

    std::vector<gameplay::Node*> nodes;
    gameplay::Node* top = gameplay::Node::create("top");
    top->setCollisionObject(properties.get());
    nodes.push_back(top);
    attachAll(properties.get(), nodes, 0);

    physics->update(16.0f);
    volatile int touching = 0;
    volatile float heights = 0.0f;
    for (gameplay::Node* a : nodes)
    {
        gameplay::PhysicsCollisionObject* objectA = a->getCollisionObject();
        if (!objectA)
            continue;
        for (gameplay::Node* b : nodes)
        {
            if (b->getCollisionObject())
                touching = touching + objectA->collidesWith(b->getCollisionObject());
        }
        if (gameplay::PhysicsRigidBody* body = objectA->asRigidBody())
            heights = heights + body->getHeight(0.5f, 0.5f);
    }
    for (gameplay::Node* node : nodes)
        node->release();
    physics->update(16.0f);
    return 0;
}

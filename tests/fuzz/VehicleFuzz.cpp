// Feeds arbitrary property text to a small scene of a vehicle node, two
// wheel nodes beside it and a character node: each "collisionObject"
// namespace in turn goes to the next of them through Node::setCollisionObject
// (vehicles, wheels, characters, and whatever else the text names), then the
// world steps a few frames while the vehicle is driven and the character
// walks and jumps, and the objects go in an order the input picks.
//
// A headless game supplies the physics controller (no window, no GL context,
// OpenAL's null driver). Texts with a '/' are skipped: no height-field image
// path can then leave the empty resource folder (under TMPDIR) for /dev,
// /proc or /sys, where reading a "file" can block.
#include "FuzzGame.h"
#include "FuzzLog.h"
#include "TempDir.h"
#include "app/Game.h"
#include "core/MemoryStream.h"
#include "core/Properties.h"
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsVehicle.h"
#include "physics/PhysicsVehicleWheel.h"
#include "scene/Node.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{

using gameplay::fuzz::FuzzGame;

gameplay::Node* child(gameplay::Node* parent, const char* id, float x, float y, float z)
{
    gameplay::Node* node = gameplay::Node::create(id);
    node->setTranslation(x, y, z);
    parent->addChild(node);
    node->release();
    return node;
}

// Hands out the namespaces, depth first, to the nodes in turn.
void attachAll(gameplay::Properties* space, gameplay::Node* const* nodes, int* next, int depth)
{
    while (gameplay::Properties* namespaceInside = space->getNextNamespace())
    {
        if (*next >= 16)
            return;
        nodes[*next % 4]->setCollisionObject(namespaceInside);
        ++*next;
        if (depth < 3)
            attachAll(namespaceInside, nodes, next, depth + 1);
    }
}

// A value in [-1, 1] from a byte of the input.
float input(const uint8_t* data, size_t size, size_t i)
{
    return size ? static_cast<float>(data[i % size]) / 127.5f - 1.0f : 0.0f;
}

void exerciseWheel(gameplay::PhysicsCollisionObject* object)
{
    gameplay::PhysicsVehicleWheel* wheel = object ? object->asVehicleWheel() : nullptr;
    if (!wheel)
        return;
    gameplay::Vector3 offset;
    wheel->getStrutConnectionOffset(&offset);
    wheel->setStrutConnectionOffset(offset);
    wheel->transform(wheel->getNode());
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gameplay::fuzz::silenceLog();
    setenv("ALSOFT_DRIVERS", "null", 1);
    // The resource path while it lives.
    static const gameplay::test::TempDir folder;
    static FuzzGame game;
    game.run();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gameplay::PhysicsController* physics = gameplay::Game::getInstance()->getPhysicsController();
    if (!physics || std::memchr(data, '/', size))
        return 0;

    std::unique_ptr<gameplay::MemoryStream> stream(gameplay::MemoryStream::create(data, size));
    std::unique_ptr<gameplay::Properties> properties(gameplay::Properties::createFromStream(stream.get()));
    if (!properties)
        return 0;

    gameplay::Node* root = gameplay::Node::create("root");
    gameplay::Node* const nodes[4] = {child(root, "vehicle", 0.0f, 1.0f, 0.0f),
                                      child(root, "wheelA", 1.0f, 0.5f, 1.5f),
                                      child(root, "wheelB", -1.0f, 0.5f, -1.5f),
                                      child(root, "character", 4.0f, 1.0f, 0.0f)};
    int next = 0;
    attachAll(properties.get(), nodes, &next, 0);

    for (int frame = 0; frame < 4; ++frame)
    {
        physics->update(16.0f);
        const float elapsed = frame == 1 ? 0.0f : 16.0f;
        for (gameplay::Node* node : nodes)
        {
            gameplay::PhysicsCollisionObject* object = node->getCollisionObject();
            if (gameplay::PhysicsVehicle* vehicle = object ? object->asVehicle() : nullptr)
                vehicle->update(elapsed, input(data, size, frame), input(data, size, frame + 1) + 1.0f,
                                input(data, size, frame + 2) + 1.0f);
            if (gameplay::PhysicsCharacter* character = object ? object->asCharacter() : nullptr)
            {
                character->setVelocity(input(data, size, frame) * 5.0f, 0.0f, 1.0f);
                character->setForwardVelocity(input(data, size, frame + 3));
                character->jump(1.0f);
            }
            exerciseWheel(object);
        }
    }

    // The input picks which object goes first; a step follows each.
    const size_t first = size ? data[size - 1] % 4 : 0;
    for (size_t i = 0; i < 4; ++i)
    {
        nodes[(first + i) % 4]->setCollisionObject(gameplay::PhysicsCollisionObject::NONE,
                                                   gameplay::PhysicsCollisionShape::box());
        physics->update(16.0f);
        for (gameplay::Node* node : nodes)
            exerciseWheel(node->getCollisionObject());
    }
    root->release();
    return 0;
}

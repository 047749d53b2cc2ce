// Skinned models that leave: many models of one rig removed from their scene in each order, and a chain of
// joints each skinned to the next released.

#include "graphics/Mesh.h"
#include "graphics/VertexFormat.h"
#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "RigRecords.h"
#include "SceneFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace gameplay
{
namespace scaling
{

namespace
{

const float AMBIENT[3] = {0, 0, 0};

// The rig "r" of joints joints at the top of the scene "s", then n top-level models m<i> skinned to all of it.
std::string crowdBundle(unsigned int n, unsigned int joints)
{
    BundleWriter w;
    w.addMesh("m", smallMesh());
    std::vector<BundleWriter::Node> nodes = {test::rigRecord("r", joints)};
    for (unsigned int i = 0; i < n; ++i)
    {
        BundleWriter::Node model;
        model.id = id("m", i);
        model.model = skinnedModel(test::rigJointIds("r", joints));
        nodes.push_back(model);
    }
    w.addScene("s", nodes, "", AMBIENT);
    return w.bytes();
}

// Loads the crowd, removes its models from the scene in that order (each skin leaving every joint of the rig)
// and releases the scene.
Load crowdLoad(unsigned int n, unsigned int joints, Order order, const Folder& folder)
{
    const std::string bytes = crowdBundle(n, joints);
    const std::string path = folder.write("crowd.gpb", bytes);
    Load load;
    load.bytes = bytes.size();
    load.run = [path, n, order] {
        Scene* scene = loadBundleScene(path);
        if (!scene)
            return false;
        std::vector<Node*> models;
        for (Node* node = scene->getFirstNode(); node; node = node->getNextSibling())
        {
            if (node->getModel())
                models.push_back(node);
        }
        const bool all = models.size() == n;
        for (unsigned int i : inOrder(static_cast<unsigned int>(models.size()), order))
            scene->removeNode(models[i]);
        scene->release();
        return all;
    };
    return load;
}

// A model on a mesh of one point, its skin holding joint alone.
Model* skinnedTo(Joint* joint)
{
    const VertexFormat::Element position(VertexFormat::POSITION, 3);
    Mesh* mesh = Mesh::createMesh(VertexFormat(&position, 1), 1);
    Model* model = Model::create(mesh);
    mesh->release();
    MeshSkin* skin = new MeshSkin();
    skin->setJointCount(1);
    skin->setJoint(joint, 0);
    model->assignSkin(skin);
    skin->setRootJoint(joint);
    return model;
}

// A chain of n joints, each the child of the one before and holding a model skinned to the next, released
// at its top: each joint's skin holds the rest of the chain, which goes as the skin lets go of it. The chain
// is made outside the count: placing a skinned model on a node asks whether its joints are above the node,
// which climbs the chain from that node, so making a chain of n skinned joints costs the square of n.
Load chainLoad(unsigned int n)
{
    auto top = std::make_shared<Joint*>(nullptr);
    Load load;
    load.prepare = [n, top] {
        if (*top)
            return;
        *top = Joint::create("j0");
        Joint* last = *top;
        for (unsigned int i = 1; i < n; ++i)
        {
            Joint* joint = Joint::create(id("j", i).c_str());
            Model* model = skinnedTo(joint);
            last->setModel(model);
            model->release();
            last->addChild(joint);
            joint->release();
            last = joint;
        }
    };
    load.run = [n, top] {
        Joint* joint = *top;
        *top = nullptr;
        if (!joint)
            return false;
        unsigned int length = 1;
        for (Node* below = joint->getFirstChild(); below; below = below->getFirstChild())
            ++length;
        joint->release();
        return length == n;
    };
    load.release = [top] {
        if (*top)
            (*top)->release();
        *top = nullptr;
    };
    return load;
}
}

void addSkinShapes(std::vector<Shape>& shapes)
{
    const char* reader = "skinned models";
    for (const unsigned int joints : RIG_SIZES)
    {
        for (const Order order : ORDERS)
        {
            shapes.push_back({reader,
                              "models of one skeleton (" + countOf(joints, "joint") + ") removed from the scene " +
                                  orderName(order),
                              "models", overRigs(joints == 1 ? 2000 : 250, joints), Needs::GL,
                              [joints, order](unsigned int n, const Folder& folder) {
                                  return crowdLoad(n, joints, order, folder);
                              }});
        }
    }
    // A chain has one order to go in: from its top. (Let go of joint by joint from the top, while the rest
    // lives on, any chain of nodes, skinned or not, costs the square of its length: each joint that goes tells
    // the whole chain below it of its move.)
    shapes.push_back({reader, "a chain of joints each skinned to the next, released at its top", "joints", 500,
                      Needs::GL, [](unsigned int n, const Folder&) { return chainLoad(n); }});
}

}
}

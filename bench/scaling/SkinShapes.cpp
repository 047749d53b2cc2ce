// Skinned models that leave: many models of one rig removed from their scene, and a chain of joints each
// skinned to the next let go of, in each order.

#include "graphics/Mesh.h"
#include "graphics/VertexFormat.h"
#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "RigRecords.h"
#include "SceneFiles.h"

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

// A chain of n joints, each the child of the one before and holding a model skinned to the next; each joint
// held besides by the caller, whose references are let go of in that order. The chain goes joint by joint,
// or at once when the top goes last.
Load chainLoad(unsigned int n, Order order)
{
    Load load;
    load.run = [n, order] {
        std::vector<Joint*> chain = {Joint::create("j0")};
        for (unsigned int i = 1; i < n; ++i)
        {
            Joint* joint = Joint::create(id("j", i).c_str());
            chain.back()->addChild(joint);
            Model* model = skinnedTo(joint);
            chain.back()->setModel(model);
            model->release();
            chain.push_back(joint);
        }
        const bool linked = chain.back()->getParent() == chain[n - 2];
        for (unsigned int i : inOrder(n, order))
            chain[i]->release();
        return linked;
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
    for (const Order order : ORDERS)
    {
        shapes.push_back({reader, std::string("a chain of joints each skinned to the next, let go of ") + orderName(order),
                          "joints", 500, Needs::GL,
                          [order](unsigned int n, const Folder&) { return chainLoad(n, order); }});
    }
}

}
}

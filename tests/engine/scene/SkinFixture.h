#ifndef GAMEPLAY_TEST_SKINFIXTURE_H_
#define GAMEPLAY_TEST_SKINFIXTURE_H_

#include "graphics/Mesh.h"
#include "math/BoundingSphere.h"
#include "math/Vector4.h"
#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "SceneIds.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/**
 * A model whose mesh (one position, no GL needed) has a unit bounding
 * sphere at the origin, with skin assigned when given. One reference for
 * the caller.
 */
inline Model* skinnedModel(MeshSkin* skin = nullptr)
{
    const VertexFormat::Element position(VertexFormat::POSITION, 3);
    Mesh* mesh = Mesh::createMesh(VertexFormat(&position, 1), 1);
    mesh->setBoundingSphere(BoundingSphere(Vector3::zero(), 1.0f));
    Model* model = Model::create(mesh);
    mesh->release();
    model->assignSkin(skin);
    return model;
}

/** Attaches a new skinned model (held by node alone) to node; returns it. */
inline Model* attachSkinnedModel(Node* node, MeshSkin* skin)
{
    Model* model = skinnedModel(skin);
    node->setModel(model);
    model->release();
    return model;
}

/** A skin of count slots holding joints in order (null entries stay empty). */
inline MeshSkin* skinOf(std::vector<Joint*> joints)
{
    MeshSkin* skin = new MeshSkin();
    skin->setJointCount(static_cast<unsigned int>(joints.size()));
    for (size_t i = 0; i < joints.size(); ++i)
        skin->setJoint(joints[i], static_cast<unsigned int>(i));
    return skin;
}

/** Rows as floats, four to a row. */
inline std::vector<float> floats(const Vector4* rows, size_t count = 3)
{
    std::vector<float> values;
    for (size_t i = 0; i < count; ++i)
        values.insert(values.end(), {rows[i].x, rows[i].y, rows[i].z, rows[i].w});
    return values;
}

/** The identity's first three rows, count / 3 times. */
inline std::vector<float> identityRows(size_t count = 3)
{
    std::vector<float> values;
    for (size_t i = 0; i < count; ++i)
        for (size_t j = 0; j < 4; ++j)
            values.push_back(i % 3 == j ? 1.0f : 0.0f);
    return values;
}

/** Releases the nodes it was given when it goes. */
class Held
{
public:
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        for (auto it = _refs.rbegin(); it != _refs.rend(); ++it)
            (*it)->release();
    }

    template <class T>
    T* operator()(T* ref)
    {
        _refs.push_back(ref);
        return ref;
    }

private:
    std::vector<Ref*> _refs;
};

/**
 * Nodes and joints by name, in a scene or in free trees, with skinned
 * models; the skins' cross links are cut when it goes, so that every tree is
 * freed.
 */
class NamedRig
{
public:
    NamedRig() : scene(Scene::create("scene")) {}
    NamedRig(const NamedRig&) = delete;
    NamedRig& operator=(const NamedRig&) = delete;
    ~NamedRig()
    {
        for (auto& entry : nodes)
            entry.second->setModel(nullptr);
        for (Node* root : freeRoots)
            root->release();
        scene->release();
    }

    /**
     * A node (a joint when joint) with id (its name when null) below the node
     * named parent; at the top of the scene for "scene", free for "".
     */
    Node* add(const std::string& name, const std::string& parent, bool joint = false, const char* id = nullptr)
    {
        const char* given = id ? id : name.c_str();
        Node* node = joint ? Joint::create(given) : Node::create(given);
        if (parent == "scene")
            scene->addNode(node);
        else if (!parent.empty())
            nodes.at(parent)->addChild(node);
        if (parent.empty())
            freeRoots.push_back(node);
        else
            node->release();
        nodes[name] = node;
        return node;
    }

    /** A skinned model on the node named name whose skin holds the joints named, the first its root. */
    void skin(const std::string& name, const std::vector<std::string>& jointNames)
    {
        std::vector<Joint*> joints;
        for (const std::string& joint : jointNames)
            joints.push_back(static_cast<Joint*>(nodes.at(joint)));
        MeshSkin* skin = skinOf(joints);
        attachSkinnedModel(nodes.at(name), skin);
        skin->setRootJoint(joints.front());
    }

    Scene* scene;
    std::map<std::string, Node*> nodes;
    std::vector<Node*> freeRoots;
};

/** Counts the nodes it is hung on that have been destroyed. */
class Destructions
{
public:
    void watch(Node* node) { node->setUserObject(&_count, [](void* count) { ++*static_cast<int*>(count); }); }
    int count() const { return _count; }

private:
    int _count = 0;
};

}
}

#endif

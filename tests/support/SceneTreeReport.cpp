#include "SceneTreeReport.h"

#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationTarget.h"
#include "math/Matrix.h"
#include "scene/Camera.h"
#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/NodeIndex.h"
#include "scene/Scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace gameplay
{
namespace test
{

namespace
{

std::string number(float value)
{
    // Minus zero is zero: a load that computes the same value another way is the same load.
    char text[32];
    std::snprintf(text, sizeof(text), "%.4f", value == 0.0f ? 0.0f : value);
    return text;
}

// Numbers nodes in the order a walk of the tree meets them, then of the skeletons the skins lead to, and
// notes what is wrong with the links on the way.
class TreeWalk
{
public:
    explicit TreeWalk(std::vector<std::string>& faults) : _faults(faults) {}

    void walkScene(Scene* scene)
    {
        unsigned int count = 0;
        if (!walkSiblings(scene->getFirstNode(), nullptr, count))
            return;
        if (count != scene->getNodeCount())
            _faults.push_back("the scene counts " + std::to_string(scene->getNodeCount()) + " top-level nodes, " +
                              std::to_string(count) + " were walked");
        // Skeletons outside the tree, reached through skins, and those their models' skins lead to.
        for (size_t i = 0; i < _order.size(); ++i)
        {
            Model* model = _order[i]->getModel();
            MeshSkin* skin = model ? model->getSkin() : nullptr;
            for (unsigned int j = 0; skin && j < skin->getJointCount(); ++j)
            {
                Node* top = skin->getJoint(j);
                if (!top)
                    continue;
                while (top->getParent())
                    top = top->getParent();
                if (_numbers.find(top) == _numbers.end())
                    walk(top, nullptr);
            }
        }
    }

    const std::vector<Node*>& order() const { return _order; }

    size_t numberOf(const Node* node) const
    {
        const auto found = _numbers.find(node);
        return found == _numbers.end() ? SIZE_MAX : found->second;
    }

private:
    // False once the walk should stop (a node met twice: the tree may be a cycle).
    bool walk(Node* node, Node* parent)
    {
        if (!_numbers.emplace(node, _order.size()).second)
        {
            fault(node, "met twice in the walk of the tree");
            return false;
        }
        _order.push_back(node);
        if (node->getParent() != parent)
            fault(node, std::string("its parent is not ") + (parent ? "the node above it" : "none"));
        checkWorld(node);
        unsigned int count = 0;
        if (!walkSiblings(node->getFirstChild(), node, count))
            return false;
        if (count != node->getChildCount())
            fault(node, "counts " + std::to_string(node->getChildCount()) + " children, " + std::to_string(count) +
                            " were walked");
        return true;
    }

    // Walks first and the siblings after it, all below parent (the top level without one), counting them.
    bool walkSiblings(Node* first, Node* parent, unsigned int& count)
    {
        Node* previous = nullptr;
        for (Node* node = first; node; node = node->getNextSibling(), ++count)
        {
            if (node->getPreviousSibling() != previous)
                fault(node, "its previous sibling is not the node before it");
            previous = node;
            if (!walk(node, parent))
                return false;
        }
        return true;
    }

    void checkWorld(const Node* node)
    {
        // In double, beside the sum of the terms' magnitudes behind each element: the engine's float products
        // down a deep chain of large scales round by an amount in proportion to that sum, not to the element.
        // Each node's is kept: below a node walked before, one product with the parent's gives it (a deep rig
        // would cost its depth at every node); else the products up the chain.
        std::array<double, 32>& kept = _worlds[node];
        double* expected = kept.data();
        double* size = kept.data() + 16;
        for (int i = 0; i < 16; ++i)
        {
            expected[i] = node->getMatrix().m[i];
            size[i] = std::fabs(expected[i]);
        }
        for (const Node* up = node->getParent(); up; up = up->getParent())
        {
            const auto above = up == node->getParent() && up != node ? _worlds.find(up) : _worlds.end();
            double upMatrix[16];
            double upSize[16];
            if (above != _worlds.end())
            {
                std::copy(above->second.begin(), above->second.begin() + 16, upMatrix);
                std::copy(above->second.begin() + 16, above->second.end(), upSize);
            }
            else
            {
                for (int i = 0; i < 16; ++i)
                {
                    upMatrix[i] = up->getMatrix().m[i];
                    upSize[i] = std::fabs(upMatrix[i]);
                }
            }
            double product[16];
            double productSize[16];
            for (int column = 0; column < 4; ++column)
            {
                for (int row = 0; row < 4; ++row)
                {
                    double sum = 0.0;
                    double sumSize = 0.0;
                    for (int k = 0; k < 4; ++k)
                    {
                        sum += upMatrix[k * 4 + row] * expected[column * 4 + k];
                        sumSize += upSize[k * 4 + row] * size[column * 4 + k];
                    }
                    product[column * 4 + row] = sum;
                    productSize[column * 4 + row] = sumSize;
                }
            }
            std::copy(product, product + 16, expected);
            std::copy(productSize, productSize + 16, size);
            if (above != _worlds.end())
                break;
        }
        const Matrix& world = node->getWorldMatrix();
        for (int i = 0; i < 16; ++i)
        {
            // Terms past the float range overflow in the engine's products and not in the doubles: no answer to
            // compare with.
            if (size[i] > std::numeric_limits<float>::max() / 16)
                continue;
            if (std::fabs(world.m[i] - expected[i]) > 1e-3 * (1.0 + std::fabs(expected[i])) + 1e-4 * size[i])
            {
                fault(node, "its world matrix element " + std::to_string(i) + " is " + number(world.m[i]) +
                                ", the tree gives " + number(static_cast<float>(expected[i])));
                return;
            }
        }
    }

    void fault(const Node* node, const std::string& what)
    {
        _faults.push_back("node '" + std::string(node->getId()) + "': " + what);
    }

    std::vector<std::string>& _faults;
    std::unordered_map<const Node*, size_t> _numbers;
    std::vector<Node*> _order;
    // Per node walked: the world matrix the tree gives, then the sums of the terms' magnitudes behind it.
    std::unordered_map<const Node*, std::array<double, 32>> _worlds;
};

std::string nodeLine(const TreeWalk& walk, Scene* scene, Node* node, const std::vector<std::string>& tagNames,
                     const std::vector<std::string>& animationIds,
                     std::unordered_map<const Animation*, size_t>& animations)
{
    std::ostringstream line;
    const auto ref = [&walk](const Node* n) {
        const size_t k = walk.numberOf(n);
        return k == SIZE_MAX ? std::string("?") : "#" + std::to_string(k);
    };
    line << ref(node) << " '" << node->getId() << "'" << (node->getType() == Node::JOINT ? " joint" : "")
         << " in " << (node->getParent() ? ref(node->getParent()) : std::string("-"));
    const Vector3& t = node->getTranslation();
    const Quaternion& r = node->getRotation();
    const Vector3& s = node->getScale();
    line << " t " << number(t.x) << " " << number(t.y) << " " << number(t.z) << " r " << number(r.x) << " "
         << number(r.y) << " " << number(r.z) << " " << number(r.w) << " s " << number(s.x) << " " << number(s.y)
         << " " << number(s.z);
    for (const std::string& tag : tagNames)
    {
        if (node->hasTag(tag.c_str()))
            line << " " << tag << "=" << node->getTag(tag.c_str());
    }
    if (Camera* camera = node->getCamera())
        line << " camera" << (scene->getActiveCamera() == camera ? " (active)" : "");
    if (Model* model = node->getModel())
    {
        line << " model";
        if (MeshSkin* skin = model->getSkin())
        {
            line << " skin";
            for (unsigned int j = 0; j < skin->getJointCount(); ++j)
                line << " " << (skin->getJoint(j) ? ref(skin->getJoint(j)) : std::string("-"));
            line << " root " << (skin->getRootJoint() ? ref(skin->getRootJoint()) : std::string("-"));
        }
    }
    for (const std::string& id : animationIds)
    {
        // The node's own channels, not those of the nodes below it.
        Animation* animation = static_cast<const AnimationTarget*>(node)->getAnimation(id.c_str());
        if (!animation)
            continue;
        const size_t k = animations.emplace(animation, animations.size()).first->second;
        line << " animation " << id << " @" << k << " " << animation->getDuration() << "ms";
        for (unsigned int c = 0; c < animation->getClipCount(); ++c)
        {
            AnimationClip* clip = animation->getClip(c);
            line << " clip " << clip->getId() << " " << clip->getStartTime() << "-" << clip->getEndTime();
        }
    }
    return line.str();
}

}

SceneTreeReport reportSceneTree(Scene* scene, const std::vector<std::string>& tagNames,
                                const std::vector<std::string>& animationIds)
{
    SceneTreeReport report;
    TreeWalk walk(report.faults);
    walk.walkScene(scene);
    std::unordered_map<const Animation*, size_t> animations;
    for (Node* node : walk.order())
        report.text += nodeLine(walk, scene, node, tagNames, animationIds, animations) + "\n";
    return report;
}

std::vector<std::string> indexFaults(Scene* scene)
{
    std::vector<std::string> faults;
    std::vector<Node*> reached;
    scene->findNodes("", reached, true, false);
    std::set<std::string> ids;
    for (Node* node : reached)
        ids.insert(node->getId());
    ids.insert("none");

    NodeIndex index(scene);
    const auto name = [](const Node* node) { return node ? "'" + std::string(node->getId()) + "'" : std::string("none"); };
    for (const std::string& id : ids)
    {
        Node* walked = scene->findNode(id.c_str(), true, true);
        Node* indexed = index.find(id.c_str());
        if (indexed != walked)
            faults.push_back("the index finds " + name(indexed) + " for id '" + id + "', a walk " + name(walked));
    }

    // Prefixes: each id, and its first letter.
    std::set<std::string> prefixes = {""};
    for (const std::string& id : ids)
    {
        prefixes.insert(id);
        prefixes.insert(id.substr(0, 1));
    }
    // The same for prefixes, each one a walk of the whole scene.
    const size_t prefixStride = std::max<size_t>(1, reached.size() * prefixes.size() / 100000);
    size_t prefixNumber = 0;
    for (const std::string& prefix : prefixes)
    {
        if (prefixNumber++ % prefixStride != 0)
            continue;
        std::vector<Node*> walked;
        scene->findNodes(prefix.c_str(), walked, true, false);
        std::vector<Node*> once;
        std::unordered_set<Node*> met;
        for (Node* node : walked)
        {
            if (met.insert(node).second)
                once.push_back(node);
        }
        std::vector<Node*> indexed;
        index.findAll(prefix.c_str(), indexed);
        if (indexed != once)
            faults.push_back("the index finds " + std::to_string(indexed.size()) + " nodes for prefix '" + prefix +
                             "', a walk " + std::to_string(once.size()) + " (or in another order)");
    }

    // Every id below every node costs their product times a walk: past some hundred thousand pairs (a scene of
    // thousands of nodes, rigs of a hundred ids) every so many nodes stand for the rest. NodeIndexTest compares
    // every answer with a walk over trees of its own.
    const size_t stride = std::max<size_t>(1, reached.size() * ids.size() / 100000);
    for (size_t k = 0; k < reached.size(); k += stride)
    {
        Node* below = reached[k];
        for (const std::string& id : ids)
        {
            Node* found = nullptr;
            if (index.findBelow(id.c_str(), below, &found) && found != below->findNode(id.c_str(), true, true))
                faults.push_back("below '" + std::string(below->getId()) + "', the index finds " + name(found) +
                                 " for id '" + id + "', a walk " + name(below->findNode(id.c_str(), true, true)));
        }
    }
    return faults;
}

std::string firstDifference(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected);
    std::istringstream b(actual);
    std::string lineA;
    std::string lineB;
    for (unsigned int line = 1;; ++line)
    {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB)
            return "";
        if (!moreA || !moreB || lineA != lineB)
            return "line " + std::to_string(line) + ": expected '" + (moreA ? lineA : "(end)") + "', got '" +
                   (moreB ? lineB : "(end)") + "'";
    }
}

}
}

// Finds and breaks rings of skeletons holding each other's models that only the given nodes hold.
#include "scene/SkinRings.h"

#include "scene/AbandonedNodes.h"
#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace gameplay
{

// What the given nodes reach through held references, each object once: nodes, their models, and the nodes
// the models' skins hold. Each knows how many of its references come from inside.
class SkinRings::HeldGraph
{
public:
    explicit HeldGraph(const std::vector<Node*>& nodes)
    {
        for (Node* node : nodes)
            ++_inside[add(node)];
        // Objects are read in the order they were met: each one's edges are contiguous.
        for (size_t i = 0; i < _objects.size(); ++i)
        {
            _edgeBegin.push_back(_edges.size());
            if (_models[i])
            {
                if (const MeshSkin* skin = _models[i]->getSkin())
                    skin->forEachHeldNode([this](Node* node) {
                        _skinEdges = true;
                        link(node);
                    });
                continue;
            }
            Node* node = _nodes[i];
            for (Node* child = node->getFirstChild(); child; child = child->getNextSibling())
                link(child);
            if (Model* model = node->getModel())
                link(model);
        }
        _edgeBegin.push_back(_edges.size());
    }

    bool hasSkinEdges() const { return _skinEdges; }
    size_t size() const { return _objects.size(); }
    size_t edgeBegin(size_t i) const { return _edgeBegin[i]; }
    size_t edgeEnd(size_t i) const { return _edgeBegin[i + 1]; }
    size_t edge(size_t e) const { return _edges[e]; }
    Model* model(size_t i) const { return _models[i]; }

    // Whether something outside holds a reference on object i.
    bool heldOutside(size_t i) const { return _objects[i]->getRefCount() > _inside[i]; }

private:
    size_t add(Ref* object, Node* node, Model* model)
    {
        const auto found = _index.emplace(object, _objects.size());
        if (found.second)
        {
            _objects.push_back(object);
            _nodes.push_back(node);
            _models.push_back(model);
            _inside.push_back(0);
        }
        return found.first->second;
    }
    size_t add(Node* node) { return add(node, node, nullptr); }
    size_t add(Model* model) { return add(model, nullptr, model); }

    template <class T>
    void link(T* object)
    {
        const size_t to = add(object);
        ++_inside[to];
        _edges.push_back(to);
    }

    std::unordered_map<const Ref*, size_t> _index;
    std::vector<Ref*> _objects;
    std::vector<Node*> _nodes;
    std::vector<Model*> _models;
    std::vector<unsigned int> _inside;
    std::vector<size_t> _edgeBegin;
    std::vector<size_t> _edges;
    bool _skinEdges = false;
};

namespace
{

using HeldGraph = SkinRings::HeldGraph;

// Marks every object a reference from outside keeps alive: those held from outside and what they reach.
std::vector<bool> liveObjects(const HeldGraph& graph)
{
    std::vector<bool> live(graph.size(), false);
    std::vector<size_t> pending;
    for (size_t i = 0; i < graph.size(); ++i)
    {
        if (graph.heldOutside(i))
        {
            live[i] = true;
            pending.push_back(i);
        }
    }
    while (!pending.empty())
    {
        const size_t i = pending.back();
        pending.pop_back();
        for (size_t e = graph.edgeBegin(i); e < graph.edgeEnd(i); ++e)
        {
            const size_t to = graph.edge(e);
            if (!live[to])
            {
                live[to] = true;
                pending.push_back(to);
            }
        }
    }
    return live;
}

// The strongly connected components of the objects not live (Tarjan's, without recursion: a deep tree
// would overflow the stack); NONE for the live ones.
constexpr size_t NONE = SIZE_MAX;

std::vector<size_t> components(const HeldGraph& graph, const std::vector<bool>& live)
{
    const size_t count = graph.size();
    std::vector<size_t> component(count, NONE);
    std::vector<size_t> order(count, NONE);
    std::vector<size_t> low(count, 0);
    std::vector<bool> onStack(count, false);
    std::vector<size_t> stack;
    // The depth-first path: each object with the next of its edges to follow.
    std::vector<std::pair<size_t, size_t>> path;
    size_t visited = 0;
    size_t components = 0;
    for (size_t start = 0; start < count; ++start)
    {
        if (live[start] || order[start] != NONE)
            continue;
        path.push_back({start, graph.edgeBegin(start)});
        order[start] = low[start] = visited++;
        stack.push_back(start);
        onStack[start] = true;
        while (!path.empty())
        {
            const size_t i = path.back().first;
            size_t& e = path.back().second;
            if (e < graph.edgeEnd(i))
            {
                const size_t to = graph.edge(e++);
                if (live[to])
                    continue;
                if (order[to] == NONE)
                {
                    order[to] = low[to] = visited++;
                    stack.push_back(to);
                    onStack[to] = true;
                    path.push_back({to, graph.edgeBegin(to)});
                }
                else if (onStack[to])
                {
                    low[i] = std::min(low[i], order[to]);
                }
                continue;
            }
            path.pop_back();
            if (!path.empty())
                low[path.back().first] = std::min(low[path.back().first], low[i]);
            if (low[i] != order[i])
                continue;
            for (size_t member = NONE; member != i;)
            {
                member = stack.back();
                stack.pop_back();
                onStack[member] = false;
                component[member] = components;
            }
            ++components;
        }
    }
    return component;
}

}

void SkinRings::breakUnheld(const std::vector<Node*>& nodes)
{
    const HeldGraph graph(nodes);
    // Only a skin's hold leads back up a tree: without one there is no ring.
    if (!graph.hasSkinEdges())
        return;
    const std::vector<bool> live = liveObjects(graph);
    const std::vector<size_t> component = components(graph, live);
    // Every ring passes through a skin: a model whose skin holds a node of its own component is on one.
    std::vector<Node*> cut;
    for (size_t i = 0; i < graph.size(); ++i)
    {
        Model* model = graph.model(i);
        if (!model || component[i] == NONE)
            continue;
        for (size_t e = graph.edgeBegin(i); e < graph.edgeEnd(i); ++e)
        {
            if (component[graph.edge(e)] == component[i])
            {
                cut.push_back(model->getNode());
                break;
            }
        }
    }
    if (!cut.empty())
        AbandonedNodes::releaseModels(cut);
}

}

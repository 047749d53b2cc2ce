// The index answering findNode by id for loads: built in one walk, then kept in step with the
// changes it is told of, answering with the node findNode would meet first, skeletons included.
#include "scene/NodeIndex.h"

#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace gameplay
{

// The search order: a scene's top-level nodes, then what a search from each
// of them reaches in turn; below a node, its skeleton (when its skin's root
// lies outside its tree and no earlier part of the search has entered it)
// and everything below that, then its children, then what a search from
// each child reaches. Without skeletons, a node's place is its path from
// the top: at each level, whether the path ends at a child or goes on below
// it, and that child's place among its siblings, which the node keeps.

namespace
{

const Node* rootOfSkin(const Node* node)
{
    Model* model = node->getModel();
    MeshSkin* skin = model ? model->getSkin() : nullptr;
    return skin ? skin->getRootNode() : nullptr;
}

bool holds(const Node* ancestor, const Node* node)
{
    for (const Node* n = node; n; n = n->getParent())
    {
        if (n == ancestor)
            return true;
    }
    return false;
}

}

NodeIndex::NodeIndex(Scene* scene)
    : _scene(scene), _root(nullptr), _built(false), _placed(0), _walkedNodes(0), _leavingCount(0), _epoch(0), _answers(0),
      _credit(0), _changes(0), _walk(0), _walkedEpoch(NONE), _sorted(false), _leadsOutChecked(NONE), _leadsOut(false)
{
}

NodeIndex::NodeIndex(Node* root)
    : _scene(nullptr), _root(root), _built(false), _placed(0), _walkedNodes(0), _leavingCount(0), _epoch(0), _answers(0),
      _credit(0), _changes(0), _walk(0), _walkedEpoch(NONE), _sorted(false), _leadsOutChecked(NONE), _leadsOut(false)
{
}

NodeIndex::~NodeIndex()
{
    invalidate();
}

Node* NodeIndex::find(const char* id)
{
    if (!id)
        return nullptr;
    if (!_built)
        build();
    const auto found = _ids.find(id);
    if (found == _ids.end())
        return nullptr;
    if (found->second.answered != _answers)
        answer(found->first, found->second);
    return found->second.first;
}

void NodeIndex::findAll(const char* prefix, std::vector<Node*>& nodes)
{
    if (!prefix)
        return;
    if (!_built)
        build();
    if (!_sorted)
    {
        for (auto& entry : _ids)
            _sortedIds.emplace(entry.first, &entry.second);
        _sorted = true;
    }
    const std::string_view start(prefix);
    std::vector<Node*> found;
    for (auto it = _sortedIds.lower_bound(start); it != _sortedIds.end() && it->first.substr(0, start.size()) == start;
         ++it)
    {
        for (Node* node : it->second->nodes)
        {
            // A node renamed since is filed under its new id as well.
            if (node->_id == it->first)
                found.push_back(node);
        }
    }
    _credit += found.size();
    order(found);
    nodes.insert(nodes.end(), found.begin(), found.end());
}

bool NodeIndex::findBelow(const char* id, const Node* below, Node** found)
{
    *found = nullptr;
    if (!id || !below)
        return false;
    if (!_built)
        build();
    if (skinsLeadOut() || !reaches(below))
        return false;
    const auto ids = _ids.find(id);
    if (ids == _ids.end())
        return true;
    // Each node of the id is placed by a climb: a few are cheaper than an index of the tree below.
    const size_t FEW = 16;
    if (ids->second.nodes.size() > FEW)
        return false;
    Key best;
    Key key;
    for (Node* node : ids->second.nodes)
    {
        if (node->_id != ids->first || !holds(below, node->_parent) || !plainKey(node, key))
            continue;
        // Without skins that lead out, the search from below meets its nodes in the order of the whole tree's.
        if (!*found || key < best)
        {
            *found = node;
            best.swap(key);
        }
    }
    return true;
}

bool NodeIndex::reaches(const Node* node)
{
    _path.clear();
    bool reached = false;
    for (const Node* n = node; n; n = n->_parent)
    {
        if (n == _root)
        {
            reached = true;
            break;
        }
        const auto met = _met.find(n);
        if (met == _met.end())
            return false;
        if (met->second.reached == _epoch)
        {
            reached = true;
            break;
        }
        _path.push_back(n);
        if (!n->_parent)
            reached = _scene && n->_scene == _scene;
    }
    if (!reached)
        return false;
    for (const Node* p : _path)
        _met[p].reached = _epoch;
    return true;
}

void NodeIndex::build()
{
    _built = true;
    // The root's own skeleton comes first in its search.
    if (_root)
        noteSkin(_root);
    walk();
}

void NodeIndex::walk()
{
    std::vector<Node*> nodes;
    if (_scene)
        _scene->findNodes("", nodes, true, false);
    else
        _root->findNodes("", nodes, true, false);
    ++_walk;
    _walkedNodes += nodes.size();
    _credit += nodes.size();
    _walkedEpoch = _epoch;
    uint64_t place = 0;
    for (Node* node : nodes)
    {
        const auto met = _met.try_emplace(node);
        if (met.second)
        {
            file(node, met.first->second);
            noteSkin(node);
        }
        Met& known = met.first->second;
        if (known.walk != _walk)
        {
            known.place = place;
            known.walk = _walk;
            // The first node of an id a search meets is findNode's answer.
            Ids& ids = _ids[node->_id];
            if (ids.answered != _answers || ids.first == nullptr)
            {
                ids.first = node;
                ids.answered = _answers;
                ids.keyed = false;
            }
        }
        ++place;
    }
    // What was met since the last walk and is not reached now is out of the search.
    for (const Node* node : _learned)
    {
        Met& known = _met[node];
        if (known.walk == LEARNED)
            known.walk = 0;
    }
    _learned.clear();
}

NodeIndex::Ids& NodeIndex::file(Node* node, Met& met)
{
    const auto filed = _ids.try_emplace(node->_id);
    Ids& ids = filed.first->second;
    if (filed.second && _sorted)
        _sortedIds.emplace(filed.first->first, &ids);
    if (met.filed == &ids)
        return ids;
    if (Ids* before = met.filed)
    {
        // Out of the id it had, in place of that id's last node.
        Node* last = before->nodes.back();
        before->nodes[met.slot] = last;
        _met[last].slot = met.slot;
        before->nodes.pop_back();
        if (before->first == node)
            before->answered = NONE;
    }
    met.filed = &ids;
    met.slot = ids.nodes.size();
    ids.nodes.push_back(node);
    return ids;
}

void NodeIndex::answerWith(Node* node, Ids& ids)
{
    if (ids.nodes.size() == 1)
    {
        // The only node of its id in the tree is its answer, wherever it is.
        ids.first = node;
        ids.answered = _answers;
        ids.keyed = false;
        return;
    }
    if (ids.answered != _answers || !ids.first || ids.first->_id != node->_id)
    {
        ids.answered = NONE;
        return;
    }
    if (!ids.keyed)
        ids.keyed = plainKey(ids.first, ids.firstKey);
    Key key;
    if (!ids.keyed || !plainKey(node, key))
    {
        ids.answered = NONE;
        return;
    }
    if (key < ids.firstKey)
    {
        ids.first = node;
        ids.firstKey.swap(key);
    }
}

bool NodeIndex::noteSkin(const Node* node)
{
    const Node* root = rootOfSkin(node);
    if (!root)
        return false;
    _skinRoots[root].skinned.push_back(node);
    return !holds(root, node);
}

bool NodeIndex::leadsIn(const Node* root)
{
    const auto found = _skinRoots.find(root);
    if (found == _skinRoots.end())
        return false;
    SkinRoot& skins = found->second;
    if (skins.checked != _epoch)
    {
        skins.leadsIn = std::any_of(skins.skinned.begin(), skins.skinned.end(), [root](const Node* skinned) {
            return rootOfSkin(skinned) == root && !holds(root, skinned);
        });
        skins.checked = _epoch;
    }
    return skins.leadsIn;
}

bool NodeIndex::enteredBefore(const Node* node, const Node* root)
{
    // Node's first search is where the tree's own search reaches it when no skin leads into a node above it.
    for (const Node* n = node; n; n = n->_parent)
    {
        if (_skinRoots.count(n))
            return false;
    }
    Key place;
    if (!firstPlace(node, false, nullptr, place))
        return false;
    // The tree's own search below a skinned node leading into root enters it there, or it was entered before.
    // The first few such nodes tell it for a skeleton many skins lead into: most often the first is enough.
    const size_t FEW = 4;
    const SkinRoot& skins = _skinRoots[root];
    size_t tried = 0;
    Key key;
    for (const Node* skinned : skins.skinned)
    {
        if (skinned == node || rootOfSkin(skinned) != root || holds(root, skinned))
            continue;
        if (firstPlace(skinned, false, nullptr, key) && key < place)
            return true;
        if (++tried == FEW)
            break;
    }
    return false;
}

bool NodeIndex::skinsLeadOut()
{
    if (_skinRoots.empty())
        return false;
    if (_leadsOutChecked != _epoch)
    {
        _leadsOut = false;
        for (const auto& skins : _skinRoots)
        {
            if (leadsIn(skins.first))
            {
                _leadsOut = true;
                break;
            }
        }
        _leadsOutChecked = _epoch;
    }
    return _leadsOut;
}

void NodeIndex::learn(Node* node)
{
    const auto met = _met.try_emplace(node);
    if (met.second)
    {
        meet(node);
        return;
    }
    // A node met before is back, with its subtree: what was answered while it was out is found again.
    ++_epoch;
    moved(node, false);
}

void NodeIndex::meet(Node* node)
{
    Met& known = _met[node];
    known.place = LEARNED;
    known.walk = LEARNED;
    _learned.push_back(node);
    answerWith(node, file(node, known));
    // A skin that leads out may have the search enter a skeleton earlier than before.
    if (noteSkin(node))
    {
        const Node* root = rootOfSkin(node);
        if (_met.find(root) == _met.end())
        {
            ++_epoch;
            Node* skeleton = const_cast<Node*>(root);
            _met.emplace(skeleton, Met());
            meet(skeleton);
        }
        else if (!enteredBefore(node, root))
        {
            ++_epoch;
            moved(root, true);
        }
    }
    for (Node* child = node->_firstChild; child; child = child->_nextSibling)
    {
        const auto childMet = _met.try_emplace(child);
        if (childMet.second)
        {
            meet(child);
        }
        else
        {
            ++_epoch;
            moved(child, false);
        }
    }
}

void NodeIndex::appended(Node* node)
{
    if (_built)
        learn(node);
}

void NodeIndex::attachedBelow(Node* node)
{
    if (_built)
        learn(node);
}

void NodeIndex::leaving(Node* node)
{
    ++_leavingCount;
    if (!_built)
        return;
    if (_held.insert(node).second)
        node->addRef();
    ++_epoch;
    moved(node, false);
}

void NodeIndex::renamed(Node* node, const std::string& oldId)
{
    if (!_built || oldId == node->_id)
        return;
    const auto met = _met.find(node);
    if (met == _met.end())
    {
        // Not a node the search reaches, as far as the index knows.
        invalidate();
        return;
    }
    answerWith(node, file(node, met->second));
}

void NodeIndex::invalidate()
{
    for (Node* node : _held)
        node->release();
    _held.clear();
    _met.clear();
    _learned.clear();
    _ids.clear();
    _sortedIds.clear();
    _sorted = false;
    _skinRoots.clear();
    _built = false;
    ++_epoch;
    ++_answers;
}

void NodeIndex::moved(const Node* node, bool earlier)
{
    // The nodes whose places may change: node's subtree, and the skeletons its skins lead into, in turn. Marking
    // the answers of their ids costs a walk of them; finding every answer again instead costs each later lookup
    // the nodes of its id. Neither is linear alone: a large subtree passed on from record to record would be
    // walked at every pass, and an id that every copy of a rig has would be ordered anew after each change of
    // one. So a walk is paid out of the index's other work (its walks of the tree, the nodes its answers
    // ordered); when that does not cover it, every answer is found again instead. The walks then cost no more
    // than the rest, and the answers found again after such a change cost less than the next change that is
    // not covered: at most about twice what either way alone would, whatever the size of a subtree or a rig.
    _moved.clear();
    _stack.clear();
    // Each node is walked once a change, told by a mark of the change (a set cleared per change would cost
    // the largest change's room at every change). Each step of the walk is paid for as it is taken.
    ++_changes;
    const auto step = [this](const Node* n) {
        if (_credit == 0)
            return false;
        --_credit;
        _stack.push_back(n);
        return true;
    };
    if (!step(node))
    {
        ++_answers;
        return;
    }
    while (!_stack.empty())
    {
        const Node* n = _stack.back();
        _stack.pop_back();
        // A node the index has not met may be an answer it does not know of yet.
        const auto met = _met.find(n);
        if (met == _met.end() || !met->second.filed)
        {
            ++_answers;
            return;
        }
        if (met->second.change == _changes)
            continue;
        met->second.change = _changes;
        _moved.emplace_back(met->second.filed, n);
        const Node* root = rootOfSkin(n);
        bool paid = !root || step(root);
        for (const Node* child = n->_firstChild; child && paid; child = child->_nextSibling)
            paid = step(child);
        if (!paid)
        {
            ++_answers;
            return;
        }
    }
    // An answer holds while no node of its id moves. When the change only brings nodes earlier, it holds too
    // when the answer is the only node of its id that moves: the others stay behind it.
    std::sort(_moved.begin(), _moved.end());
    for (size_t i = 0; i < _moved.size();)
    {
        Ids& ids = *_moved[i].first;
        size_t end = i + 1;
        while (end < _moved.size() && _moved[end].first == &ids)
            ++end;
        if (earlier && end == i + 1 && ids.answered == _answers && ids.first == _moved[i].second)
            ids.keyed = false;
        else
            ids.answered = NONE;
        i = end;
    }
}

void NodeIndex::answer(const std::string& id, Ids& ids)
{
    _credit += ids.nodes.size();
    std::vector<Node*> nodes;
    nodes.reserve(ids.nodes.size());
    for (Node* node : ids.nodes)
    {
        if (node->_id == id)
            nodes.push_back(node);
    }
    if (nodes.size() == 1 && _scene && skinsLeadOut())
    {
        // One node of the id is the answer when the search reaches it at all: climbs tell that, where the
        // order of a walk would cost the whole tree after each change.
        std::unordered_set<const Node*> entered;
        if (!searchReaches(nodes.front(), entered))
            nodes.clear();
    }
    else
    {
        order(nodes);
    }
    ids.first = nodes.empty() ? nullptr : nodes.front();
    ids.answered = _answers;
    ids.keyed = false;
}

bool NodeIndex::searchReaches(const Node* node, std::unordered_set<const Node*>& entered)
{
    for (const Node* n = node; n; n = n->_parent)
    {
        // A skin whose root is n leads the search into n from wherever the search reaches its node, unless n
        // holds that node: the search came down from n to it, or never entered n.
        const auto skins = _skinRoots.find(n);
        if (skins != _skinRoots.end() && entered.insert(n).second)
        {
            for (const Node* skinned : skins->second.skinned)
            {
                if (rootOfSkin(skinned) == n && !holds(n, skinned) && searchReaches(skinned, entered))
                    return true;
            }
        }
        if (!n->_parent)
            return n->_scene == _scene;
    }
    return false;
}

bool NodeIndex::plainKey(const Node* node, Key& key)
{
    ++_placed;
    key.clear();
    _path.clear();
    const Node* n = node;
    if (_root)
    {
        // Below the root: its children are the top of the search.
        for (; n && n->_parent != _root; n = n->_parent)
            _path.push_back(n);
        if (!n || node == _root)
            return false;
        _path.push_back(n);
    }
    else
    {
        for (; n->_parent; n = n->_parent)
            _path.push_back(n);
        _path.push_back(n);
        if (n->_scene != _scene)
            return false;
    }
    if (skinsLeadOut())
    {
        // A skeleton above the node that a skin leads into has the search meet it there too, maybe first. (A
        // skin that leads back into the root's tree from outside it has the search meet the root's own nodes
        // again, but in their order: the first of them stays first.)
        for (const Node* p : _path)
        {
            if (leadsIn(p))
                return false;
        }
    }
    for (auto it = _path.rbegin(); it != _path.rend(); ++it)
    {
        const auto met = _met.find(*it);
        if (met == _met.end())
            return false;
        key.emplace_back(*it == node ? 2u : 3u, (*it)->_siblingPlace);
    }
    return true;
}

void NodeIndex::order(std::vector<Node*>& nodes)
{
    // Without skins that lead out, a node the search does not reach plainly is not reached at all.
    std::vector<std::pair<Key, Node*>> placed;
    placed.reserve(nodes.size());
    bool plain = true;
    Key key;
    for (Node* node : nodes)
    {
        if (plainKey(node, key))
            placed.emplace_back(key, node);
        else if (skinsLeadOut())
            plain = false;
    }
    if (plain)
    {
        std::sort(placed.begin(), placed.end(),
                  [](const std::pair<Key, Node*>& a, const std::pair<Key, Node*>& b) { return a.first < b.first; });
        nodes.clear();
        for (const auto& entry : placed)
            nodes.push_back(entry.second);
        return;
    }
    if (orderThroughSkins(nodes))
        return;

    // Through skins: the order of a walk, made again once the tree may have been reordered, or when one of the
    // nodes was met since the last.
    bool fresh = _walkedEpoch == _epoch;
    for (size_t i = 0; fresh && i < nodes.size(); ++i)
        fresh = _met[nodes[i]].walk != LEARNED;
    if (!fresh)
        walk();
    std::vector<std::pair<uint64_t, Node*>> walked;
    for (Node* node : nodes)
    {
        const Met& met = _met[node];
        if (met.walk == _walk)
            walked.emplace_back(met.place, node);
    }
    std::sort(walked.begin(), walked.end());
    nodes.clear();
    for (const auto& entry : walked)
        nodes.push_back(entry.second);
}

bool NodeIndex::orderThroughSkins(std::vector<Node*>& nodes)
{
    // The skeletons a search may enter on its way to the nodes: found by climbs from the nodes, then from the
    // skinned nodes that lead into each skeleton met, with the skinned nodes each climb passed a skeleton on.
    std::unordered_map<const Node*, std::vector<const Node*>> passedBy;
    std::vector<const Node*> skinned;
    std::unordered_set<const Node*> climbed;
    const size_t budget = _met.size();
    size_t steps = 0;
    for (size_t i = 0; i < nodes.size() + skinned.size(); ++i)
    {
        const Node* from = i < nodes.size() ? nodes[i] : skinned[i - nodes.size()];
        for (const Node* n = from; n; n = n->_parent)
        {
            if (++steps > budget)
                return false;
            const auto skins = _skinRoots.find(n);
            if (skins == _skinRoots.end())
                continue;
            const auto passed = passedBy.try_emplace(n);
            if (passed.second)
            {
                for (const Node* s : skins->second.skinned)
                {
                    if (rootOfSkin(s) == n && !holds(n, s) && climbed.insert(s).second)
                        skinned.push_back(s);
                }
            }
            if (i >= nodes.size())
                passed.first->second.push_back(from);
        }
    }

    // Each skeleton is entered below the first search of a skinned node leading into it: found in order of
    // those places, as the shortest paths from the tree's own search, since each step through a skin only
    // lengthens a place.
    std::unordered_map<const Node*, Key> entered;
    std::unordered_map<const Node*, Key> best;
    using Candidate = std::pair<Key, const Node*>;
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<Candidate>> next;
    Key key;
    const auto offer = [&](const Node* s) {
        if (!firstPlace(s, false, &entered, key))
            return;
        const Node* root = rootOfSkin(s);
        const auto known = best.find(root);
        if (known != best.end() && !(key < known->second))
            return;
        best[root] = key;
        next.emplace(key, root);
    };
    for (const Node* s : skinned)
        offer(s);
    while (!next.empty())
    {
        const Candidate candidate = next.top();
        next.pop();
        if (entered.count(candidate.second) || best[candidate.second] != candidate.first)
            continue;
        entered.emplace(candidate.second, candidate.first);
        for (const Node* s : passedBy[candidate.second])
            offer(s);
    }

    std::vector<std::pair<Key, Node*>> placed;
    placed.reserve(nodes.size());
    for (Node* node : nodes)
    {
        if (firstPlace(node, true, &entered, key))
            placed.emplace_back(key, node);
    }
    std::sort(placed.begin(), placed.end(),
              [](const std::pair<Key, Node*>& a, const std::pair<Key, Node*>& b) { return a.first < b.first; });
    nodes.clear();
    for (const auto& entry : placed)
        nodes.push_back(entry.second);
    return true;
}

bool NodeIndex::firstPlace(const Node* node, bool met, const std::unordered_map<const Node*, Key>* entered, Key& key)
{
    ++_placed;
    _path.clear();
    for (const Node* n = node; n; n = n->_parent)
        _path.push_back(n);
    // Every search below each node of the path, down from the top: one below each search of its parent, one
    // from the tree's own search, one below the skinned node that enters it. The first of the parent's is not
    // always the one its children are first met in: a search entering the parent's skeleton may come back
    // to the parent before its children.
    size_t searches = 0;
    const auto search = [this, &searches]() -> Key& {
        if (searches == _searches.size())
            _searches.emplace_back();
        Key& begun = _searches[searches++];
        begun.clear();
        return begun;
    };
    for (auto it = _path.rbegin(); it != _path.rend(); ++it)
    {
        const Node* n = *it;
        const bool meeting = met && n == node;
        const unsigned int part = meeting ? 2u : 3u;
        for (size_t i = 0; i < searches; ++i)
            _searches[i].emplace_back(part, n->_siblingPlace);
        if (!n->_parent && _scene && n->_scene == _scene)
            search().emplace_back(part, n->_siblingPlace);
        // The root's search begins below it, and does not meet the root itself.
        if (n == _root && !meeting)
            search();
        const Key* enteredAt = nullptr;
        if (entered)
        {
            const auto entry = entered->find(n);
            enteredAt = entry == entered->end() ? nullptr : &entry->second;
        }
        if (enteredAt)
        {
            // A skin meets its skeleton's root, then searches below it, before the skinned node's children.
            Key& below = search();
            below = *enteredAt;
            below.emplace_back(1u, meeting ? 0u : 1u);
        }
    }
    if (searches == 0)
        return false;
    key = *std::min_element(_searches.begin(), _searches.begin() + searches);
    return true;
}

}

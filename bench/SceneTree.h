#ifndef GAMEPLAY_BENCH_SCENETREE_H_
#define GAMEPLAY_BENCH_SCENETREE_H_

// The scene benchmarks' tree: ten top-level branches of 999 children each,
// spread in front of the eye, 10,000 nodes with root.
#include "scene/Node.h"

namespace gameplay
{
namespace bench
{

const int SCENE_TREE_NODES = 10000;

inline void fillSceneTree(Node* root)
{
    for (int branch = 0; branch < 10; ++branch)
    {
        Node* group = Node::create("group");
        group->setTranslation(static_cast<float>(branch * 4 - 20), 0.0f, -30.0f);
        root->addChild(group);
        group->release();
        for (int i = 0; i < SCENE_TREE_NODES / 10 - 1; ++i)
        {
            Node* leaf = Node::create("leaf");
            leaf->setTranslation(static_cast<float>(i % 30) - 15.0f, static_cast<float>(i / 30 % 30) - 15.0f,
                                 static_cast<float>(i % 7));
            group->addChild(leaf);
            leaf->release();
        }
    }
}

}
}

#endif

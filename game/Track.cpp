/*
 * Builds a line mesh from the points, gives it the material of its colour and hands the finished
 * node to the base class.
 */
#include "Track.h"

#include <string>

using namespace gameplay;

Track::Track(MainGame* game, const std::vector<Vector2>& points, int colourIndex)
    : VisualComponent(game, nullptr), _points(points)
{
    std::vector<Vector3> line;
    for (const Vector2& p : points)
        line.emplace_back(p.x, p.y, 0.1f);
    Mesh* mesh = Mesh::createLines(line.data(), static_cast<unsigned int>(line.size()));
    // The track then keeps its points but has no node.
    if (!mesh)
        return;
    Model* model = Model::create(mesh);
    // The model holds its own reference, so the one from createLines is given up here.
    mesh->release();
    const std::string material = "res/Materials.material#Track" + std::to_string(colourIndex);
    model->setMaterial(material.c_str(), -1);
    Node* node = Node::create();
    node->setModel(model);
    model->release();
    setNode(node);
}

void Track::update(float elapsedTime)
{
    (void)elapsedTime;
    GL_ASSERT(glLineWidth(5.0f));
}

const std::vector<Vector2>& Track::getPoints() const
{
    return _points;
}

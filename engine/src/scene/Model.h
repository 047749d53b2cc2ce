#ifndef GAMEPLAY_MODEL_H_
#define GAMEPLAY_MODEL_H_

#include "core/Ref.h"

#include <cstddef>

namespace gameplay
{

class Material;
class Mesh;
class MeshSkin;
class Node;
class NodeCloneContext;

/**
 * What makes a node visible: a mesh with the materials it is drawn with,
 * either one shared material for the whole mesh or one material per mesh
 * part (a part without its own material uses the shared one).
 *
 * The model gives every pass of its materials a vertex attribute binding for
 * its mesh, and binds its materials to the node it is attached to, so their
 * auto-bound matrices read that node and its scene's active camera. A node
 * attaches a model with Node::setModel; detaching it (or the node going)
 * unbinds the materials from the node again.
 *
 * A skinned model owns its mesh skin: the skin goes with the model or when
 * another replaces it.
 */
class Model : public Ref
{
    friend class Node;

public:
    /** Retains the mesh; one reference for the caller. Null, after logging, for a null mesh. */
    static Model* create(Mesh* mesh);

    Mesh* getMesh() const;

    /** The mesh's current part count. */
    unsigned int getMeshPartCount() const;

    /**
     * The shared material for a negative index; otherwise the part's material
     * (its own, else the shared one), or null for an index past the parts
     * the model knows.
     */
    Material* getMaterial(int partIndex = -1);

    /** True only when the part has a material of its own. */
    bool hasMaterial(unsigned int partIndex) const;

    /**
     * Sets the shared material (partIndex -1) or a part's own material,
     * retaining it, binding each pass to the mesh and the material to the
     * model's node. The material it replaces loses its bindings and is
     * released; null clears the slot. An index that is neither -1 nor a part
     * of the mesh stores nothing.
     */
    void setMaterial(Material* material, int partIndex = -1);

    /** Clears the slot; as setMaterial(static_cast<Material*>(nullptr), partIndex). */
    void setMaterial(std::nullptr_t, int partIndex = -1);

    /**
     * Loads a material file ("path" or "path#id") and sets it; the model then
     * holds its only reference. Null, leaving the model unchanged, after
     * logging, when it cannot be loaded.
     */
    Material* setMaterial(const char* materialPath, int partIndex = -1);

    /** A material of one pass from the shader files, set as above. */
    Material* setMaterial(const char* vshPath, const char* fshPath, const char* defines = nullptr,
                          int partIndex = -1);

    /** The skin; null when the model is not skinned. */
    MeshSkin* getSkin() const;

    /**
     * Takes skin over (null allowed), deleting the current one; nothing
     * when it is the current skin.
     */
    void assignSkin(MeshSkin* skin);

    /** The node the model is attached to; null when free. */
    Node* getNode() const;

    /**
     * Draws every part with its material, pass by pass (each part's index
     * buffer, or the whole vertex buffer for a mesh without parts). With
     * wireframe, triangle lists and strips are drawn as one line loop per
     * triangle. A part without a material is skipped. Returns the mesh's
     * part count.
     */
    unsigned int draw(bool wireframe = false);

    /**
     * A copy sharing the mesh, with clones of the materials and of the skin
     * (over the copies of its joints made in the same cloning operation);
     * one reference for the caller, no node. Null, after logging, when a
     * material cannot be cloned.
     */
    Model* clone(NodeCloneContext& context);

private:
    explicit Model(Mesh* mesh);
    ~Model() override;

    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // Called by Node when it attaches (node) or lets go of (null) the model.
    void setNode(Node* node);

    // Sets a material just made by a path form and drops its creation reference; null stays null.
    Material* adoptMaterial(Material* material, int partIndex);

    // Grows the part array to the mesh's part count, keeping the entries.
    void updatePartCount();

    // The material drawn for part index: its own, else the shared one.
    Material* partMaterial(unsigned int index) const;

    // Gives every pass of material a binding of the mesh to the pass's effect, or none.
    void bindPasses(Material* material, bool bind);

    // Whether the shared slot or a part holds material.
    bool holdsMaterial(const Material* material) const;

    // Unbinds material from the model's node, when it is bound to that node.
    void unbindNode(Material* material) const;

    void drawArrays(bool wireframe);

    Mesh* _mesh;
    Material* _material;
    unsigned int _partCount;
    Material** _partMaterials;
    Node* _node;
    MeshSkin* _skin;
};

}

#endif

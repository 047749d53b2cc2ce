#ifndef GAMEPLAY_RENDERSTATE_H_
#define GAMEPLAY_RENDERSTATE_H_

#include "math/Matrix.h"
#include "core/NameIndex.h"
#include "core/Ref.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "graphics/gl.h"

#include <map>
#include <string>
#include <vector>

namespace gameplay
{

class MaterialParameter;
class Node;
class NodeCloneContext;
class Pass;

/**
 * The common base of materials, techniques and passes: the state a pass is
 * drawn under.
 *
 * Each level holds named material parameters, auto-bindings (uniform names
 * tied to values the engine computes from the bound node), the node it is
 * drawn for and an optional StateBlock, plus a pointer to its parent level
 * (technique to material, pass to technique). Binding a pass applies the
 * parameters and state blocks of material, technique and pass in that order,
 * so a lower level's values win.
 *
 * A StateBlock holds the fixed-function GL state (blending, culling, depth,
 * stencil). One shared default block mirrors the state currently set in GL,
 * so binding a block issues GL calls only for states that differ from it, and
 * states that no block of the chain sets are put back to the GL defaults.
 * The game creates the default block at start-up and releases it at shutdown;
 * a block bound without it makes it first.
 */
class RenderState : public Ref
{
    friend class Pass;

public:
    /** Built-in values a uniform can be tied to; each name other than NONE is also its text form. */
    enum AutoBinding
    {
        NONE = 0,
        WORLD_MATRIX = 1,
        VIEW_MATRIX = 2,
        PROJECTION_MATRIX = 3,
        WORLD_VIEW_MATRIX = 4,
        VIEW_PROJECTION_MATRIX = 5,
        WORLD_VIEW_PROJECTION_MATRIX = 6,
        INVERSE_TRANSPOSE_WORLD_MATRIX = 7,
        INVERSE_TRANSPOSE_WORLD_VIEW_MATRIX = 8,
        CAMERA_WORLD_POSITION = 9,
        CAMERA_VIEW_POSITION = 10,
        MATRIX_PALETTE = 11,
        SCENE_AMBIENT_COLOR = 12
    };

    /**
     * Resolves auto-binding names the engine does not know (the terrain's,
     * for one). A resolver registers itself on construction and unregisters
     * on destruction; registered resolvers are asked in order, before the
     * built-in names. Usually a static object.
     */
    class AutoBindingResolver
    {
    public:
        virtual ~AutoBindingResolver();

        /**
         * True when the name is recognised and the parameter was set (or left
         * alone on purpose); false lets later resolvers and the built-in names try.
         */
        virtual bool resolveBinding(const char* autoBinding, Node* node, MaterialParameter* parameter) = 0;

    protected:
        AutoBindingResolver();

    private:
        AutoBindingResolver(const AutoBindingResolver&) = delete;
        AutoBindingResolver& operator=(const AutoBindingResolver&) = delete;
    };

    enum Blend
    {
        BLEND_ZERO = GL_ZERO,
        BLEND_ONE = GL_ONE,
        BLEND_SRC_COLOR = GL_SRC_COLOR,
        BLEND_ONE_MINUS_SRC_COLOR = GL_ONE_MINUS_SRC_COLOR,
        BLEND_DST_COLOR = GL_DST_COLOR,
        BLEND_ONE_MINUS_DST_COLOR = GL_ONE_MINUS_DST_COLOR,
        BLEND_SRC_ALPHA = GL_SRC_ALPHA,
        BLEND_ONE_MINUS_SRC_ALPHA = GL_ONE_MINUS_SRC_ALPHA,
        BLEND_DST_ALPHA = GL_DST_ALPHA,
        BLEND_ONE_MINUS_DST_ALPHA = GL_ONE_MINUS_DST_ALPHA,
        BLEND_CONSTANT_ALPHA = GL_CONSTANT_ALPHA,
        BLEND_ONE_MINUS_CONSTANT_ALPHA = GL_ONE_MINUS_CONSTANT_ALPHA,
        BLEND_SRC_ALPHA_SATURATE = GL_SRC_ALPHA_SATURATE
    };

    enum DepthFunction
    {
        DEPTH_NEVER = GL_NEVER,
        DEPTH_LESS = GL_LESS,
        DEPTH_EQUAL = GL_EQUAL,
        DEPTH_LEQUAL = GL_LEQUAL,
        DEPTH_GREATER = GL_GREATER,
        DEPTH_NOTEQUAL = GL_NOTEQUAL,
        DEPTH_GEQUAL = GL_GEQUAL,
        DEPTH_ALWAYS = GL_ALWAYS
    };

    enum CullFaceSide
    {
        CULL_FACE_SIDE_BACK = GL_BACK,
        CULL_FACE_SIDE_FRONT = GL_FRONT,
        CULL_FACE_SIDE_FRONT_AND_BACK = GL_FRONT_AND_BACK
    };

    enum FrontFace
    {
        FRONT_FACE_CW = GL_CW,
        FRONT_FACE_CCW = GL_CCW
    };

    enum StencilFunction
    {
        STENCIL_NEVER = GL_NEVER,
        STENCIL_ALWAYS = GL_ALWAYS,
        STENCIL_LESS = GL_LESS,
        STENCIL_LEQUAL = GL_LEQUAL,
        STENCIL_EQUAL = GL_EQUAL,
        STENCIL_GREATER = GL_GREATER,
        STENCIL_GEQUAL = GL_GEQUAL,
        STENCIL_NOTEQUAL = GL_NOTEQUAL
    };

    enum StencilOperation
    {
        STENCIL_OP_KEEP = GL_KEEP,
        STENCIL_OP_ZERO = GL_ZERO,
        STENCIL_OP_REPLACE = GL_REPLACE,
        STENCIL_OP_INCR = GL_INCR,
        STENCIL_OP_DECR = GL_DECR,
        STENCIL_OP_INVERT = GL_INVERT,
        STENCIL_OP_INCR_WRAP = GL_INCR_WRAP,
        STENCIL_OP_DECR_WRAP = GL_DECR_WRAP
    };

    /**
     * Fixed-function GL state with one change bit per state group, set
     * exactly when the block's value for that group differs from the GL
     * default.
     */
    class StateBlock : public Ref
    {
        friend class RenderState;

    public:
        /** A new block with the GL defaults, one reference for the caller. */
        static StateBlock* create();

        /**
         * Puts every state no longer set by this block back to its GL default,
         * then sets this block's states. Makes the default block when the
         * game has not (tools and tests that draw without a game).
         */
        void bind();

        void setBlend(bool enabled);
        void setBlendSrc(Blend blend);
        void setBlendDst(Blend blend);
        void setCullFace(bool enabled);
        void setCullFaceSide(CullFaceSide side);
        void setFrontFace(FrontFace winding);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(DepthFunction func);
        void setStencilTest(bool enabled);
        void setStencilWrite(unsigned int mask);
        void setStencilFunction(StencilFunction func, int ref, unsigned int mask);
        void setStencilOperation(StencilOperation stencilFail, StencilOperation depthFail,
                                 StencilOperation depthPass);

        /**
         * Sets one state from text, as material files give it: "blend",
         * "blendSrc"/"srcBlend", "blendDst"/"dstBlend", "cullFace",
         * "cullFaceSide", "frontFace", "depthTest", "depthWrite", "depthFunc",
         * "stencilTest", "stencilWrite", "stencilFunc", "stencilFuncRef",
         * "stencilFuncMask", "stencilOpSfail", "stencilOpDpfail",
         * "stencilOpDppass". Names are case-sensitive, value words are not;
         * a boolean is true only for "true" in any case. A value that does
         * not parse logs an error and sets the fallback its message names; an
         * unknown name logs and changes nothing.
         */
        void setState(const char* name, const char* value);

        /** Copies every field, the change bits included. */
        void cloneInto(StateBlock* target) const;

        /** The change bits: one per state group whose value differs from the GL default. */
        long getChangeBits() const;

        /**
         * Turns depth writes on in GL when the default block records them as
         * off, so a depth clear is never masked. Does nothing without the
         * default block.
         */
        static void enableDepthWrite();

    private:
        StateBlock();
        ~StateBlock() override;

        StateBlock(const StateBlock&) = delete;
        StateBlock& operator=(const StateBlock&) = delete;

        // Sets this block's states whose value differs from the default block's.
        void applyWithoutRestore();

        // Puts back the GL defaults of the groups the default block changed
        // and overrideBits does not set.
        static void restoreDefaults(long overrideBits);

        bool _cullFaceEnabled;
        bool _depthTestEnabled;
        bool _depthWriteEnabled;
        DepthFunction _depthFunction;
        bool _blendEnabled;
        Blend _blendSrc;
        Blend _blendDst;
        CullFaceSide _cullFaceSide;
        FrontFace _frontFace;
        bool _stencilTestEnabled;
        unsigned int _stencilWrite;
        StencilFunction _stencilFunction;
        int _stencilFunctionRef;
        unsigned int _stencilFunctionMask;
        StencilOperation _stencilOpSfail;
        StencilOperation _stencilOpDpfail;
        StencilOperation _stencilOpDppass;
        long _bits;
    };

    /**
     * The first parameter of that name (byte-wise); when there is none, a new
     * one is made and appended. Null only for a null name.
     */
    MaterialParameter* getParameter(const char* name);

    unsigned int getParameterCount() const;

    /** Null, after logging, when index is not below the count. */
    MaterialParameter* getParameterByIndex(unsigned int index) const;

    /** Appends the parameter with an added reference; an earlier one of the same name still wins lookups. */
    void addParameter(MaterialParameter* parameter);

    /**
     * Removes and releases the first parameter of that name, which loses a
     * binding to this render state (an auto-binding's); nothing when there is
     * none.
     */
    void removeParameter(const char* name);

    /**
     * Ties a uniform to an auto-binding name (built-in or a resolver's), or
     * unties it for null; untying leaves the parameter's value as it is.
     * Applied at once when a node is bound, else when one is.
     */
    void setParameterAutoBinding(const char* uniformName, const char* autoBinding);

    /** As above with the enumerator's name; NONE unties. */
    void setParameterAutoBinding(const char* uniformName, AutoBinding autoBinding);

    /**
     * The node this state is drawn for (not retained). A new non-null node
     * rebuilds every auto-bound parameter to read from it; null leaves the
     * bindings in place, giving their no-node values.
     */
    virtual void setNodeBinding(Node* node);

    Node* getNodeBinding() const;

    /** Holds the block with an added reference (null drops it). */
    void setStateBlock(StateBlock* state);

    /** The block, made empty on first use. */
    StateBlock* getStateBlock() const;

    /** Makes the shared default block when there is none; the game's start-up calls it. */
    static void createDefaultStateBlock();

    /** Releases the shared default block; the game's shutdown calls it. */
    static void releaseDefaultStateBlock();

protected:
    RenderState();
    ~RenderState() override;

    /**
     * Applies the chain for a pass whose effect is in use: restores the GL
     * defaults no block of the chain sets, then binds the parameters and
     * applies the state block of each level from the topmost down.
     */
    void bindForPass(Pass* pass);

    /** Copies this level's auto-bindings, parameters (not the auto-bound ones) and state block into target. */
    void cloneInto(RenderState* target, NodeCloneContext& context) const;

    // Technique to material, pass to technique; not retained: the parent
    // empties it when it goes before its child (which a script may keep).
    RenderState* _parent;

private:
    RenderState(const RenderState&) = delete;
    RenderState& operator=(const RenderState&) = delete;

    void applyAutoBinding(const char* uniformName, const char* autoBinding);

    // The getters behind the built-in auto-bindings; each has a value for no node.
    const Matrix& autoBindingGetWorldMatrix() const;
    const Matrix& autoBindingGetViewMatrix() const;
    const Matrix& autoBindingGetProjectionMatrix() const;
    const Matrix& autoBindingGetWorldViewMatrix() const;
    const Matrix& autoBindingGetViewProjectionMatrix() const;
    const Matrix& autoBindingGetWorldViewProjectionMatrix() const;
    const Matrix& autoBindingGetInverseTransposeWorldMatrix() const;
    const Matrix& autoBindingGetInverseTransposeWorldViewMatrix() const;
    Vector3 autoBindingGetCameraWorldPosition() const;
    Vector3 autoBindingGetCameraViewPosition() const;
    const Vector4* autoBindingGetMatrixPalette() const;
    unsigned int autoBindingGetMatrixPaletteSize() const;
    const Vector3& autoBindingGetAmbientColor() const;

    std::vector<MaterialParameter*> _parameters;
    // The first parameter of each name, once the list is long.
    NameIndex _parameterIndex;
    std::map<std::string, std::string> _autoBindings;
    Node* _nodeBinding;
    mutable StateBlock* _state;

    // Mirrors the fixed-function state currently set in GL.
    static StateBlock* _defaultState;
};

}

#endif

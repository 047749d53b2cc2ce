#ifndef GAMEPLAY_RENDERSTATE_H_
#define GAMEPLAY_RENDERSTATE_H_

#include "Ref.h"
#include "gl.h"

namespace gameplay
{

/**
 * The common base of materials, techniques and passes: the state a pass is
 * drawn under.
 *
 * Its StateBlock holds the fixed-function GL state (blending, culling, depth,
 * stencil). One shared default block mirrors the state currently set in GL,
 * so binding a block issues GL calls only for states that differ from it; the
 * game creates the default block at start-up and releases it at shutdown.
 *
 * This is the first form of the class, not a mock: it has the state blocks
 * and the shared default block; parameters, auto-bindings and the
 * material/technique/pass chain come with materials.
 */
class RenderState : public Ref
{
public:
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
         * then sets this block's states. Needs the default block.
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

    /** Makes the shared default block when there is none; the game's start-up calls it. */
    static void createDefaultStateBlock();

    /** Releases the shared default block; the game's shutdown calls it. */
    static void releaseDefaultStateBlock();

protected:
    RenderState();
    ~RenderState() override;

private:
    RenderState(const RenderState&) = delete;
    RenderState& operator=(const RenderState&) = delete;

    // Mirrors the fixed-function state currently set in GL.
    static StateBlock* _defaultState;
};

}

#endif

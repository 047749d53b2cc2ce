/*
 * Applies groups of GL render state while avoiding redundant calls. The shared default block
 * doubles as a mirror of what GL currently holds: its fields are the values last sent and its bits
 * mark the groups moved away from their defaults. Setters only record values in their own block;
 * GL changes when bind first resets the groups the block does not set and then applies those it
 * does. The mirror is trusted when deciding whether to call GL, so code that changes one of these
 * states directly has to keep the mirror in step. createDefaultStateBlock must come before the
 * first bind.
 */
#include "RenderState.h"

namespace gameplay
{

// Change bits, one per state group.
enum
{
    // In an ordinary block a set bit means that the group differs from its default and must be
    // applied. In the mirror it means that GL may need a reset for that group. Each group needs a
    // bit of its own, since the bits are combined and masked.
    RS_BLEND = 0x001,
    RS_BLEND_FUNC = 0x002,
    RS_CULL_FACE = 0x004,
    RS_DEPTH_TEST = 0x008,
    RS_DEPTH_WRITE = 0x010,
    RS_DEPTH_FUNC = 0x020,
    RS_CULL_FACE_SIDE = 0x040,
    RS_STENCIL_TEST = 0x080,
    RS_STENCIL_WRITE = 0x100,
    RS_STENCIL_FUNC = 0x200,
    RS_STENCIL_OP = 0x400,
    RS_FRONT_FACE = 0x800
};

RenderState::StateBlock* RenderState::_defaultState = nullptr;

RenderState::RenderState() = default;

RenderState::~RenderState() = default;

void RenderState::createDefaultStateBlock()
{
    // A repeated call keeps the existing block, and with it the record of what GL holds. No GL
    // call is made here, so the mirror is right only if the context still has GL's initial state.
    if (!_defaultState)
        _defaultState = StateBlock::create();
}

void RenderState::releaseDefaultStateBlock()
{
    if (_defaultState)
    {
        _defaultState->release();
        _defaultState = nullptr;
    }
}

// These values equal GL's own initial state and must agree with the resets in restoreDefaults and
// with the comparisons in the setters. With _bits at 0, a new block asks for nothing but defaults.
RenderState::StateBlock::StateBlock()
    : _cullFaceEnabled(false), _depthTestEnabled(false), _depthWriteEnabled(true),
      _depthFunction(DEPTH_LESS), _blendEnabled(false), _blendSrc(BLEND_ONE), _blendDst(BLEND_ZERO),
      _cullFaceSide(CULL_FACE_SIDE_BACK), _frontFace(FRONT_FACE_CCW), _stencilTestEnabled(false),
      _stencilWrite(0xFFFFFFFF), _stencilFunction(STENCIL_ALWAYS), _stencilFunctionRef(0),
      _stencilFunctionMask(0xFFFFFFFF), _stencilOpSfail(STENCIL_OP_KEEP),
      _stencilOpDpfail(STENCIL_OP_KEEP), _stencilOpDppass(STENCIL_OP_KEEP), _bits(0)
{
}

RenderState::StateBlock::~StateBlock() = default;

RenderState::StateBlock* RenderState::StateBlock::create()
{
    return new StateBlock();
}

// Leaves GL with exactly this block's state. For example, the mirror holds 0x005 (blend, cull
// face) and this block has 0x00C (cull face, depth test). restoreDefaults disables blending and
// leaves 0x004; applyWithoutRestore then skips culling, which is already on, enables the depth
// test and leaves 0x00C.
void RenderState::StateBlock::bind()
{
    if (!_defaultState)
    {
        GP_ERROR("No default state block: the game has not started.");
        return;
    }
    restoreDefaults(_bits);
    applyWithoutRestore();
}

// Sends the groups marked in this block whose values differ from the mirror, and copies each one
// into the mirror. Groups set earlier by other blocks stay in force, so several blocks can be
// layered after one restoreDefaults. The default block must exist, because it is used here without
// a check.
void RenderState::StateBlock::applyWithoutRestore()
{
    StateBlock* d = _defaultState;

    if ((_bits & RS_BLEND) && _blendEnabled != d->_blendEnabled)
    {
        if (_blendEnabled)
            GL_ASSERT(glEnable(GL_BLEND));
        else
            GL_ASSERT(glDisable(GL_BLEND));
        d->_blendEnabled = _blendEnabled;
    }
    if ((_bits & RS_BLEND_FUNC) && (_blendSrc != d->_blendSrc || _blendDst != d->_blendDst))
    {
        // One GL call sets both factors, so a change in either sends the pair. The casts pass the
        // enum values on as GL constants, which they must therefore equal.
        GL_ASSERT(glBlendFunc(static_cast<GLenum>(_blendSrc), static_cast<GLenum>(_blendDst)));
        d->_blendSrc = _blendSrc;
        d->_blendDst = _blendDst;
    }
    if ((_bits & RS_CULL_FACE) && _cullFaceEnabled != d->_cullFaceEnabled)
    {
        if (_cullFaceEnabled)
            GL_ASSERT(glEnable(GL_CULL_FACE));
        else
            GL_ASSERT(glDisable(GL_CULL_FACE));
        d->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & RS_CULL_FACE_SIDE) && _cullFaceSide != d->_cullFaceSide)
    {
        GL_ASSERT(glCullFace(static_cast<GLenum>(_cullFaceSide)));
        d->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & RS_FRONT_FACE) && _frontFace != d->_frontFace)
    {
        GL_ASSERT(glFrontFace(static_cast<GLenum>(_frontFace)));
        d->_frontFace = _frontFace;
    }
    if ((_bits & RS_DEPTH_TEST) && _depthTestEnabled != d->_depthTestEnabled)
    {
        if (_depthTestEnabled)
            GL_ASSERT(glEnable(GL_DEPTH_TEST));
        else
            GL_ASSERT(glDisable(GL_DEPTH_TEST));
        d->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & RS_DEPTH_WRITE) && _depthWriteEnabled != d->_depthWriteEnabled)
    {
        GL_ASSERT(glDepthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE));
        d->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & RS_DEPTH_FUNC) && _depthFunction != d->_depthFunction)
    {
        GL_ASSERT(glDepthFunc(static_cast<GLenum>(_depthFunction)));
        d->_depthFunction = _depthFunction;
    }
    if ((_bits & RS_STENCIL_TEST) && _stencilTestEnabled != d->_stencilTestEnabled)
    {
        if (_stencilTestEnabled)
            GL_ASSERT(glEnable(GL_STENCIL_TEST));
        else
            GL_ASSERT(glDisable(GL_STENCIL_TEST));
        d->_stencilTestEnabled = _stencilTestEnabled;
    }
    if ((_bits & RS_STENCIL_WRITE) && _stencilWrite != d->_stencilWrite)
    {
        GL_ASSERT(glStencilMask(_stencilWrite));
        d->_stencilWrite = _stencilWrite;
    }
    if ((_bits & RS_STENCIL_FUNC) &&
        (_stencilFunction != d->_stencilFunction || _stencilFunctionRef != d->_stencilFunctionRef ||
         _stencilFunctionMask != d->_stencilFunctionMask))
    {
        // Function, reference and mask travel in one call, so all three are sent and mirrored even
        // if only one changed.
        GL_ASSERT(glStencilFunc(static_cast<GLenum>(_stencilFunction), _stencilFunctionRef,
                                _stencilFunctionMask));
        d->_stencilFunction = _stencilFunction;
        d->_stencilFunctionRef = _stencilFunctionRef;
        d->_stencilFunctionMask = _stencilFunctionMask;
    }
    if ((_bits & RS_STENCIL_OP) &&
        (_stencilOpSfail != d->_stencilOpSfail || _stencilOpDpfail != d->_stencilOpDpfail ||
         _stencilOpDppass != d->_stencilOpDppass))
    {
        GL_ASSERT(glStencilOp(static_cast<GLenum>(_stencilOpSfail), static_cast<GLenum>(_stencilOpDpfail),
                              static_cast<GLenum>(_stencilOpDppass)));
        d->_stencilOpSfail = _stencilOpSfail;
        d->_stencilOpDpfail = _stencilOpDpfail;
        d->_stencilOpDppass = _stencilOpDppass;
    }

    // Marks are added even for groups that needed no call, so that a later restoreDefaults knows
    // to reset them. Bits from earlier blocks are kept.
    d->_bits |= _bits;
}

// Returns changed groups to their defaults, except those named in overrideBits. The caller is
// about to apply those, so resetting them would only cost an extra GL call. Each reset changes GL,
// the mirrored value and the mirror's bit together; missing one would make later comparisons skip
// a needed call or repeat a needless one.
void RenderState::StateBlock::restoreDefaults(long overrideBits)
{
    StateBlock* d = _defaultState;
    // No bits set means that every group is at its default already.
    if (d->_bits == 0)
        return;

    // Only groups the mirror marks as changed and the new chain leaves alone.
    auto due = [d, overrideBits](long bit) { return (d->_bits & bit) && !(overrideBits & bit); };

    if (due(RS_BLEND))
    {
        GL_ASSERT(glDisable(GL_BLEND));
        d->_blendEnabled = false;
        d->_bits &= ~RS_BLEND;
    }
    if (due(RS_BLEND_FUNC))
    {
        GL_ASSERT(glBlendFunc(GL_ONE, GL_ZERO));
        d->_blendSrc = BLEND_ONE;
        d->_blendDst = BLEND_ZERO;
        d->_bits &= ~RS_BLEND_FUNC;
    }
    if (due(RS_CULL_FACE))
    {
        GL_ASSERT(glDisable(GL_CULL_FACE));
        d->_cullFaceEnabled = false;
        d->_bits &= ~RS_CULL_FACE;
    }
    if (due(RS_CULL_FACE_SIDE))
    {
        GL_ASSERT(glCullFace(GL_BACK));
        d->_cullFaceSide = CULL_FACE_SIDE_BACK;
        d->_bits &= ~RS_CULL_FACE_SIDE;
    }
    if (due(RS_FRONT_FACE))
    {
        GL_ASSERT(glFrontFace(GL_CCW));
        d->_frontFace = FRONT_FACE_CCW;
        d->_bits &= ~RS_FRONT_FACE;
    }
    if (due(RS_DEPTH_TEST))
    {
        GL_ASSERT(glDisable(GL_DEPTH_TEST));
        d->_depthTestEnabled = false;
        d->_bits &= ~RS_DEPTH_TEST;
    }
    if (due(RS_DEPTH_WRITE))
    {
        // This default is on, unlike the other switches, so the reset enables writing.
        GL_ASSERT(glDepthMask(GL_TRUE));
        d->_depthWriteEnabled = true;
        d->_bits &= ~RS_DEPTH_WRITE;
    }
    if (due(RS_DEPTH_FUNC))
    {
        GL_ASSERT(glDepthFunc(GL_LESS));
        d->_depthFunction = DEPTH_LESS;
        d->_bits &= ~RS_DEPTH_FUNC;
    }
    if (due(RS_STENCIL_TEST))
    {
        GL_ASSERT(glDisable(GL_STENCIL_TEST));
        d->_stencilTestEnabled = false;
        d->_bits &= ~RS_STENCIL_TEST;
    }
    if (due(RS_STENCIL_WRITE))
    {
        GL_ASSERT(glStencilMask(0xFFFFFFFF));
        d->_stencilWrite = 0xFFFFFFFF;
        d->_bits &= ~RS_STENCIL_WRITE;
    }
    if (due(RS_STENCIL_FUNC))
    {
        GL_ASSERT(glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFF));
        d->_stencilFunction = STENCIL_ALWAYS;
        d->_stencilFunctionRef = 0;
        d->_stencilFunctionMask = 0xFFFFFFFF;
        d->_bits &= ~RS_STENCIL_FUNC;
    }
    if (due(RS_STENCIL_OP))
    {
        GL_ASSERT(glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP));
        d->_stencilOpSfail = STENCIL_OP_KEEP;
        d->_stencilOpDpfail = STENCIL_OP_KEEP;
        d->_stencilOpDppass = STENCIL_OP_KEEP;
        d->_bits &= ~RS_STENCIL_OP;
    }
}

// Turns depth writing back on outside the bind cycle. glClear obeys the depth mask, so with
// writing off a depth clear would have no effect. Does nothing before the default block exists or
// when writing is on already.
void RenderState::StateBlock::enableDepthWrite()
{
    StateBlock* d = _defaultState;
    if (d && !d->_depthWriteEnabled)
    {
        GL_ASSERT(glDepthMask(GL_TRUE));
        d->_depthWriteEnabled = true;
        // The group is at its default again, so its mark goes too. A later bind of a block with
        // depth writing off still works, because its false differs from the mirrored true.
        d->_bits &= ~RS_DEPTH_WRITE;
    }
}

// Clearing matters as much as setting: a value put back to its default drops its bit, and bind
// then leaves the group to restoreDefaults.
static void setBit(long& bits, long bit, bool on)
{
    if (on)
        bits |= bit;
    else
        bits &= ~bit;
}

void RenderState::StateBlock::setBlend(bool enabled)
{
    _blendEnabled = enabled;
    setBit(_bits, RS_BLEND, enabled);
}

void RenderState::StateBlock::setBlendSrc(Blend blend)
{
    _blendSrc = blend;
    // The bit covers both factors, so both are tested. After setBlendDst(BLEND_ONE), calling
    // setBlendSrc(BLEND_ONE) keeps the bit, because the destination is still not BLEND_ZERO.
    setBit(_bits, RS_BLEND_FUNC, _blendSrc != BLEND_ONE || _blendDst != BLEND_ZERO);
}

void RenderState::StateBlock::setBlendDst(Blend blend)
{
    _blendDst = blend;
    setBit(_bits, RS_BLEND_FUNC, _blendSrc != BLEND_ONE || _blendDst != BLEND_ZERO);
}

void RenderState::StateBlock::setCullFace(bool enabled)
{
    _cullFaceEnabled = enabled;
    setBit(_bits, RS_CULL_FACE, enabled);
}

void RenderState::StateBlock::setCullFaceSide(CullFaceSide side)
{
    _cullFaceSide = side;
    setBit(_bits, RS_CULL_FACE_SIDE, side != CULL_FACE_SIDE_BACK);
}

void RenderState::StateBlock::setFrontFace(FrontFace winding)
{
    _frontFace = winding;
    setBit(_bits, RS_FRONT_FACE, winding != FRONT_FACE_CCW);
}

void RenderState::StateBlock::setDepthTest(bool enabled)
{
    _depthTestEnabled = enabled;
    setBit(_bits, RS_DEPTH_TEST, enabled);
}

void RenderState::StateBlock::setDepthWrite(bool enabled)
{
    _depthWriteEnabled = enabled;
    // Inverted because writing is on by default: turning it off is the change to record.
    setBit(_bits, RS_DEPTH_WRITE, !enabled);
}

void RenderState::StateBlock::setDepthFunction(DepthFunction func)
{
    _depthFunction = func;
    setBit(_bits, RS_DEPTH_FUNC, func != DEPTH_LESS);
}

void RenderState::StateBlock::setStencilTest(bool enabled)
{
    _stencilTestEnabled = enabled;
    setBit(_bits, RS_STENCIL_TEST, enabled);
}

void RenderState::StateBlock::setStencilWrite(unsigned int mask)
{
    _stencilWrite = mask;
    setBit(_bits, RS_STENCIL_WRITE, mask != 0xFFFFFFFF);
}

void RenderState::StateBlock::setStencilFunction(StencilFunction func, int ref, unsigned int mask)
{
    _stencilFunction = func;
    _stencilFunctionRef = ref;
    _stencilFunctionMask = mask;
    // The group is at its default only if all three values are; a reference of 1 alone is enough
    // to mark it.
    setBit(_bits, RS_STENCIL_FUNC, func != STENCIL_ALWAYS || ref != 0 || mask != 0xFFFFFFFF);
}

void RenderState::StateBlock::setStencilOperation(StencilOperation stencilFail, StencilOperation depthFail,
                                                  StencilOperation depthPass)
{
    _stencilOpSfail = stencilFail;
    _stencilOpDpfail = depthFail;
    _stencilOpDppass = depthPass;
    setBit(_bits, RS_STENCIL_OP,
           stencilFail != STENCIL_OP_KEEP || depthFail != STENCIL_OP_KEEP || depthPass != STENCIL_OP_KEEP);
}

}

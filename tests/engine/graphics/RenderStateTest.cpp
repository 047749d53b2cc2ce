/*
 * State blocks are set through typed setters and through setState's text pairs, then judged by the
 * mask getChangeBits returns, in which a group of states has its bit while its values differ from
 * the defaults. Each table row gets a fresh block from BlockRef, so one row's bits cannot leak
 * into the next. The text rows also compare the captured errors and then undo the state through a
 * typed setter. The last test leaves blocks aside: it binds nodes to a level and reads from the
 * parameter's type whether a resolver or the built-in binding filled it.
 */
#include "graphics/RenderState.h"

#include "LogCapture.h"
#include "graphics/MaterialParameter.h"
#include "scene/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// State blocks without GL: their change bits and the text parser material
// files go through. Binding, which needs GL, is tested in RenderStateGLTest.cpp.

using gameplay::RenderState;
using gameplay::test::LogCapture;
using StateBlock = RenderState::StateBlock;
using Strings = std::vector<std::string>;

namespace
{

// Holds the one reference that create() hands out and gives it back at the end of the scope, also
// when an assertion leaves the test early. It is meant to stay a local: a copy would hold the same
// pointer and release it a second time.
struct BlockRef
{
    BlockRef() : block(StateBlock::create()) {}
    ~BlockRef() { block->release(); }
    StateBlock* operator->() const { return block; }
    StateBlock* block;
};

}

// Each group's bit follows "differs from the GL default", also when a setter
// puts the default back; grouped states judge all their values together.
TEST(StateBlockBits, SetExactlyWhileTheGroupDiffersFromTheDefault)
{
    // A row runs its setters on a fresh block and names the whole mask expected afterwards, so a
    // missing bit and a stray one both fail.
    struct Row
    {
        const char* name;
        std::function<void(StateBlock*)> set;
        long bits;
    };
    const Row rows[] = {
        {"blend on", [](StateBlock* b) { b->setBlend(true); }, 0x001},
        {"blend on then off", [](StateBlock* b) { b->setBlend(true); b->setBlend(false); }, 0},
        {"blend src", [](StateBlock* b) { b->setBlendSrc(RenderState::BLEND_SRC_ALPHA); }, 0x002},
        {"blend src back to ONE after dst ZERO",
         [](StateBlock* b) {
             // The pair shares bit 0x002. SRC_ALPHA sets it, ZERO is already the default
             // destination and changes nothing, and ONE brings the pair back to its defaults, so
             // the mask ends at 0.
             b->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
             b->setBlendDst(RenderState::BLEND_ZERO);
             b->setBlendSrc(RenderState::BLEND_ONE);
         },
         0},
        {"blend dst ONE with src ONE",
         [](StateBlock* b) {
             // ONE is the default source, so the destination alone sets the bit here. A check that
             // looked at the source only would give 0.
             b->setBlendSrc(RenderState::BLEND_ONE);
             b->setBlendDst(RenderState::BLEND_ONE);
         },
         0x002},
        {"cull face", [](StateBlock* b) { b->setCullFace(true); }, 0x004},
        {"depth test", [](StateBlock* b) { b->setDepthTest(true); }, 0x008},
        {"depth write off", [](StateBlock* b) { b->setDepthWrite(false); }, 0x010},
        {"depth write on", [](StateBlock* b) { b->setDepthWrite(true); }, 0},
        {"depth function", [](StateBlock* b) { b->setDepthFunction(RenderState::DEPTH_LEQUAL); }, 0x020},
        {"depth function LESS", [](StateBlock* b) { b->setDepthFunction(RenderState::DEPTH_LESS); }, 0},
        {"cull face side", [](StateBlock* b) { b->setCullFaceSide(RenderState::CULL_FACE_SIDE_FRONT); }, 0x040},
        {"stencil test", [](StateBlock* b) { b->setStencilTest(true); }, 0x080},
        {"stencil write", [](StateBlock* b) { b->setStencilWrite(0x0F); }, 0x100},
        {"stencil function default",
         [](StateBlock* b) { b->setStencilFunction(RenderState::STENCIL_ALWAYS, 0, 0xFFFFFFFF); }, 0},
        {"stencil function reference 1",
         [](StateBlock* b) { b->setStencilFunction(RenderState::STENCIL_ALWAYS, 1, 0xFFFFFFFF); }, 0x200},
        {"stencil function mask",
         [](StateBlock* b) { b->setStencilFunction(RenderState::STENCIL_ALWAYS, 0, 0xFF); }, 0x200},
        {"stencil operation, last only",
         [](StateBlock* b) {
             // The three operations share bit 0x400. Two are given their default KEEP, so the bit
             // can only come from the third.
             b->setStencilOperation(RenderState::STENCIL_OP_KEEP, RenderState::STENCIL_OP_KEEP,
                                    RenderState::STENCIL_OP_INCR);
         },
         0x400},
        {"front face", [](StateBlock* b) { b->setFrontFace(RenderState::FRONT_FACE_CW); }, 0x800},
        {"several",
         [](StateBlock* b) {
             // Three separate groups add up: 0x001 + 0x008 + 0x800 = 0x809.
             b->setBlend(true);
             b->setDepthTest(true);
             b->setFrontFace(RenderState::FRONT_FACE_CW);
         },
         0x809},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        BlockRef block;
        row.set(block.block);
        EXPECT_EQ(block->getChangeBits(), row.bits);
    }
}

// The copy has to replace the target's state, not merge with it, and has to carry the values
// behind the bits as well as the bits.
TEST(StateBlockBits, CloneIntoCopiesValuesAndBits)
{
    BlockRef source, target;
    // Reference 2 and mask 3 are both off their defaults, so the group still differs once the
    // function alone is put back further down.
    source->setStencilFunction(RenderState::STENCIL_LESS, 2, 0x3);
    source->setDepthWrite(false);
    // The target gets a bit the source lacks. After the copy the mask must be 0x200 + 0x010 =
    // 0x210; a merge would leave 0x211.
    target->setBlend(true);

    source->cloneInto(target.block);

    EXPECT_EQ(target->getChangeBits(), 0x210);
    // The copied reference and mask stay when only the function is set again.
    target->setState("stencilFunc", "ALWAYS");
    // Had only the bits been copied, ALWAYS would meet reference 0 and a full mask, the group
    // would equal its default, and the mask would drop to 0x010.
    EXPECT_EQ(target->getChangeBits(), 0x210);
}

// setState reads what material files write. Each row starts from a fresh
// block; "bits" are the change bits after the call, "check" sets the same
// state through the typed setter and expects the bits to come back to 0.
TEST(StateBlockSetState, ParsesNamesAndValuesWithTheirMessages)
{
    // The undo step shows which value the text was read as: it resets one group only, so a parser
    // that touched another group would leave a bit behind. A null error means that nothing may be
    // logged as an error.
    struct Row
    {
        const char* name;
        const char* value;
        long bits;
        std::function<void(StateBlock*)> undo;
        const char* error;
    };
    // For rows whose text leaves the block at its defaults, where there is nothing to put back.
    const auto none = [](StateBlock*) {};
    // A boolean is on only for "true" in some mix of cases; other text, even "true " with a space,
    // means off. So "yes" leaves blend at its default but turns depthWrite, which is on by
    // default, off and sets 0x010. Enum values ignore case too, while the state names do not:
    // "Blend" is refused. An unknown enum value logs its message and leaves the default.
    const Row rows[] = {
        {"blend", "true", 0x001, [](StateBlock* b) { b->setBlend(false); }, nullptr},
        {"blend", "TRUE", 0x001, [](StateBlock* b) { b->setBlend(false); }, nullptr},
        {"blend", "yes", 0, none, nullptr},
        {"blend", "true ", 0, none, nullptr},
        {"depthWrite", "TRUE", 0, none, nullptr},
        {"depthWrite", "yes", 0x010, [](StateBlock* b) { b->setDepthWrite(true); }, nullptr},
        {"depthWrite", "1", 0x010, [](StateBlock* b) { b->setDepthWrite(true); }, nullptr},
        {"cullFace", "true", 0x004, [](StateBlock* b) { b->setCullFace(false); }, nullptr},
        {"depthTest", "True", 0x008, [](StateBlock* b) { b->setDepthTest(false); }, nullptr},
        {"stencilTest", "tRuE", 0x080, [](StateBlock* b) { b->setStencilTest(false); }, nullptr},
        {"blendSrc", "src_alpha", 0x002, [](StateBlock* b) { b->setBlendSrc(RenderState::BLEND_ONE); }, nullptr},
        {"srcBlend", "SRC_ALPHA", 0x002, [](StateBlock* b) { b->setBlendSrc(RenderState::BLEND_ONE); }, nullptr},
        {"blendDst", "ONE_MINUS_SRC_ALPHA", 0x002, [](StateBlock* b) { b->setBlendDst(RenderState::BLEND_ZERO); },
         nullptr},
        {"dstBlend", "one", 0x002, [](StateBlock* b) { b->setBlendDst(RenderState::BLEND_ZERO); }, nullptr},
        {"blendSrc", "HALF", 0, none,
         "parseBlend -- Unsupported blend value (HALF). (Will default to BLEND_ONE if errors are treated as "
         "warnings)"},
        {"cullFaceSide", "front", 0x040,
         [](StateBlock* b) { b->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK); }, nullptr},
        {"cullFaceSide", "FRONT_AND_BACK", 0x040,
         [](StateBlock* b) { b->setCullFaceSide(RenderState::CULL_FACE_SIDE_BACK); }, nullptr},
        {"cullFaceSide", "SIDE", 0, none,
         "parseCullFaceSide -- Unsupported cull face side value (SIDE). Will default to BACK if errors are "
         "treated as warnings."},
        {"frontFace", "cw", 0x800, [](StateBlock* b) { b->setFrontFace(RenderState::FRONT_FACE_CCW); }, nullptr},
        {"frontFace", "LEFT", 0, none,
         "parseFrontFace -- Unsupported front face side value (LEFT). Will default to CCW if errors are treated "
         "as warnings."},
        {"depthFunc", "lequal", 0x020, [](StateBlock* b) { b->setDepthFunction(RenderState::DEPTH_LESS); },
         nullptr},
        {"depthFunc", "LESS_EQUAL", 0, none,
         "parseDepthFunc -- Unsupported depth function value (LESS_EQUAL). Will default to DEPTH_LESS if errors "
         "are treated as warnings)"},
        {"stencilFunc", "NOTEQUAL", 0x200,
         [](StateBlock* b) { b->setStencilFunction(RenderState::STENCIL_ALWAYS, 0, 0xFFFFFFFF); }, nullptr},
        {"stencilFunc", "SOMETIMES", 0, none,
         "parseStencilFunc -- Unsupported stencil function value (SOMETIMES). Will default to STENCIL_ALWAYS if "
         "errors are treated as warnings)"},
        {"stencilFuncRef", "-3", 0x200,
         [](StateBlock* b) { b->setStencilFunction(RenderState::STENCIL_ALWAYS, 0, 0xFFFFFFFF); }, nullptr},
        {"stencilFuncRef", "x", 0, none,
         "parseInt -- Error attempting to parse int 'x'. (Will default to 0 if errors are treated as warnings)"},
        {"stencilFuncMask", "255", 0x200,
         [](StateBlock* b) { b->setStencilFunction(RenderState::STENCIL_ALWAYS, 0, 0xFFFFFFFF); }, nullptr},
        {"stencilWrite", "15", 0x100, [](StateBlock* b) { b->setStencilWrite(0xFFFFFFFF); }, nullptr},
        // The fallback 0 differs from the default mask, so the bit is set.
        {"stencilWrite", "all", 0x100, [](StateBlock* b) { b->setStencilWrite(0xFFFFFFFF); },
         "parseUInt -- Error attempting to parse unsigned int 'all'. (Will default to 0 if errors are treated as "
         "warnings)"},
        {"stencilOpSfail", "zero", 0x400,
         [](StateBlock* b) {
             // The row changed one operation, but the typed setter takes all three, so the other
             // two are given the KEEP they already have.
             b->setStencilOperation(RenderState::STENCIL_OP_KEEP, RenderState::STENCIL_OP_KEEP,
                                    RenderState::STENCIL_OP_KEEP);
         },
         nullptr},
        {"stencilOpDpfail", "INCR_WRAP", 0x400,
         [](StateBlock* b) {
             b->setStencilOperation(RenderState::STENCIL_OP_KEEP, RenderState::STENCIL_OP_KEEP,
                                    RenderState::STENCIL_OP_KEEP);
         },
         nullptr},
        {"stencilOpDppass", "ADD", 0, none,
         "parseStencilOp -- Unsupported stencil operation value (ADD). Will default to STENCIL_OP_KEEP if "
         "errors are treated as warnings)"},
        {"Blend", "true", 0, none, "setState -- Unsupported render state string 'Blend'."},
        {"alphaTest", "true", 0, none, "setState -- Unsupported render state string 'alphaTest'."},
    };
    for (const Row& row : rows)
    {
        // State names repeat between rows, so the trace needs the value too to tell a failing row
        // from its neighbours.
        SCOPED_TRACE(std::string(row.name) + " = " + row.value);
        BlockRef block;
        // The capture has to exist before setState runs, or the row's message would be missed.
        LogCapture log;
        block->setState(row.name, row.value);
        // The whole list is compared: one message exactly where the row names one, and an empty
        // list elsewhere.
        EXPECT_EQ(log.errors(), row.error ? Strings{row.error} : Strings{});
        // This has to be read before the undo step, which clears the bit it checks.
        EXPECT_EQ(block->getChangeBits(), row.bits);
        row.undo(block.block);
        EXPECT_EQ(block->getChangeBits(), 0);
    }
}

// The three stencil-function keys each change one value and keep the others.
TEST(StateBlockSetState, StencilKeysKeepTheOtherValuesOfTheirGroup)
{
    // One block is kept through the whole test, because each step depends on the values the
    // earlier keys left in it.
    BlockRef block;
    block->setState("stencilFunc", "EQUAL");
    block->setState("stencilFuncRef", "7");
    block->setState("stencilFuncMask", "3");
    block->setState("stencilOpSfail", "REPLACE");
    block->setState("stencilOpDppass", "INVERT");

    // Two groups are off their defaults, the function with 0x200 and the operations with 0x400.
    EXPECT_EQ(block->getChangeBits(), 0x600);
    block->setState("stencilFunc", "ALWAYS");
    block->setState("stencilFuncRef", "0");
    EXPECT_EQ(block->getChangeBits(), 0x600) << "mask 3 is kept";
    // 4294967295 is 0xFFFFFFFF, the default mask. It is too large for a signed 32 bit int, so the
    // value must be read as unsigned. With it the last value of the function group is back at its
    // default and 0x200 goes.
    block->setState("stencilFuncMask", "4294967295");
    block->setState("stencilOpSfail", "KEEP");
    EXPECT_EQ(block->getChangeBits(), 0x400) << "depth-pass INVERT is kept";
}

namespace
{

// A bare level of the chain, as materials, techniques and passes are.
class Level : public RenderState
{
public:
    Level() = default;
    ~Level() override = default;
};

// Claims one name and sets a float, so its win is visible.
class FloatResolver : public RenderState::AutoBindingResolver
{
public:
    // The name is copied, so the caller's string need not outlive the resolver. The test makes no
    // registering call: constructing the object is enough for it to be asked.
    explicit FloatResolver(const char* name) : _name(name) {}

    // Returning false leaves the name to others; returning true claims it after the parameter has
    // been filled.
    bool resolveBinding(const char* autoBinding, gameplay::Node*, gameplay::MaterialParameter* parameter) override
    {
        // Comparing through std::string compares the text; two char pointers would be compared by
        // address.
        if (_name != autoBinding)
            return false;
        parameter->setValue(5.0f);
        return true;
    }

private:
    std::string _name;
};

}

// Resolvers are asked before the built-in names, and only while they exist.
TEST(AutoBinding, ResolversComeFirstAndUnregisterWhenDestroyed)
{
    using gameplay::MaterialParameter;
    // Two nodes are used so that each setNodeBinding call brings a different node from the call
    // before: first, second, first.
    gameplay::Node* first = gameplay::Node::create("first");
    gameplay::Node* second = gameplay::Node::create("second");
    // Made with new because the test gives it up through release().
    Level* level = new Level();
    // The binding is set before the resolver exists, yet the resolver wins below: the name is
    // looked up when a node is bound, not here.
    level->setParameterAutoBinding("u_world", RenderState::WORLD_MATRIX);
    {
        // The inner scope decides how long the resolver takes part; its end is the only step that
        // removes it.
        FloatResolver resolver("WORLD_MATRIX");
        level->setNodeBinding(first);
        EXPECT_EQ(level->getParameter("u_world")->getType(), MaterialParameter::FLOAT);
    }
    // With the resolver gone the same name falls to the built-in binding, which shows as type
    // METHOD in place of FLOAT.
    level->setNodeBinding(second);
    EXPECT_EQ(level->getParameter("u_world")->getType(), MaterialParameter::METHOD);

    // Removing the binding keeps the value, and another node no longer rebuilds it.
    level->setParameterAutoBinding("u_world", RenderState::NONE);
    // The float is a marker: were the binding still in place, the next change of node would turn
    // the type back to METHOD.
    level->getParameter("u_world")->setValue(1.0f);
    level->setNodeBinding(first);
    EXPECT_EQ(level->getParameter("u_world")->getType(), MaterialParameter::FLOAT);

    // The level goes first, so it is not left bound to nodes that are already gone.
    level->release();
    first->release();
    second->release();
}

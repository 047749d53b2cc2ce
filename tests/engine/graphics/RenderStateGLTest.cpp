/*
 * Binds state blocks and asks GL what changed, checking that the engine's record of the current
 * state, the default block, stays in step with it. The stateGroups() table pairs each group's
 * setter with a reader and the values expected after a bind, and two tests run through it. Others
 * count GL calls to show that unchanged state is not sent again. The depth write tests change GL
 * directly, to show what happens when the record is wrong or absent.
 */
#include "GLContext.h"
#include "LogCapture.h"
#include "graphics/RenderState.h"

#include <functional>
#include <string>
#include <vector>

using gameplay::RenderState;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using StateBlock = RenderState::StateBlock;

namespace
{

// Each test gets a fresh context and a default block that mirrors it.
class RenderStateTest : public ::testing::Test
{
protected:
    // The context comes first: the default block describes the state of a context that already
    // exists.
    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        RenderState::createDefaultStateBlock();
    }

    // Runs while gl is still alive, since the fixture's members are destroyed after it. It also
    // releases the block that bind() makes in the last test.
    void TearDown() override { RenderState::releaseDefaultStateBlock(); }

    GLContext gl;
};

// The values come back in the order of the names, which the expected lists rely on.
std::vector<GLint> glIntegers(std::initializer_list<GLenum> names)
{
    std::vector<GLint> values;
    for (GLenum name : names)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        values.push_back(value);
    }
    return values;
}

// Stencil masks compared over the 8 stencil bits the context has: GL reports
// an all-ones mask differently before and after it is set.
std::vector<GLint> stencilBits(std::vector<GLint> values, size_t maskIndex)
{
    // Only the mask at maskIndex is cut; a function or reference value beside it stays as GL gave
    // it.
    values[maskIndex] &= 0xFF;
    return values;
}

// Returned as a GLint so that it fits in the same value lists as the integer states.
GLint depthMask()
{
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    return mask;
}

// The read function must return as many values as changed holds, in the same order. Those values
// have to differ from GL's initial ones, or a bind that did nothing would pass.
struct StateGroup
{
    const char* name;
    std::function<void(StateBlock*)> set;
    std::function<std::vector<GLint>()> read;
    std::vector<GLint> changed;
};

// Built once, on the first call. An entry has to stand for one GL call, because a later test
// compares the number of calls with the number of entries.
const std::vector<StateGroup>& stateGroups()
{
    static const std::vector<StateGroup> groups = {
        {"blend", [](StateBlock* b) { b->setBlend(true); }, [] { return glIntegers({GL_BLEND}); }, {1}},
        {"blend function",
         [](StateBlock* b) {
             // Source and destination factor form one group, since GL sets them in a single call.
             b->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
             b->setBlendDst(RenderState::BLEND_ONE_MINUS_SRC_ALPHA);
         },
         [] { return glIntegers({GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB}); },
         {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},
        {"cull face", [](StateBlock* b) { b->setCullFace(true); }, [] { return glIntegers({GL_CULL_FACE}); }, {1}},
        {"cull face side", [](StateBlock* b) { b->setCullFaceSide(RenderState::CULL_FACE_SIDE_FRONT); },
         [] { return glIntegers({GL_CULL_FACE_MODE}); }, {GL_FRONT}},
        {"front face", [](StateBlock* b) { b->setFrontFace(RenderState::FRONT_FACE_CW); },
         [] { return glIntegers({GL_FRONT_FACE}); }, {GL_CW}},
        {"depth test", [](StateBlock* b) { b->setDepthTest(true); }, [] { return glIntegers({GL_DEPTH_TEST}); },
         {1}},
        {"depth write", [](StateBlock* b) { b->setDepthWrite(false); },
         [] { return std::vector<GLint>{depthMask()}; }, {0}},
        {"depth function", [](StateBlock* b) { b->setDepthFunction(RenderState::DEPTH_LEQUAL); },
         [] { return glIntegers({GL_DEPTH_FUNC}); }, {GL_LEQUAL}},
        {"stencil test", [](StateBlock* b) { b->setStencilTest(true); },
         [] { return glIntegers({GL_STENCIL_TEST}); }, {1}},
        {"stencil write mask", [](StateBlock* b) { b->setStencilWrite(0x0F); },
         [] { return stencilBits(glIntegers({GL_STENCIL_WRITEMASK}), 0); }, {0x0F}},
        {"stencil function",
         [](StateBlock* b) { b->setStencilFunction(RenderState::STENCIL_LESS, 3, 0x7F); },
         [] { return stencilBits(glIntegers({GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK}), 2); },
         {GL_LESS, 3, 0x7F}},
        {"stencil operations",
         [](StateBlock* b) {
             b->setStencilOperation(RenderState::STENCIL_OP_ZERO, RenderState::STENCIL_OP_REPLACE,
                                    RenderState::STENCIL_OP_INCR_WRAP);
         },
         [] { return glIntegers({GL_STENCIL_FAIL, GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS}); },
         {GL_ZERO, GL_REPLACE, GL_INCR_WRAP}},
    };
    return groups;
}

}

// Binding a block sets its states in GL; binding a block that does not set a
// group puts that group back to the state a fresh context starts with.
TEST_F(RenderStateTest, BindSetsEachGroupAndALaterBlockRestoresItsDefault)
{
    LogCapture log;
    for (const StateGroup& group : stateGroups())
    {
        SCOPED_TRACE(group.name);
        StateBlock* block = StateBlock::create();
        group.set(block);
        StateBlock* plain = StateBlock::create();
        // Read before either block is bound. The previous round ended with the plain block, so GL
        // is back at its defaults here.
        const std::vector<GLint> initial = group.read();

        block->bind();
        EXPECT_EQ(group.read(), group.changed);
        // This block set nothing, so binding it has to undo what the first one changed.
        plain->bind();
        EXPECT_EQ(group.read(), initial);

        block->release();
        plain->release();
    }
    EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

// A block whose setters were put back to the defaults sets nothing.
TEST_F(RenderStateTest, SettersBackToTheDefaultsLeaveTheGroupAlone)
{
    StateBlock* changer = StateBlock::create();
    changer->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
    // Only the reference value differs from the default, and that alone must mark the stencil
    // function as set.
    changer->setStencilFunction(RenderState::STENCIL_ALWAYS, 1, 0xFFFFFFFF);
    // Without this bind GL would hold the defaults anyway, and the check at the end could not
    // fail.
    changer->bind();

    StateBlock* block = StateBlock::create();
    // Moved away from the default first, so the group is set and then has to be dropped again once
    // both factors are back.
    block->setBlendDst(RenderState::BLEND_ONE);
    block->setBlendDst(RenderState::BLEND_ZERO);
    block->setBlendSrc(RenderState::BLEND_ONE);
    block->setStencilFunction(RenderState::STENCIL_ALWAYS, 0, 0xFFFFFFFF);
    block->bind();

    // The block set no group, so the changer's states were restored.
    EXPECT_EQ(glIntegers({GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_STENCIL_REF}), (std::vector<GLint>{GL_ONE, GL_ZERO, 0}));
    changer->release();
    block->release();
}

// Calls are counted through GL_ASSERT.
TEST_F(RenderStateTest, BindingTheSameBlockAgainIssuesNoGLCall)
{
    StateBlock* block = StateBlock::create();
    for (const StateGroup& group : stateGroups())
        group.set(block);
    // A running total that is not reset, so only differences mean anything.
    unsigned long before = gameplay::glCallCount;
    block->bind();
    // Every group in the table differs from its default, so each costs exactly one call.
    EXPECT_EQ(gameplay::glCallCount - before, stateGroups().size());

    before = gameplay::glCallCount;
    block->bind();
    // The default block already records these states, so the second bind finds no difference to
    // send.
    EXPECT_EQ(gameplay::glCallCount, before);
    block->release();
}

TEST_F(RenderStateTest, EnableDepthWriteTurnsOnWritesAStateBlockTurnedOff)
{
    StateBlock* block = StateBlock::create();
    block->setDepthWrite(false);
    block->bind();
    // Writes must really be off here, or the next check would prove nothing.
    ASSERT_EQ(depthMask(), GL_FALSE);

    StateBlock::enableDepthWrite();
    EXPECT_EQ(depthMask(), GL_TRUE);

    // The mirror knows writes are on again, so the block turns them off again.
    block->bind();
    EXPECT_EQ(depthMask(), GL_FALSE);
    block->release();
}

TEST_F(RenderStateTest, EnableDepthWriteTrustsTheMirrorWhenWritesAreOn)
{
    // A direct GL call does not update the default block, which still records writes as on.
    // enableDepthWrite() therefore skips its call and they stay off, so code that changes the mask
    // itself has to restore it itself.
    glDepthMask(GL_FALSE); // behind the mirror's back

    StateBlock::enableDepthWrite();

    EXPECT_EQ(depthMask(), GL_FALSE);
}

TEST_F(RenderStateTest, WithoutTheDefaultBlockEnableDepthWriteDoesNothingAndBindMakesIt)
{
    RenderState::releaseDefaultStateBlock();
    // A fresh context has depth writes on; turning them off makes it visible that
    // enableDepthWrite() changes nothing without a default block.
    glDepthMask(GL_FALSE);
    LogCapture log;
    StateBlock* block = StateBlock::create();
    block->setBlend(true);

    StateBlock::enableDepthWrite();
    EXPECT_EQ(depthMask(), GL_FALSE);

    // Binding needs the default block to compare with, so it creates one when there is none, and
    // logs no error.
    block->bind();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(log.errors(), std::vector<std::string>{});

    // The block bound just now made the mirror, which now knows blending is on.
    const unsigned long before = gameplay::glCallCount;
    // If the new default block had not recorded blending, this bind would enable it a second time
    // and raise the count.
    block->bind();
    EXPECT_EQ(gameplay::glCallCount, before);
    block->release();
}

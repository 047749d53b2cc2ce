/*
 * Sets material parameters in different ways and reads the result back as floats, to pin down when
 * a value is borrowed, copied, replaced or blended. Tests hold their parameters in ParamRef, which
 * releases them at the end of the scope, and go through stored() to read and animate() to write.
 * Both helpers carry the components in an AnimationValue, so one comparison of float vectors
 * serves floats, ints and vectors alike. The last test covers binding to a node by name instead.
 */
#include "graphics/MaterialParameter.h"

#include "animation/AnimationValue.h"
#include "LogCapture.h"
#include "scene/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Storage, cloning and animation of material parameters, observed without GL
// through the animation interface, which reads and writes the stored values.
// What reaches a program is tested in MaterialGLTest.cpp.

using gameplay::AnimationValue;
using gameplay::MaterialParameter;
using gameplay::Node;
using gameplay::Vector3;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

// Both helpers pass this one property id, so stored() sees what animate() wrote.
const int UNIFORM = MaterialParameter::ANIMATE_UNIFORM;

// Takes over the reference create() returns and gives it back even when an assertion leaves the
// test early. Hand on p, not a copy of the struct: a copy takes no reference of its own but would
// still release one.
struct ParamRef
{
    explicit ParamRef(const char* name = "u_value") : p(MaterialParameter::create(name)) {}
    ~ParamRef() { p->release(); }
    MaterialParameter* operator->() const { return p; }
    MaterialParameter* p;
};

// The parameter's own component count sizes the result, so one that holds nothing gives an empty
// vector.
std::vector<float> stored(MaterialParameter* param)
{
    AnimationValue value(param->getAnimationPropertyComponentCount(UNIFORM));
    param->getAnimationPropertyValue(UNIFORM, &value);
    std::vector<float> floats(value.getComponentCount());
    for (unsigned int i = 0; i < floats.size(); ++i)
        floats[i] = value.getFloat(i);
    return floats;
}

// Moves each stored component towards its target by weight: 4 towards 0 at 0.5 gives 2. The vector
// needs as many entries as the parameter has components.
void animate(MaterialParameter* param, const std::vector<float>& to, float weight)
{
    AnimationValue value(static_cast<unsigned int>(to.size()));
    for (unsigned int i = 0; i < to.size(); ++i)
        value.setFloat(i, to[i]);
    param->setAnimationPropertyValue(UNIFORM, &value, weight);
}

}

TEST(MaterialParameter, BorrowedArraysFollowTheCallerCopiesDoNot)
{
    // Declared before the parameters so that it outlives them; two of them keep pointing at it.
    float values[] = {1, 2, 3};
    ParamRef borrowed, copied, byValue;
    borrowed->setFloatArray(values, 3);
    copied->setFloatArray(values, 3, true);
    byValue->setValue(values, 3);

    // Changed only after all three setters ran, which is what tells a kept pointer from a copy.
    values[1] = 20;

    EXPECT_EQ(stored(borrowed.p), (std::vector<float>{1, 20, 3}));
    EXPECT_EQ(stored(byValue.p), (std::vector<float>{1, 20, 3}));
    EXPECT_EQ(stored(copied.p), (std::vector<float>{1, 2, 3}));
}

// A single vector is copied, so the caller's variable may go away at once.
TEST(MaterialParameter, SingleVectorsAndMatricesAreCopied)
{
    ParamRef param;
    {
        // Both the change to x and the end of this scope would show if the parameter still pointed
        // at v.
        Vector3 v(1, 2, 3);
        param->setValue(v);
        v.x = 9;
    }
    EXPECT_EQ(param->getType(), MaterialParameter::VECTOR3);
    EXPECT_EQ(stored(param.p), (std::vector<float>{1, 2, 3}));

    // Every setter replaces the value and its kind.
    param->setValue(gameplay::Matrix::identity());
    EXPECT_EQ(param->getType(), MaterialParameter::MATRIX);
    EXPECT_EQ(param->getAnimationPropertyComponentCount(UNIFORM), 0u) << "matrices are not animated";
    param->setFloat(0.5f);
    EXPECT_EQ(param->getType(), MaterialParameter::FLOAT);
    EXPECT_EQ(param->getCount(), 1u);
}

TEST(MaterialParameter, AnimationBlendsTowardsTheValue)
{
    ParamRef vector, integer, ints;
    vector->setValue(Vector3(0, 2, 4));
    integer->setValue(3);
    const int intValues[] = {10, -10};
    // Copied, so the blend has storage of its own to write to and the const array stays out of it.
    ints->setIntArray(intValues, 2, true);

    animate(vector.p, {2, 2, 0}, 0.5f);
    animate(integer.p, {4}, 0.5f);
    animate(ints.p, {11, -11}, 0.5f);

    EXPECT_EQ(stored(vector.p), (std::vector<float>{1, 2, 2}));
    EXPECT_EQ(stored(integer.p), (std::vector<float>{3})) << "3.5 truncates to 3";
    EXPECT_EQ(stored(ints.p), (std::vector<float>{10, -10})) << "10.5 and -10.5 truncate towards zero";

    // At full weight the old value no longer counts: {1, 2, 2} is replaced outright.
    animate(vector.p, {5, 6, 7}, 1.0f);
    EXPECT_EQ(stored(vector.p), (std::vector<float>{5, 6, 7}));
}

// A clone owns copies of arrays: it must not change with the source's
// (or the caller's) storage, nor die with it.
TEST(MaterialParameter, ClonesCopyArraysIntoTheirOwnStorage)
{
    std::vector<float> values = {1, 2, 3, 4, 5, 6};
    ParamRef clone;
    {
        ParamRef source;
        // The six floats are read as two Vector3, which relies on a Vector3 being three packed
        // floats.
        source->setValue(reinterpret_cast<const Vector3*>(values.data()), 2);
        source->cloneInto(clone.p);
    }
    // Assigning the same number of elements overwrites the buffer in place, so a clone still
    // pointing there would read -1. The source is already released by now.
    values.assign(values.size(), -1.0f);

    EXPECT_EQ(clone->getType(), MaterialParameter::VECTOR3);
    EXPECT_EQ(clone->getCount(), 2u);
    EXPECT_EQ(stored(clone.p), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

// The target is emptied before the copy, never after it.
TEST(MaterialParameter, CloneIntoReplacesWhatTheTargetHeld)
{
    const int ints[] = {7, 8};
    struct Row
    {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and get the ints as an
        // argument.
        void (*set)(MaterialParameter*, const int*);
        MaterialParameter::Type type;
        std::vector<float> values;
    };
    const Row rows[] = {
        {"float", [](MaterialParameter* p, const int*) { p->setValue(2.5f); }, MaterialParameter::FLOAT, {2.5f}},
        {"int array", [](MaterialParameter* p, const int* i) { p->setValue(i, 2); }, MaterialParameter::INT_ARRAY,
         {7, 8}},
        {"single Vector3", [](MaterialParameter* p, const int*) { p->setValue(Vector3(1, 2, 3)); },
         MaterialParameter::VECTOR3, {1, 2, 3}},
        {"nothing", [](MaterialParameter*, const int*) {}, MaterialParameter::NONE, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ParamRef source, target;
        row.set(source.p, ints);
        // No row uses a matrix, so any leftover of the target's old value shows up in its type.
        // The "nothing" row must clear it as well.
        target->setValue(gameplay::Matrix::identity());

        source->cloneInto(target.p);

        EXPECT_EQ(target->getType(), row.type);
        EXPECT_EQ(stored(target.p), row.values);
    }
}

TEST(MaterialParameter, NodeValueBindingsByName)
{
    Node* node = Node::create("n");
    ParamRef param;
    param->bindValue(node, "&Node::getTranslationWorld");
    EXPECT_EQ(param->getType(), MaterialParameter::METHOD);

    ParamRef other;
    other->setValue(1.5f);
    // Capturing starts after the first binding, so the one expected warning belongs to the
    // unsupported name.
    LogCapture log;
    other->bindValue(node, "&Node::getScale");
    EXPECT_EQ(log.warnings(), Strings{"bindValue -- Unsupported material parameter binding '&Node::getScale'."});
    EXPECT_EQ(other->getType(), MaterialParameter::FLOAT) << "the value is left as it was";
    node->release();
}

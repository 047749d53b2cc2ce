#ifndef GAMEPLAY_MATERIALPARAMETER_H_
#define GAMEPLAY_MATERIALPARAMETER_H_

#include "animation/AnimationTarget.h"
#include "graphics/Effect.h"
#include "math/Matrix.h"
#include "core/Ref.h"
#include "graphics/Texture.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

#include <string>

namespace gameplay
{

class Node;

/**
 * A named value that a render state pushes into the effect's uniform of the
 * same name each time a pass is bound.
 *
 * The value is a float, an int, a vector, a matrix, a sampler, an array of
 * one of these, or a method binding: a getter called at every bind (how
 * auto-bindings and node value bindings work). Each setter replaces the
 * previous value. Single vectors and matrices are copied; arrays are
 * borrowed unless copied on request, so the caller keeps a borrowed array
 * alive and the same size while the parameter uses it. Samplers are retained.
 *
 * Numeric values can be animated through ANIMATE_UNIFORM.
 */
class MaterialParameter : public AnimationTarget, public Ref
{
    friend class RenderState;
    friend class SpriteBatch;

public:
    /** The one animatable property: the numeric value, component by component. */
    static const int ANIMATE_UNIFORM = 1;

    /** The value kinds, in the order the value union is read. */
    enum Type
    {
        NONE = 0,
        FLOAT = 1,
        FLOAT_ARRAY = 2,
        INT = 3,
        INT_ARRAY = 4,
        VECTOR2 = 5,
        VECTOR3 = 6,
        VECTOR4 = 7,
        MATRIX = 8,
        SAMPLER = 9,
        SAMPLER_ARRAY = 10,
        METHOD = 11
    };

    /**
     * A getter bound to a parameter: pushes the getter's current value into
     * the parameter's uniform.
     */
    class MethodBinding : public Ref
    {
        friend class MaterialParameter;
        friend class RenderState;

    public:
        /** Calls the getter and pushes its value into the parameter's cached uniform. */
        virtual void setValue(Effect* effect) = 0;

    protected:
        explicit MethodBinding(MaterialParameter* param);
        ~MethodBinding() override = default;

        /** The same instance and getter, pushing into another parameter's uniform. */
        virtual MethodBinding* cloneFor(MaterialParameter* param) const = 0;

        /** The object whose getter is called. */
        virtual const void* instance() const = 0;

        // The uniform of the parameter this binding pushes into.
        Uniform* uniform() const;

        MaterialParameter* _parameter;
        // The instance is what the parameter belongs to (the render state of an
        // auto-binding, a sprite batch's projection), which takes the binding
        // back when it lets go of the parameter or goes (forgetInstance): it is
        // never copied into another parameter, which would outlive it. A render
        // state's clone rebuilds its auto-bindings instead.
        bool _takenBack;

    private:
        MethodBinding(const MethodBinding&) = delete;
        MethodBinding& operator=(const MethodBinding&) = delete;
    };

    /** A getter of one value; the instance is not retained. */
    template <class ClassType, class ParameterType>
    class MethodValueBinding : public MethodBinding
    {
        friend class MaterialParameter;

    public:
        typedef ParameterType (ClassType::*ValueMethod)() const;

        void setValue(Effect* effect) override { effect->setValue(uniform(), (_instance->*_valueMethod)()); }

    private:
        MethodValueBinding(MaterialParameter* param, ClassType* instance, ValueMethod valueMethod)
            : MethodBinding(param), _instance(instance), _valueMethod(valueMethod)
        {
        }

        MethodBinding* cloneFor(MaterialParameter* param) const override
        {
            return new MethodValueBinding(param, _instance, _valueMethod);
        }

        const void* instance() const override { return _instance; }

        ClassType* _instance;
        ValueMethod _valueMethod;
    };

    /** A getter of an array and one of its count; the instance is not retained. */
    template <class ClassType, class ParameterType>
    class MethodArrayBinding : public MethodBinding
    {
        friend class MaterialParameter;

    public:
        typedef ParameterType (ClassType::*ValueMethod)() const;
        typedef unsigned int (ClassType::*CountMethod)() const;

        void setValue(Effect* effect) override
        {
            effect->setValue(uniform(), (_instance->*_valueMethod)(), (_instance->*_countMethod)());
        }

    private:
        MethodArrayBinding(MaterialParameter* param, ClassType* instance, ValueMethod valueMethod,
                           CountMethod countMethod)
            : MethodBinding(param), _instance(instance), _valueMethod(valueMethod), _countMethod(countMethod)
        {
        }

        MethodBinding* cloneFor(MaterialParameter* param) const override
        {
            return new MethodArrayBinding(param, _instance, _valueMethod, _countMethod);
        }

        const void* instance() const override { return _instance; }

        ClassType* _instance;
        ValueMethod _valueMethod;
        CountMethod _countMethod;
    };

    /** A new empty parameter, one reference for the caller. A null name gives an empty name. */
    static MaterialParameter* create(const char* name);

    const char* getName() const;

    /** The kind of value held; NONE until a setter runs. */
    Type getType() const;

    /** Elements held: 1 for single values, the array length for arrays. */
    unsigned int getCount() const;

    /**
     * For a sampler array, the sampler at index (null when index is not below
     * the count); for a single sampler, that sampler whatever the index; null
     * for every other kind.
     */
    Texture::Sampler* getSampler(unsigned int index = 0) const;

    void setValue(float value);
    void setFloat(float value);
    /** Borrows the array. */
    void setValue(const float* values, unsigned int count = 1);
    void setFloatArray(const float* values, unsigned int count, bool copy = false);

    void setValue(int value);
    void setInt(int value);
    void setValue(const int* values, unsigned int count = 1);
    void setIntArray(const int* values, unsigned int count, bool copy = false);

    void setValue(const Vector2& value);
    void setVector2(const Vector2& value);
    void setValue(const Vector2* values, unsigned int count = 1);
    void setVector2Array(const Vector2* values, unsigned int count, bool copy = false);

    void setValue(const Vector3& value);
    void setVector3(const Vector3& value);
    void setValue(const Vector3* values, unsigned int count = 1);
    void setVector3Array(const Vector3* values, unsigned int count, bool copy = false);

    void setValue(const Vector4& value);
    void setVector4(const Vector4& value);
    void setValue(const Vector4* values, unsigned int count = 1);
    void setVector4Array(const Vector4* values, unsigned int count, bool copy = false);

    /** Reuses its own storage when it already holds a single matrix (no allocation per frame). */
    void setValue(const Matrix& value);
    void setMatrix(const Matrix& value);
    void setValue(const Matrix* values, unsigned int count = 1);
    void setMatrixArray(const Matrix* values, unsigned int count, bool copy = false);

    /** Retains the sampler; null empties the parameter. */
    void setValue(const Texture::Sampler* sampler);
    void setSampler(const Texture::Sampler* sampler);

    /** Retains every sampler; the array is borrowed. */
    void setValue(const Texture::Sampler** samplers, unsigned int count);
    void setSamplerArray(const Texture::Sampler** samplers, unsigned int count, bool copy = false);

    /**
     * A sampler of the cached texture at texturePath, kept as the value and
     * returned so the caller can set its wrap and filter modes. Null, with the
     * parameter left empty, when the texture cannot be made.
     */
    Texture::Sampler* setValue(const char* texturePath, bool generateMipmaps);
    Texture::Sampler* setSampler(const char* texturePath, bool generateMipmaps);

    /** Calls valueMethod on instance at every bind; the instance is not retained. */
    template <class ClassType, class ParameterType>
    void bindValue(ClassType* instance, ParameterType (ClassType::*valueMethod)() const)
    {
        clearValue();
        _value.method = new MethodValueBinding<ClassType, ParameterType>(this, instance, valueMethod);
        _type = METHOD;
        _dynamic = true;
    }

    /** Calls both getters at every bind and pushes the array with its count. */
    template <class ClassType, class ParameterType>
    void bindValue(ClassType* instance, ParameterType (ClassType::*valueMethod)() const,
                   unsigned int (ClassType::*countMethod)() const)
    {
        clearValue();
        _value.method = new MethodArrayBinding<ClassType, ParameterType>(this, instance, valueMethod, countMethod);
        _type = METHOD;
        _dynamic = true;
    }

    /**
     * Binds a node getter by name: "&Node::getTranslationWorld" and the other
     * Vector3 getters of nodes and transforms, or the float getters
     * "&Node::getScaleX" ... "&Node::getTranslationZ". An unknown name logs a
     * warning and leaves the value as it was.
     */
    void bindValue(Node* node, const char* binding);

    /**
     * Pushes the value into the effect's uniform of this name; the effect must
     * be in use. A missing uniform or a missing value is warned about once.
     */
    void bind(Effect* effect);

    /**
     * Empties target, then gives it a copy of this value (arrays copied into
     * its own storage) and channels. A binding to what this parameter belongs
     * to (an auto-binding's render state) is not copied: target stays empty.
     */
    void cloneInto(MaterialParameter* target) const;

    unsigned int getAnimationPropertyComponentCount(int propertyId) const override;
    void getAnimationPropertyValue(int propertyId, AnimationValue* value) override;
    void setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight = 1.0f) override;

private:
    explicit MaterialParameter(const char* name);
    ~MaterialParameter() override;

    MaterialParameter(const MaterialParameter&) = delete;
    MaterialParameter& operator=(const MaterialParameter&) = delete;

    // Releases samplers and bindings, frees owned storage; leaves NONE with count 1.
    void clearValue();

    // Marks the method binding just made as one its instance takes back.
    void markTakenBack();

    // Empties a method binding whose instance is instance, which lets go of the parameter or goes.
    void forgetInstance(const void* instance);

    // Points the parameter at count elements of elementSize bytes, copied when copy is set.
    void setArray(Type type, const void* values, unsigned int count, size_t elementSize, bool copy);

    // Holds count samplers with a reference each, the array copied when copy is set.
    void setSamplers(const Texture::Sampler* const* samplers, unsigned int count, bool copy);

    // Floats per element of the numeric kinds; 0 for the others.
    unsigned int componentsPerElement() const;

    union
    {
        float floatValue;
        int intValue;
        float* floatPtrValue;
        int* intPtrValue;
        Texture::Sampler* samplerValue;
        Texture::Sampler** samplerArrayValue;
        MethodBinding* method;
    } _value;
    Type _type;
    unsigned int _count;
    // The pointer value was allocated here (single vectors and matrices, copies, method bindings).
    bool _dynamic;
    std::string _name;
    // The uniform last found for this name, and the serial of the effect it was found in.
    Uniform* _uniform;
    unsigned int _uniformEffectSerial;
    // Bit 1: missing uniform reported; bit 2: missing value reported.
    unsigned char _loggerDirtyBits;
};

}

#endif

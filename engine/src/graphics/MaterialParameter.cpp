// A material parameter's value (numbers, vectors, matrices, samplers, arrays or a getter) and how it
// reaches its uniform at each bind; its uniform values as animation properties.
#include "graphics/MaterialParameter.h"

#include "animation/AnimationValue.h"
#include "core/Logger.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"

#include <cstring>

namespace gameplay
{

// Stores one tagged value and pushes it to a shader uniform. A type tag says which union member is
// live, and an ownership flag says whether its pointer was allocated here. Setters go through
// clearValue, apart from a single matrix overwriting its own storage, so old references and memory
// are dropped before the tag changes. On bind, the uniform is looked up by name and cached, then
// the tag picks the effect call; a method binding reads that cached uniform back through its
// parameter. Cloning and animation switch on the same tag, so a new value kind has to be handled
// in each of them.
MaterialParameter::MethodBinding::MethodBinding(MaterialParameter* param) : _parameter(param), _takenBack(false)
{
}

// Reads the parameter's cache at call time instead of keeping a copy, so a binding follows the
// parameter from one effect to the next. The result is current only after bind has done its lookup
// for the effect in use.
Uniform* MaterialParameter::MethodBinding::uniform() const
{
    return _parameter->_uniform;
}

// The null uniform forces a lookup on the first bind, whatever the starting serial compares to.
// The count starts at 1 because the single-value setters never write it.
MaterialParameter::MaterialParameter(const char* name)
    : _type(NONE), _count(1), _dynamic(false), _name(name ? name : ""), _uniform(nullptr),
      _uniformEffectSerial(0), _loggerDirtyBits(0)
{
    _value.floatPtrValue = nullptr;
}

MaterialParameter::~MaterialParameter()
{
    clearValue();
}

MaterialParameter* MaterialParameter::create(const char* name)
{
    return new MaterialParameter(name);
}

const char* MaterialParameter::getName() const
{
    return _name.c_str();
}

MaterialParameter::Type MaterialParameter::getType() const
{
    return _type;
}

unsigned int MaterialParameter::getCount() const
{
    return _count;
}

// The pointer is returned without an added reference, so a caller that keeps it past the next
// setter must take its own.
Texture::Sampler* MaterialParameter::getSampler(unsigned int index) const
{
    if (_type == SAMPLER)
        return _value.samplerValue;
    if (_type == SAMPLER_ARRAY && index < _count)
        return _value.samplerArrayValue[index];
    return nullptr;
}

// Depends on type, count and ownership flag still describing the old value, so they are reset
// last. Setters call this before writing their own fields; calling it afterwards would release the
// new value.
void MaterialParameter::clearValue()
{
    // Samplers are released whether the array is borrowed or copied, because setSamplers took a
    // reference on each in both cases. The loop rereads the array, so a borrowed one must still
    // hold the same pointers here. It also has to run before the array itself is deleted below.
    if (_type == SAMPLER_ARRAY)
    {
        if (_value.samplerArrayValue)
        {
            for (unsigned int i = 0; i < _count; ++i)
            {
                if (_value.samplerArrayValue[i])
                    _value.samplerArrayValue[i]->release();
            }
        }
    }
    else if (_type == SAMPLER)
    {
        if (_value.samplerValue)
            _value.samplerValue->release();
    }

    if (_dynamic)
    {
        // Vectors and matrices were allocated as plain float arrays, so they are freed through the
        // float pointer. Deleting through another element type would not match the new[] in
        // setArray.
        switch (_type)
        {
        case FLOAT_ARRAY:
        case VECTOR2:
        case VECTOR3:
        case VECTOR4:
        case MATRIX:
            delete[] _value.floatPtrValue;
            break;
        case INT_ARRAY:
            delete[] _value.intPtrValue;
            break;
        case SAMPLER_ARRAY:
            delete[] _value.samplerArrayValue;
            break;
        case METHOD:
            if (_value.method)
                _value.method->release();
            break;
        default:
            break;
        }
        _dynamic = false;
    }
    // FLOAT, INT, SAMPLER and METHOD values rely on this reset: their setters leave the count
    // alone, so a stale array length would otherwise survive into them.
    _count = 1;
    _value.floatPtrValue = nullptr;
    _type = NONE;
}

// Must follow bindValue, since each new binding starts with the flag off. Replacing the value
// discards the flag along with the binding.
void MaterialParameter::markTakenBack()
{
    if (_type == METHOD && _value.method)
        _value.method->_takenBack = true;
}

// Compares addresses without dereferencing them, and leaves the parameter alone if it has since
// been given another value or a getter on another object.
void MaterialParameter::forgetInstance(const void* instance)
{
    if (_type == METHOD && _value.method && _value.method->instance() == instance)
        clearValue();
}

// Common path for the numeric arrays and for single vectors and matrices. A null or zero-length
// input is never copied: the pointer is stored as given and not owned, while the type and count
// are still set.
void MaterialParameter::setArray(Type type, const void* values, unsigned int count, size_t elementSize, bool copy)
{
    // Copy before clearing: values may point into the storage being freed.
    void* storage = const_cast<void*>(values);
    if (copy && values && count > 0)
    {
        // Every numeric kind is a whole number of 4-byte floats or ints.
        const size_t words = elementSize / sizeof(float) * count;
        // Five Vector3 values of 12 bytes each give 12 / 4 * 5 = 15 floats. The int case is
        // allocated separately so that clearValue can delete it with the matching type.
        if (type == INT_ARRAY)
            storage = new int[words];
        else
            storage = new float[words];
        std::memcpy(storage, values, words * sizeof(float));
    }
    clearValue();
    if (type == INT_ARRAY)
        _value.intPtrValue = static_cast<int*>(storage);
    else
        _value.floatPtrValue = static_cast<float*>(storage);
    // Ownership is worked out from the pointers: a copy has a new address and is owned, a borrowed
    // array keeps the caller's address and is not, and null is never owned.
    _dynamic = storage && storage != values;
    _count = count;
    _type = type;
}

void MaterialParameter::setSamplers(const Texture::Sampler* const* samplers, unsigned int count, bool copy)
{
    // References first: the parameter may hold the only one to a sampler it is given again.
    Texture::Sampler** array = const_cast<Texture::Sampler**>(samplers);
    if (copy && samplers && count > 0)
    {
        array = new Texture::Sampler*[count];
        for (unsigned int i = 0; i < count; ++i)
            array[i] = const_cast<Texture::Sampler*>(samplers[i]);
    }
    if (array)
    {
        // Null entries are allowed and keep their index; clearValue skips them in the same way.
        for (unsigned int i = 0; i < count; ++i)
        {
            if (array[i])
                array[i]->addRef();
        }
    }
    // A sampler held only by this parameter and passed in again goes from 1 reference to 2 above,
    // then back to 1 here. Clearing first would take it to 0 and destroy it while it is still
    // needed.
    clearValue();
    _value.samplerArrayValue = array;
    _dynamic = array && array != samplers;
    _count = count;
    _type = SAMPLER_ARRAY;
}

void MaterialParameter::setValue(float value)
{
    clearValue();
    _value.floatValue = value;
    _type = FLOAT;
}

void MaterialParameter::setFloat(float value)
{
    setValue(value);
}

void MaterialParameter::setValue(const float* values, unsigned int count)
{
    setArray(FLOAT_ARRAY, values, count, sizeof(float), false);
}

void MaterialParameter::setFloatArray(const float* values, unsigned int count, bool copy)
{
    setArray(FLOAT_ARRAY, values, count, sizeof(float), copy);
}

void MaterialParameter::setValue(int value)
{
    clearValue();
    _value.intValue = value;
    _type = INT;
}

void MaterialParameter::setInt(int value)
{
    setValue(value);
}

void MaterialParameter::setValue(const int* values, unsigned int count)
{
    setArray(INT_ARRAY, values, count, sizeof(int), false);
}

void MaterialParameter::setIntArray(const int* values, unsigned int count, bool copy)
{
    setArray(INT_ARRAY, values, count, sizeof(int), copy);
}

void MaterialParameter::setValue(const Vector2& value)
{
    // A single vector takes the array path with count 1. It must be copied because the reference
    // may be to a temporary that is gone by the next bind.
    setArray(VECTOR2, &value, 1, sizeof(Vector2), true);
}

void MaterialParameter::setVector2(const Vector2& value)
{
    setValue(value);
}

void MaterialParameter::setValue(const Vector2* values, unsigned int count)
{
    setArray(VECTOR2, values, count, sizeof(Vector2), false);
}

void MaterialParameter::setVector2Array(const Vector2* values, unsigned int count, bool copy)
{
    setArray(VECTOR2, values, count, sizeof(Vector2), copy);
}

void MaterialParameter::setValue(const Vector3& value)
{
    setArray(VECTOR3, &value, 1, sizeof(Vector3), true);
}

void MaterialParameter::setVector3(const Vector3& value)
{
    setValue(value);
}

void MaterialParameter::setValue(const Vector3* values, unsigned int count)
{
    setArray(VECTOR3, values, count, sizeof(Vector3), false);
}

void MaterialParameter::setVector3Array(const Vector3* values, unsigned int count, bool copy)
{
    setArray(VECTOR3, values, count, sizeof(Vector3), copy);
}

void MaterialParameter::setValue(const Vector4& value)
{
    setArray(VECTOR4, &value, 1, sizeof(Vector4), true);
}

void MaterialParameter::setVector4(const Vector4& value)
{
    setValue(value);
}

void MaterialParameter::setValue(const Vector4* values, unsigned int count)
{
    setArray(VECTOR4, values, count, sizeof(Vector4), false);
}

void MaterialParameter::setVector4Array(const Vector4* values, unsigned int count, bool copy)
{
    setArray(VECTOR4, values, count, sizeof(Vector4), copy);
}

void MaterialParameter::setValue(const Matrix& value)
{
    // Auto-bound and animated matrices are set every frame: keep the storage.
    if (_type == MATRIX && _dynamic && _count == 1)
    {
        // Ownership is part of the test above so that a borrowed matrix, which belongs to the
        // caller, is never overwritten. memmove is used because value may be the very matrix
        // stored here.
        std::memmove(_value.floatPtrValue, value.m, sizeof(float) * 16);
        return;
    }
    setArray(MATRIX, value.m, 1, sizeof(Matrix), true);
}

void MaterialParameter::setMatrix(const Matrix& value)
{
    setValue(value);
}

void MaterialParameter::setValue(const Matrix* values, unsigned int count)
{
    setArray(MATRIX, values, count, sizeof(Matrix), false);
}

void MaterialParameter::setMatrixArray(const Matrix* values, unsigned int count, bool copy)
{
    setArray(MATRIX, values, count, sizeof(Matrix), copy);
}

void MaterialParameter::setValue(const Texture::Sampler* sampler)
{
    Texture::Sampler* held = const_cast<Texture::Sampler*>(sampler);
    if (held)
        held->addRef(); // before clearing, which may release the last other reference
    clearValue();
    // The old value is already gone at this point, so null leaves type NONE and the next bind
    // takes the missing-value branch.
    if (!held)
        return;
    _value.samplerValue = held;
    _type = SAMPLER;
}

void MaterialParameter::setSampler(const Texture::Sampler* sampler)
{
    setValue(sampler);
}

void MaterialParameter::setValue(const Texture::Sampler** samplers, unsigned int count)
{
    setSamplers(samplers, count, false);
}

void MaterialParameter::setSamplerArray(const Texture::Sampler** samplers, unsigned int count, bool copy)
{
    setSamplers(samplers, count, copy);
}

Texture::Sampler* MaterialParameter::setValue(const char* texturePath, bool generateMipmaps)
{
    // Clearing comes before the load, so a null path or a failed load leaves the parameter empty
    // rather than showing the previous value.
    clearValue();
    if (!texturePath)
        return nullptr;
    Texture::Sampler* sampler = Texture::Sampler::create(texturePath, generateMipmaps);
    if (sampler)
    {
        // The creation reference becomes the parameter's.
        _value.samplerValue = sampler;
        _type = SAMPLER;
    }
    return sampler;
}

Texture::Sampler* MaterialParameter::setSampler(const char* texturePath, bool generateMipmaps)
{
    return setValue(texturePath, generateMipmaps);
}

void MaterialParameter::bindValue(Node* node, const char* binding)
{
    // Returns before anything is cleared, so a bad call keeps the previous value. It also keeps
    // null away from strcmp.
    if (!node || !binding)
    {
        GP_ERROR("A node value binding needs a node and a name.");
        return;
    }

    typedef Vector3 (Node::*Vector3Getter)() const;
    typedef float (Node::*FloatGetter)() const;
    // Member pointers cannot be looked up from text at run time, so each supported getter is
    // listed with its exact spelling. Vector and float getters need separate tables because their
    // pointer types differ. Supporting another getter of either kind takes one more row.
    static const struct
    {
        const char* name;
        Vector3Getter getter;
    } vectors[] = {
        {"&Node::getBackVector", &Node::getBackVector},
        {"&Node::getDownVector", &Node::getDownVector},
        {"&Node::getTranslationWorld", &Node::getTranslationWorld},
        {"&Node::getTranslationView", &Node::getTranslationView},
        {"&Node::getForwardVector", &Node::getForwardVector},
        {"&Node::getForwardVectorWorld", &Node::getForwardVectorWorld},
        {"&Node::getForwardVectorView", &Node::getForwardVectorView},
        {"&Node::getLeftVector", &Node::getLeftVector},
        {"&Node::getRightVector", &Node::getRightVector},
        {"&Node::getRightVectorWorld", &Node::getRightVectorWorld},
        {"&Node::getUpVector", &Node::getUpVector},
        {"&Node::getUpVectorWorld", &Node::getUpVectorWorld},
        {"&Node::getActiveCameraTranslationWorld", &Node::getActiveCameraTranslationWorld},
        {"&Node::getActiveCameraTranslationView", &Node::getActiveCameraTranslationView},
    };
    static const struct
    {
        const char* name;
        FloatGetter getter;
    } floats[] = {
        {"&Node::getScaleX", &Node::getScaleX},
        {"&Node::getScaleY", &Node::getScaleY},
        {"&Node::getScaleZ", &Node::getScaleZ},
        {"&Node::getTranslationX", &Node::getTranslationX},
        {"&Node::getTranslationY", &Node::getTranslationY},
        {"&Node::getTranslationZ", &Node::getTranslationZ},
    };

    for (const auto& entry : vectors)
    {
        if (std::strcmp(entry.name, binding) == 0)
        {
            // The explicit template arguments select the member-pointer overload, which clears the
            // old value and allocates the binding. The node is kept as a raw pointer, so it must
            // outlive the binding or the binding must be replaced first.
            bindValue<Node, Vector3>(node, entry.getter);
            return;
        }
    }
    for (const auto& entry : floats)
    {
        if (std::strcmp(entry.name, binding) == 0)
        {
            bindValue<Node, float>(node, entry.getter);
            return;
        }
    }
    GP_WARN("Unsupported material parameter binding '%s'.", binding);
}

void MaterialParameter::bind(Effect* effect)
{
    if (!effect)
        return;

    // The serial is compared first: the cached uniform dies with its effect,
    // and a new effect may take the old one's address.
    if (!_uniform || _uniformEffectSerial != effect->getSerial())
    {
        // A failed lookup leaves the cache null, so the search is repeated on each bind until the
        // name is found.
        _uniform = effect->getUniform(_name.c_str());
        _uniformEffectSerial = effect->getSerial();
    }

    if (!_uniform)
    {
        // The warning bits belong to the parameter, not to the effect. Once one is set, binding to
        // a second effect that also lacks the uniform logs nothing more.
        if ((_loggerDirtyBits & 1) == 0)
        {
            GP_WARN("Material parameter for uniform '%s' not found in effect: '%s'.", _name.c_str(),
                    effect->getId());
            _loggerDirtyBits |= 1;
        }
        // Leaving here also means a bound getter is not called when there is no uniform to receive
        // its result.
        return;
    }

    switch (_type)
    {
    case FLOAT:
        effect->setValue(_uniform, _value.floatValue);
        break;
    case FLOAT_ARRAY:
        effect->setValue(_uniform, _value.floatPtrValue, _count);
        break;
    case INT:
        effect->setValue(_uniform, _value.intValue);
        break;
    case INT_ARRAY:
        effect->setValue(_uniform, _value.intPtrValue, _count);
        break;
    case VECTOR2:
        // Vectors and matrices are stored as flat floats, so these casts rely on the classes being
        // exactly 2, 3, 4 or 16 packed floats.
        effect->setValue(_uniform, reinterpret_cast<const Vector2*>(_value.floatPtrValue), _count);
        break;
    case VECTOR3:
        effect->setValue(_uniform, reinterpret_cast<const Vector3*>(_value.floatPtrValue), _count);
        break;
    case VECTOR4:
        effect->setValue(_uniform, reinterpret_cast<const Vector4*>(_value.floatPtrValue), _count);
        break;
    case MATRIX:
        effect->setValue(_uniform, reinterpret_cast<const Matrix*>(_value.floatPtrValue), _count);
        break;
    case SAMPLER:
        effect->setValue(_uniform, _value.samplerValue);
        break;
    case SAMPLER_ARRAY:
        effect->setValue(_uniform, _value.samplerArrayValue, _count);
        break;
    case METHOD:
        // The getter runs now, so the uniform gets the instance's state at this bind. The lookup
        // above has to come first, because the binding fetches its uniform from this parameter.
        _value.method->setValue(effect);
        break;
    case NONE:
        if ((_loggerDirtyBits & 2) == 0)
        {
            GP_WARN("Material parameter value not set for: '%s' in effect: '%s'.", _name.c_str(), effect->getId());
            _loggerDirtyBits |= 2;
        }
        break;
    }
}

// Matrices, samplers, method bindings and empty parameters give 0, which makes their animation
// component count 0 too.
unsigned int MaterialParameter::componentsPerElement() const
{
    switch (_type)
    {
    case FLOAT:
    case FLOAT_ARRAY:
    case INT:
    case INT_ARRAY:
        return 1;
    case VECTOR2:
        return 2;
    case VECTOR3:
        return 3;
    case VECTOR4:
        return 4;
    default:
        return 0;
    }
}

void MaterialParameter::cloneInto(MaterialParameter* target) const
{
    // Cloning onto itself has to stop here, since clearing the target would destroy the value
    // about to be copied.
    if (!target || target == this)
        return;

    // Empty the target before anything of this value lands in it.
    target->clearValue();

    switch (_type)
    {
    case NONE:
        break;
    case FLOAT:
        target->setValue(_value.floatValue);
        break;
    case INT:
        target->setValue(_value.intValue);
        break;
    // Arrays are copied: a clone must not outlive or follow the source's storage.
    case FLOAT_ARRAY:
        target->setArray(FLOAT_ARRAY, _value.floatPtrValue, _count, sizeof(float), true);
        break;
    case INT_ARRAY:
        target->setArray(INT_ARRAY, _value.intPtrValue, _count, sizeof(int), true);
        break;
    case VECTOR2:
        target->setArray(VECTOR2, _value.floatPtrValue, _count, sizeof(Vector2), true);
        break;
    case VECTOR3:
        target->setArray(VECTOR3, _value.floatPtrValue, _count, sizeof(Vector3), true);
        break;
    case VECTOR4:
        target->setArray(VECTOR4, _value.floatPtrValue, _count, sizeof(Vector4), true);
        break;
    case MATRIX:
        target->setArray(MATRIX, _value.floatPtrValue, _count, sizeof(Matrix), true);
        break;
    case SAMPLER:
        // The sampler object is shared, not duplicated: the target takes its own reference, so
        // later filter or wrap changes show in both parameters.
        target->setValue(_value.samplerValue);
        break;
    case SAMPLER_ARRAY:
        target->setSamplers(_value.samplerArrayValue, _count, true);
        break;
    case METHOD:
        // A binding to what this parameter belongs to stays with it: its owner takes back only its own
        // parameter's binding, and a copy would outlive the owner.
        if (_value.method->_takenBack)
            break;
        // Its own binding, pushing into its own uniform, on the same instance and getter.
        target->_value.method = _value.method->cloneFor(target);
        target->_type = METHOD;
        target->_dynamic = true;
        break;
    default:
        GP_ERROR("Unsupported material parameter type(%d).", static_cast<int>(_type));
        break;
    }

    // The cache is safe to share: bind checks the effect's serial before using it.
    target->_uniform = _uniform;
    target->_uniformEffectSerial = _uniformEffectSerial;

    NodeCloneContext context;
    // Runs for every value kind, including an empty source or a binding that was not copied.
    AnimationTarget::cloneInto(target, context);
}

unsigned int MaterialParameter::getAnimationPropertyComponentCount(int propertyId) const
{
    if (propertyId != ANIMATE_UNIFORM)
        return 0;
    // An array is animated as one flat run of components: three Vector4 values give 4 * 3 = 12.
    return componentsPerElement() * _count;
}

void MaterialParameter::getAnimationPropertyValue(int propertyId, AnimationValue* value)
{
    if (propertyId != ANIMATE_UNIFORM || !value)
        return;
    const unsigned int components = componentsPerElement() * _count;
    switch (_type)
    {
    case FLOAT:
        value->setFloat(0, _value.floatValue);
        break;
    case INT:
        value->setFloat(0, static_cast<float>(_value.intValue));
        break;
    case INT_ARRAY:
        // Ints travel as floats, so they are converted one by one, while the float kinds can be
        // handed over as a block. The pointer test lets a null array with a nonzero count pass
        // without being read.
        for (unsigned int i = 0; i < components && _value.intPtrValue; ++i)
            value->setFloat(i, static_cast<float>(_value.intPtrValue[i]));
        break;
    case FLOAT_ARRAY:
    case VECTOR2:
    case VECTOR3:
    case VECTOR4:
        if (_value.floatPtrValue)
            value->setFloats(0, _value.floatPtrValue, components);
        break;
    default:
        break;
    }
}

// Writes into the current storage without going through a setter, so type, count and ownership
// stay as they are. For a borrowed array this changes the caller's own elements.
void MaterialParameter::setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight)
{
    if (propertyId != ANIMATE_UNIFORM || !value)
        return;
    const unsigned int components = componentsPerElement() * _count;
    // Moves from the current value towards the animated one: from 2 to 10 with weight 0.25 gives 2
    // + 8 * 0.25 = 4. Weight 0 keeps the current value. Each call starts from the result of the
    // last, so several blended animations accumulate in call order.
    auto blend = [blendWeight](float from, float to) { return from + (to - from) * blendWeight; };
    switch (_type)
    {
    case FLOAT:
        _value.floatValue = blend(_value.floatValue, value->getFloat(0));
        break;
    case INT:
        // The blend is done in float and the cast drops the fraction: from 3 to 6 with weight 0.5
        // gives 4.5, stored as 4.
        _value.intValue = static_cast<int>(blend(static_cast<float>(_value.intValue), value->getFloat(0)));
        break;
    case INT_ARRAY:
        for (unsigned int i = 0; i < components && _value.intPtrValue; ++i)
            _value.intPtrValue[i] =
                static_cast<int>(blend(static_cast<float>(_value.intPtrValue[i]), value->getFloat(i)));
        break;
    case FLOAT_ARRAY:
    case VECTOR2:
    case VECTOR3:
    case VECTOR4:
        for (unsigned int i = 0; i < components && _value.floatPtrValue; ++i)
            _value.floatPtrValue[i] = blend(_value.floatPtrValue[i], value->getFloat(i));
        break;
    default:
        break;
    }
}

}

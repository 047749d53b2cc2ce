// Render states, in this order: the auto-binding resolvers' registry; RenderState's parameters,
// auto-bindings and the built-in ones (world, view and projection matrices, camera position, matrix
// palette, ambient colour), node binding, binding for a pass and cloning; the default state block;
// StateBlock: binding with GL calls only for states that differ, its setters, and reading its values
// from text (setState).
#include "graphics/RenderState.h"

#include "graphics/MaterialParameter.h"
#include "scene/Node.h"
#include "graphics/Pass.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace gameplay
{

// Change bits, one per state group.
enum
{
    // In a block's _bits, a set bit means that group is away from its GL default and has to be
    // applied. In the shared default block it marks a group that restoreDefaults may have to put
    // back. Values sent by one GL call, such as the two blend factors, share one bit.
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

// Mirror of the current GL state, shared by all state blocks. Applying and restoring compare
// against it and write to it, so a GL call that changes one of these states elsewhere must keep it
// in step. Null until it is first needed.
RenderState::StateBlock* RenderState::_defaultState = nullptr;

// Resolvers in registration order; static objects register before main, so
// the list is built on first use.
static std::vector<RenderState::AutoBindingResolver*>& resolvers()
{
    static std::vector<RenderState::AutoBindingResolver*> list;
    return list;
}

RenderState::AutoBindingResolver::AutoBindingResolver()
{
    // Only the pointer is kept, without ownership; the destructor takes it out again.
    resolvers().push_back(this);
}

RenderState::AutoBindingResolver::~AutoBindingResolver()
{
    // For a static resolver the list was completed first, inside the resolver's constructor, so it
    // is destroyed later and still exists here.
    std::vector<AutoBindingResolver*>& list = resolvers();
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
        list.erase(found);
}

RenderState::RenderState() : _parent(nullptr), _nodeBinding(nullptr), _state(nullptr)
{
}

RenderState::~RenderState()
{
    if (_state)
        _state->release();
    // A script may keep a parameter: its auto-binding must not call this render state after it goes.
    for (MaterialParameter* parameter : _parameters)
    {
        // Must precede release, which may free the parameter.
        parameter->forgetInstance(this);
        parameter->release();
    }
}

// A name that is not found gets a new parameter, so this returns null only for a null name, and a
// mere lookup can lengthen the list. The render state keeps the reference from create; the caller
// gets none of its own.
MaterialParameter* RenderState::getParameter(const char* name)
{
    if (!name)
    {
        GP_ERROR("A parameter needs a name.");
        return nullptr;
    }
    // A parameter's name never changes, and removing one resets the index.
    const size_t found = _parameterIndex.find(_parameters, name,
                                              [](const MaterialParameter* p) -> const std::string& { return p->_name; });
    if (found != NameIndex::npos)
        return _parameters[found];
    MaterialParameter* parameter = MaterialParameter::create(name);
    _parameters.push_back(parameter);
    return parameter;
}

unsigned int RenderState::getParameterCount() const
{
    return static_cast<unsigned int>(_parameters.size());
}

MaterialParameter* RenderState::getParameterByIndex(unsigned int index) const
{
    if (index >= _parameters.size())
    {
        GP_ERROR("Parameter index %u out of range; there are %u parameters.", index, getParameterCount());
        return nullptr;
    }
    return _parameters[index];
}

// Shares the parameter through an added reference, given back by removeParameter or the
// destructor. No check is made for an equal name: two parameters of one name both stay in the
// list, and bindForPass binds them in list order, the later one last.
void RenderState::addParameter(MaterialParameter* parameter)
{
    if (!parameter)
        return;
    parameter->addRef();
    _parameters.push_back(parameter);
}

// Takes out the first parameter of that name. An auto-binding stored under the name stays in
// _autoBindings, so the next change to another node makes the parameter again through
// applyAutoBinding.
void RenderState::removeParameter(const char* name)
{
    if (!name)
        return;
    for (auto it = _parameters.begin(); it != _parameters.end(); ++it)
    {
        if ((*it)->_name == name)
        {
            MaterialParameter* parameter = *it;
            _parameters.erase(it);
            // The erase moved the later parameters down one place, so positions found before it no
            // longer hold.
            _parameterIndex.reset();
            parameter->forgetInstance(this);
            parameter->release();
            return;
        }
    }
}

// Indexed by AutoBinding; NONE has no name.
static const char* const AUTO_BINDING_NAMES[] = {nullptr,
                                                 "WORLD_MATRIX",
                                                 "VIEW_MATRIX",
                                                 "PROJECTION_MATRIX",
                                                 "WORLD_VIEW_MATRIX",
                                                 "VIEW_PROJECTION_MATRIX",
                                                 "WORLD_VIEW_PROJECTION_MATRIX",
                                                 "INVERSE_TRANSPOSE_WORLD_MATRIX",
                                                 "INVERSE_TRANSPOSE_WORLD_VIEW_MATRIX",
                                                 "CAMERA_WORLD_POSITION",
                                                 "CAMERA_VIEW_POSITION",
                                                 "MATRIX_PALETTE",
                                                 "SCENE_AMBIENT_COLOR"};

// Turns the enumerator into its name and hands over to the string overload, which does the
// storing. The name table is indexed by value and has to keep the enum's order. The unsigned
// comparison also sends negative values to the last branch instead of reading ahead of the table.
void RenderState::setParameterAutoBinding(const char* uniformName, AutoBinding autoBinding)
{
    if (autoBinding == NONE)
        setParameterAutoBinding(uniformName, static_cast<const char*>(nullptr));
    else if (static_cast<unsigned int>(autoBinding) <= SCENE_AMBIENT_COLOR)
        setParameterAutoBinding(uniformName, AUTO_BINDING_NAMES[autoBinding]);
    else
        setParameterAutoBinding(uniformName, ""); // reported as unsupported when applied
}

// Stores the binding under the uniform's name, replacing an earlier one. It takes effect at once
// when a node is bound, otherwise when setNodeBinding brings one. A null binding erases the stored
// entry but leaves the parameter with the value or method it already has. An unknown name is
// stored too and is reported only when applied.
void RenderState::setParameterAutoBinding(const char* uniformName, const char* autoBinding)
{
    if (!uniformName)
    {
        GP_ERROR("An auto-binding needs a uniform name.");
        return;
    }
    if (!autoBinding)
    {
        _autoBindings.erase(uniformName);
        return;
    }
    _autoBindings[uniformName] = autoBinding;
    if (_nodeBinding)
        applyAutoBinding(uniformName, autoBinding);
}

// Keeps a plain pointer without a reference, so the node has to outlive the binding or be replaced
// with null first. After null the parameters stay bound to the getters, which then answer with
// their values for a missing node.
void RenderState::setNodeBinding(Node* node)
{
    if (_nodeBinding == node)
        return;
    _nodeBinding = node;
    if (_nodeBinding)
    {
        // Repeated for each new node because a registered resolver is handed the node itself. The
        // built-in getters read _nodeBinding when called and would follow the change without this.
        for (const auto& entry : _autoBindings)
            applyAutoBinding(entry.first.c_str(), entry.second.c_str());
    }
}

Node* RenderState::getNodeBinding() const
{
    return _nodeBinding;
}

// Asks the registered resolvers first, in registration order, and stops at the first that accepts;
// a resolver can therefore take over a built-in name as well. The built-in names bind a getter of
// this object rather than a value, which is why the destructor has to make each parameter forget
// this instance.
void RenderState::applyAutoBinding(const char* uniformName, const char* autoBinding)
{
    // Creates the parameter when there is none, so even a binding that turns out unsupported
    // leaves one in the list.
    MaterialParameter* param = getParameter(uniformName);

    bool resolved = false;
    for (AutoBindingResolver* resolver : resolvers())
    {
        if (resolver->resolveBinding(autoBinding, _nodeBinding, param))
        {
            resolved = true;
            break;
        }
    }

    if (!resolved)
    {
        const std::string name = autoBinding;
        // Taken as resolved until the last branch of the chain says otherwise.
        resolved = true;
        if (name == "WORLD_MATRIX")
            param->bindValue(this, &RenderState::autoBindingGetWorldMatrix);
        else if (name == "VIEW_MATRIX")
            param->bindValue(this, &RenderState::autoBindingGetViewMatrix);
        else if (name == "PROJECTION_MATRIX")
            param->bindValue(this, &RenderState::autoBindingGetProjectionMatrix);
        else if (name == "WORLD_VIEW_MATRIX")
            param->bindValue(this, &RenderState::autoBindingGetWorldViewMatrix);
        else if (name == "VIEW_PROJECTION_MATRIX")
            param->bindValue(this, &RenderState::autoBindingGetViewProjectionMatrix);
        else if (name == "WORLD_VIEW_PROJECTION_MATRIX")
            param->bindValue(this, &RenderState::autoBindingGetWorldViewProjectionMatrix);
        else if (name == "INVERSE_TRANSPOSE_WORLD_MATRIX")
            param->bindValue(this, &RenderState::autoBindingGetInverseTransposeWorldMatrix);
        else if (name == "INVERSE_TRANSPOSE_WORLD_VIEW_MATRIX")
            param->bindValue(this, &RenderState::autoBindingGetInverseTransposeWorldViewMatrix);
        else if (name == "CAMERA_WORLD_POSITION")
            param->bindValue(this, &RenderState::autoBindingGetCameraWorldPosition);
        else if (name == "CAMERA_VIEW_POSITION")
            param->bindValue(this, &RenderState::autoBindingGetCameraViewPosition);
        else if (name == "MATRIX_PALETTE")
            param->bindValue(this, &RenderState::autoBindingGetMatrixPalette,
                             &RenderState::autoBindingGetMatrixPaletteSize);
        else if (name == "SCENE_AMBIENT_COLOR")
            param->bindValue(this, &RenderState::autoBindingGetAmbientColor);
        else
            resolved = false;
    }

    if (!resolved)
    {
        GP_WARN("Unsupported auto binding type (%s).", autoBinding);
        return;
    }
    // Marks the binding as one that belongs to this render state. cloneInto leaves such method
    // bindings out, since a copy would still call the original's getters; the clone builds its own
    // from the copied names.
    param->markTakenBack();
}

// This getter and those after it look at the node at the time of the call, so a parameter bound to
// them needs no update when the node moves. Without a node the matrix getters give identity and
// the vector getters zero.
const Matrix& RenderState::autoBindingGetWorldMatrix() const
{
    return _nodeBinding ? _nodeBinding->getWorldMatrix() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetViewMatrix() const
{
    return _nodeBinding ? _nodeBinding->getViewMatrix() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetProjectionMatrix() const
{
    return _nodeBinding ? _nodeBinding->getProjectionMatrix() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetWorldViewMatrix() const
{
    return _nodeBinding ? _nodeBinding->getWorldViewMatrix() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetViewProjectionMatrix() const
{
    return _nodeBinding ? _nodeBinding->getViewProjectionMatrix() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetWorldViewProjectionMatrix() const
{
    return _nodeBinding ? _nodeBinding->getWorldViewProjectionMatrix() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetInverseTransposeWorldMatrix() const
{
    return _nodeBinding ? _nodeBinding->getInverseTransposeWorldMatrix() : Matrix::identity();
}

const Matrix& RenderState::autoBindingGetInverseTransposeWorldViewMatrix() const
{
    return _nodeBinding ? _nodeBinding->getInverseTransposeWorldViewMatrix() : Matrix::identity();
}

Vector3 RenderState::autoBindingGetCameraWorldPosition() const
{
    return _nodeBinding ? _nodeBinding->getActiveCameraTranslationWorld() : Vector3::zero();
}

Vector3 RenderState::autoBindingGetCameraViewPosition() const
{
    return _nodeBinding ? _nodeBinding->getActiveCameraTranslationView() : Vector3::zero();
}

// Null as soon as one link from node to model to skin is missing. Both palette getters go through
// here, so a null palette comes together with a size of 0.
static MeshSkin* nodeSkin(const Node* node)
{
    Model* model = node ? node->getModel() : nullptr;
    return model ? model->getSkin() : nullptr;
}

const Vector4* RenderState::autoBindingGetMatrixPalette() const
{
    MeshSkin* skin = nodeSkin(_nodeBinding);
    return skin ? skin->getMatrixPalette() : nullptr;
}

unsigned int RenderState::autoBindingGetMatrixPaletteSize() const
{
    MeshSkin* skin = nodeSkin(_nodeBinding);
    return skin ? skin->getMatrixPaletteSize() : 0;
}

// No node, or a node without a scene, gives black.
const Vector3& RenderState::autoBindingGetAmbientColor() const
{
    Scene* scene = _nodeBinding ? _nodeBinding->getScene() : nullptr;
    return scene ? scene->getAmbientColor() : Vector3::zero();
}

// The block is shared, not copied: render states given the same block change together. Null drops
// the current one, and the next getStateBlock makes a new one at the defaults.
void RenderState::setStateBlock(StateBlock* state)
{
    hold(_state, state);
}

// Makes the block on first demand, even on a const object. A new block has no change bits, so
// asking for it alone does not alter what is drawn.
RenderState::StateBlock* RenderState::getStateBlock() const
{
    if (!_state)
        _state = StateBlock::create();
    return _state;
}

// Applies the whole chain above a pass, and the pass itself, for one draw: first it restores the
// groups that no level sets, then it applies each level from the top down, so the pass has the
// last word. Suppose the previous draw left blending and depth test on and this chain sets only
// the depth test: overrideBits is 0x008, blending is switched off, and the depth test stays on
// without a GL call.
void RenderState::bindForPass(Pass* pass)
{
    // restoreDefaults and applyWithoutRestore both use the mirror without testing it for null.
    if (!_defaultState)
        createDefaultStateBlock();

    long overrideBits = _state ? _state->_bits : 0;
    for (RenderState* rs = _parent; rs; rs = rs->_parent)
    {
        if (rs->_state)
            overrideBits |= rs->_state->_bits;
    }
    // Done once for the whole chain and before any level is applied; a restore for each level
    // would undo what the level above had just set.
    StateBlock::restoreDefaults(overrideBits);

    Effect* effect = pass->getEffect();

    // Topmost level first: walk up to the level below the one applied last.
    RenderState* applied = nullptr;
    // Levels link only upwards, so each round climbs again from this object. For a pass under a
    // technique under a material, applied goes from null to material, technique and pass, and the
    // loop ends once this object's own level is done.
    while (applied != this)
    {
        RenderState* rs = this;
        while (rs->_parent && rs->_parent != applied)
            rs = rs->_parent;

        // A parameter of the same name on a lower level is bound in a later round and so overrides
        // this one.
        for (MaterialParameter* parameter : rs->_parameters)
            parameter->bind(effect);
        if (rs->_state)
            rs->_state->applyWithoutRestore();
        applied = rs;
    }
}

// Meant for a newly made target that has no node yet: parameters are appended without looking for
// equal names, and with a node already bound the auto-bindings would be applied during the copy.
void RenderState::cloneInto(RenderState* target, NodeCloneContext& context) const
{
    (void)context; // parameters clone their animation channels with a context of their own

    // Only names are copied here; the target turns them into bindings when setNodeBinding gives it
    // a node.
    for (const auto& entry : _autoBindings)
        target->setParameterAutoBinding(entry.first.c_str(), entry.second.c_str());

    for (MaterialParameter* parameter : _parameters)
    {
        // Bindings to what a parameter belongs to stay with it: the target rebuilds its auto-bindings from its
        // own when it gets a node.
        if (parameter->_type == MaterialParameter::METHOD && parameter->_value.method &&
            parameter->_value.method->_takenBack)
            continue;

        MaterialParameter* copy = MaterialParameter::create(parameter->_name.c_str());
        parameter->cloneInto(copy);
        // The target takes over the reference from create, so none is added.
        target->_parameters.push_back(copy);
    }

    // getStateBlock gives the target a block of its own, so later changes to one do not reach the
    // other. Without a block here the target gets none either.
    if (_state)
        _state->cloneInto(target->getStateBlock());
}

// An existing mirror is kept, because a new one would claim GL is at its defaults and lose the
// record of what has been changed.
void RenderState::createDefaultStateBlock()
{
    if (!_defaultState)
        _defaultState = StateBlock::create();
}

// The next bind makes a new mirror that starts at the GL defaults, so this fits only where the
// context goes away or is at those defaults itself.
void RenderState::releaseDefaultStateBlock()
{
    if (_defaultState)
    {
        _defaultState->release();
        _defaultState = nullptr;
    }
}

// The initial values of a GL context, with no change bits: as an ordinary block it changes
// nothing, and as the mirror it matches a fresh context. The setters and restoreDefaults spell out
// the same defaults, so a change here has to be made there too.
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

void RenderState::StateBlock::bind()
{
    // Without a game nobody made the mirror; a fresh context is at the GL defaults it starts with.
    if (!_defaultState)
        createDefaultStateBlock();
    // The groups this block sets are left out of the restore, which spares a switch to the default
    // and back.
    restoreDefaults(_bits);
    applyWithoutRestore();
}

// Sends a group to GL only if this block's bit is set and its value differs from the mirror, then
// records the value there. Two blocks in a row that both enable blending thus cost one glEnable.
// Groups without a bit are left as they are, so the caller runs restoreDefaults first. The mirror
// must exist.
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
    // One GL call takes both factors, so a difference in either sends both.
    if ((_bits & RS_BLEND_FUNC) && (_blendSrc != d->_blendSrc || _blendDst != d->_blendDst))
    {
        // The enumerators go to GL by a plain cast, here and in the groups below, so each has to
        // equal the GL constant it stands for.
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
    // Function, reference and mask travel in one GL call, so the three are compared and recorded
    // together.
    if ((_bits & RS_STENCIL_FUNC) &&
        (_stencilFunction != d->_stencilFunction || _stencilFunctionRef != d->_stencilFunctionRef ||
         _stencilFunctionMask != d->_stencilFunctionMask))
    {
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

    // Added to the existing bits, not put in their place: with 0x001 from a material and 0x008
    // from its pass the mirror ends at 0x009, and a later restore knows about both. Bits count
    // even where no GL call was needed.
    d->_bits |= _bits;
}

// Puts back the groups that are marked in the mirror and not named in overrideBits. With the
// mirror at 0x009 and an override of 0x008 only blending is reset, leaving 0x008. A spared group
// keeps both its value and its bit, so the apply that follows compares against what GL really
// holds.
void RenderState::StateBlock::restoreDefaults(long overrideBits)
{
    StateBlock* d = _defaultState;
    // No bits means that every group is at its default already.
    if (d->_bits == 0)
        return;

    // Only groups the mirror marks as changed and the new chain leaves alone.
    auto due = [d, overrideBits](long bit) { return (d->_bits & bit) && !(overrideBits & bit); };

    // Each group takes the same three steps: the GL call, the mirror's value, the mirror's bit. If
    // the value were left at true here, the next block that enables blending would find no
    // difference and blending would stay off.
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
    // The one switch whose default is on, so restoring it enables rather than disables.
    if (due(RS_DEPTH_WRITE))
    {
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
    // Reference and mask return to their defaults along with the function, since the single bit
    // stands for all three.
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

// For depth writes outside a state block, such as a glClear of the depth buffer, which the depth
// mask also governs. Without a mirror no block has been applied, so there is nothing to undo.
// Because the mirror is updated, a block with depth writing off finds a difference at its next
// bind and switches it off again.
void RenderState::StateBlock::enableDepthWrite()
{
    StateBlock* d = _defaultState;
    if (d && !d->_depthWriteEnabled)
    {
        GL_ASSERT(glDepthMask(GL_TRUE));
        d->_depthWriteEnabled = true;
        d->_bits &= ~RS_DEPTH_WRITE;
    }
}

static void setBit(long& bits, long bit, bool on)
{
    if (on)
        bits |= bit;
    else
        bits &= ~bit;
}

// Like the other setters this only records the value; GL is not touched until the block is bound.
// Setting a default value clears the bit, and the block then has no say in that group: with
// blending on in a material and off in its pass, the pass contributes no bit and the material's
// setting holds.
void RenderState::StateBlock::setBlend(bool enabled)
{
    _blendEnabled = enabled;
    setBit(_bits, RS_BLEND, enabled);
}

void RenderState::StateBlock::setBlendSrc(Blend blend)
{
    _blendSrc = blend;
    // The bit covers both factors, so both are tested: with source SRC_ALPHA, putting the
    // destination back to ZERO must not clear it.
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
    // Inverted, since writing is on by default and the bit marks the departure from that.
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
    // A mask with all bits set is the default; any narrower one, 0 included, has to be applied.
    setBit(_bits, RS_STENCIL_WRITE, mask != 0xFFFFFFFF);
}

void RenderState::StateBlock::setStencilFunction(StencilFunction func, int ref, unsigned int mask)
{
    _stencilFunction = func;
    _stencilFunctionRef = ref;
    _stencilFunctionMask = mask;
    // One value away from its default is enough: ALWAYS with reference 1 and a full mask still
    // sets the bit, because glStencilFunc sends the three together.
    setBit(_bits, RS_STENCIL_FUNC, func != STENCIL_ALWAYS || ref != 0 || mask != 0xFFFFFFFF);
}

void RenderState::StateBlock::setStencilOperation(StencilOperation stencilFail, StencilOperation depthFail,
                                                  StencilOperation depthPass)
{
    _stencilOpSfail = stencilFail;
    _stencilOpDpfail = depthFail;
    _stencilOpDppass = depthPass;
    // KEEP in all three places is the default; a single other operation marks the group, and all
    // three are then applied.
    setBit(_bits, RS_STENCIL_OP,
           stencilFail != STENCIL_OP_KEEP || depthFail != STENCIL_OP_KEEP || depthPass != STENCIL_OP_KEEP);
}

// Overwrites every setting of the target. Copying _bits along with the values keeps the two
// consistent without going through the setters. A new setting has to be added here as well, or
// clones would carry its bit without its value.
void RenderState::StateBlock::cloneInto(StateBlock* target) const
{
    target->_cullFaceEnabled = _cullFaceEnabled;
    target->_depthTestEnabled = _depthTestEnabled;
    target->_depthWriteEnabled = _depthWriteEnabled;
    target->_depthFunction = _depthFunction;
    target->_blendEnabled = _blendEnabled;
    target->_blendSrc = _blendSrc;
    target->_blendDst = _blendDst;
    target->_cullFaceSide = _cullFaceSide;
    target->_frontFace = _frontFace;
    target->_stencilTestEnabled = _stencilTestEnabled;
    target->_stencilWrite = _stencilWrite;
    target->_stencilFunction = _stencilFunction;
    target->_stencilFunctionRef = _stencilFunctionRef;
    target->_stencilFunctionMask = _stencilFunctionMask;
    target->_stencilOpSfail = _stencilOpSfail;
    target->_stencilOpDpfail = _stencilOpDpfail;
    target->_stencilOpDppass = _stencilOpDppass;
    target->_bits = _bits;
}

// A combination of the RS_ bits; 0 for a block whose groups are all at their defaults.
long RenderState::StateBlock::getChangeBits() const
{
    return _bits;
}

// Value parsing for setState. Each step reports under its own name and
// returns the fallback its message names.

static bool parseBoolean(const char* value)
{
    // True only for the word "true" in any mix of cases; other text, such as "1" or "yes", counts
    // as false without a message. The length test comes first, so the four index accesses stay
    // inside the text.
    return std::strlen(value) == 4 && std::tolower(static_cast<unsigned char>(value[0])) == 't' &&
           std::tolower(static_cast<unsigned char>(value[1])) == 'r' &&
           std::tolower(static_cast<unsigned char>(value[2])) == 'u' &&
           std::tolower(static_cast<unsigned char>(value[3])) == 'e';
}

static std::string upper(const char* value)
{
    std::string text = value;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// One row of a word table. The text has to be in upper case, since findWord compares it with an
// upper-cased value.
template <class Enum>
struct Word
{
    const char* text;
    Enum value;
};

// Takes the table's length from its type, so tables need no end marker. Case is ignored, but the
// whole text has to match: "src_alpha" finds SRC_ALPHA, while the same word with a space after it
// finds nothing. On failure *found is left unset, so callers must return their fallback and not
// the variable.
template <class Enum, size_t N>
static bool findWord(const Word<Enum> (&words)[N], const char* value, Enum* found)
{
    const std::string text = upper(value);
    for (const Word<Enum>& word : words)
    {
        if (text == word.text)
        {
            *found = word.value;
            return true;
        }
    }
    return false;
}

// Serves both blend factors with one fallback. ONE is the default for the source but not for the
// destination, so when an unknown word for blendDst falls back, the blend function group is marked
// as changed.
static RenderState::Blend parseBlend(const char* value)
{
    static const Word<RenderState::Blend> words[] = {
        {"ZERO", RenderState::BLEND_ZERO},
        {"ONE", RenderState::BLEND_ONE},
        {"SRC_COLOR", RenderState::BLEND_SRC_COLOR},
        {"ONE_MINUS_SRC_COLOR", RenderState::BLEND_ONE_MINUS_SRC_COLOR},
        {"DST_COLOR", RenderState::BLEND_DST_COLOR},
        {"ONE_MINUS_DST_COLOR", RenderState::BLEND_ONE_MINUS_DST_COLOR},
        {"SRC_ALPHA", RenderState::BLEND_SRC_ALPHA},
        {"ONE_MINUS_SRC_ALPHA", RenderState::BLEND_ONE_MINUS_SRC_ALPHA},
        {"DST_ALPHA", RenderState::BLEND_DST_ALPHA},
        {"ONE_MINUS_DST_ALPHA", RenderState::BLEND_ONE_MINUS_DST_ALPHA},
        {"CONSTANT_ALPHA", RenderState::BLEND_CONSTANT_ALPHA},
        {"ONE_MINUS_CONSTANT_ALPHA", RenderState::BLEND_ONE_MINUS_CONSTANT_ALPHA},
        {"SRC_ALPHA_SATURATE", RenderState::BLEND_SRC_ALPHA_SATURATE},
    };
    RenderState::Blend blend;
    if (findWord(words, value, &blend))
        return blend;
    GP_ERROR("Unsupported blend value (%s). (Will default to BLEND_ONE if errors are treated as warnings)", value);
    return RenderState::BLEND_ONE;
}

// The fallback is the GL default, so an unknown word that falls back clears the group's bit in
// setCullFaceSide.
static RenderState::CullFaceSide parseCullFaceSide(const char* value)
{
    static const Word<RenderState::CullFaceSide> words[] = {
        {"BACK", RenderState::CULL_FACE_SIDE_BACK},
        {"FRONT", RenderState::CULL_FACE_SIDE_FRONT},
        {"FRONT_AND_BACK", RenderState::CULL_FACE_SIDE_FRONT_AND_BACK},
    };
    RenderState::CullFaceSide side;
    if (findWord(words, value, &side))
        return side;
    GP_ERROR("Unsupported cull face side value (%s). Will default to BACK if errors are treated as warnings.", value);
    return RenderState::CULL_FACE_SIDE_BACK;
}

// Falls back to the GL default as well, which makes setFrontFace clear its bit.
static RenderState::FrontFace parseFrontFace(const char* value)
{
    static const Word<RenderState::FrontFace> words[] = {
        {"CW", RenderState::FRONT_FACE_CW},
        {"CCW", RenderState::FRONT_FACE_CCW},
    };
    RenderState::FrontFace face;
    if (findWord(words, value, &face))
        return face;
    GP_ERROR("Unsupported front face side value (%s). Will default to CCW if errors are treated as warnings.", value);
    return RenderState::FRONT_FACE_CCW;
}

// Depth and stencil functions share the same words and GL constants.
static const Word<GLenum> FUNCTION_WORDS[] = {
    {"NEVER", GL_NEVER}, {"LESS", GL_LESS},         {"EQUAL", GL_EQUAL},   {"LEQUAL", GL_LEQUAL},
    {"GREATER", GL_GREATER}, {"NOTEQUAL", GL_NOTEQUAL}, {"GEQUAL", GL_GEQUAL}, {"ALWAYS", GL_ALWAYS},
};

// The table yields GL constants, and the cast relies on the enumerators having the same values, as
// the glDepthFunc call does in the other direction.
static RenderState::DepthFunction parseDepthFunc(const char* value)
{
    GLenum func;
    if (findWord(FUNCTION_WORDS, value, &func))
        return static_cast<RenderState::DepthFunction>(func);
    GP_ERROR("Unsupported depth function value (%s). Will default to DEPTH_LESS if errors are treated as warnings)",
             value);
    return RenderState::DEPTH_LESS;
}

// Differs from parseDepthFunc in the result type and the fallback, which is GL's own default for
// each test: ALWAYS for stencil, LESS for depth.
static RenderState::StencilFunction parseStencilFunc(const char* value)
{
    GLenum func;
    if (findWord(FUNCTION_WORDS, value, &func))
        return static_cast<RenderState::StencilFunction>(func);
    GP_ERROR("Unsupported stencil function value (%s). Will default to STENCIL_ALWAYS if errors are treated as "
             "warnings)",
             value);
    return RenderState::STENCIL_ALWAYS;
}

// Used for each of the three outcomes; KEEP, the fallback, is the default for every one of them.
static RenderState::StencilOperation parseStencilOp(const char* value)
{
    static const Word<RenderState::StencilOperation> words[] = {
        {"KEEP", RenderState::STENCIL_OP_KEEP},       {"ZERO", RenderState::STENCIL_OP_ZERO},
        {"REPLACE", RenderState::STENCIL_OP_REPLACE}, {"INCR", RenderState::STENCIL_OP_INCR},
        {"DECR", RenderState::STENCIL_OP_DECR},       {"INVERT", RenderState::STENCIL_OP_INVERT},
        {"INCR_WRAP", RenderState::STENCIL_OP_INCR_WRAP}, {"DECR_WRAP", RenderState::STENCIL_OP_DECR_WRAP},
    };
    RenderState::StencilOperation op;
    if (findWord(words, value, &op))
        return op;
    GP_ERROR("Unsupported stencil operation value (%s). Will default to STENCIL_OP_KEEP if errors are treated as "
             "warnings)",
             value);
    return RenderState::STENCIL_OP_KEEP;
}

// Reads the leading decimal digits and ignores what follows, so "12abc" gives 12. Hexadecimal is
// not understood: "0xFF" stops after its first digit and gives 0 without a message. Masks are
// therefore written in decimal, a full one as 4294967295.
static unsigned int parseUInt(const char* value)
{
    unsigned int result = 0;
    if (std::sscanf(value, "%u", &result) != 1)
    {
        GP_ERROR("Error attempting to parse unsigned int '%s'. (Will default to 0 if errors are treated as warnings)",
                 value);
        return 0;
    }
    return result;
}

// Accepts a sign, unlike a mask a stencil reference may be negative here; text that does not start
// with a number gives the fallback.
static int parseInt(const char* value)
{
    int result = 0;
    if (std::sscanf(value, "%d", &result) != 1)
    {
        GP_ERROR("Error attempting to parse int '%s'. (Will default to 0 if errors are treated as warnings)", value);
        return 0;
    }
    return result;
}

// Maps each name to the typed setter, so values from text maintain the change bits just as values
// set from code do. State names are case-sensitive, although the words given as values are not. An
// unknown name is logged and changes nothing.
void RenderState::StateBlock::setState(const char* name, const char* value)
{
    if (!name || !value)
    {
        GP_ERROR("A render state needs a name and a value.");
        return;
    }
    const std::string key = name;
    // The stencil function and operation arrive one part at a time, and the parts not named are
    // passed back at their current values, so the order of the lines does not matter:
    // "stencilFuncRef" 1 followed by "stencilFunc" EQUAL on a new block ends at EQUAL, 1,
    // 0xFFFFFFFF, as does the reverse.
    if (key == "blend")
        setBlend(parseBoolean(value));
    else if (key == "blendSrc" || key == "srcBlend")
        setBlendSrc(parseBlend(value));
    else if (key == "blendDst" || key == "dstBlend")
        setBlendDst(parseBlend(value));
    else if (key == "cullFace")
        setCullFace(parseBoolean(value));
    else if (key == "cullFaceSide")
        setCullFaceSide(parseCullFaceSide(value));
    else if (key == "frontFace")
        setFrontFace(parseFrontFace(value));
    else if (key == "depthTest")
        setDepthTest(parseBoolean(value));
    else if (key == "depthWrite")
        setDepthWrite(parseBoolean(value));
    else if (key == "depthFunc")
        setDepthFunction(parseDepthFunc(value));
    else if (key == "stencilTest")
        setStencilTest(parseBoolean(value));
    else if (key == "stencilWrite")
        setStencilWrite(parseUInt(value));
    else if (key == "stencilFunc")
        setStencilFunction(parseStencilFunc(value), _stencilFunctionRef, _stencilFunctionMask);
    else if (key == "stencilFuncRef")
        setStencilFunction(_stencilFunction, parseInt(value), _stencilFunctionMask);
    else if (key == "stencilFuncMask")
        setStencilFunction(_stencilFunction, _stencilFunctionRef, parseUInt(value));
    else if (key == "stencilOpSfail")
        setStencilOperation(parseStencilOp(value), _stencilOpDpfail, _stencilOpDppass);
    else if (key == "stencilOpDpfail")
        setStencilOperation(_stencilOpSfail, parseStencilOp(value), _stencilOpDppass);
    else if (key == "stencilOpDppass")
        setStencilOperation(_stencilOpSfail, _stencilOpDpfail, parseStencilOp(value));
    else
        GP_ERROR("Unsupported render state string '%s'.", name);
}

}

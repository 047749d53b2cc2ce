#ifndef GAMEPLAY_TEST_TESTCONTROLS_H_
#define GAMEPLAY_TEST_TESTCONTROLS_H_

#include "app/Game.h"
#include "math/Matrix.h"
#include "math/Rectangle.h"
#include "ui/Container.h"
#include "ui/Control.h"
#include "ui/Form.h"

#include <functional>
#include <memory>
#include <vector>

namespace gameplay
{
namespace test
{

/** Releases a reference-counted object: Released<T> holds the creator's reference. */
struct Releaser
{
    void operator()(Ref* object) const
    {
        if (object)
            object->release();
    }
};

template <class T>
using Released = std::unique_ptr<T, Releaser>;

/**
 * A control class with the steps the form and containers run opened for
 * tests, the fields they read, a record of the control's own event hook and
 * a count of its measure calls:
 *
 *     Released<TestControl> control(new TestControl());
 *     control->initialize("Button", theme->getStyle("Button"), nullptr);
 *     control->setState(Control::ACTIVE);
 *     control->update(0.0f);
 */
template <class Base>
class Probe : public Base
{
public:
    using Base::draw;
    using Base::drawSkin;
    using Base::ensureOwnStyle;
    using Base::getImage;
    using Base::getOverlay;
    using Base::getSkin;
    using Base::initialize;
    using Base::notifyListeners;
    using Base::setDirty;
    using Base::setHeightInternal;
    using Base::setWidthInternal;
    using Base::update;
    using Base::updateAbsoluteBounds;
    using Base::updateLayout;
    using Base::updateState;

    ~Probe() override
    {
        if (destroyed)
            *destroyed = true;
    }

    /** Moves the state as the form's pointer handling does: the state and its dirty bit. */
    void setState(Control::State state)
    {
        this->_state = state;
        this->setDirty(Base::DIRTY_STATE);
    }

    int dirtyBits() const { return this->_dirtyBits; }
    void clearDirtyBits() { this->_dirtyBits = 0; }
    bool hasListenerRegistry() const { return this->_listeners != nullptr; }
    bool ownsStyle() const { return this->_styleOwned; }
    Theme::Skin* currentSkin() const { return this->_skin; }
    float effectiveOpacity() const { return this->_opacity; }
    const Rectangle& relativeBounds() const { return this->_relativeBounds; }
    const Rectangle& absoluteClipBounds() const { return this->_absoluteClipBounds; }
    const Rectangle& contentBounds() const { return this->_contentBounds; }
    /** The contact the control follows (a container's drag, a stick's touch); -1 when none. */
    int trackedContact() const { return this->_scrollContactIndex; }

    void measure() override
    {
        ++measureCount;
        Base::measure();
    }

    /** Every event the control's own hook saw, in order; onHook runs after each is recorded. */
    std::vector<Control::Listener::EventType> hookEvents;
    std::function<void(Control::Listener::EventType)> onHook;
    int measureCount = 0;
    /** Set to true by the destructor. */
    bool* destroyed = nullptr;

protected:
    void controlEvent(Control::Listener::EventType evt) override
    {
        Base::controlEvent(evt);
        hookEvents.push_back(evt);
        if (onHook)
            onHook(evt);
    }
};

class TestControl : public Probe<Control>
{
};

/** A container whose scroll state can be read, and whose scroll step can be run alone. */
class TestContainer : public Probe<Container>
{
public:
    using Container::updateScroll;

    const Rectangle& scrollBarBounds() const { return _scrollBarBounds; }
    const Vector2& scrollVelocity() const { return _scrollingVelocity; }
    float scrollBarOpacity() const { return _scrollBarOpacity; }
    bool draggingVerticalBar() const { return _draggingVerticalBar; }
    float totalWidth() const { return _totalWidth; }
    float totalHeight() const { return _totalHeight; }
};

/**
 * A form whose controls tests draw through the container's draw: as draw
 * would set up a form on the screen, batches get the projection of the
 * game's viewport (pixels from the top left, as it is at construction), and
 * each is drawn as soon as its control finishes it.
 */
class TestForm : public Probe<Form>
{
public:
    TestForm()
    {
        _batched = false;
        const Game* game = Game::getInstance();
        const Rectangle viewport = game ? game->getViewport() : Rectangle();
        Matrix::createOrthographicOffCenter(0.0f, viewport.width, viewport.height, 0.0f, 0.0f, 1.0f, &_projection);
    }

    const std::vector<SpriteBatch*>& pendingBatches() const { return _batches; }
};

/** Adds a new control to a container, which keeps the only reference. */
template <class T>
T* adopt(Container* container, T* control)
{
    container->addControl(control);
    control->release();
    return control;
}

}
}

#endif

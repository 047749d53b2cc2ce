// The game's window and GL view: Game::run on the main thread, then the frames on the frame thread,
// with frames and input dispatch serialised by the game lock.
#include "app/View.h"

#include "Application.h"
#include "DisplayLink.h"
#include "app/Game.h"
#include "core/Logger.h"
#include "app/Platform.h"
#include "app/ViewInput.h"
#include "Window.h"
#include "app/WindowConfig.h"

namespace gameplay
{

std::recursive_mutex& View::gameLock()
{
    // Leaked on purpose: exit() may run static destructors while another
    // thread holds or waits for the lock.
    static std::recursive_mutex* lock = new std::recursive_mutex();
    return *lock;
}

View* View::create(platform::Application& application, const WindowConfig& config, ViewInput& input, Game* game)
{
    const platform::Frame screen = application.getMainScreenFrame();

    platform::WindowSettings settings;
    settings.fullScreen = config.fullScreen;
    settings.resizable = config.resizable;
    settings.title = config.title;
    settings.frame.width = static_cast<float>(config.width);
    settings.frame.height = static_cast<float>(config.height);
    // Centred on the main screen.
    settings.frame.x = screen.x + screen.width / 2 - settings.frame.width / 2;
    settings.frame.y = screen.y + screen.height / 2 - settings.frame.height / 2;

    int samples = config.samples > 0 ? config.samples : 0;
    platform::PixelFormat& format = settings.pixelFormat;
    format.colorSize = 32;
    format.alphaSize = 8;
    format.depthSize = 24;
    format.stencilSize = 0;
    format.doubleBuffer = true;
    format.sampleBuffers = samples != 0 ? 1 : 0;
    format.samples = samples;
    format.accelerated = !config.fullScreen;

    bool multiSampling = samples > 0;
    std::unique_ptr<platform::Window> window;
    while (!(window = application.createWindow(settings)))
    {
        if (samples <= 0)
        {
            GP_WARN("OpenGL pixel format not supported.");
            GP_ERROR("Failed to create a valid OpenGL pixel format.");
            return nullptr;
        }
        format.sampleBuffers = samples >= 2 ? 1 : 0;
        samples /= 2;
        format.samples = samples;
        multiSampling = samples >= 1;
    }
    Platform::setMultiSampling(multiSampling);

    View* view = new View(application, std::move(window), input, game, config.title);
    // Read once so the clock's time base is set before the first frame.
    Platform::getAbsoluteTime();
    return view;
}

View::View(platform::Application& application, std::unique_ptr<platform::Window> window, ViewInput& input,
           Game* game, const std::string& title)
    : _application(application), _window(std::move(window)), _input(input), _game(game), _title(title)
{
    _input.setApplication(&_application);
    _input.setWindow(_window.get());
}

View::~View()
{
    stopFrameThread();
    _input.setWindow(nullptr);
}

void View::stopFrameThread()
{
    if (!_displayLink)
        return;
    haltDisplayRenderer();
    // Destroying the link joins its thread; safe here because the main thread
    // does not hold the game lock the last frame may be waiting for.
    delete _displayLink;
    _displayLink = nullptr;
}

void View::prepareOpenGL()
{
    // Start-up runs before the frame clock exists, so it needs no lock.
    if (_game)
        _game->run();

    _window->raise();
    _window->setTitle(_title.c_str());

    _window->makeCurrent();
    _window->setSwapInterval(Platform::isVsync() ? 1 : 0);
    // The frame thread takes the context for each frame from now on.
    _window->releaseCurrent();

    // A fixed clock gives every frame the same game time however long it takes,
    // so there is nothing to wait for between frames.
    std::unique_ptr<platform::DisplayLink> link;
    if (_hooks.fixedFrameMs > 0.0)
        link = _application.createUnpacedDisplayLink([this]() { update(); });
    else
        link = _application.createDisplayLink([this]() { update(); });
    if (!link)
    {
        GP_ERROR("No frame clock: the game will not draw.");
        return;
    }
    _displayLink = link.release();
    _displayLink->start();
}

void View::update()
{
    std::lock_guard<std::recursive_mutex> lock(gameLock());
    const unsigned int frame = ++_frameCount;

    const platform::Frame area = _window->getFrame();
    for (const platform::Event& event : _hooks.beginFrame(frame, static_cast<int>(area.height)))
        handleEvent(event);

    if (!_window->makeCurrent())
        return;
    _window->lockContext();
    if (_game)
    {
        Platform::detectGamepads();
        _game->frame();
    }
    int width = 0;
    int height = 0;
    _window->getDrawableSize(&width, &height);
    _hooks.endFrame(frame, width, height);
    _window->flush();
    _window->unlockContext();
    // GLX lets a context be current on one thread only; input dispatch on the main thread needs it next.
    _window->releaseCurrent();

    if (_hooks.isLastFrame(frame))
        Platform::signalShutdown();
}

void View::handleEvent(const platform::Event& event)
{
    switch (event.type)
    {
    case platform::Event::WINDOW_WILL_CLOSE:
        windowWillClose();
        break;
    case platform::Event::WINDOW_DID_RESIZE:
        windowDidResize();
        break;
    default:
        dispatchInput(event);
        break;
    }
}

void View::dispatchInput(const platform::Event& event)
{
    std::lock_guard<std::recursive_mutex> lock(gameLock());
    // Handlers may draw or load GL resources.
    _window->makeCurrent();
    _input.handleEvent(event);
    _window->releaseCurrent();
}

void View::windowWillClose()
{
    // Held until the process ends, so no frame starts while it goes down.
    gameLock().lock();
    if (_game)
        _game->exit();
    else
        Platform::exitProcess(0);
    // Only reached when a test routes the exit away.
    gameLock().unlock();
}

void View::windowDidResize()
{
    std::lock_guard<std::recursive_mutex> lock(gameLock());
    int width = 0;
    int height = 0;
    _window->getDrawableSize(&width, &height);
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    Platform::setDisplaySize(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    _window->makeCurrent();
    Platform::resizeEventInternal(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    _window->releaseCurrent();
}

void View::haltDisplayRenderer()
{
    std::lock_guard<std::recursive_mutex> lock(gameLock());
    if (_displayLink)
        _displayLink->stop();
}

bool View::setSwapInterval(int interval)
{
    return _window->setSwapInterval(interval);
}

void View::flush()
{
    _window->flush();
}

platform::Frame View::getFrame() const
{
    return _window->getFrame();
}

void View::getDrawableSize(int* width, int* height) const
{
    _window->getDrawableSize(width, height);
}

}

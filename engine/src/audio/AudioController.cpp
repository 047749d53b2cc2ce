// The OpenAL device and context, and the playing sources paused, resumed and updated with the game.
#include "audio/AudioController.h"

#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "app/Game.h"
#include "audio/openal.h"
#include "script/ScriptLifeline.h"

#include <cstdlib>

namespace gameplay
{

// The handles are set and cleared together: a failed initialize() and releaseDevice() both put
// back an empty Device. A non-null context therefore means an open device, and renderSamples is
// set just for a loopback device that offers the call.
struct AudioController::Device
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
};

AudioController::AudioController()
    : _device(new Device()), _pausingSource(nullptr)
{
}

AudioController::~AudioController()
{
    // The shutdown frees it, also while a script that holds it still runs.
    const ScriptLifeline::Dying dying(this);
    // Only the pointers are dropped; the set holds no references, so the sources themselves are
    // untouched.
    _playingSources.clear();
    delete _device;
}

// Null when there is no game, so callers such as ~AudioSource() test the result before they use
// the playing set.
AudioController* AudioController::getInstance()
{
    Game* game = Game::getInstance();
    return game ? game->getAudioController() : nullptr;
}

void AudioController::initialize()
{
    initialize(nullptr, PLAYBACK_DEVICE);
}

void AudioController::initialize(const char* deviceName, DeviceType type)
{
    if (_device->device)
        releaseDevice();
    // The game usually ends through Game::exit, without a shutdown: the device is still closed,
    // since OpenAL reports every device left open when the process ends.
    static const bool closedAtExit = std::atexit(&releaseDeviceAtExit) == 0;
    (void)closedAtExit;

    // Stays null for a playback device, which lets OpenAL choose the format. A loopback context
    // has to be told its channels, sample type and frequency, because renderLoopback() hands out
    // raw samples in that layout.
    const ALCint* attributes = nullptr;
    static const ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                                ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                                ALC_FREQUENCY, LOOPBACK_FREQUENCY, 0};
    if (type == LOOPBACK_DEVICE)
    {
        LPALCLOOPBACKOPENDEVICESOFT openLoopback = nullptr;
        // The loopback calls are an extension, so they are looked up at run time. If it is absent,
        // openLoopback stays null and the call ends like any device that cannot be opened.
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        {
            openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
                alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        }
        _device->device = openLoopback ? openLoopback(deviceName) : nullptr;
        if (_device->device)
        {
            _device->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
                alcGetProcAddress(_device->device, "alcRenderSamplesSOFT"));
        }
        attributes = loopbackAttributes;
    }
    else
    {
        _device->device = alcOpenDevice(deviceName);
    }
    if (!_device->device)
    {
        GP_ERROR("Unable to open OpenAL device.");
        return;
    }

    _device->context = alcCreateContext(_device->device, attributes);
    ALCenum error = alcGetError(_device->device);
    if (!_device->context || error != ALC_NO_ERROR)
    {
        // An error can be reported with a context in hand, so it is destroyed before the device is
        // closed.
        if (_device->context)
            alcDestroyContext(_device->context);
        alcCloseDevice(_device->device);
        *_device = Device();
        GP_ERROR("Unable to create OpenAL context. Error: %d", static_cast<int>(error));
        return;
    }

    alcMakeContextCurrent(_device->context);
    error = alcGetError(_device->device);
    if (error != ALC_NO_ERROR)
        GP_ERROR("Unable to make OpenAL context current. Error: %d", static_cast<int>(error));
}

void AudioController::finalize()
{
    releaseDevice();
}

// Runs from std::atexit, where no object is passed in, so the controller is found through the
// game. If finalize() ran before, both handles are null and nothing is destroyed twice.
void AudioController::releaseDeviceAtExit()
{
    Game* game = Game::getInstance();
    if (AudioController* controller = game ? game->getAudioController() : nullptr)
        controller->releaseDevice();
}

void AudioController::releaseDevice()
{
    // The order matters: a context must not be current when it is destroyed, and must be gone
    // before its device is closed.
    alcMakeContextCurrent(nullptr);
    if (_device->context)
        alcDestroyContext(_device->context);
    if (_device->device)
        alcCloseDevice(_device->device);
    *_device = Device();
}

void AudioController::pause()
{
    // The source being paused keeps its place in the set, so the walk stays valid.
    for (AudioSource* source : _playingSources)
    {
        // AudioSource::pause() compares itself with this field and then skips its own erase, which
        // would invalidate the iterator of this loop. A source paused by game code outside this
        // walk does leave the set, so resume() will not start it again.
        _pausingSource = source;
        source->pause();
        _pausingSource = nullptr;
    }
}

// Sounds that ended by themselves can still be in the set; AudioSource::resume() plays just those
// OpenAL reports as paused, so the finished ones stay silent.
void AudioController::resume()
{
    if (_device->context)
        alcMakeContextCurrent(_device->context);
    // Playing a source of the set finds it there, so nothing is inserted.
    for (AudioSource* source : _playingSources)
        source->resume();
}

// Sends gain, orientation, velocity and position in that order. An error at one step ends the
// update, and the values after it keep what OpenAL had before.
void AudioController::update(float /*elapsedTime*/)
{
    if (!_device->context)
        return;
    AudioListener* listener = AudioListener::getInstance();
    if (!listener)
        return;

    AL_CHECK(alListenerf(AL_GAIN, listener->getGain()), "alListenerf(AL_GAIN, listener->getGain()): %d");
    if (AL_LAST_ERROR())
        return;
    AL_CHECK(alListenerfv(AL_ORIENTATION, reinterpret_cast<const ALfloat*>(listener->getOrientation())),
             "alListenerfv(AL_ORIENTATION, (ALfloat*)listener->getOrientation()): %d");
    if (AL_LAST_ERROR())
        return;
    AL_CHECK(alListenerfv(AL_VELOCITY, &listener->getVelocity().x),
             "alListenerfv(AL_VELOCITY, (ALfloat*)&listener->getVelocity()): %d");
    if (AL_LAST_ERROR())
        return;
    AL_CHECK(alListenerfv(AL_POSITION, &listener->getPosition().x),
             "alListenerfv(AL_POSITION, (ALfloat*)&listener->getPosition()): %d");
}

bool AudioController::renderLoopback(float* samples, unsigned int frames)
{
    // Without a loopback device renderSamples is null, and this test is what keeps a playback
    // device from being asked to mix.
    if (!_device->renderSamples || !samples)
        return false;
    _device->renderSamples(_device->device, samples, static_cast<ALCsizei>(frames));
    return true;
}

bool AudioController::hasContext() const
{
    return _device->context != nullptr;
}

}

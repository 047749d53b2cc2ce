#ifndef GAMEPLAY_AUDIOCONTROLLER_H_
#define GAMEPLAY_AUDIOCONTROLLER_H_

#include <set>

namespace gameplay
{

class AudioSource;

/**
 * Owns the OpenAL device and context and keeps the playing sources in step
 * with the game: the game creates it at start-up, pauses and resumes it with
 * itself, updates it last every running frame and finalizes it at shutdown.
 *
 * The life-cycle methods are virtual so a game can supply a controller of its
 * own (the test game records them). When no device opens the game still runs:
 * creating buffers and sources then fails with an error and everything else
 * is silent.
 */
class AudioController
{
    friend class AudioSource;

public:
    /** The kind of device initialize(deviceName, type) opens. */
    enum DeviceType
    {
        /** A device that plays through the system (or the null driver). */
        PLAYBACK_DEVICE,
        /**
         * A loopback device (ALC_SOFT_loopback): it mixes only when
         * renderLoopback() asks, at LOOPBACK_FREQUENCY in stereo floats, so
         * tests can hear exactly what played without a sound card.
         */
        LOOPBACK_DEVICE
    };

    static constexpr int LOOPBACK_FREQUENCY = 44100;

    /** No device or context yet. */
    AudioController();

    /** Empties the playing set; makes no OpenAL call (finalize() releases the device). */
    virtual ~AudioController();

    /** Opens the default device and makes a context current on it; logs and returns on failure. */
    virtual void initialize();

    /**
     * What initialize() does, on the named device (null: the default one) of
     * the given type; tests open a loopback device or one that cannot open.
     * A device held already is released first.
     */
    void initialize(const char* deviceName, DeviceType type);

    /** Makes no context current, destroys the context and closes the device. */
    virtual void finalize();

    /** Pauses every playing source; they stay in the playing set. */
    virtual void pause();

    /** Makes the context current again and resumes the sources of the set that are paused. */
    virtual void resume();

    /** Copies the audio listener's state to OpenAL; nothing without a context. */
    virtual void update(float elapsedTime);

    /**
     * Mixes the next frames of a loopback device into samples (interleaved
     * left and right floats, 2 x frames of them). False, writing nothing,
     * when the device is not a loopback one.
     */
    bool renderLoopback(float* samples, unsigned int frames);

    /** True while the controller holds a context. */
    bool hasContext() const;

private:
    AudioController(const AudioController&) = delete;
    AudioController& operator=(const AudioController&) = delete;

    // The controller of the running game, or null.
    static AudioController* getInstance();

    void releaseDevice();
    static void releaseDeviceAtExit();

    // OpenAL's handles, kept out of this header so only the audio files see OpenAL.
    struct Device;

    Device* _device;
    std::set<AudioSource*> _playingSources;
    AudioSource* _pausingSource;
};

}

#endif

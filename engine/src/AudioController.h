#ifndef GAMEPLAY_AUDIOCONTROLLER_H_
#define GAMEPLAY_AUDIOCONTROLLER_H_

namespace gameplay
{

/**
 * Owns the audio device and context and keeps the playing sources in step
 * with the game: the game creates it at start-up, pauses and resumes it with
 * itself, updates it last every running frame and finalizes it at shutdown.
 *
 * This is the first form of the class, not a mock: it has the life cycle the
 * game drives; the device, the context and the playing sources come with the
 * audio subsystem.
 */
class AudioController
{
public:
    /** No device or context yet. */
    AudioController();

    /** The game deletes its controller through this after finalize(). */
    virtual ~AudioController();

    /** Opens the default audio device and makes a context current. */
    virtual void initialize();

    /** Releases the context and closes the device. */
    virtual void finalize();

    /** Pauses every playing source; they stay in the playing set. */
    virtual void pause();

    /** Makes the context current again and resumes the paused sources. */
    virtual void resume();

    /** Copies the audio listener's state to the audio library. */
    virtual void update(float elapsedTime);

private:
    AudioController(const AudioController&) = delete;
    AudioController& operator=(const AudioController&) = delete;
};

}

#endif

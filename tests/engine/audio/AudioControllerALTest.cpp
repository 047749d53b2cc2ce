/*
 * Checks the audio controller against a live OpenAL context: the game's pause and resume, the
 * listener values sent to OpenAL, sources that outlive the context, and the device at process
 * exit. These tests build on AudioFixture, play a looped tone and judge sound by the level that
 * listen() returns. The last test starts from a plain GameFixture and opens a device name that
 * does not exist, to show the game running on without sound. The controller is mostly reached
 * through game->pause(), game->resume() and frame(), as in a running game.
 */
#include "audio/AudioBuffer.h"
#include "audio/AudioController.h"
#include "AudioFixture.h"
#include "audio/AudioListener.h"
#include "audio/AudioSource.h"
#include "scene/Camera.h"
#include "MathExpect.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "audio/openal.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace gameplay
{
namespace test
{
namespace
{

using Strings = std::vector<std::string>;

class AudioControllerTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, because the tone is written through the fixture's files member.
        AudioFixture::SetUp();
        files.write("tone.wav", toneWav(4410, 2));
    }

    // Returns a source that the caller must release, or null after a recorded failure, so callers
    // test the pointer themselves. The looping matters: 4410 frames at 44100 Hz last only 0.1 s,
    // and an unlooped tone could run out while a test still expects it to play.
    AudioSource* loopedTone()
    {
        AudioSource* source = AudioSource::create("tone.wav");
        // A fatal ASSERT contains a bare return and does not compile in a function that returns a
        // value, hence EXPECT and a null check.
        EXPECT_NE(source, nullptr);
        if (source)
            source->setLooped(true);
        return source;
    }
};

TEST_F(AudioControllerTest, TheGamesPauseAndResumeReplayExactlyThePlayingSources)
{
    AudioSource* playing = loopedTone();
    AudioSource* pausedBefore = loopedTone();
    AudioSource* stopped = loopedTone();
    ASSERT_TRUE(playing && pausedBefore && stopped);
    // Three histories lead into the pause: still playing, paused by hand, and stopped. Only the
    // first may start again on resume.
    playing->play();
    pausedBefore->play();
    pausedBefore->pause();
    stopped->play();
    stopped->stop();
    EXPECT_GT(listen().both(), AUDIBLE);

    game->pause();
    EXPECT_EQ(playing->getState(), AudioSource::PAUSED);
    skip(256);
    EXPECT_LT(listen().both(), SILENT);

    game->resume();
    EXPECT_EQ(playing->getState(), AudioSource::PLAYING);
    // The game's resume restarts what the game's own pause halted, not every source that happens
    // to be paused.
    EXPECT_EQ(pausedBefore->getState(), AudioSource::PAUSED);
    EXPECT_EQ(stopped->getState(), AudioSource::STOPPED);
    EXPECT_GT(listen().both(), AUDIBLE);

    // Still in the set after a round: a second pause catches it again.
    game->pause();
    EXPECT_EQ(playing->getState(), AudioSource::PAUSED);
    // The owner lets go of the source between pause and resume, so the resume has to work although
    // a source it paused was released.
    playing->release();
    game->resume();
    pausedBefore->release();
    stopped->release();
}

TEST_F(AudioControllerTest, TheListenerFollowsTheActiveCameraIntoOpenAL)
{
    Scene* scene = Scene::create();
    Node* node = scene->addNode("eye");
    Camera* camera = Camera::createPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    node->setCamera(camera);
    scene->setActiveCamera(camera);
    // The node holds its own reference to the camera, so the one that createPerspective returned
    // can go.
    camera->release();

    node->setTranslation(1.0f, 2.0f, 3.0f);
    node->rotateY(1.5707963f);
    AudioListener::getInstance()->setGain(0.0f);
    frame();
    frame(16);

    // The gain starts at -1, which OpenAL does not accept as a gain, so the final check passes
    // only if the query really wrote a value.
    ALfloat position[3], orientation[6], gain = -1.0f;
    alGetListenerfv(AL_POSITION, position);
    // AL_ORIENTATION fills six floats, the forward vector and then the up vector, so up starts at
    // orientation + 3.
    alGetListenerfv(AL_ORIENTATION, orientation);
    alGetListenerf(AL_GAIN, &gain);
    expectVector(Vector3(1.0f, 2.0f, 3.0f), Vector3(position));
    // Turned a quarter about +Y, the camera looks down -X with +Y up.
    expectVector(Vector3(-1.0f, 0.0f, 0.0f), Vector3(orientation));
    expectVector(Vector3(0.0f, 1.0f, 0.0f), Vector3(orientation + 3));
    EXPECT_EQ(gain, 0.0f) << "a silent listener still sends all its values";

    node->setTranslation(-4.0f, 0.0f, 0.0f);
    frame(16);
    alGetListenerfv(AL_POSITION, position);
    expectVector(Vector3(-4.0f, 0.0f, 0.0f), Vector3(position));

    // Paused, the game does not update the listener.
    game->pause();
    // The node moves to x = 5 during the pause, but OpenAL must still hold x = -4 from the last
    // running frame.
    node->setTranslation(5.0f, 0.0f, 0.0f);
    frame(16);
    alGetListenerfv(AL_POSITION, position);
    expectVector(Vector3(-4.0f, 0.0f, 0.0f), Vector3(position));
    game->resume();
    scene->release();
}

TEST_F(AudioControllerTest, SourcesThatOutliveTheContextDoNothing)
{
    AudioSource* source = loopedTone();
    ASSERT_NE(source, nullptr);
    source->play();
    // The context goes while the test still owns a source that was playing, so the calls below
    // have no context to act on and must not log errors.
    controller->finalize();
    EXPECT_FALSE(controller->hasContext());

    LogCapture log;
    source->setGain(0.5f);
    source->pause();
    source->resume();
    source->stop();
    // Without a context the state reads INITIAL, although play() was called before. The gain set
    // after the context went is still remembered.
    EXPECT_EQ(source->getState(), AudioSource::INITIAL);
    EXPECT_EQ(source->getGain(), 0.5f);
    game->pause();
    game->resume();
    frame(16);
    source->release();
    EXPECT_EQ(log.errors(), Strings{});
}

// Games end through Game::exit, which runs no shutdown: OpenAL then reports every device left open.
TEST_F(AudioControllerTest, EndingTheProcessClosesTheDevice)
{
    AudioSource* source = loopedTone();
    ASSERT_NE(source, nullptr);
    source->play();
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // std::exit would end the whole test run, so a child process does the exiting. It inherits the
    // open device and the playing source, and its standard error goes into the pipe.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        // std::exit runs static destructors and atexit handlers but does not unwind the stack. The
        // source is never released in the child, so the device has to be closed by that exit work
        // alone.
        std::exit(0);
    }
    // While the parent keeps its write end open, read() would never see the end of the pipe, even
    // after the child is gone.
    close(pipeEnds[1]);
    std::string said;
    char bytes[256];
    // The pipe is emptied before waitpid, since a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(pipeEnds[0], bytes, sizeof(bytes))) > 0;)
        said.append(bytes, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(said.find("not closed"), std::string::npos) << said;
    source->release();
}

class AudioWithoutDeviceTest : public GameFixture
{
};

TEST_F(AudioWithoutDeviceTest, SoundsFailAtOnceAndTheGameRunsOn)
{
    files.write("tone.wav", toneWav(100, 1));
    ASSERT_EQ(run(), 0);
    AudioController* controller = game->getAudioController();
    LogCapture log;
    controller->initialize("no such device", AudioController::PLAYBACK_DEVICE);
    EXPECT_FALSE(controller->hasContext());
    EXPECT_EQ(log.errors(), Strings{"initialize -- Unable to open OpenAL device."});

    log.clear();
    // With no context both creators return null, each with a message that names the file and the
    // reason.
    EXPECT_EQ(AudioSource::create("tone.wav"), nullptr);
    EXPECT_EQ(AudioBuffer::create("tone.wav"), nullptr);
    EXPECT_EQ(log.errors(), (Strings{"create -- Failed to create audio source for tone.wav; there is no OpenAL "
                                     "context (no audio device is open).",
                                     "create -- Failed to load audio file tone.wav; there is no OpenAL context (no "
                                     "audio device is open)."}));

    // Every guarded call is skipped, and draining errors ends even though each read reports one.
    EXPECT_EQ(alDrainErrors(), AL_MAX_PENDING_ERRORS);
    // A cleared log makes the last check cover only the frames, the pause and the resume: running
    // without sound must not add errors.
    log.clear();
    frame();
    frame(16);
    game->pause();
    game->resume();
    frame(16);
    EXPECT_EQ(game->getState(), Game::RUNNING);
    EXPECT_EQ(log.errors(), Strings{});
}

}
}
}

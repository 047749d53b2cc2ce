/*
 * Writes a sound, an audio file and a scene, loads the scene and checks the source that each of
 * its two nodes received. Keys left out keep their defaults, as with the missing looped on beep.
 */
#include "audio/AudioSource.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "AudioFixture.h"

#include <gtest/gtest.h>

// Audio sources on the nodes of a scene file: from a ".audio" file by url and
// from a namespace written in place.

using gameplay::AudioSource;
using gameplay::Scene;

namespace
{

class AudioSceneFileTest : public gameplay::test::AudioFixture
{
};

}

TEST_F(AudioSceneFileTest, NodesGetTheAudioSourcesTheFileNames)
{
    files.write("hum.wav", gameplay::test::toneWav(4410, 1));
    // The sound lies at the root and not beside this file in res/, so the path must also be found
    // from there.
    files.write("res/engine.audio", "audio hum\n{\npath = hum.wav\nlooped = true\ngain = 0.5\n}\n");
    // The part after '#' picks the namespace hum inside the audio file.
    files.write("s.scene", "scene\n{\nnode car\n{\naudio = res/engine.audio#hum\n}\n"
                           "node horn\n{\naudio beep\n{\npath = hum.wav\npitch = 2\n}\n}\n}\n");
    gameplay::test::LogCapture log;
    Scene* scene = Scene::load("s.scene");
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_TRUE(log.messages().empty()) << log.text();

    AudioSource* hum = scene->findNode("car")->getAudioSource();
    ASSERT_NE(hum, nullptr);
    EXPECT_TRUE(hum->isLooped());
    EXPECT_EQ(hum->getGain(), 0.5f);
    AudioSource* beep = scene->findNode("horn")->getAudioSource();
    ASSERT_NE(beep, nullptr);
    EXPECT_FALSE(beep->isLooped());
    EXPECT_EQ(beep->getPitch(), 2.0f);
    // Both sources belong to their nodes; the test took no reference and releases only the scene.
    scene->release();
}

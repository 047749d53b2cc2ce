/*
 * Checks audio sources from file to sound: playback states, looping, gain, placement by a node,
 * cloning, and loading from property files. Playback tests compare the level from listen() with
 * AUDIBLE and SILENT, since a state alone would not prove that anything is heard. Node tests
 * follow a two-way link: the node holds a reference to its source, while the source points back
 * without keeping the node alive. Loading tests write their files first, then check the source or
 * the errors logged. A source from create() carries one reference that the caller must release.
 */
#include "audio/AudioSource.h"
#include "AudioFixture.h"
#include "audio/AudioListener.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "core/Properties.h"

#include <gtest/gtest.h>

namespace gameplay
{
namespace test
{
namespace
{

using Strings = std::vector<std::string>;

// 0.1 s at 44100 Hz.
constexpr unsigned int TONE_FRAMES = 4410;

class AudioSourceTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        // Both layouts are needed: OpenAL places mono sounds in space but normally plays stereo
        // ones as they are, so the test that compares left and right uses mono.
        files.write("stereo.wav", toneWav(TONE_FRAMES, 2));
        files.write("mono.wav", toneWav(TONE_FRAMES, 1));
    }
};

TEST_F(AudioSourceTest, APlayingSourceIsHeardUntilItStops)
{
    AudioSource* source = AudioSource::create("stereo.wav");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getState(), AudioSource::INITIAL);
    EXPECT_LT(listen().both(), SILENT);

    source->play();
    EXPECT_EQ(source->getState(), AudioSource::PLAYING);
    EXPECT_GT(listen().both(), AUDIBLE);

    source->stop();
    EXPECT_EQ(source->getState(), AudioSource::STOPPED);
    skip(256);
    EXPECT_LT(listen().both(), SILENT);
    source->release();
}

TEST_F(AudioSourceTest, APausedSourceIsSilentAndResumesWhereItWas)
{
    AudioSource* source = AudioSource::create("stereo.wav");
    ASSERT_NE(source, nullptr);
    // resume() acts on a paused source only. This one has never played, and the one further down
    // was stopped; both keep their state.
    source->resume();
    EXPECT_EQ(source->getState(), AudioSource::INITIAL);

    source->play();
    // The level is not used here; listening moves playback on, so that the pause falls after the
    // start of the tone.
    listen();
    source->pause();
    EXPECT_EQ(source->getState(), AudioSource::PAUSED);
    skip(256);
    EXPECT_LT(listen().both(), SILENT);

    source->resume();
    EXPECT_EQ(source->getState(), AudioSource::PLAYING);
    EXPECT_GT(listen().both(), AUDIBLE);

    source->stop();
    source->resume();
    EXPECT_EQ(source->getState(), AudioSource::STOPPED);

    // rewind() takes the stopped source back to INITIAL, the state it had before its first play().
    source->rewind();
    EXPECT_EQ(source->getState(), AudioSource::INITIAL);
    source->release();
}

TEST_F(AudioSourceTest, ALoopedSourcePlaysOnAndAnUnloopedOneStops)
{
    AudioSource* looped = AudioSource::create("stereo.wav");
    ASSERT_NE(looped, nullptr);
    looped->setLooped(true);
    looped->play();
    // 8820 frames pass, twice the length of the tone, so a source that is still heard must have
    // started over.
    skip(2 * TONE_FRAMES);
    EXPECT_GT(listen().both(), AUDIBLE);
    EXPECT_EQ(looped->getState(), AudioSource::PLAYING);
    looped->release();

    AudioSource* once = AudioSource::create("stereo.wav");
    ASSERT_NE(once, nullptr);
    once->play();
    skip(2 * TONE_FRAMES);
    EXPECT_LT(listen().both(), SILENT);
    // Nobody called stop(): the tone ran out after 4410 frames. The state therefore has to follow
    // OpenAL and not the last call made on the source.
    EXPECT_EQ(once->getState(), AudioSource::STOPPED);
    once->release();
}

TEST_F(AudioSourceTest, GainZeroIsSilent)
{
    AudioSource* source = AudioSource::create("stereo.wav");
    ASSERT_NE(source, nullptr);
    source->setGain(0.0f);
    source->setLooped(true);
    source->play();
    skip(256);
    EXPECT_LT(listen().both(), SILENT);
    // Gain zero mutes the source without halting it, which is why raising the gain below brings
    // the sound back with no new play().
    EXPECT_EQ(source->getState(), AudioSource::PLAYING);

    source->setGain(1.0f);
    skip(256);
    EXPECT_GT(listen().both(), AUDIBLE);
    source->release();
}

TEST_F(AudioSourceTest, ASourceOnANodeIsHeardFromWhereTheNodeIs)
{
    // The listener at the origin, facing -Z with +Y up: +X is to its right.
    AudioListener* listener = AudioListener::getInstance();
    listener->setOrientation(0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f);
    // This test runs no frame, so it makes the update that sends the listener to OpenAL by hand.
    controller->update(0.0f);

    AudioSource* source = AudioSource::create("mono.wav");
    ASSERT_NE(source, nullptr);
    source->setLooped(true);
    Node* parent = Node::create("parent");
    Node* node = Node::create("speaker");
    parent->addChild(node);
    // The parent moves and not the node with the source, so the test passes only if the world
    // position is used. The move also comes before the source is attached, so attaching has to
    // pass on the place the node already has.
    parent->setTranslation(2.0f, 0.0f, 0.0f);

    node->setAudioSource(source);
    EXPECT_EQ(source->getNode(), node);
    source->play();
    skip(512);
    Level level = listen();
    // One side must be more than twice as loud as the other, so a slight difference between the
    // channels does not count as a direction.
    EXPECT_GT(level.right, 2.0f * level.left) << "world x +2 is to the right";

    // This time the parent moves while the sound plays, and the source has to follow without a
    // call on it or on its node.
    parent->setTranslation(-2.0f, 0.0f, 0.0f);
    skip(512);
    level = listen();
    EXPECT_GT(level.left, 2.0f * level.right) << "world x -2 is to the left";

    // The node lets go of its source when it goes.
    node->release();
    parent->release();
    // The node is gone but the source lives on through the test's reference, so its link back must
    // be null and not dangle.
    EXPECT_EQ(source->getNode(), nullptr);
    source->release();
}

// A source attached to a second node leaves the first, so the first going
// does not unlink it from the node that now carries it.
TEST_F(AudioSourceTest, ASourceMovesToTheNodeItIsAttachedToLast)
{
    AudioSource* source = AudioSource::create("mono.wav");
    ASSERT_NE(source, nullptr);
    Node* first = Node::create("first");
    Node* second = Node::create("second");
    first->setAudioSource(source);
    // From here the node's reference is the only one, and the raw pointer is good only while some
    // node holds the source.
    source->release();

    // The first node holds the last reference. The second must take its own before the first lets
    // go, or the source would be destroyed halfway through the move.
    second->setAudioSource(first->getAudioSource());
    EXPECT_EQ(first->getAudioSource(), nullptr);
    // A count of 1 shows that the first node's reference was given up and only the second's
    // remains.
    EXPECT_EQ(source->getRefCount(), 1u);
    first->release();
    EXPECT_EQ(source->getNode(), second);
    second->release();
}

TEST_F(AudioSourceTest, ACloneKeepsTheSettingsAndFollowsTheCopyOfItsNode)
{
    AudioSource* source = AudioSource::create("mono.wav");
    ASSERT_NE(source, nullptr);
    source->setLooped(true);
    source->setGain(0.5f);
    source->setPitch(2.0f);
    source->setVelocity(1.0f, 2.0f, 3.0f);
    Node* node = Node::create("speaker");
    node->setAudioSource(source);
    source->release();

    // Cloning the node also clones its source, and the new source must point at the copy and not
    // at the original node.
    Node* copy = node->clone();
    AudioSource* cloned = copy->getAudioSource();
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, source);
    EXPECT_EQ(cloned->getNode(), copy);
    EXPECT_TRUE(cloned->isLooped());
    EXPECT_EQ(cloned->getGain(), 0.5f);
    EXPECT_EQ(cloned->getPitch(), 2.0f);
    EXPECT_EQ(cloned->getVelocity(), Vector3(1.0f, 2.0f, 3.0f));

    // Cloned on its own, the node is not in the context: no node.
    NodeCloneContext context;
    AudioSource* alone = source->clone(context);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->getNode(), nullptr);
    // A source without a node is still complete and can be played.
    alone->play();
    EXPECT_GT(listen().both(), AUDIBLE);
    alone->release();

    copy->release();
    node->release();
}

// A clone linked to a node that does not take it listens to that node: it goes first, or the node does, and
// neither is told of the other afterwards; given to another node, it leaves the first its own source.
TEST_F(AudioSourceTest, ACloneOnANodeThatDoesNotHoldItGoesBeforeOrAfterTheNode)
{
    // The three ways in which the clone and the node it listens to can part.
    enum Ending
    {
        CLONE_GOES_FIRST,
        NODE_GOES_FIRST,
        CLONE_GIVEN_TO_ANOTHER_NODE
    };
    const struct
    {
        Ending ending;
        const char* what;
    } cases[] = {{CLONE_GOES_FIRST, "the clone goes first"},
                 {NODE_GOES_FIRST, "the node goes first"},
                 {CLONE_GIVEN_TO_ANOTHER_NODE, "the clone is given to another node"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioSource* source = AudioSource::create("mono.wav");
        ASSERT_NE(source, nullptr);
        Node* node = Node::create("speaker");
        node->setAudioSource(source);
        source->release();
        AudioSource* cloned = nullptr;
        {
            // The context holds the node while it lives.
            NodeCloneContext context;
            // Registering the node as its own copy makes clone() link the new source to it, while
            // the node goes on holding the original. This gives the uneven link under test: cloned
            // points at node, but node points at source.
            context.registerClonedNode(node, node);
            cloned = source->clone(context);
        }
        // The context has ended with its scope, so the node's release in the cases below is the
        // last one and really destroys it.
        ASSERT_NE(cloned, nullptr);
        EXPECT_EQ(cloned->getNode(), node);
        EXPECT_EQ(node->getAudioSource(), source);
        switch (c.ending)
        {
        case CLONE_GOES_FIRST:
            cloned->release();
            // A move is reported to whatever still listens to the node, so this step would reach
            // the destroyed clone if it had not been taken off.
            node->setTranslation(1.0f, 2.0f, 3.0f);
            node->release();
            break;
        case NODE_GOES_FIRST:
            node->release();
            // The original source goes with the node, while the clone survives on the test's
            // reference and must have lost its link.
            EXPECT_EQ(cloned->getNode(), nullptr);
            cloned->release();
            break;
        case CLONE_GIVEN_TO_ANOTHER_NODE:
        {
            Node* other = Node::create("other");
            // The clone has to leave its old node without emptying that node's source, because the
            // source held there is a different one.
            other->setAudioSource(cloned);
            cloned->release();
            EXPECT_EQ(node->getAudioSource(), source);
            EXPECT_EQ(source->getNode(), node);
            EXPECT_EQ(cloned->getNode(), other);
            // The clone goes with the other node: the first moves its own source, and nothing else.
            other->release();
            node->setTranslation(1.0f, 2.0f, 3.0f);
            EXPECT_EQ(node->getAudioSource(), source);
            node->release();
            break;
        }
        }
    }
}

TEST_F(AudioSourceTest, AudioFilesSelectTheirNamespaceAndReadTheirKeys)
{
    // Two namespaces share this file: a url without '#' takes the first, music, and '#shout' picks
    // the second.
    files.write("sounds.audio",
                "audio music\n{\n    path = stereo.wav\n    looped = true\n    gain = 0.25\n    pitch = 1.5\n"
                "    velocity = 1,2,3\n}\n"
                "audio shout\n{\n    path = mono.wav\n    looped = TRUE\n}\n");
    // Paths may be relative to the audio file: this one climbs out of sfx/, and near.audio names a
    // tone.wav that lies next to it.
    files.write("sfx/click.audio", "audio\n{\n    path = ../mono.wav\n}\n");
    files.write("beside/near.audio", "audio\n{\n    path = tone.wav\n}\n");
    files.write("beside/tone.wav", toneWav(100, 1));
    // The name ends in .txt but contains '.audio', and it must still be read as properties and not
    // as sound data.
    files.write("sound.audio.txt", "audio\n{\n    path = mono.wav\n}\n");
    files.write("outer.audio", "audio\n{\n    path = sounds.audio\n    gain = 0.5\n}\n");

    LogCapture log;
    AudioSource* first = AudioSource::create("sounds.audio");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isLooped());
    EXPECT_EQ(first->getGain(), 0.25f);
    EXPECT_EQ(first->getPitch(), 1.5f);
    EXPECT_EQ(first->getVelocity(), Vector3(1.0f, 2.0f, 3.0f));
    first->release();

    AudioSource* shout = AudioSource::create("sounds.audio#shout");
    ASSERT_NE(shout, nullptr);
    EXPECT_FALSE(shout->isLooped()) << "only the exact text \"true\" loops";
    // shout gives no gain, so the source keeps 1.0; the 0.25 of the namespace before it does not
    // carry over.
    EXPECT_EQ(shout->getGain(), 1.0f);
    shout->release();

    for (const char* url : {"sfx/click.audio", "beside/near.audio", "sound.audio.txt"})
    {
        SCOPED_TRACE(url);
        AudioSource* source = AudioSource::create(url);
        EXPECT_NE(source, nullptr);
        if (source)
            source->release();
    }

    // An audio file may name another one; its own keys apply last.
    AudioSource* outer = AudioSource::create("outer.audio");
    ASSERT_NE(outer, nullptr);
    // outer.audio overrides the 0.25 from music with its own 0.5. It says nothing about looped, so
    // that setting comes through from the inner file.
    EXPECT_EQ(outer->getGain(), 0.5f);
    EXPECT_TRUE(outer->isLooped());
    outer->release();
    EXPECT_EQ(log.errors(), Strings{});
}

TEST_F(AudioSourceTest, BadAudioFilesFailWithTheirMessage)
{
    files.write("nopath.audio", "audio\n{\n    gain = 0.5\n}\n");
    // A path to a file that does not exist ends in the same message as no path at all.
    files.write("nofile.audio", "audio\n{\n    path = missing.wav\n}\n");
    files.write("sound.audio", "sound\n{\n    path = mono.wav\n}\n");
    files.write("empty.audio", "");
    // This file leads to another property file, and that one to a sound cut off after four bytes.
    // The errors come from the inside out: first the bad header, then one line for each file that
    // failed because of it.
    files.write("notsound.audio", "audio\n{\n    path = notsound.audio.txt\n}\n");
    files.write("notsound.audio.txt", "audio\n{\n    path = bad.wav\n}\n");
    files.write("bad.wav", "RIFF");
    const struct
    {
        const char* url;
        Strings errors;
    } cases[] = {
        {"nopath.audio", {"create -- Audio file failed to load; the file path was not specified."}},
        {"nofile.audio", {"create -- Audio file failed to load; the file path was not specified."}},
        {"sound.audio",
         {"create -- Failed to load audio source from properties object: must be non-null object and have "
          "namespace equal to 'audio'."}},
        {"empty.audio",
         {"create -- Failed to load audio source from properties object: must be non-null object and have "
          "namespace equal to 'audio'."}},
        {"notsound.audio",
         {"create -- Invalid header for audio file bad.wav.", "create -- Audio file 'bad.wav' failed to load properly.",
          "create -- Audio file 'notsound.audio.txt' failed to load properly."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Each case gets a fresh capture, so its list holds only its own errors.
        LogCapture log;
        EXPECT_EQ(AudioSource::create(c.url), nullptr);
        EXPECT_EQ(log.errors(), c.errors);
    }

    LogCapture log;
    EXPECT_EQ(AudioSource::create("missing.audio"), nullptr);
    ASSERT_FALSE(log.errors().empty());
    // Only the last error is compared; what is logged before it, while the file is being opened,
    // is left open.
    EXPECT_EQ(log.errors().back(), "create -- Failed to create audio source from .audio file.");

    Properties* properties = Properties::create("sound.audio");
    log.clear();
    // The same wrong namespace is now passed as an object, followed by null. Each call logs one
    // error, two in all, and the properties remain the caller's to delete.
    EXPECT_EQ(AudioSource::create(properties), nullptr);
    EXPECT_EQ(AudioSource::create(static_cast<Properties*>(nullptr)), nullptr);
    EXPECT_EQ(log.errors().size(), 2u);
    delete properties;
}

TEST_F(AudioSourceTest, AudioFilesNamingEachOtherStopFourDeep)
{
    // a -> b -> c -> d -> mono.wav loads; one more level does not, nor does a file naming itself.
    files.write("a.audio", "audio\n{\n    path = b.audio\n}\n");
    files.write("b.audio", "audio\n{\n    path = c.audio\n}\n");
    files.write("c.audio", "audio\n{\n    path = d.audio\n}\n");
    files.write("d.audio", "audio\n{\n    path = mono.wav\n}\n");
    files.write("z.audio", "audio\n{\n    path = a.audio\n}\n");
    files.write("self.audio", "audio\n{\n    path = self.audio\n}\n");

    // a.audio is the first level and d.audio the fourth, the deepest that still loads.
    AudioSource* deepest = AudioSource::create("a.audio");
    ASSERT_NE(deepest, nullptr);
    deepest->release();

    LogCapture log;
    // Starting at z.audio, d.audio becomes the fifth level and is refused. Each level above then
    // names the file it could not load as the calls return, from d back to a. z.audio has no line,
    // since no other file asked for it.
    EXPECT_EQ(AudioSource::create("z.audio"), nullptr);
    EXPECT_EQ(log.errors(),
              (Strings{"create -- Failed to create audio source from 'd.audio'; audio property files nest more "
                       "than 4 deep.",
                       "create -- Audio file 'd.audio' failed to load properly.",
                       "create -- Audio file 'c.audio' failed to load properly.",
                       "create -- Audio file 'b.audio' failed to load properly.",
                       "create -- Audio file 'a.audio' failed to load properly."}));

    log.clear();
    EXPECT_EQ(AudioSource::create("self.audio"), nullptr);
    // The fifth opening of the same file is refused and the four levels above it add a line each:
    // 1 + 4 = 5.
    EXPECT_EQ(log.errors().size(), 5u);
    EXPECT_EQ(log.errors().front(),
              "create -- Failed to create audio source from 'self.audio'; audio property files nest more than 4 "
              "deep.");
}

}
}
}

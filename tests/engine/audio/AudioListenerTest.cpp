/*
 * Checks how a listener takes its placement from the node of the camera it is bound to. Position,
 * forward and up come from that node, while gain and velocity are the listener's own. Unbinding
 * keeps the last placement. The tests read the listener's getters only, so they need no audio
 * device.
 */
#include "audio/AudioListener.h"
#include "scene/Camera.h"
#include "MathExpect.h"
#include "scene/Node.h"

#include <gtest/gtest.h>

using gameplay::AudioListener;
using gameplay::Camera;
using gameplay::Node;
using gameplay::Vector3;
using gameplay::test::expectVector;

TEST(AudioListenerTest, FollowsTheNodeOfItsCameraAndKeepsTheLastPlacementWhenUnbound)
{
    AudioListener listener;
    Camera* camera = Camera::createPerspective(60.0f, 1.0f, 1.0f, 10.0f);
    listener.setCamera(camera);
    // Binding the same camera again must not take a second reference: the count stays at 2, the
    // test's and the listener's.
    listener.setCamera(camera);
    EXPECT_EQ(camera->getRefCount(), 2u);
    // Binding alone copies nothing.
    expectVector(Vector3::zero(), listener.getOrientationForward());

    Node* node = Node::create();
    node->setTranslation(1.0f, 2.0f, 3.0f);
    node->setCamera(camera);
    expectVector(Vector3(1.0f, 2.0f, 3.0f), listener.getPosition());
    expectVector(Vector3(0.0f, 0.0f, -1.0f), listener.getOrientationForward());
    expectVector(Vector3(0.0f, 1.0f, 0.0f), listener.getOrientationUp());

    // A quarter turn about +X swings forward from -Z to +Y and up from +Y to +Z.
    node->rotateX(1.5707963f);
    expectVector(Vector3(0.0f, 1.0f, 0.0f), listener.getOrientationForward());
    expectVector(Vector3(0.0f, 0.0f, 1.0f), listener.getOrientationUp());
    // Forward and up must stay next to each other in memory, because getOrientation() hands out
    // both as one array, in the order AL_ORIENTATION expects.
    EXPECT_EQ(listener.getOrientation(), &listener.getOrientationForward());
    EXPECT_EQ(listener.getOrientation() + 1, &listener.getOrientationUp());

    listener.setCamera(nullptr);
    node->setTranslation(9.0f, 9.0f, 9.0f);
    expectVector(Vector3(1.0f, 2.0f, 3.0f), listener.getPosition());
    EXPECT_EQ(camera->getRefCount(), 2u) << "the node's and ours";

    node->release();
    camera->release();
}

TEST(AudioListenerTest, ACameraWithoutANodeOrAnotherCameraRebinds)
{
    AudioListener listener;
    listener.setGain(0.5f);
    listener.setVelocity(1.0f, 1.0f, 1.0f);
    listener.setPosition(4.0f, 5.0f, 6.0f);
    Camera* bound = Camera::createPerspective(60.0f, 1.0f, 1.0f, 10.0f);
    Camera* other = Camera::createPerspective(60.0f, 1.0f, 1.0f, 10.0f);
    listener.setCamera(bound);

    // The event names a camera other than the bound one, so the listener switches to it and gives
    // up its reference to the old one, leaving a count of 1.
    listener.cameraChanged(other);
    EXPECT_EQ(listener.getCamera(), other);
    EXPECT_EQ(bound->getRefCount(), 1u);
    // The new camera has no node, so the placement set by hand is replaced by the origin, with
    // forward +Y and up -Z.
    expectVector(Vector3::zero(), listener.getPosition());
    expectVector(Vector3(0.0f, 1.0f, 0.0f), listener.getOrientationForward());
    expectVector(Vector3(0.0f, 0.0f, -1.0f), listener.getOrientationUp());
    EXPECT_EQ(listener.getGain(), 0.5f);
    expectVector(Vector3(1.0f, 1.0f, 1.0f), listener.getVelocity());

    listener.setCamera(nullptr);
    bound->release();
    other->release();
}

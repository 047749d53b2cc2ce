#ifndef BOT_H_
#define BOT_H_

#include "CarMotion.h"
#include "SceneryEscape.h"
#include "VisualComponent.h"

/**
 * A car: index 0 is the player's, seen from a camera on it and driven with
 * the arrow keys or two touch zones; 1 (red) and 2 (blue) are opponents that
 * follow the track line by themselves, cloned from the level's templates
 * "BotRed" and "BotBlue".
 *
 * Cars move by CarMotion once the race has started; a second node, the body,
 * carries the car's collision object ("res/Collisions.physics#Bot"), tested
 * against the scenery and the opponents after every step. Where the turned
 * car does not fit, the step goes straight on without the turn; a step that
 * is undone (by a collision or the map's edge) keeps its turn only where the
 * car fits, so a car never stands inside scenery and can always back away.
 * An opponent held by scenery backs away by itself (SceneryEscape).
 */
class Bot : public VisualComponent
{
public:
    Bot(MainGame* game, int index);

    /** Takes the body out of the scene; the own node goes with the component. */
    ~Bot() override;

    /** Once the race has started: the controls or the steering, then the move. */
    void update(float elapsedTime) override;

    /** Mouse moves tilt the player's camera; always handled. */
    bool mouseEvent(gameplay::Mouse::MouseEvent evt, int x, int y, int wheelDelta) override;

    /** The node and the body go to (x, y, 1.0). */
    void setPosition(const gameplay::Vector2& position) override;

    /** The body's collision object. */
    gameplay::PhysicsCollisionObject* getCollisionObject() override;

    /** Turns heading, node and body by degrees, counter-clockwise. */
    void rotateHeading(float degrees);

    /** Off the track for a frame of elapsedTime ms: no throttle, and a tenth of the speed lost each sixtieth of a second. */
    void slowDown(float elapsedTime);

    void stop();

    int getIndex() const;

    /** The car's motion: heading, velocity, throttle, turn. */
    CarMotion& getMotion();

    bool isSteeringEnabled() const;

    /** The player's camera; null for opponents. */
    gameplay::Camera* getCamera() const;

    /** The node that tilts the player's camera; null for opponents. */
    gameplay::Node* getCameraPitch() const;

    gameplay::Node* getBody() const;

private:
    void createPlayerCamera();
    void createOpponentNode();
    void controlPlayer(float elapsedTime);
    void steerOpponent(float elapsedTime);
    void move(float elapsedTime);
    /** The first scenery object or opponent the body touches, the finish left out when asked. */
    VisualComponent* findContact(bool ignoreFinish);

    gameplay::Camera* _camera;
    gameplay::Node* _cameraRoot;
    gameplay::Node* _cameraPitch;
    CarMotion _motion;
    float _steer;
    float _turnRate;
    gameplay::Rectangle _leftZone;
    gameplay::Rectangle _rightZone;
    gameplay::Node* _body;
    int _index;
    bool _steeringEnabled;
    SceneryEscape _escape;
};

#endif

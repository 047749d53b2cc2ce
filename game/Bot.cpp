/*
 * Drives one car through the race. Each update first sets throttle and turn in _motion, from the
 * keys and touch zones or from the opponent's steering; move then applies the turn, integrates a
 * step and tests the body for contact. What move learns goes into _escape, which steerOpponent
 * asks before it follows the track on a later update. The visible node and the body are separate
 * nodes, so turns and steps are made on both to keep the collision test where the car is seen.
 */
#include "Bot.h"

#include "LevelBase.h"
#include "MainGame.h"
#include "StaticObject.h"
#include "Track.h"

using namespace gameplay;

Bot::Bot(MainGame* game, int index)
    : VisualComponent(game, nullptr), _camera(nullptr), _cameraRoot(nullptr), _cameraPitch(nullptr), _steer(0.0f),
      _turnRate(50.0f), _body(nullptr), _index(index), _steeringEnabled(true)
{
    Platform::setMouseCaptured(true);
    if (index != 0)
        createOpponentNode();
    else
        createPlayerCamera();
    // Made whatever the index, since setPosition, rotateHeading and move use it unchecked. The car
    // keeps its own reference until the destructor.
    _body = Node::create();
    _body->setCollisionObject("res/Collisions.physics#Bot");
    if (Scene* scene = getScene())
        scene->addNode(_body);
    const float w = static_cast<float>(game->getWidth());
    const float h = static_cast<float>(game->getHeight());
    // The screen is split down the middle: at 800 by 480 the left zone covers x from 0 to 400 and
    // the right zone the rest.
    _leftZone.set(0.0f, 0.0f, w * 0.5f, h);
    _rightZone.set(w * 0.5f, 0.0f, w * 0.5f, h);
}

Bot::~Bot()
{
    // The body leaves the scene while the car's own reference still keeps it alive.
    if (Scene* scene = getScene())
        scene->removeNode(_body);
    _body->release();
    if (_camera)
        _camera->release();
}

void Bot::createPlayerCamera()
{
    _cameraRoot = Node::create("FirstPersonCamera_root");
    _cameraPitch = Node::create("FirstPersonCamera_pitch");
    _cameraRoot->addChild(_cameraPitch);
    // The root holds the pitch node now.
    _cameraPitch->release();
    MainGame* game = getGame();
    _camera = Camera::createPerspective(
        60.0f, static_cast<float>(game->getWidth()) / static_cast<float>(game->getHeight()), 0.1f, 5000.0f);
    _cameraPitch->setCamera(_camera);
    _cameraRoot->translateZ(3.0f);
    // The camera looks down its own -z axis. The pitch of 80 degrees raises the view almost to the
    // horizontal, and the half turn points it along -y, the heading a CarMotion starts with.
    _cameraRoot->rotateZ(-3.1415927f);
    _cameraPitch->rotateX(1.3962634f);
    setNode(_cameraRoot);
    if (Scene* scene = getScene())
        scene->setActiveCamera(_camera);
}

void Bot::createOpponentNode()
{
    LevelBase* level = getLevel();
    Scene* templates = level ? level->getTemplateScene() : nullptr;
    Node* original = templates ? templates->findNode(_index == 1 ? "BotRed" : "BotBlue", true, true) : nullptr;
    // Without a level, a template scene or the template, the car gets no node; move then leaves
    // out its turn.
    if (!original)
        return;
    Node* node = original->clone();
    node->rotateZ(-3.1415927f);
    setNode(node);
}

void Bot::update(float elapsedTime)
{
    LevelBase* level = getLevel();
    if (!level || !level->isRaceStarted())
        return;
    if (_index != 0)
        steerOpponent(elapsedTime);
    else
        controlPlayer(elapsedTime);
    move(elapsedTime);
}

void Bot::controlPlayer(float elapsedTime)
{
    const MainGame* game = getGame();
    CarMotion::Controls controls;
    controls.back = game->isKeyPressed(Keyboard::KEY_DOWN_ARROW) || game->isTouchInside(_leftZone);
    controls.forward = game->isKeyPressed(Keyboard::KEY_UP_ARROW) || game->isTouchInside(_rightZone);
    controls.left = game->isKeyPressed(Keyboard::KEY_LEFT_ARROW);
    controls.right = game->isKeyPressed(Keyboard::KEY_RIGHT_ARROW);
    _steer = _motion.controlPlayer(controls, _turnRate, elapsedTime);
}

void Bot::steerOpponent(float elapsedTime)
{
    // A finished opponent drives on with its last controls.
    if (!_steeringEnabled)
        return;
    if (_escape.isBacking())
    {
        const float steer = _escape.getSteer();
        // Backs with the player's controls: back held, a positive steer passed as left. At a
        // _turnRate of 50, a step of 16 ms turns 0.8 degrees.
        _motion.controlPlayer({true, false, steer > 0.0f, steer < 0.0f}, _turnRate, elapsedTime);
        return;
    }
    LevelBase* level = getLevel();
    const CarMotion::Driver& driver = _index == 1 ? CarMotion::RED : CarMotion::BLUE;
    if (_escape.isGoingRound(getPosition()))
    {
        // The waypoint is a track line of one point, so target 0 is also the last: there is no
        // corner to brake for or to cut, and the driver's full throttle remains.
        _motion.steerOpponent(driver, {_escape.getWaypoint()}, 0, getPosition(), elapsedTime,
                              level->getMaxTrackDistance());
        return;
    }
    const TrackProximity record = level->getTrackProximity(this);
    // Without a track, the empty line makes CarMotion stand the car still.
    const std::vector<Vector2> noTrack;
    _motion.steerOpponent(driver, record.track ? record.track->getPoints() : noTrack, record.segmentEnd,
                          getPosition(), elapsedTime, level->getMaxTrackDistance());
}

static bool isFinish(VisualComponent* component)
{
    // The cast comes first so that getNode is not followed for a car, which may have none.
    return !dynamic_cast<Bot*>(component) && std::string(component->getNode()->getId()) == "WIND";
}

// What a car touches is another car, the finish or a piece of scenery.
static bool isScenery(VisualComponent* component)
{
    return !isFinish(component) && !dynamic_cast<Bot*>(component);
}

void Bot::move(float elapsedTime)
{
    LevelBase* level = getLevel();
    Node* node = getNode();
    // Copies taken before the turn, so undoing it restores the exact rotation instead of piling up
    // rounding errors.
    const Quaternion nodeRotation = node ? node->getRotation() : Quaternion::identity();
    const Quaternion bodyRotation = _body->getRotation();
    const float angle = node ? _motion.applyTurn(node->getRightVectorWorld()) : 0.0f;
    Quaternion turnedNode = nodeRotation;
    Quaternion turnedBody = bodyRotation;
    if (angle != 0.0f)
    {
        Matrix rotation;
        Matrix::createRotationZ(angle, &rotation);
        node->rotate(rotation);
        _body->rotate(rotation);
        turnedNode = node->getRotation();
        turnedBody = _body->getRotation();
    }
    // This update's turn, taken back or made again: heading, velocity, node and body.
    bool turned = angle != 0.0f;
    auto setTurned = [&](bool turn) {
        // Nothing happens when the car is already in that state, so the motion is not turned
        // twice.
        if (turn == turned)
            return;
        turned = turn;
        _motion.turnBack(turn ? -angle : angle);
        node->setRotation(turn ? turnedNode : nodeRotation);
        _body->setRotation(turn ? turnedBody : bodyRotation);
    };
    // A step that does not happen keeps its turn only where the car fits: a turn into scenery
    // would otherwise stay, and every later step from inside it would be undone too.
    auto keepTurnOnlyIfItFits = [&]() {
        if (angle == 0.0f)
            return;
        // The straight-on retry may have dropped the turn; it is put back for a test at the car's
        // current place.
        setTurned(true);
        if (findContact(true))
            setTurned(false);
    };

    const Vector2 position = getPosition();
    // Comes after the turn, because the throttle pushes along the new heading.
    const Vector2 newPosition = _motion.integrate(position, elapsedTime);
    const Rectangle bounds = level->getMapBounds();
    if (!bounds.contains(newPosition.x, newPosition.y))
    {
        stop();
        keepTurnOnlyIfItFits();
        return;
    }
    setPosition(newPosition);

    VisualComponent* contact = findContact(false);
    // Where the turned car does not fit beside scenery, the step may still go straight on with
    // the heading kept: a car whose side touches a piece turns into it at either end, and would
    // otherwise never move while the wheel is turned. Cars that touch keep trading speed.
    if (contact && turned && isScenery(contact))
    {
        setTurned(false);
        // Uses step, not integrate: throttle and drag have already been applied for this update.
        // If this step would leave the map, the first contact stands and the move is undone below.
        const Vector2 straight = _motion.step(position, elapsedTime);
        if (bounds.contains(straight.x, straight.y))
        {
            setPosition(straight);
            contact = findContact(false);
        }
    }
    if (!contact)
    {
        _escape.moved(getPosition());
        return;
    }
    if (isFinish(contact))
    {
        // The step onto the finish is kept. An opponent loses its steering but goes on moving; the
        // player ends the level.
        level->registerFinish(this);
        if (_index != 0)
            _steeringEnabled = false;
        else
            level->setFinished();
        return;
    }
    // The position goes back first, because keepTurnOnlyIfItFits tests the body where it stands.
    setPosition(position);
    keepTurnOnlyIfItFits();
    if (Bot* car = dynamic_cast<Bot*>(contact))
    {
        CarMotion::exchange(_motion, car->_motion);
        return;
    }
    const Vector3 obstacle = contact->getNode()->getTranslationWorld();
    _escape.blocked(position, _motion.direction, Vector2(obstacle.x, obstacle.y));
    _motion.bounce();
}

VisualComponent* Bot::findContact(bool ignoreFinish)
{
    LevelBase* level = getLevel();
    PhysicsCollisionObject* own = getCollisionObject();
    if (!own)
        return nullptr;
    // Scenery comes before the opponents, so a car touching both gets the scenery as its contact.
    std::vector<VisualComponent*> candidates(level->getScenery().begin(), level->getScenery().end());
    candidates.insert(candidates.end(), level->getOpponents().begin(), level->getOpponents().end());
    for (VisualComponent* candidate : candidates)
    {
        PhysicsCollisionObject* other = candidate == this ? nullptr : candidate->getCollisionObject();
        if (!other || !own->collidesWith(other))
            continue;
        if (ignoreFinish && isFinish(candidate))
            continue;
        return candidate;
    }
    return nullptr;
}

bool Bot::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    (void)x;
    (void)wheelDelta;
    if (_index == 0 && evt == Mouse::MOUSE_MOVE && _cameraPitch)
        _cameraPitch->rotateX(static_cast<float>(y * -0.002454369328916073 * 0.6));
    return true;
}

void Bot::setPosition(const Vector2& position)
{
    VisualComponent::setPosition(position);
    _body->setTranslation(position.x, position.y, 1.0f);
}

PhysicsCollisionObject* Bot::getCollisionObject()
{
    return _body->getCollisionObject();
}

void Bot::rotateHeading(float degrees)
{
    const float angle = degrees * CarMotion::DEGREES;
    // Only the heading turns; unlike applyTurn, this leaves the velocity alone, so a rolling car
    // would keep its old course.
    _motion.direction.rotate(Vector2::zero(), angle);
    if (Node* node = getNode())
        node->rotateZ(angle);
    _body->rotateZ(angle);
}

void Bot::slowDown(float elapsedTime)
{
    _motion.slowDown(elapsedTime);
}

void Bot::stop()
{
    _motion.stop();
}

int Bot::getIndex() const
{
    return _index;
}

CarMotion& Bot::getMotion()
{
    return _motion;
}

bool Bot::isSteeringEnabled() const
{
    return _steeringEnabled;
}

Camera* Bot::getCamera() const
{
    return _camera;
}

Node* Bot::getCameraPitch() const
{
    return _cameraPitch;
}

Node* Bot::getBody() const
{
    return _body;
}

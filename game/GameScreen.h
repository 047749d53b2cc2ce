#ifndef GAMESCREEN_H_
#define GAMESCREEN_H_

#include "GameComponent.h"
#include "ScreenText.h"

#include <vector>

/**
 * One whole screen of the game (the title, a race, the won and lost
 * screens). MainGame holds exactly one, enters it once, passes it every frame
 * and input event, and replaces it after an update in which it finished.
 *
 * A screen owns its children and its scene (one reference), which is also
 * the game's current scene while the screen lives.
 */
class GameScreen : public GameComponent
{
public:
    explicit GameScreen(MainGame* game);

    /** Deletes the children, clears the game's current scene, then releases the screen's scene. */
    ~GameScreen() override;

    /**
     * Clears the frame; with a scene, draws the models of its active nodes
     * and then updates every child a second time with the same elapsed time.
     * Concrete screens call it first and draw their text after it.
     */
    void render(float elapsedTime) override;

    /** Called by setFinished, every time. Does nothing. */
    virtual void onFinished();

    /** Takes over the caller's reference and makes the scene the game's current one. */
    void setScene(gameplay::Scene* scene);

    /** Marks the screen done, then calls onFinished; may be called again. */
    void setFinished();

    bool isFinished() const;

protected:
    /** Draws the lines with the game's font; nothing without a font. */
    void drawLines(const std::vector<ScreenText>& lines) const;

private:
    bool drawNode(gameplay::Node* node);

    bool _finished;
    gameplay::Scene* _scene;
};

#endif

// A frame of a form on the engine's theme: 200 controls, labels, buttons and
// check boxes in turn, in a grid, through Form::update and Form::draw (the
// form's own skin, the controls' skins, check box images and texts, each
// batch flushed once at the end). Once steady, and once after
// dispatchResizeEvent, which marks every control for a new measure and
// layout. Beside it a hand loop in the same process draws the same sprites
// and texts through SpriteBatch::draw and Font::drawText into the same
// batches, each started once with the viewport's projection and finished
// once in the same order, after the same depth clear. The difference is the
// form's own work: the updates and dirty checks down the tree, the states'
// looks, and the batches handed through the form.
//
// Both draw on an off-screen context of Mesa's software renderer into a
// 64 x 64 frame under a 1024 x 1024 viewport, so the sprites are tiny and
// the time is the CPU's.

#include "graphics/Font.h"
#include "graphics/SpriteBatch.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/Theme.h"
#include "ui/ThemeImage.h"
#include "ui/ThemeSkin.h"

#include "BenchGame.h"
#include "GLBenchWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace gameplay;

namespace
{

const unsigned int CONTROL_COUNT = 200;
const unsigned int COLUMNS = 8;
const float VIEW = 1024.0f;

// What a control drew, read where the control keeps it.
class Look : public CheckBox
{
public:
    static Theme::Skin* skin(const Control* c) { return c->*(&Look::_skin); }
    static float opacity(const Control* c) { return c->*(&Look::_opacity); }
    static const Rectangle& clip(const Control* c) { return c->*(&Look::_clip); }
    static const Rectangle& absoluteClip(const Control* c) { return c->*(&Look::_absoluteClipBounds); }
    static const Rectangle& content(const Control* c) { return c->*(&Look::_contentBounds); }
    static Font* font(const Label* c) { return c->*(&Look::_font); }
    static const Vector4& textColor(const Label* c) { return c->*(&Look::_textColor); }
    static const Rectangle& textBounds(const Label* c) { return c->*(&Look::_textBounds); }
    static Theme::ThemeImage* image(const CheckBox* c) { return c->*(&Look::_image); }
};

struct Sprite
{
    Rectangle area;
    Theme::UVs uvs;
    Vector4 color;
    Rectangle clip;
};

struct Text
{
    std::string text;
    Font* font;
    SpriteBatch* batch;
    unsigned int size;
    Rectangle area;
    Vector4 color;
    Font::Justify justify;
    bool rightToLeft;
    Rectangle clip;
};

// The skin's parts as Control::drawSkin places them.
void addSkin(const Control* control, const Rectangle& clip, std::vector<Sprite>* sprites)
{
    const Theme::Skin* skin = Look::skin(control);
    const Rectangle& r = control->getAbsoluteBounds();
    if (!skin || !(r.width > 0.0f) || !(r.height > 0.0f))
        return;
    const Theme::SideRegions& b = control->getBorder(control->getState());
    Vector4 color = skin->getColor();
    color.w *= Look::opacity(control);
    auto part = [&](bool drawn, Theme::Skin::Area area, float x, float y, float w, float h) {
        if (drawn)
            sprites->push_back({Rectangle(x, y, w, h), skin->getUVs(area), color, clip});
    };
    if (b.top == 0.0f && b.bottom == 0.0f && b.left == 0.0f && b.right == 0.0f)
    {
        part(true, Theme::Skin::CENTER, r.x, r.y, r.width, r.height);
        return;
    }
    const float t = b.top, d = b.bottom, l = b.left, g = b.right;
    part(l != 0.0f && t != 0.0f, Theme::Skin::TOP_LEFT, r.x, r.y, l, t);
    part(t != 0.0f, Theme::Skin::TOP, r.x + l, r.y, r.width - l - g, t);
    part(g != 0.0f && t != 0.0f, Theme::Skin::TOP_RIGHT, r.x + r.width - g, r.y, g, t);
    part(l != 0.0f, Theme::Skin::LEFT, r.x, r.y + t, l, r.height - t - d);
    part(true, Theme::Skin::CENTER, r.x + l, r.y + t, r.width - l - g, r.height - t - d);
    part(g != 0.0f, Theme::Skin::RIGHT, r.x + r.width - g, r.y + t, g, r.height - t - d);
    part(d != 0.0f && l != 0.0f, Theme::Skin::BOTTOM_LEFT, r.x, r.y + r.height - d, l, d);
    part(d != 0.0f, Theme::Skin::BOTTOM, r.x + l, r.y + r.height - d, r.width - l - g, d);
    part(d != 0.0f && g != 0.0f, Theme::Skin::BOTTOM_RIGHT, r.x + r.width - g, r.y + r.height - d, g, d);
}

void addText(Label* label, std::vector<Text>* texts)
{
    Font* font = Look::font(label);
    const Control::State state = label->getState();
    const unsigned int size = label->getFontSize(state);
    if (!font || !label->getText()[0])
        return;
    texts->push_back({label->getText(), font, font->getSpriteBatch(size), size, Look::textBounds(label),
                      Look::textColor(label), label->getTextAlignment(state), label->getTextRightToLeft(state),
                      Look::clip(label)});
}

struct FormWorld : bench::ThemedWorld
{
    FormWorld()
    {
        if (!theme)
            return;
        bench::ViewportScope viewport(VIEW, VIEW);
        form = Form::create("bench", theme->getStyle("Form"), Layout::LAYOUT_ABSOLUTE);
        if (!form)
            return;
        form->setSize(VIEW, VIEW);
        for (unsigned int i = 0; i < CONTROL_COUNT; ++i)
        {
            const std::string id = "c" + std::to_string(i);
            const std::string text = "Item " + std::to_string(i);
            Label* control = nullptr;
            switch (i % 3)
            {
            case 0:
                control = Label::create(id.c_str(), theme->getStyle("Label"));
                break;
            case 1:
                control = Button::create(id.c_str(), theme->getStyle("Button"));
                break;
            default:
            {
                CheckBox* box = CheckBox::create(id.c_str(), theme->getStyle("CheckBox"));
                box->setChecked(i % 2 == 0);
                control = box;
                break;
            }
            }
            control->setText(text.c_str());
            control->setPosition(float(i % COLUMNS) * 124.0f, float(i / COLUMNS) * 36.0f);
            control->setSize(120.0f, 32.0f);
            form->addControl(control);
            control->release();
        }
        form->update(0.0f);
        drawCount = form->draw();
        describe();
    }

    ~FormWorld()
    {
        if (form)
            form->release();
    }

    // The sprites and texts of the frame, in the order the form draws them.
    void describe()
    {
        const Rectangle& formClip = Look::absoluteClip(form);
        addSkin(form, formClip, &sprites);
        for (Control* control : form->getControls())
        {
            addSkin(control, Look::clip(form), &sprites);
            if (std::string(control->getType()) == "checkBox")
            {
                const CheckBox* box = static_cast<const CheckBox*>(control);
                if (const Theme::ThemeImage* image = Look::image(box))
                {
                    const Rectangle& content = Look::content(box);
                    Vector4 color = image->getColor();
                    color.w *= Look::opacity(box);
                    sprites.push_back({Rectangle(content.x, content.y, content.height, content.height),
                                       image->getUVs(), color, Look::clip(box)});
                }
            }
            addText(static_cast<Label*>(control), &texts);
        }
        for (const Text& text : texts)
        {
            if (std::find(textBatches.begin(), textBatches.end(), text.batch) == textBatches.end())
                textBatches.push_back(text.batch);
        }
    }

    bool ready() const
    {
        // One batch for the theme's sprites and one for each font size, as the hand loop draws them.
        return form && form->getControlCount() == CONTROL_COUNT && drawCount == 1 + textBatches.size() &&
               texts.size() == CONTROL_COUNT;
    }

    Form* form = nullptr;
    unsigned int drawCount = 0;
    std::vector<Sprite> sprites;
    std::vector<Text> texts;
    std::vector<SpriteBatch*> textBatches;
};

const char* const MISSING = "no GL context, theme or form, or the form drew other batches than the hand loop";

void BM_FormFrame(benchmark::State& state)
{
    FormWorld* w = bench::readyWorld<FormWorld>(state, MISSING);
    if (!w)
        return;
    bench::ViewportScope viewport(VIEW, VIEW);
    unsigned int batches = 0;
    for (auto _ : state)
    {
        w->form->update(0.016f);
        batches += w->form->draw();
        glFinish();
    }
    benchmark::DoNotOptimize(batches);
    state.SetItemsProcessed(state.iterations() * CONTROL_COUNT);
}
BENCHMARK(BM_FormFrame)->Unit(benchmark::kMicrosecond);

void BM_FormFrameAfterResize(benchmark::State& state)
{
    FormWorld* w = bench::readyWorld<FormWorld>(state, MISSING);
    if (!w)
        return;
    bench::ViewportScope viewport(VIEW, VIEW);
    unsigned int batches = 0;
    for (auto _ : state)
    {
        Form::dispatchResizeEvent(unsigned(VIEW), unsigned(VIEW));
        w->form->update(0.016f);
        batches += w->form->draw();
        glFinish();
    }
    benchmark::DoNotOptimize(batches);
    state.SetItemsProcessed(state.iterations() * CONTROL_COUNT);
}
BENCHMARK(BM_FormFrameAfterResize)->Unit(benchmark::kMicrosecond);

void BM_FormHandLoop(benchmark::State& state)
{
    FormWorld* w = bench::readyWorld<FormWorld>(state, MISSING);
    if (!w)
        return;
    bench::ViewportScope viewport(VIEW, VIEW);
    SpriteBatch* batch = w->theme->getSpriteBatch();
    Game* game = bench::headlessGame();
    for (auto _ : state)
    {
        game->clear(Game::CLEAR_DEPTH, Vector4::zero(), 1.0f, 0);
        bench::startWithViewport(batch);
        for (const Sprite& s : w->sprites)
            batch->draw(s.area.x, s.area.y, s.area.width, s.area.height, s.uvs.u1, s.uvs.v1, s.uvs.u2, s.uvs.v2,
                        s.color, s.clip);
        for (const Text& t : w->texts)
        {
            if (!t.batch->isStarted())
                bench::startWithViewport(t.batch);
            t.font->drawText(t.text.c_str(), t.area, t.color, t.size, t.justify, true, t.rightToLeft, &t.clip);
        }
        batch->finish();
        for (SpriteBatch* textBatch : w->textBatches)
            textBatch->finish();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * CONTROL_COUNT);
}
BENCHMARK(BM_FormHandLoop)->Unit(benchmark::kMicrosecond);

}

// update and draw of 300 controls with text on the engine's theme, half
// labels and half check boxes, beside a hand loop that draws the same texts
// with Font::drawText (same rectangle, colour, size, alignment and clip) and
// the same check box images with SpriteBatch::draw, each batch started with
// the viewport's projection and finished around each control's drawing as
// the form does. The difference is the controls' own work: the state's
// colour and opacity, the dirty checks and the batches handed through the
// form.
//
// Both draw on an off-screen context of Mesa's software renderer; the
// controls are mostly outside the 64 x 64 frame, so the time is the CPU's.

#include "graphics/Font.h"
#include "graphics/SpriteBatch.h"
#include "ui/CheckBox.h"
#include "ui/Label.h"
#include "ui/Theme.h"
#include "ui/ThemeImage.h"

#include "BenchGame.h"
#include "GLBenchWorld.h"
#include "TestControls.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace gameplay;

namespace
{

const unsigned int CONTROL_COUNT = 300;
const unsigned int COLUMNS = 10;

// A control with what it draws from opened.
template <class T>
class Opened : public test::Probe<T>
{
public:
    const Rectangle& textBounds() const { return this->_textBounds; }
    const Vector4& textColor() const { return this->_textColor; }
    Font* font() const { return this->_font; }
    const Rectangle& content() const { return this->_contentBounds; }
    const Rectangle& clip() const { return this->_clip; }
};

class OpenedCheckBox : public Opened<CheckBox>
{
public:
    Theme::ThemeImage* image() const { return _image; }
};

// What the hand loop draws for one control.
struct Drawing
{
    std::string text;
    Rectangle area;
    Vector4 color;
    unsigned int size;
    Font::Justify justify;
    Rectangle clip;
    Font* font;
    // The check box's image square; width 0 for a label.
    Rectangle square;
    Theme::UVs uvs;
    Vector4 imageColor;
};

struct TextWorld : bench::ThemedWorld
{
    TextWorld()
    {
        if (!theme)
            return;
        form.reset(new test::TestForm());
        for (unsigned int i = 0; i < CONTROL_COUNT; ++i)
        {
            const Rectangle bounds(float(i % COLUMNS) * 130.0f, float(i / COLUMNS) * 26.0f, 120.0f, 24.0f);
            const std::string text = "Item " + std::to_string(i);
            Drawing drawing = {};
            if (i % 2 == 0)
            {
                auto* label = new Opened<Label>();
                label->initialize("Label", theme->getStyle("Label"), nullptr);
                label->setText(text.c_str());
                label->setBounds(bounds);
                label->update(0.0f);
                label->updateLayout(Vector2::zero());
                labels.emplace_back(label);
                drawing = describe(label, text);
            }
            else
            {
                auto* box = new OpenedCheckBox();
                box->initialize("CheckBox", theme->getStyle("CheckBox"), nullptr);
                box->setText(text.c_str());
                box->setChecked(i % 4 == 1);
                box->setBounds(bounds);
                box->update(0.0f);
                box->updateLayout(Vector2::zero());
                boxes.emplace_back(box);
                drawing = describe(box, text);
                if (Theme::ThemeImage* image = box->image())
                {
                    const Rectangle& content = box->content();
                    drawing.square.set(content.x, content.y, content.height, content.height);
                    drawing.uvs = image->getUVs();
                    drawing.imageColor = image->getColor();
                }
            }
            drawings.push_back(drawing);
        }
    }

    template <class T>
    static Drawing describe(const Opened<T>* control, const std::string& text)
    {
        Drawing drawing = {};
        drawing.text = text;
        drawing.area = control->textBounds();
        drawing.color = control->textColor();
        drawing.size = control->getFontSize(Control::NORMAL);
        drawing.justify = control->getTextAlignment(Control::NORMAL);
        drawing.clip = control->clip();
        drawing.font = control->font();
        return drawing;
    }

    ~TextWorld()
    {
        labels.clear();
        boxes.clear();
        form.reset();
    }

    bool ready() const
    {
        for (const Drawing& drawing : drawings)
        {
            if (!drawing.font)
                return false;
        }
        return theme && drawings.size() == CONTROL_COUNT;
    }

    test::Released<test::TestForm> form;
    std::vector<test::Released<Opened<Label>>> labels;
    std::vector<test::Released<OpenedCheckBox>> boxes;
    std::vector<Drawing> drawings;
    const Rectangle clip = Rectangle(0, 0, 4096, 4096);
};

void BM_TextControlsUpdateDraw(benchmark::State& state)
{
    TextWorld* w = bench::readyWorld<TextWorld>(state, "no GL context, theme or font");
    if (!w)
        return;
    unsigned int drawn = 0;
    for (auto _ : state)
    {
        // In the order they were made: label, check box, label ...
        for (size_t i = 0; i < w->labels.size(); ++i)
        {
            w->labels[i]->update(0.016f);
            drawn += w->labels[i]->draw(w->form.get(), w->clip);
            w->boxes[i]->update(0.016f);
            drawn += w->boxes[i]->draw(w->form.get(), w->clip);
        }
        glFinish();
    }
    benchmark::DoNotOptimize(drawn);
    state.SetItemsProcessed(state.iterations() * CONTROL_COUNT);
}
BENCHMARK(BM_TextControlsUpdateDraw)->Unit(benchmark::kMicrosecond);

void BM_TextControlsHandLoop(benchmark::State& state)
{
    TextWorld* w = bench::readyWorld<TextWorld>(state, "no GL context, theme or font");
    if (!w)
        return;
    SpriteBatch* images = w->theme->getSpriteBatch();
    for (auto _ : state)
    {
        for (const Drawing& d : w->drawings)
        {
            if (d.square.width > 0.0f)
            {
                bench::startWithViewport(images);
                images->draw(d.square.x, d.square.y, d.square.width, d.square.height, d.uvs.u1, d.uvs.v1, d.uvs.u2,
                             d.uvs.v2, d.imageColor, d.clip);
                images->finish();
            }
            SpriteBatch* batch = d.font->getSpriteBatch(d.size);
            bench::startWithViewport(batch);
            d.font->drawText(d.text.c_str(), d.area, d.color, d.size, d.justify, true, false, &d.clip);
            batch->finish();
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * CONTROL_COUNT);
}
BENCHMARK(BM_TextControlsHandLoop)->Unit(benchmark::kMicrosecond);

}

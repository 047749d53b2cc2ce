// Drawing 1,000 controls with the engine theme's button skin (a border on
// every side, so nine sprites each) through the theme's one sprite batch,
// beside the same 9,000 SpriteBatch::draw calls made directly: the same
// rectangles, texture coordinates, colour and clip, and, as the form starts
// and finishes the batch around each control's skin, the same projection,
// start and finish around each control's nine. The difference is the
// control's own work: its state's border, the part conditions and the batch
// handed through the form.
//
// Both draw on an off-screen context of Mesa's software renderer; the
// controls are small and mostly outside the 64 x 64 frame, so the time is
// the CPU's, not the rasteriser's.

#include "graphics/SpriteBatch.h"
#include "ui/Theme.h"
#include "ui/ThemeSkin.h"

#include "BenchGame.h"
#include "GLBenchWorld.h"
#include "TestControls.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace gameplay;

namespace
{

const unsigned int CONTROL_COUNT = 1000;
const unsigned int COLUMNS = 50;

// One sprite as the direct calls make it.
struct Sprite
{
    float x, y, width, height;
    Theme::UVs uvs;
};

struct ControlWorld : bench::ThemedWorld
{
    ControlWorld()
    {
        if (!theme)
            return;
        form.reset(new test::TestForm());
        for (unsigned int i = 0; i < CONTROL_COUNT; ++i)
        {
            test::Released<test::TestControl> control(new test::TestControl());
            control->initialize("Button", theme->getStyle("Button"), nullptr);
            control->setBounds(Rectangle(float(i % COLUMNS) * 22.0f, float(i / COLUMNS) * 18.0f, 20.0f, 16.0f));
            control->update(0.0f);
            control->updateLayout(Vector2::zero());
            controls.push_back(std::move(control));
        }
        const Theme::Skin* skin = controls.front()->currentSkin();
        if (!skin)
            return;
        color = skin->getColor();
        const Theme::SideRegions& b = skin->getBorder();
        for (const auto& control : controls)
        {
            const Rectangle& r = control->getAbsoluteBounds();
            const float xs[4] = {r.x, r.x + b.left, r.x + r.width - b.right, r.x + r.width};
            const float ys[4] = {r.y, r.y + b.top, r.y + r.height - b.bottom, r.y + r.height};
            for (int area = Theme::Skin::TOP_LEFT; area <= Theme::Skin::BOTTOM_RIGHT; ++area)
            {
                const int row = area / 3;
                const int column = area % 3;
                sprites.push_back({xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row],
                                   skin->getUVs(area)});
            }
        }
    }

    ~ControlWorld()
    {
        controls.clear();
        form.reset();
    }

    bool ready() const { return theme && sprites.size() == CONTROL_COUNT * 9; }

    test::Released<test::TestForm> form;
    std::vector<test::Released<test::TestControl>> controls;
    std::vector<Sprite> sprites;
    Vector4 color;
    // Holds every control: nothing is cut, the frame itself clips.
    const Rectangle clip = Rectangle(0, 0, 4096, 4096);
};

void BM_ControlDrawSkins(benchmark::State& state)
{
    ControlWorld* w = bench::readyWorld<ControlWorld>(state, "no GL context, theme or skinned controls");
    if (!w)
        return;
    unsigned int sprites = 0;
    for (auto _ : state)
    {
        for (const auto& control : w->controls)
            sprites += control->draw(w->form.get(), w->clip);
        glFinish();
    }
    benchmark::DoNotOptimize(sprites);
    state.SetItemsProcessed(state.iterations() * CONTROL_COUNT);
}
BENCHMARK(BM_ControlDrawSkins)->Unit(benchmark::kMicrosecond);

void BM_ControlDirectSpriteDraws(benchmark::State& state)
{
    ControlWorld* w = bench::readyWorld<ControlWorld>(state, "no GL context, theme or skinned controls");
    if (!w)
        return;
    SpriteBatch* batch = w->theme->getSpriteBatch();
    for (auto _ : state)
    {
        for (size_t first = 0; first < w->sprites.size(); first += 9)
        {
            bench::startWithViewport(batch);
            for (size_t i = first; i < first + 9; ++i)
            {
                const Sprite& s = w->sprites[i];
                batch->draw(s.x, s.y, s.width, s.height, s.uvs.u1, s.uvs.v1, s.uvs.u2, s.uvs.v2, w->color, w->clip);
            }
            batch->finish();
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * CONTROL_COUNT);
}
BENCHMARK(BM_ControlDirectSpriteDraws)->Unit(benchmark::kMicrosecond);

}

// One frame of a flow container of 500 button-skinned children in a form,
// after every child was marked for a new layout: the update (state and
// opacity down the tree), the layout (each child measured and placed, the
// flow rows computed) and the drawing (the container's skin and nine
// sprites per child through the theme's sprite batch, which the form starts
// and finishes around each control). Beside it a hand loop computes the same
// rows from the same sizes and margins and draws the same sprites with the
// same batch, started and finished the same way.
//
// Both draw on an off-screen context of Mesa's software renderer into a
// 64 x 64 frame under a 1024 x 1024 viewport, so the sprites are tiny and
// the time is the CPU's.

#include "graphics/SpriteBatch.h"
#include "math/Matrix.h"
#include "ui/Container.h"
#include "ui/FlowLayout.h"
#include "ui/Theme.h"
#include "ui/ThemeSkin.h"

#include "BenchGame.h"
#include "GLBenchWorld.h"
#include "TestControls.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace gameplay;

namespace
{

const unsigned int CHILD_COUNT = 500;
const float VIEW = 1024.0f;

struct ContainerWorld : bench::ThemedWorld
{
    ContainerWorld()
    {
        if (!theme)
            return;
        bench::ViewportScope viewport(VIEW, VIEW);
        form.reset(new test::TestForm());
        form->setBounds(Rectangle(0, 0, VIEW, VIEW));
        container = test::adopt(form.get(), new test::TestContainer());
        container->initialize("Container", theme->getStyle("Container"), nullptr);
        container->setLayout(Layout::LAYOUT_FLOW);
        container->setBounds(Rectangle(0, 0, 600, 1000));
        for (unsigned int i = 0; i < CHILD_COUNT; ++i)
        {
            test::TestControl* child = test::adopt(container, new test::TestControl());
            child->initialize("Button", theme->getStyle("Button"), nullptr);
            child->setSize(20.0f + float(i % 7) * 3.0f, 16.0f + float(i % 5));
        }
        form->update(0.0f);
        for (int pass = 0; pass < 3; ++pass)
            form->updateLayout(Vector2::zero());
    }

    ~ContainerWorld() { form.reset(); }

    bool ready() const { return theme && container && container->getControlCount() == CHILD_COUNT; }

    test::Released<test::TestForm> form;
    test::TestContainer* container = nullptr;
};

void BM_FlowContainerFrame(benchmark::State& state)
{
    ContainerWorld* w = bench::readyWorld<ContainerWorld>(state, "no GL context, theme or container");
    if (!w)
        return;
    bench::ViewportScope viewport(VIEW, VIEW);
    unsigned int sprites = 0;
    for (auto _ : state)
    {
        w->container->setDirty(1);
        w->container->setChildrenDirty(1, true);
        w->form->update(0.016f);
        if (w->form->updateLayout(Vector2::zero()))
            w->form->updateLayout(Vector2::zero());
        sprites += w->form->draw(w->form.get(), w->form->getClip());
        glFinish();
    }
    benchmark::DoNotOptimize(sprites);
    state.SetItemsProcessed(state.iterations() * CHILD_COUNT);
}
BENCHMARK(BM_FlowContainerFrame)->Unit(benchmark::kMicrosecond);

// Nine sprites over rect with the skin's border, in one batch started with the viewport's projection.
void drawSkin(SpriteBatch* batch, const Theme::Skin* skin, const Rectangle& r, const Vector4& color,
              const Rectangle& clip)
{
    Matrix projection;
    Matrix::createOrthographicOffCenter(0.0f, VIEW, VIEW, 0.0f, 0.0f, 1.0f, &projection);
    batch->setProjectionMatrix(projection);
    batch->start();
    const Theme::SideRegions& b = skin->getBorder();
    const float xs[4] = {r.x, r.x + b.left, r.x + r.width - b.right, r.x + r.width};
    const float ys[4] = {r.y, r.y + b.top, r.y + r.height - b.bottom, r.y + r.height};
    for (int area = Theme::Skin::TOP_LEFT; area <= Theme::Skin::BOTTOM_RIGHT; ++area)
    {
        const int row = area / 3;
        const int column = area % 3;
        const Theme::UVs& uvs = skin->getUVs(area);
        batch->draw(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row], uvs.u1, uvs.v1, uvs.u2,
                    uvs.v2, color, clip);
    }
    batch->finish();
}

void BM_FlowHandLoop(benchmark::State& state)
{
    ContainerWorld* w = bench::readyWorld<ContainerWorld>(state, "no GL context, theme or container");
    if (!w)
        return;
    bench::ViewportScope viewport(VIEW, VIEW);
    SpriteBatch* batch = w->theme->getSpriteBatch();
    const Theme::Skin* panelSkin = w->container->currentSkin();
    const Theme::Skin* buttonSkin = static_cast<test::TestControl*>(w->container->getControl(0u))->currentSkin();
    const Rectangle& panel = w->container->getAbsoluteBounds();
    const Rectangle& content = w->container->contentBounds();
    const Rectangle& clip = w->container->getClip();
    const Theme::SideRegions& border = w->container->getBorder();
    const Theme::SideRegions& padding = w->container->getPadding();
    const Theme::SideRegions& margin = w->container->getControl(0u)->getMargin();
    const FlowLayout* flow = static_cast<FlowLayout*>(w->container->getLayout());
    const float rowWidth = panel.width - border.left - border.right - padding.left - padding.right;
    const std::vector<Control*>& children = w->container->getControls();
    unsigned int sprites = 0;
    bool checked = false;
    for (auto _ : state)
    {
        drawSkin(batch, panelSkin, panel, panelSkin->getColor(), w->form->getClip());
        sprites += 9;
        float x = 0.0f;
        float rowTop = 0.0f;
        float rowHeight = 0.0f;
        for (const Control* child : children)
        {
            const float width = child->getWidth();
            const float height = child->getHeight();
            x += margin.left;
            if (width + x >= rowWidth)
            {
                rowTop += rowHeight + float(flow->getVerticalSpacing());
                x = margin.left;
                rowHeight = 0.0f;
            }
            const Rectangle placed(content.x + x, content.y + rowTop + margin.top, width, height);
            if (!checked && placed != child->getAbsoluteBounds())
            {
                state.SkipWithError("the hand loop's rows differ from the flow layout's");
                return;
            }
            drawSkin(batch, buttonSkin, placed, buttonSkin->getColor(), clip);
            sprites += 9;
            x += width + margin.right + float(flow->getHorizontalSpacing());
            rowHeight = std::max(rowHeight, height + margin.top + margin.bottom);
        }
        checked = true;
        glFinish();
    }
    benchmark::DoNotOptimize(sprites);
    state.SetItemsProcessed(state.iterations() * CHILD_COUNT);
}
BENCHMARK(BM_FlowHandLoop)->Unit(benchmark::kMicrosecond);

}

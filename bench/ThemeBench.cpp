// Reading the engine's theme, res/ui/default.theme: Theme::create of the file,
// released every time so it is read again, beside the floor of reading the
// same file with the property reader and loading its atlas with mipmaps. Both
// run on an off-screen context of Mesa's software renderer.
//
// A sprite batch and the theme's font are held outside the loops, as a
// running game holds them: the shared sprite effect stays compiled and the
// font stays in the font cache, so neither side pays for them.

#include "core/FileSystem.h"
#include "core/Properties.h"
#include "graphics/Font.h"
#include "graphics/RenderState.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "ui/Theme.h"

#include "GLBenchWorld.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace gameplay;

namespace
{

// Spelled apart from the paths the UI worlds load: the theme and texture caches are keyed by
// the exact path, and those worlds hold their theme and atlas for the whole run, so a create
// would only find them there.
const char* const THEME = "res/ui/./default.theme";
const char* const ATLAS = "res/ui/./default.png";

struct ThemeWorld
{
    ThemeWorld()
    {
        if (!bench::startGL())
            return;
        Texture* texture = Texture::create(Texture::RGBA, 1, 1, nullptr);
        keeper.reset(SpriteBatch::create(texture));
        if (texture)
            texture->release();
        font = Font::create("res/Font.gpb");
    }

    ~ThemeWorld()
    {
        if (font)
            font->release();
    }

    bool ready() const { return keeper && font; }

    std::unique_ptr<SpriteBatch> keeper;
    Font* font = nullptr;
};

ThemeWorld& world()
{
    static ThemeWorld instance;
    bench::sharedGL();
    return instance;
}

void BM_ThemeCreate(benchmark::State& state)
{
    if (!world().ready())
    {
        state.SkipWithError("no GL context, sprite effect or font");
        return;
    }
    for (auto _ : state)
    {
        Theme* theme = Theme::create(THEME);
        if (!theme)
        {
            state.SkipWithError("res/ui/default.theme did not load");
            return;
        }
        theme->release();
    }
}
BENCHMARK(BM_ThemeCreate)->Unit(benchmark::kMicrosecond);

void BM_ThemePropertiesAndAtlas(benchmark::State& state)
{
    if (!world().ready())
    {
        state.SkipWithError("no GL context, sprite effect or font");
        return;
    }
    for (auto _ : state)
    {
        std::unique_ptr<Properties> properties(Properties::create(THEME));
        Texture* texture = Texture::create(ATLAS, true);
        if (!properties || !texture)
        {
            state.SkipWithError("res/ui/default.theme or its atlas did not load");
            return;
        }
        benchmark::DoNotOptimize(properties.get());
        texture->release();
    }
}
BENCHMARK(BM_ThemePropertiesAndAtlas)->Unit(benchmark::kMicrosecond);

}

// The racing game's frame time: the real game on the build's resources,
// replayed from a recorded key script on the platform's fixed 50 ms clock,
// drawn at 1280x720 by Mesa's llvmpipe on the calling thread (one core). For
// each frame of the first race, from the first frame after the level loaded
// to the last frame before its end screen, three times are taken:
//
//   update  the frame up to the game's render: controllers, physics, the game's update
//   render  the game's render, up to the return of its last GL call (no glFinish)
//   frame   the whole frame, glFinish included
//
// and reported as medians and 99th percentiles in microseconds. One
// iteration replays the whole race; --benchmark_repetitions replays it again.

#include "MainGame.h"
#include "app/Game.h"
#include "app/Platform.h"
#include "app/TestHooks.h"
#include "app/ViewInput.h"
#include "core/FileSystem.h"
#include "graphics/gl.h"

#include "GLContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using gameplay::Game;
using gameplay::Platform;

namespace
{

using Clock = std::chrono::steady_clock;

const unsigned int WIDTH = 1280;
const unsigned int HEIGHT = 720;
const double FRAME_MS = 50.0;
// A script that never reaches the finish still ends: 150 s of game time.
const unsigned int MAX_FRAMES = 3000;

double microseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// Nearest rank: the smallest sample with at least fraction of the samples at or below it.
double percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[std::min(samples.size(), std::max<size_t>(rank, 1)) - 1];
}

// The game with its render timed: the frame's start is taken by the caller,
// so the span up to render is everything Game::frame does before it.
class TimedGame : public MainGame
{
public:
    Clock::time_point renderStart;
    Clock::time_point renderEnd;

protected:
    void render(float elapsedTime) override
    {
        renderStart = Clock::now();
        MainGame::render(elapsedTime);
        renderEnd = Clock::now();
    }
};

std::vector<int> exitStatuses;

void recordExit(int status)
{
    exitStatuses.push_back(status);
}

struct FrameTimes
{
    std::vector<double> update;
    std::vector<double> render;
    std::vector<double> frame;
    bool finished = false;
};

// Runs the game frame by frame as the platform's view does with the test
// hooks on: before frame n the clock moves to n steps past its start and the
// script's events for n go through the view's input translation.
void replay(const gameplay::TestHooks& hooks, TimedGame& game, FrameTimes& times)
{
    gameplay::ViewInput input(nullptr, nullptr);
    for (unsigned int frame = 1; frame <= MAX_FRAMES && exitStatuses.empty(); ++frame)
    {
        for (const auto& event : hooks.beginFrame(frame, static_cast<int>(HEIGHT)))
            input.handleEvent(event);
        const bool racing = game.getScreenKind() == MainGame::SCREEN_LEVEL;

        const Clock::time_point start = Clock::now();
        game.frame();
        glFinish();
        const Clock::time_point end = Clock::now();

        if (!racing)
            continue;
        if (game.getScreenKind() != MainGame::SCREEN_LEVEL)
        {
            times.finished = true;
            return;
        }
        times.update.push_back(microseconds(start, game.renderStart));
        times.render.push_back(microseconds(game.renderStart, game.renderEnd));
        times.frame.push_back(microseconds(start, end));
    }
}

void BM_RaceFrameTime(benchmark::State& state)
{
    if (Game::getInstance())
    {
        state.SkipWithError("another benchmark's game holds the process: run this one alone");
        return;
    }
    // llvmpipe draws on the calling thread: the frame's cost on one core.
    setenv("LP_NUM_THREADS", "0", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);

    gameplay::TestHooks hooks;
    hooks.fixedFrameMs = FRAME_MS;
    if (!hooks.inputScript.load(GAMEPLAY_BENCH_RACE_SCRIPT))
    {
        state.SkipWithError("the key script did not load");
        return;
    }

    FrameTimes times;
    std::string renderer;
    for (auto _ : state)
    {
        gameplay::test::GLContext gl(WIDTH, HEIGHT);
        if (!gl.isValid())
        {
            state.SkipWithError(gl.error().c_str());
            return;
        }
        renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        gameplay::FileSystem::setResourcePath(GAMEPLAY_BENCH_RESOURCE_DIR);
        Platform::setDisplaySize(WIDTH, HEIGHT);
        exitStatuses.clear();
        Platform::setExitFunctionForTesting(&recordExit);
        hooks.installClock();
        {
            TimedGame game;
            if (game.run() == 0)
                replay(hooks, game, times);
            if (game.getState() != Game::UNINITIALIZED)
                Platform::shutdownInternal();
        }
        Platform::setClockForTesting(nullptr);
        Platform::setExitFunctionForTesting(nullptr);
    }
    if (!exitStatuses.empty())
    {
        state.SkipWithError("the game asked to exit during the replay");
        return;
    }
    if (times.frame.empty())
    {
        state.SkipWithError("the race never showed: no frames timed");
        return;
    }

    state.counters["update_med_us"] = percentile(times.update, 0.5);
    state.counters["update_p99_us"] = percentile(times.update, 0.99);
    state.counters["render_med_us"] = percentile(times.render, 0.5);
    state.counters["render_p99_us"] = percentile(times.render, 0.99);
    state.counters["frame_med_us"] = percentile(times.frame, 0.5);
    state.counters["frame_p99_us"] = percentile(times.frame, 0.99);
    state.counters["race_frames"] = static_cast<double>(times.frame.size());
    state.SetLabel(renderer + ", LP_NUM_THREADS=0 (one core), " + std::to_string(WIDTH) + "x" +
                   std::to_string(HEIGHT) + ", " + (times.finished ? "race finished" : "frame cap reached"));
}
// One replay per run: the race is the unit, its frames are the samples.
BENCHMARK(BM_RaceFrameTime)->Iterations(1)->Unit(benchmark::kMillisecond);

}

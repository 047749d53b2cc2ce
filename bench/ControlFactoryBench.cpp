// 1,000 controls made from the namespaces of one description through
// ControlFactory::createControl (the type name upper-cased and looked up in
// the factory's table), beside the same namespaces handed to each type's own
// create(style, properties) chosen before the loop. Every control is released
// at once; the difference is the factory's lookup.
//
// The description is parsed once outside both loops; the controls read their
// keys from it, take the engine theme's styles and load their fonts from the
// cache, so most of the time is the controls' own initialisation, the same on
// both sides.

#include "core/MemoryStream.h"
#include "core/Properties.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ControlFactory.h"
#include "ui/ImageControl.h"
#include "ui/JoystickControl.h"
#include "ui/Label.h"
#include "ui/RadioButton.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"
#include "ui/Theme.h"

#include "BenchGame.h"
#include "GLBenchWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace gameplay;

namespace
{

const unsigned int CONTROL_COUNT = 1000;

typedef Control* (*Creator)(Theme::Style*, Properties*);

template <class T>
Control* direct(Theme::Style* style, Properties* properties)
{
    return T::create(style, properties);
}

struct Kind
{
    const char* name;
    const char* body;
    Creator create;
};

// Spelled as form files spell them; each with the keys its type reads.
const Kind KINDS[] = {
    {"label", "text = Lap time\nsize = 120, 24", &direct<Label>},
    {"button", "text = Start\nsize = 120, 32\nmapping = A", &direct<Button>},
    {"checkBox", "text = Sound\nchecked = true", &direct<CheckBox>},
    {"radioButton", "text = Easy\ngroup = level", &direct<RadioButton>},
    {"slider", "min = 0\nmax = 100\nstep = 5\nvalue = 50\nvalueTextVisible = true", &direct<Slider>},
    {"textBox", "text = Driver\ninputMode = TEXT", &direct<TextBox>},
    {"joystick", "radius = 32\nrelative = true\nindex = 1", &direct<JoystickControl>},
    {"image", "path = res/ui/default.png\nsrcRegion = 0, 0, 32, 32", &direct<ImageControl>},
};

struct FactoryWorld
{
    FactoryWorld()
    {
        if (!bench::startGL())
            return;
        bench::headlessGame();
        theme = Theme::create("res/ui/default.theme");
        if (!theme)
            return;
        std::string text;
        const size_t kinds = sizeof(KINDS) / sizeof(KINDS[0]);
        for (unsigned int i = 0; i < CONTROL_COUNT; ++i)
        {
            const Kind& kind = KINDS[i % kinds];
            text += std::string(kind.name) + " c" + std::to_string(i) + "\n{\n" + kind.body + "\n}\n";
            creators.push_back(kind.create);
        }
        std::unique_ptr<MemoryStream> stream(MemoryStream::create(text.data(), text.size()));
        root.reset(Properties::createFromStream(stream.get()));
        if (!root)
            return;
        for (Properties* ns = root->getNextNamespace(); ns; ns = root->getNextNamespace())
            namespaces.push_back(ns);
        style = theme->getStyle("Label");
        made.reserve(CONTROL_COUNT);
    }

    ~FactoryWorld()
    {
        root.reset();
        if (theme)
            theme->release();
    }

    bool ready() const { return theme && namespaces.size() == CONTROL_COUNT; }

    void releaseAll()
    {
        for (Control* control : made)
        {
            if (control)
                control->release();
        }
        made.clear();
    }

    Theme* theme = nullptr;
    Theme::Style* style = nullptr;
    std::unique_ptr<Properties> root;
    std::vector<Properties*> namespaces;
    std::vector<Creator> creators;
    std::vector<Control*> made;
};

void BM_ControlFactoryCreate(benchmark::State& state)
{
    FactoryWorld* w = bench::readyWorld<FactoryWorld>(state, "no GL context, theme or description");
    if (!w)
        return;
    ControlFactory* factory = ControlFactory::getInstance();
    for (auto _ : state)
    {
        for (Properties* ns : w->namespaces)
            w->made.push_back(factory->createControl(ns->getNamespace(), w->style, ns));
        w->releaseAll();
    }
    state.SetItemsProcessed(state.iterations() * CONTROL_COUNT);
}
BENCHMARK(BM_ControlFactoryCreate)->Unit(benchmark::kMillisecond);

void BM_ControlDirectCreate(benchmark::State& state)
{
    FactoryWorld* w = bench::readyWorld<FactoryWorld>(state, "no GL context, theme or description");
    if (!w)
        return;
    for (auto _ : state)
    {
        for (size_t i = 0; i < w->namespaces.size(); ++i)
            w->made.push_back(w->creators[i](w->style, w->namespaces[i]));
        w->releaseAll();
    }
    state.SetItemsProcessed(state.iterations() * CONTROL_COUNT);
}
BENCHMARK(BM_ControlDirectCreate)->Unit(benchmark::kMillisecond);

}

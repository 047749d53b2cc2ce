// Programs the typed random caller writes (tests/caller), their choices
// taken from the input's bytes instead of a seed, run in a headless game on
// an off-screen context: the world, then calls of bound functions with
// arguments from its objects or edge values, script functions the engine
// calls back, frames, shutdowns and runs again. The fuzzer's coverage steers
// which calls, arguments and orders a program makes; an input that runs out
// ends its program.
#include "CallDescription.h"
#include "CallProgram.h"
#include "CallRunner.h"
#include "CallWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

// Lines after the world's: an input of two bytes a choice seldom reaches more.
constexpr size_t STEPS = 200;

// What every input shares: the description and the runner's context and files.
struct Caller
{
    Caller() : runner(SCRIPT_CALLER_RESOURCES)
    {
        std::string error;
        if (!description.readFile(SCRIPT_CALLER_DESCRIPTION, error) || !runner.error().empty())
            std::abort();
    }

    gameplay::caller::CallDescription description;
    gameplay::caller::CallRunner runner;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Caller caller;
    gameplay::caller::ByteChoices choices(data, size);
    gameplay::caller::CallProgram program(caller.description, choices);
    caller.runner.run(program.write(gameplay::caller::CallWorld::standard(), STEPS));
    return 0;
}

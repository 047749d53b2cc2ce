#include <cstdio>

// The racing game is not built yet; this stand-in keeps the build and the
// README's run command honest until it is.
int main()
{
    std::printf("racer: the game is not built yet; only the engine foundation exists.\n");
    return 0;
}

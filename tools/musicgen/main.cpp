// The music generator: renders one of the game's songs with the synthesiser
// and writes it as an Ogg Vorbis loop.
//
//     musicgen menu res/MenuSong.ogg
//     musicgen level res/LevelSong.ogg
#include "OggWriter.h"
#include "Song.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "menu") != 0 && std::strcmp(argv[1], "level") != 0))
    {
        std::fprintf(stderr, "usage: musicgen menu|level output.ogg\n");
        return 2;
    }
    const unsigned int SAMPLE_RATE = 44100;
    const musicgen::Song song = std::strcmp(argv[1], "menu") == 0 ? musicgen::menuSong() : musicgen::levelSong();
    const musicgen::Synth loop = musicgen::render(song, SAMPLE_RATE);
    return musicgen::OggWriter::write(argv[2], SAMPLE_RATE, loop.left(), loop.right(), 0.4f) ? 0 : 1;
}

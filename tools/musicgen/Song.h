#ifndef MUSICGEN_SONG_H_
#define MUSICGEN_SONG_H_

#include "Synth.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace musicgen
{

/**
 * A looping piece in 4/4 on a grid of sixteen steps a bar: a chord for each
 * bar (cycled), a bass line on the chords' roots, a drum pattern, a pad and a
 * lead that picks chord tones with a fixed-seed generator.
 *
 * Patterns are sixteen characters, one per step: '.' is a rest; in the bass
 * line 'x' plays the chord's root, 'o' the root an octave up and 'f' its
 * fifth; in the drum lines any other character is a hit.
 */
struct Song
{
    std::string name;
    unsigned int samplesPerStep;
    int bars;
    /** MIDI note of the key's root in the bass octave. */
    int root;
    /** Semitones from the root, lowest first; the first is the chord's root. */
    std::vector<std::array<int, 3>> chords;
    std::string bassLine;
    std::string kicks;
    std::string snares;
    std::string hats;
    /** Chance of a lead note on each step, 0 to 1. */
    double leadDensity;
    float padGain;
    std::uint32_t seed;
};

/** The title screen's song: slow, in A minor. */
Song menuSong();

/** The race's song: fast, in E minor, four to the floor. */
Song levelSong();

/** Renders the song's loop: bars × 16 × samplesPerStep samples, normalised. */
Synth render(const Song& song, unsigned int sampleRate);

}

#endif

/*
 * Holds two songs as data and renders either one into a stereo loop. Rendering walks the bars and
 * their sixteen steps, looks up the chord and the patterns, and adds each sound to one Synth at
 * its sample position. The level is set once everything is mixed.
 */
#include "Song.h"

#include <cmath>

namespace musicgen
{

namespace
{

const int STEPS_PER_BAR = 16;

double frequencyOf(int midiNote)
{
    // Note 69 is 440 Hz and 12 notes double or halve it: note 45 gives 110 Hz.
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

bool hit(const std::string& pattern, int step)
{
    // An empty pattern is silent, and one shorter than a bar repeats.
    return !pattern.empty() && pattern[static_cast<size_t>(step) % pattern.size()] != '.';
}

// A small deterministic generator for the lead's choices.
class Dice
{
public:
    explicit Dice(std::uint32_t seed) : _state(seed ? seed : 1) {}

    double roll()
    {
        _state = _state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give 0 up to but not including 1; the low bits of such a
        // generator repeat after short periods.
        return (_state >> 8) / 16777216.0;
    }

    int pick(int count) { return static_cast<int>(roll() * count) % count; }

private:
    std::uint32_t _state;
};

}

Song menuSong()
{
    Song song;
    song.name = "menu";
    // 100 beats a minute at 44.1 kHz: 6615 samples a sixteenth; 12 bars are 28.8 s.
    song.samplesPerStep = 6615;
    song.bars = 12;
    song.root = 45;
    // Four chords go round three times in 12 bars, so the loop ends on a whole cycle.
    song.chords = {{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}};
    song.bassLine = "x.......x...o...";
    song.kicks = "x.........x.....";
    song.snares = "....x.......x...";
    song.hats = "..x...x...x...x.";
    song.leadDensity = 0.3;
    song.padGain = 0.22f;
    song.seed = 0x4b4f5256;
    return song;
}

Song levelSong()
{
    Song song;
    song.name = "level";
    // 140 beats a minute: 4725 samples a sixteenth; 16 bars are 27.4 s.
    song.samplesPerStep = 4725;
    song.bars = 16;
    song.root = 40;
    song.chords = {{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}};
    song.bassLine = "x.x.o.x.x.f.o.x.";
    song.kicks = "x...x...x...x...";
    song.snares = "....x.......x..x";
    song.hats = "x.xxx.xxx.xxx.xx";
    song.leadDensity = 0.55;
    song.padGain = 0.12f;
    song.seed = 0x56524f4d;
    return song;
}

Synth render(const Song& song, unsigned int sampleRate)
{
    const size_t step = song.samplesPerStep;
    const size_t steps = static_cast<size_t>(song.bars) * STEPS_PER_BAR;
    Synth synth(sampleRate, steps * step, song.seed);
    Dice dice(song.seed);

    for (int bar = 0; bar < song.bars; ++bar)
    {
        const std::array<int, 3>& chord = song.chords[static_cast<size_t>(bar) % song.chords.size()];
        const size_t barStart = static_cast<size_t>(bar) * STEPS_PER_BAR * step;

        // The pad sounds an octave above the bass root. Its release overlaps the next bar, and the
        // last bar's wraps round to the first.
        for (int tone : chord)
            synth.pad(barStart, STEPS_PER_BAR * step, frequencyOf(song.root + 12 + tone), song.padGain);

        for (int s = 0; s < STEPS_PER_BAR; ++s)
        {
            const size_t at = barStart + static_cast<size_t>(s) * step;
            const char bass = song.bassLine[static_cast<size_t>(s) % song.bassLine.size()];
            if (bass != '.')
            {
                // In the menu song's second bar the chord's root is 45 - 4 = 41, so 'o' plays 53
                // and 'f' plays 48.
                const int note = song.root + chord[0] + (bass == 'o' ? 12 : bass == 'f' ? 7 : 0);
                synth.bass(at, step * 2 - step / 4, frequencyOf(note), 0.5f, 0.0f);
            }
            if (hit(song.kicks, s))
                synth.kick(at, 0.9f);
            if (hit(song.snares, s))
                synth.snare(at, 0.45f, -0.15f);
            if (hit(song.hats, s))
                synth.hat(at, s % 2 ? 0.12f : 0.2f, 0.45f);
            // Each step takes one roll and a note takes two more draws, so a new density also
            // shifts the choices that follow.
            if (dice.roll() < song.leadDensity)
            {
                const int note = song.root + 24 + chord[static_cast<size_t>(dice.pick(3))] + 12 * dice.pick(2);
                synth.lead(at, step - step / 5, frequencyOf(note), 0.16f, s % 4 < 2 ? -0.35f : 0.35f);
            }
        }
    }
    synth.normalize(0.8f);
    return synth;
}

}

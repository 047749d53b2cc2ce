#ifndef MUSICGEN_SYNTH_H_
#define MUSICGEN_SYNTH_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace musicgen
{

/**
 * A small synthesiser that renders notes and drum hits into a stereo loop.
 *
 * The loop is circular: a sound that runs past its end continues at its
 * start, so the last sample leads into the first as smoothly as any two
 * neighbours, and the loop joins without a click. Times are in samples from
 * the loop's start; pan goes from -1 (left) to 1 (right) at equal power.
 * Noise comes from a fixed-seed generator: the same calls give the same loop.
 */
class Synth
{
public:
    Synth(unsigned int sampleRate, size_t loopLength, std::uint32_t seed);

    unsigned int sampleRate() const { return _sampleRate; }
    size_t loopLength() const { return _left.size(); }
    const std::vector<float>& left() const { return _left; }
    const std::vector<float>& right() const { return _right; }

    /** A sawtooth bass note held for gate samples, its low-pass closing from bright to dull. */
    void bass(size_t start, size_t gate, double frequency, float gain, float pan);

    /** A soft pad note: two slightly detuned sawtooths spread left and right, slow to rise and fall. */
    void pad(size_t start, size_t gate, double frequency, float gain);

    /** A short square-wave lead note. */
    void lead(size_t start, size_t gate, double frequency, float gain, float pan);

    /** A kick drum: a sine falling in pitch. */
    void kick(size_t start, float gain);

    /** A snare drum: bright noise over a short low tone. */
    void snare(size_t start, float gain, float pan);

    /** A closed hi-hat: a very short burst of high noise. */
    void hat(size_t start, float gain, float pan);

    /** Scales the loop so its loudest sample has the magnitude peak; nothing for a silent loop. */
    void normalize(float peak);

private:
    // Adds a mono sound at start, wrapping past the end, panned at equal power.
    void mix(size_t start, const std::vector<float>& sound, float pan);
    size_t seconds(double s) const;
    float noise();
    // High-passed noise decaying with the time constant decay, faded in and out over a few ms.
    std::vector<float> noiseBurst(double seconds, double lowCut, double decay);

    unsigned int _sampleRate;
    std::vector<float> _left;
    std::vector<float> _right;
    std::uint32_t _noiseState;
};

}

#endif

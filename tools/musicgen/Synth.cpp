/*
 * Renders each note or hit into a mono buffer of its own, then adds that to the stereo loop with
 * wrap-around. Bass, pad and lead share a chain: a phase from 0 to 1 drives an oscillator with
 * softened edges, a one-pole low-pass darkens it and an envelope shapes it. Snare and hat draw on
 * one noise state, so the order of their calls affects how they sound. Normalising belongs after
 * the last sound, since it scales only what has been mixed by then.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace musicgen
{

namespace
{

const double PI = 3.14159265358979323846;

// Smooths the step of a naive oscillator at phase 0 (polynomial band-limited step).
double polyBlep(double t, double dt)
{
    // t is the phase and dt its advance per sample. The correction is -1 just after the wrap and
    // fades to 0 at dt; before the wrap it climbs from 0 at 1 - dt towards 1.
    if (t < dt)
    {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt)
    {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double saw(double phase, double dt)
{
    // The naive saw drops from 1 to -1 at the wrap; the correction brings both sides of the drop
    // to 0.
    return 2.0 * phase - 1.0 - polyBlep(phase, dt);
}

double square(double phase, double dt)
{
    double value = phase < 0.5 ? 1.0 : -1.0;
    value += polyBlep(phase, dt);
    // The falling edge lies at phase 0.5, so the phase is shifted by half a cycle to bring that
    // edge to 0.
    value -= polyBlep(std::fmod(phase + 0.5, 1.0), dt);
    return value;
}

// One-pole low-pass: the coefficient for a cut-off frequency.
double lowPassCoefficient(double cutoff, unsigned int sampleRate)
{
    // Used as low += k * (input - low); 1100 Hz at a rate of 44100 gives about 0.145.
    return 1.0 - std::exp(-2.0 * PI * cutoff / sampleRate);
}

// Attack, then full level until the gate closes, then a linear release; every edge is a ramp.
double envelope(size_t i, size_t attack, size_t gate, size_t release)
{
    const double level = i < attack ? static_cast<double>(i) / attack : 1.0;
    if (i < gate)
        return level;
    // A gate that closes during the attack releases from the level reached: gate 50 with attack
    // 100 starts falling from 0.5, without a jump. Zero attack or release never reaches its
    // division.
    const double held = gate < attack ? static_cast<double>(gate) / attack : 1.0;
    return i >= gate + release ? 0.0 : held * (1.0 - static_cast<double>(i - gate) / release);
}

}

// A seed of 0 becomes 1, because xorshift would stay at 0 for good.
Synth::Synth(unsigned int sampleRate, size_t loopLength, std::uint32_t seed)
    : _sampleRate(sampleRate), _left(loopLength, 0.0f), _right(loopLength, 0.0f), _noiseState(seed ? seed : 1)
{
}

size_t Synth::seconds(double s) const
{
    return static_cast<size_t>(s * _sampleRate);
}

float Synth::noise()
{
    // xorshift32
    _noiseState ^= _noiseState << 13;
    _noiseState ^= _noiseState >> 17;
    _noiseState ^= _noiseState << 5;
    return static_cast<float>(_noiseState / 2147483648.0 - 1.0);
}

void Synth::mix(size_t start, const std::vector<float>& sound, float pan)
{
    const size_t length = _left.size();
    // An empty loop would make the modulo below divide by zero.
    if (length == 0)
        return;
    // Pan -1 to 1 maps to 0 to a quarter turn, where the squares of cosine and sine sum to 1; the
    // centre gives both sides about 0.707.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * PI / 4.0;
    const float leftGain = static_cast<float>(std::cos(angle));
    const float rightGain = static_cast<float>(std::sin(angle));
    size_t at = start % length;
    for (float sample : sound)
    {
        _left[at] += sample * leftGain;
        _right[at] += sample * rightGain;
        // A sound longer than the loop goes round again and adds to itself.
        if (++at == length)
            at = 0;
    }
}

void Synth::bass(size_t start, size_t gate, double frequency, float gain, float pan)
{
    const size_t attack = seconds(0.004);
    const size_t release = seconds(0.05);
    // The note outlasts its gate by the release, so it overlaps whatever starts when the gate
    // closes.
    std::vector<float> sound(gate + release);
    const double dt = frequency / _sampleRate;
    double phase = 0.0;
    double filtered = 0.0;
    for (size_t i = 0; i < sound.size(); ++i)
    {
        const double t = static_cast<double>(i) / _sampleRate;
        // Falls from 1650 Hz towards 250 Hz and is at about 765 Hz after 80 ms, so the coefficient
        // is worked out anew for each sample.
        const double cutoff = 250.0 + 1400.0 * std::exp(-t / 0.08);
        filtered += lowPassCoefficient(cutoff, _sampleRate) * (saw(phase, dt) - filtered);
        sound[i] = static_cast<float>(gain * filtered * envelope(i, attack, gate, release));
        // The oscillators' edge correction relies on a phase below 1.
        phase = std::fmod(phase + dt, 1.0);
    }
    mix(start, sound, pan);
}

void Synth::pad(size_t start, size_t gate, double frequency, float gain)
{
    const size_t attack = seconds(0.35);
    const size_t release = seconds(0.9);
    const double k = lowPassCoefficient(1100.0, _sampleRate);
    // Detuned by seven cents either way: the beating between the sides makes the width.
    for (const double cents : {-7.0, 7.0})
    {
        std::vector<float> sound(gate + release);
        // Seven cents is a factor of about 1.004: 440 Hz becomes roughly 438.2 and 441.8.
        const double dt = frequency * std::pow(2.0, cents / 1200.0) / _sampleRate;
        // Different starting phases keep the two sides from beginding in step.
        double phase = cents < 0 ? 0.0 : 0.37;
        double filtered = 0.0;
        for (size_t i = 0; i < sound.size(); ++i)
        {
            filtered += k * (saw(phase, dt) - filtered);
            sound[i] = static_cast<float>(gain * filtered * envelope(i, attack, gate, release));
            phase = std::fmod(phase + dt, 1.0);
        }
        mix(start, sound, cents < 0 ? -0.7f : 0.7f);
    }
}

void Synth::lead(size_t start, size_t gate, double frequency, float gain, float pan)
{
    const size_t attack = seconds(0.005);
    const size_t release = seconds(0.12);
    std::vector<float> sound(gate + release);
    const double dt = frequency / _sampleRate;
    const double k = lowPassCoefficient(2800.0, _sampleRate);
    double phase = 0.0;
    double filtered = 0.0;
    for (size_t i = 0; i < sound.size(); ++i)
    {
        filtered += k * (square(phase, dt) - filtered);
        sound[i] = static_cast<float>(gain * filtered * envelope(i, attack, gate, release));
        phase = std::fmod(phase + dt, 1.0);
    }
    mix(start, sound, pan);
}

void Synth::kick(size_t start, float gain)
{
    std::vector<float> sound(seconds(0.45));
    double phase = 0.0;
    for (size_t i = 0; i < sound.size(); ++i)
    {
        const double t = static_cast<double>(i) / _sampleRate;
        // The pitch drops from 140 Hz towards 45 Hz.
        const double frequency = 45.0 + 95.0 * std::exp(-t / 0.035);
        // Fades out over the last 20 ms so the hit ends at silence.
        const double tail = std::min(1.0, (0.45 - t) / 0.02);
        sound[i] = static_cast<float>(gain * std::sin(2.0 * PI * phase) * std::exp(-t / 0.16) * tail);
        // The phase is summed step by step because the frequency changes; multiplying the current
        // frequency by t would give a different pitch.
        phase += frequency / _sampleRate;
    }
    mix(start, sound, 0.0f);
}

std::vector<float> Synth::noiseBurst(double seconds, double lowCut, double decay)
{
    // The parameter hides the method of the same name, hence this->.
    std::vector<float> sound(this->seconds(seconds));
    const double k = lowPassCoefficient(lowCut, _sampleRate);
    const size_t attack = this->seconds(0.001);
    const size_t release = this->seconds(0.01);
    double low = 0.0;
    for (size_t i = 0; i < sound.size(); ++i)
    {
        const double t = static_cast<double>(i) / _sampleRate;
        const double n = noise();
        // What the low-pass lets through is taken away: only the highs are left.
        low += k * (n - low);
        // The gate closes one release before the end, so the burst reaches silence as its buffer
        // runs out.
        sound[i] = static_cast<float>((n - low) * std::exp(-t / decay) *
                                      envelope(i, attack, sound.size() - release, release));
    }
    return sound;
}

void Synth::snare(size_t start, float gain, float pan)
{
    std::vector<float> sound = noiseBurst(0.3, 1800.0, 0.08);
    for (size_t i = 0; i < sound.size(); ++i)
    {
        const double t = static_cast<double>(i) / _sampleRate;
        const double tone = 0.5 * std::sin(2.0 * PI * 190.0 * t) * std::exp(-t / 0.05);
        // The noise arrives already faded, so only the tone needs a ramp over the last 10 ms.
        sound[i] = static_cast<float>(gain * (sound[i] + tone * std::min(1.0, (0.3 - t) / 0.01)));
    }
    mix(start, sound, pan);
}

void Synth::hat(size_t start, float gain, float pan)
{
    std::vector<float> sound = noiseBurst(0.09, 6500.0, 0.025);
    for (float& sample : sound)
        sample *= gain;
    mix(start, sound, pan);
}

void Synth::normalize(float peak)
{
    float loudest = 0.0f;
    // The peak is taken over both channels and one scale serves both, which keeps the stereo
    // balance; a loudest sample of 1.6 with peak 0.8 halves everything.
    for (const std::vector<float>* channel : {&_left, &_right})
        for (float sample : *channel)
            loudest = std::max(loudest, std::fabs(sample));
    if (loudest == 0.0f)
        return;
    const float scale = peak / loudest;
    for (std::vector<float>* channel : {&_left, &_right})
        for (float& sample : *channel)
            sample *= scale;
}

}

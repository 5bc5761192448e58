// The few building blocks the effects are made of: oscillators with a running
// phase, seeded noise, envelopes, a resonant filter and a short echo.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "assets/sounds/wave_file.h"

namespace snd {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kDt = 1.0f / kRate;

inline size_t frameCount(float seconds) { return size_t(seconds * kRate + 0.5f); }

// The same seed gives the same file on every build.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
    float next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(int32_t(state)) / 2147483648.0f;
    }
};

// A value drifting smoothly between random points, rate points a second: -1..1.
struct Wander {
    Noise noise;
    float rate, t = 0, from = 0, to;
    Wander(uint32_t seed, float pointsPerSecond) : noise(seed), rate(pointsPerSecond), to(noise.next()) {}
    float next() {
        t += rate * kDt;
        if (t >= 1) {
            t -= 1;
            from = to;
            to = noise.next();
        }
        return from + (to - from) * (0.5f - 0.5f * std::cos(float(M_PI) * t));
    }
};

// A phase accumulator: step with the current frequency, read any waveform.
struct Phase {
    float p = 0;  // 0..1
    float step(float hz) {
        p += hz * kDt;
        p -= std::floor(p);
        return p;
    }
    float sine(float hz) { return std::sin(kTwoPi * step(hz)); }
    // Sawtooth and pulse with a polynomial correction at each edge, so that
    // high notes do not alias.
    float saw(float hz) {
        const float dt = hz * kDt;
        const float t = step(hz);
        return 2 * t - 1 - blep(t, dt);
    }
    float pulse(float hz, float width) {
        const float dt = hz * kDt;
        const float t = step(hz);
        float u = t + 1 - width;
        u -= std::floor(u);
        return (t < width ? 1.0f : -1.0f) + blep(t, dt) - blep(u, dt) - (2 * width - 1);
    }
    static float blep(float t, float dt) {
        if (t < dt) {
            const float x = t / dt;
            return x + x - x * x - 1;
        }
        if (t > 1 - dt) {
            const float x = (t - 1) / dt;
            return x * x + x + x + 1;
        }
        return 0;
    }
};

// A Chamberlin state-variable filter: low-pass and band-pass from one state.
struct Filter {
    float low = 0, band = 0;
    void run(float in, float hz, float q) {
        const float f = 2 * std::sin(float(M_PI) * std::fmin(hz, kRate / 6.5f) * kDt);
        const float damp = 1 / q;
        low += f * band;
        const float high = in - low - damp * band;
        band += f * high;
    }
    float lowpass(float in, float hz, float q = 0.707f) {
        run(in, hz, q);
        return low;
    }
    float bandpass(float in, float hz, float q) {
        run(in, hz, q);
        return band;
    }
    float highpass(float in, float hz, float q = 0.707f) {
        run(in, hz, q);
        return in - low - band / q;
    }
};

// Attack then exponential decay with time constant tau.
inline float hitEnvelope(float t, float attack, float tau) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

// 0 before start, a linear rise over attack, a hold, then an exponential release.
inline float noteEnvelope(float t, float attack, float length, float release) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    if (t < length) return 1;
    return std::exp(-(t - length) / release);
}

inline float noteHz(int semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

// A few feedback delays mixed back in: a small room around dry sounds.
inline void addEcho(std::vector<float>& x, float delaySeconds, float feedback, float mix) {
    const size_t d = frameCount(delaySeconds);
    std::vector<float> wet(x.size(), 0);
    for (size_t i = d; i < x.size(); ++i) wet[i] = (x[i - d] + wet[i - d]) * feedback;
    for (size_t i = 0; i < x.size(); ++i) x[i] += wet[i] * mix;
}

inline void addRoom(std::vector<float>& x, float mix, float decay) {
    static const float delays[] = {0.0297f, 0.0371f, 0.0411f, 0.0437f};
    std::vector<float> wet(x.size(), 0);
    for (float delaySeconds : delays) {
        const size_t d = frameCount(delaySeconds);
        std::vector<float> comb(x.size(), 0);
        const float g = std::pow(0.001f, delaySeconds / decay);
        float damp = 0;
        for (size_t i = d; i < x.size(); ++i) {
            damp += 0.45f * (comb[i - d] - damp);
            comb[i] = x[i - d] + damp * g;
        }
        for (size_t i = 0; i < x.size(); ++i) wet[i] += comb[i] * 0.25f;
    }
    for (size_t i = 0; i < x.size(); ++i) x[i] += wet[i] * mix;
}

// Soft saturation for grit without hard clipping.
inline float saturate(float x) { return std::tanh(x); }

}  // namespace snd

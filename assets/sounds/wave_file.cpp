#include "assets/sounds/wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace snd {
namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// A gentle high-pass well below anything audible takes out the slow drift
// that asymmetric envelopes leave.
void removeDc(std::vector<float>& x) {
    const float a = std::exp(-2.0f * float(M_PI) * 12.0f / kRate);
    float prevIn = 0, prevOut = 0;
    for (float& s : x) {
        const float out = a * (prevOut + s - prevIn);
        prevIn = s;
        prevOut = out;
        s = out;
    }
}

// Raised-cosine ramps so that neither end clicks.
float fadeGain(size_t i, size_t n) {
    const size_t in = kRate * 4 / 1000, out = kRate * 8 / 1000;
    float g = 1;
    if (i < in) g *= 0.5f - 0.5f * std::cos(float(M_PI) * float(i) / float(in));
    if (i + out >= n) g *= 0.5f - 0.5f * std::cos(float(M_PI) * float(n - 1 - i) / float(out));
    return g;
}

}  // namespace

bool writeWave(const std::string& path, Signal signal, float peakDb) {
    std::vector<std::vector<float>*> channels{&signal.left};
    if (signal.stereo) channels.push_back(&signal.right);
    const size_t frames = signal.left.size();
    float peak = 1e-9f;
    for (auto* c : channels) {
        c->resize(frames);
        removeDc(*c);
        // What offset is left goes out in proportion to the ramps, so that the
        // ends stay exactly at zero.
        double mean = 0, weight = 0;
        for (size_t i = 0; i < frames; ++i) {
            (*c)[i] *= fadeGain(i, frames);
            mean += (*c)[i];
            weight += fadeGain(i, frames);
        }
        for (size_t i = 0; i < frames; ++i) {
            (*c)[i] -= float(mean / weight) * fadeGain(i, frames);
            peak = std::max(peak, std::fabs((*c)[i]));
        }
    }
    // One step of headroom for the dither keeps the stated peak a true ceiling.
    const float scale = (std::pow(10.0f, peakDb / 20.0f) * 128.0f - 1.0f) / peak;

    uint32_t seed = 0x5EED1234u;
    auto uniform = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    // Dither follows the signal down: where the sound has died away the file
    // holds true silence instead of a steady hiss.
    std::vector<uint8_t> samples;
    samples.reserve(frames * channels.size());
    const float release = std::exp(-1.0f / (0.15f * kRate));
    float level = 0;
    for (size_t i = 0; i < frames; ++i) {
        float loudest = 0;
        for (auto* c : channels) loudest = std::max(loudest, std::fabs((*c)[i] * scale));
        level = std::max(loudest, level * release);
        const float amount = std::min(1.0f, level / 4.0f) * fadeGain(i, frames);
        for (auto* c : channels) {
            const float dither = (uniform() - uniform()) * amount;
            const long q = std::lround((*c)[i] * scale + dither);
            samples.push_back(uint8_t(std::clamp(q, -128L, 127L) + 128));
        }
    }

    const uint16_t channelCount = uint16_t(channels.size());
    std::vector<uint8_t> file;
    putTag(file, "RIFF");
    put32(file, uint32_t(4 + 8 + 16 + 8 + samples.size() + (samples.size() & 1)));
    putTag(file, "WAVE");
    putTag(file, "fmt ");
    put32(file, 16);
    put16(file, 1);
    put16(file, channelCount);
    put32(file, kRate);
    put32(file, kRate * channelCount);
    put16(file, channelCount);
    put16(file, 8);
    putTag(file, "data");
    put32(file, uint32_t(samples.size()));
    file.insert(file.end(), samples.begin(), samples.end());
    if (samples.size() & 1) file.push_back(0);

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace snd

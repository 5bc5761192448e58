// Turns a synthesized signal into the 8-bit PCM WAVE file the game embeds.
#pragma once

#include <string>
#include <vector>

namespace snd {

constexpr int kRate = 22050;

// One channel (mono) or two (left, right), samples in -1..1 at kRate.
struct Signal {
    std::vector<float> left, right;
    bool stereo = false;
};

// Removes DC, fades the ends, scales the peak to peakDb and writes RIFF PCM,
// 8 bits, kRate, with triangular dither. False when the file cannot be written.
bool writeWave(const std::string& path, Signal signal, float peakDb);

}  // namespace snd

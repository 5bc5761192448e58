// The fourteen effects. Each is built from its event: what the player should
// hear in the moment the game plays it.
#include "assets/sounds/effects.h"

#include <algorithm>

#include "assets/sounds/synth.h"

namespace snd {
namespace {

// Stereo effects are drawn twice with a slightly different side, so they are
// wide but stay the same sound when folded to mono.
template <typename Draw>
Signal stereo(float seconds, Draw draw) {
    Signal s;
    s.stereo = true;
    s.left.resize(frameCount(seconds));
    s.right.resize(frameCount(seconds));
    draw(s.left, 0);
    draw(s.right, 1);
    return s;
}

template <typename Draw>
Signal mono(float seconds, Draw draw) {
    Signal s;
    s.left.resize(frameCount(seconds));
    draw(s.left);
    return s;
}

// A quick downward chirp with a square-ish edge: the shot leaving the gun.
Signal shoot() {
    return stereo(0.47f, [](std::vector<float>& x, int side) {
        Phase a, b;
        Filter tone;
        const float detune = side ? 1.012f : 0.988f;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float hz = (260 + 2100 * std::exp(-t / 0.045f)) * detune;
            const float body = a.saw(hz) * 0.6f + b.sine(hz * 0.5f) * 0.5f;
            const float env = hitEnvelope(t, 0.002f, 0.085f);
            x[i] = tone.lowpass(body, 900 + 6000 * std::exp(-t / 0.06f)) * env;
        }
        addEcho(x, side ? 0.083f : 0.071f, 0.35f, 0.5f);
    });
}

// A thud of a shot on something that does not give, then a short, dulled whine
// of the ricochet.
Signal ricochet() {
    return stereo(0.37f, [](std::vector<float>& x, int side) {
        Noise noise(11 + side);
        Phase thud, whine;
        Filter dull, grit;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float knock = thud.sine(90 + 140 * std::exp(-t / 0.02f)) * hitEnvelope(t, 0.001f, 0.05f);
            const float dust = grit.lowpass(noise.next(), 1800) * hitEnvelope(t, 0.001f, 0.03f);
            const float rt = t - 0.03f;
            const float zing = rt > 0 ? whine.sine(2100 - 1200 * rt / 0.34f) * noteEnvelope(rt, 0.015f, 0.02f, 0.09f) : 0;
            x[i] = dull.lowpass(knock * 1.0f + dust * 0.6f + zing * 0.35f, 2600);
        }
        addRoom(x, 0.25f, 0.25f);
    });
}

// Inharmonic modes of a struck bar with a hard click: metal on metal.
Signal knock() {
    return stereo(0.37f, [](std::vector<float>& x, int side) {
        static const float ratio[] = {1.0f, 2.756f, 5.404f, 8.933f};
        static const float level[] = {1.0f, 0.6f, 0.35f, 0.2f};
        static const float tau[] = {0.11f, 0.06f, 0.035f, 0.02f};
        Phase modes[4];
        Noise noise(21 + side);
        Filter click;
        const float base = side ? 612 : 604;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            float y = 0;
            for (int m = 0; m < 4; ++m) y += modes[m].sine(base * ratio[m]) * level[m] * hitEnvelope(t, 0.0005f, tau[m]);
            y += click.highpass(noise.next(), 3000) * hitEnvelope(t, 0.0003f, 0.004f) * 0.8f;
            x[i] = saturate(y * 1.2f);
        }
        addRoom(x, 0.2f, 0.3f);
    });
}

// Rumbling noise whose brightness falls as the blast cools, over a low thump.
Signal explosionMid() {
    return stereo(0.81f, [](std::vector<float>& x, int side) {
        Noise noise(31 + side);
        Filter body, rumble;
        Phase thump;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float n = noise.next();
            const float bright = body.lowpass(n, 300 + 4000 * std::exp(-t / 0.12f), 0.9f);
            const float low = rumble.lowpass(n, 160, 1.2f) * 2.5f;
            const float boom = thump.sine(45 + 70 * std::exp(-t / 0.05f)) * hitEnvelope(t, 0.003f, 0.12f);
            x[i] = saturate((bright + low) * hitEnvelope(t, 0.004f, 0.22f) * 1.4f + boom * 0.8f);
        }
    });
}

// One hard crack followed by a spray of sparks: the carrier bursting open.
Signal explosionSharp() {
    return stereo(0.53f, [](std::vector<float>& x, int side) {
        Noise noise(41 + side), sparks(43 + side);
        Filter crack, spray, tail;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float n = noise.next();
            float y = crack.highpass(n, 1200) * hitEnvelope(t, 0.0005f, 0.018f) * 1.6f;
            y += tail.lowpass(n, 900 + 3000 * std::exp(-t / 0.05f)) * hitEnvelope(t, 0.002f, 0.12f) * 0.8f;
            const float s = sparks.next();
            const float crackle = std::fabs(s) > 0.985f - 0.05f * std::exp(-t / 0.1f) ? s : 0;
            y += spray.bandpass(crackle, 3500, 2.0f) * hitEnvelope(t, 0.01f, 0.1f) * 4.0f;
            x[i] = saturate(y);
        }
    });
}

// Gulps: resonant formants sliding up, chopped at a chewing rate, with bubbles.
Signal gobble() {
    return stereo(0.55f, [](std::vector<float>& x, int side) {
        Noise noise(51 + side);
        Filter mouth, throat;
        Phase chew, voice, bubble;
        float bubbleStart = side ? 0.03f : 0.0f;
        float bubbleHz = 300;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float c = chew.step(11.5f);
            const float gulp = std::pow(std::sin(float(M_PI) * c), 2.0f);
            const float formant = 350 + 900 * c;
            const float src = voice.saw(95 + 25 * c) * 0.6f + noise.next() * 0.4f;
            float y = mouth.bandpass(src, formant, 6) * 1.5f + throat.bandpass(src, formant * 2.4f, 8) * 0.7f;
            y *= gulp;
            if (t - bubbleStart > 0.06f) {
                bubbleStart = t;
                bubbleHz = 250 + 200 * std::fabs(noise.next());
            }
            const float bt = t - bubbleStart;
            y += bubble.sine(bubbleHz * (1 + 6 * bt)) * hitEnvelope(bt, 0.002f, 0.018f) * 0.6f;
            x[i] = y * noteEnvelope(t, 0.01f, 0.4f, 0.05f);
        }
    });
}

// A small bright bell: a high fundamental and two quick upper partials.
Signal ping() {
    return stereo(0.63f, [](std::vector<float>& x, int side) {
        Phase p1, p2, p3, shimmer;
        const float hz = side ? 1976 : 1972;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float trem = 1 + 0.08f * shimmer.sine(6.0f);
            x[i] = (p1.sine(hz) * hitEnvelope(t, 0.001f, 0.16f) + p2.sine(hz * 2.76f) * 0.4f * hitEnvelope(t, 0.001f, 0.05f) +
                    p3.sine(hz * 5.4f) * 0.2f * hitEnvelope(t, 0.0005f, 0.02f)) *
                   trem;
        }
        addEcho(x, side ? 0.11f : 0.13f, 0.3f, 0.4f);
    });
}

// An upward glide climbing in steps with a fast warble: energy being gained.
Signal goingUp() {
    return stereo(2.26f, [](std::vector<float>& x, int side) {
        Phase osc, sub, warble;
        Filter tone;
        const float detune = side ? 1.006f : 0.994f;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float u = t / 2.26f;
            const float steps = std::floor(u * 24) / 24;
            const float hz = 180 * std::pow(2.0f, 3.2f * (0.7f * steps + 0.3f * u)) * detune;
            const float w = 1 + 0.03f * warble.sine(14);
            const float y = osc.saw(hz * w) * 0.5f + sub.sine(hz * 0.5f) * 0.5f;
            x[i] = tone.lowpass(y, 1200 + 4000 * u, 1.5f) * noteEnvelope(t, 0.05f, 1.9f, 0.12f);
        }
        addEcho(x, side ? 0.19f : 0.17f, 0.3f, 0.35f);
    });
}

// A sweep sinking with a wobble that slows and fades: the ship giving out.
Signal goingDown() {
    return stereo(1.76f, [](std::vector<float>& x, int side) {
        Phase osc, sub, wobble;
        Filter tone;
        const float detune = side ? 1.008f : 0.992f;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float u = t / 1.76f;
            const float hz = 1100 * std::pow(2.0f, -4.2f * u) * detune;
            const float w = 1 + 0.06f * wobble.sine(9 - 6 * u);
            const float y = osc.saw(hz * w) * 0.55f + sub.sine(hz * 0.5f * w) * 0.45f;
            x[i] = tone.lowpass(y, 4000 - 3400 * u, 1.3f) * noteEnvelope(t, 0.01f, 0.3f, 0.55f);
        }
    });
}

// Three chime strokes rising over a soft filling bubble: energy flowing in.
Signal refuel() {
    return mono(1.04f, [](std::vector<float>& x) {
        static const int notes[] = {7, 11, 14, 19};  // E5, G#5, B5, E6
        Phase p[4], q[4];
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            float y = 0;
            for (int n = 0; n < 4; ++n) {
                const float nt = t - n * 0.11f;
                const float hz = noteHz(notes[n] + 12);
                y += (p[n].sine(hz) + 0.3f * q[n].sine(hz * 3.01f) * hitEnvelope(nt, 0.001f, 0.05f)) *
                     hitEnvelope(nt, 0.002f, 0.28f) * (nt >= 0 ? 1.0f : 0.0f) * 0.5f;
            }
            x[i] = y;
        }
        addRoom(x, 0.3f, 0.5f);
    });
}

// A deep boom whose rumble keeps rolling long after the blast.
Signal mine() {
    return mono(2.82f, [](std::vector<float>& x) {
        Noise noise(61), slow(62);
        Filter rumble, crack, sway;
        Phase boom;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float n = noise.next();
            const float drift = 1 + 0.5f * sway.lowpass(slow.next(), 3) * 20;
            const float roll = rumble.lowpass(n, 120 + 500 * std::exp(-t / 0.2f), 1.1f) * 3 * drift;
            const float hit = crack.lowpass(n, 3000) * hitEnvelope(t, 0.001f, 0.03f);
            const float low = boom.sine(32 + 60 * std::exp(-t / 0.08f)) * hitEnvelope(t, 0.004f, 0.35f);
            x[i] = saturate(roll * hitEnvelope(t, 0.01f, 0.7f) + hit * 0.7f + low * 1.2f);
        }
    });
}

// A soft brass-like voice: saw through a filter that opens with the note.
float brass(Phase& osc, Phase& osc2, Filter& f, float hz, float nt, float length) {
    if (nt < 0) return 0;
    const float env = noteEnvelope(nt, 0.03f, length, 0.25f);
    const float y = osc.saw(hz) * 0.5f + osc2.saw(hz * 1.004f) * 0.5f;
    return f.lowpass(y, hz * (1.5f + 4 * env), 1.0f) * env;
}

struct Note {
    float start, length;
    int pitch;  // semitones from A4
};

template <size_t N>
void playBrass(std::vector<float>& x, const Note (&notes)[N], float level) {
    for (const Note& n : notes) {
        Phase a, b;
        Filter f;
        for (size_t i = frameCount(n.start); i < x.size(); ++i) {
            const float nt = i * kDt - n.start;
            x[i] += brass(a, b, f, noteHz(n.pitch), nt, n.length) * level;
        }
    }
}

// A short fanfare with a long, full chord: it is also the slow ambient loop of
// the title pages, so it is high and rich enough to become a deep drone there.
Signal success() {
    return mono(2.93f, [](std::vector<float>& x) {
        static const Note notes[] = {
            {0.00f, 0.12f, 15}, {0.16f, 0.12f, 15}, {0.32f, 0.12f, 15},  // C6 C6 C6
            {0.48f, 1.9f, 22}, {0.48f, 1.9f, 18}, {0.48f, 1.9f, 15},    // G6 E6 C6
            {0.48f, 1.9f, 3},
        };
        playBrass(x, notes, 0.3f);
        addRoom(x, 0.35f, 0.8f);
    });
}

// The stage start: a rising call answered by a resolving chord.
Signal level() {
    return mono(3.14f, [](std::vector<float>& x) {
        static const Note notes[] = {
            {0.00f, 0.18f, 3}, {0.22f, 0.18f, 7}, {0.44f, 0.18f, 10}, {0.66f, 0.5f, 15},
            {1.30f, 0.18f, 13}, {1.52f, 0.18f, 10}, {1.74f, 0.9f, 15}, {1.74f, 0.9f, 10},
            {1.74f, 0.9f, 7}, {1.74f, 0.9f, -9},
        };
        playBrass(x, notes, 0.3f);
        addRoom(x, 0.3f, 0.7f);
    });
}

// A fast arpeggio up three octaves with bright bell-like plucks.
Signal newLife() {
    return mono(2.18f, [](std::vector<float>& x) {
        static const int chord[] = {0, 4, 7};
        for (int k = 0; k < 10; ++k) {
            const int pitch = 3 + chord[k % 3] + 12 * (k / 3);
            const float start = k * 0.085f;
            Phase a, b;
            for (size_t i = frameCount(start); i < x.size(); ++i) {
                const float nt = i * kDt - start;
                const float hz = noteHz(pitch);
                x[i] += (a.sine(hz) + 0.35f * b.sine(hz * 2) * hitEnvelope(nt, 0.001f, 0.08f)) *
                        hitEnvelope(nt, 0.002f, k == 9 ? 0.45f : 0.18f) * 0.35f;
            }
        }
        addEcho(x, 0.17f, 0.35f, 0.4f);
    });
}

}  // namespace

const Effect kEffects[kEffectCount] = {
    {"SHOOT1", shoot},        {"BLOCKGETR", ricochet}, {"KNACK", knock},     {"EXPL1", explosionMid},
    {"FRESS", gobble},        {"BING", ping},          {"EXPL2", explosionSharp}, {"GOINGUP", goingUp},
    {"GOINGDN", goingDown},   {"TANK", refuel},        {"MIENE", mine},      {"SUCCESS", success},
    {"LEVEL", level},         {"NEWLIFE", newLife},
};

}  // namespace snd

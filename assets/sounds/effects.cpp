// The fourteen effects. Each is shaped by its event: what the player should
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

// Sparse random impulses, thinning out with time: debris and sparks.
struct Crackle {
    Noise noise;
    explicit Crackle(uint32_t seed) : noise(seed) {}
    float next(float perSecond) {
        const float r = 0.5f + 0.5f * noise.next();
        return r < perSecond * kDt ? noise.next() : 0.0f;
    }
};

// A shot leaving the gun: a bright pulse diving two and a half octaves, a
// short bite of noise on the trigger, and an echo bouncing side to side.
Signal shoot() {
    return stereo(0.47f, [](std::vector<float>& x, int side) {
        Phase main, upper;
        Filter tone, bite;
        Noise noise(3 + side);
        const float detune = side ? 1.01f : 0.99f;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float hz = (330 + 2700 * std::exp(-t / 0.055f)) * detune;
            float y = main.pulse(hz, 0.3f + 0.15f * std::exp(-t / 0.05f)) * 0.55f;
            y += upper.sine(hz * 1.5f) * 0.35f * std::exp(-t / 0.03f);
            y = tone.lowpass(y, 1200 + 7000 * std::exp(-t / 0.05f)) * hitEnvelope(t, 0.0015f, 0.07f);
            y += bite.highpass(noise.next(), 2500) * hitEnvelope(t, 0.0005f, 0.004f) * 0.5f;
            x[i] = y;
        }
        addEcho(x, side ? 0.095f : 0.07f, 0.38f, 0.45f);
    });
}

// A shot glancing off hard mass: a dull, heavy knock with a little grit,
// then a short, muffled whine as it skips away.
Signal ricochet() {
    return stereo(0.37f, [](std::vector<float>& x, int side) {
        Noise noise(11 + side);
        Phase thud, whine, wobble;
        Filter grit, muffle;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float knock = thud.sine(70 + 110 * std::exp(-t / 0.015f)) * hitEnvelope(t, 0.001f, 0.045f);
            const float dust = grit.lowpass(noise.next(), 900, 0.9f) * hitEnvelope(t, 0.0005f, 0.02f);
            const float rt = t - 0.012f;
            float zing = 0;
            if (rt > 0) {
                const float hz = (1150 + 650 * std::exp(-rt / 0.12f)) * (1 + 0.012f * wobble.sine(38));
                zing = whine.sine(hz * (side ? 1.004f : 1.0f)) * noteEnvelope(rt, 0.008f, 0.015f, 0.05f);
            }
            x[i] = muffle.lowpass(knock * 1.0f + dust * 0.9f + zing * 0.22f, 2200);
        }
        addRoom(x, 0.22f, 0.2f);
    });
}

// Metal struck hard: the inharmonic modes of a thick plate, a few of them in
// beating pairs, over a sharp click.
Signal knock() {
    return stereo(0.37f, [](std::vector<float>& x, int side) {
        static const float ratio[] = {1.0f, 1.012f, 2.09f, 3.43f, 3.47f, 5.12f, 6.9f};
        static const float level[] = {0.7f, 0.5f, 0.6f, 0.4f, 0.3f, 0.25f, 0.15f};
        static const float tau[] = {0.09f, 0.08f, 0.05f, 0.035f, 0.03f, 0.02f, 0.012f};
        Phase modes[7], body;
        Noise noise(21 + side);
        Filter click;
        const float base = side ? 437 : 431;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            float y = 0;
            for (int m = 0; m < 7; ++m) y += modes[m].sine(base * ratio[m]) * level[m] * hitEnvelope(t, 0.0004f, tau[m]);
            y += body.sine(190 - 60 * t) * hitEnvelope(t, 0.0005f, 0.018f) * 0.8f;
            y += click.highpass(noise.next(), 2500) * hitEnvelope(t, 0.0002f, 0.003f) * 1.2f;
            x[i] = saturate(y * 1.3f);
        }
        addRoom(x, 0.18f, 0.25f);
    });
}

// A mid-sized blast: a crack, then a roar whose brightness falls as it cools,
// a thump underneath and bits of debris rattling after.
Signal explosionMid() {
    return stereo(0.81f, [](std::vector<float>& x, int side) {
        Noise noise(31 + side);
        Crackle debris(35 + side);
        Filter roar, body, rattle;
        Phase thump;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float n = noise.next();
            const float crack = n * hitEnvelope(t, 0.0005f, 0.006f);
            const float fire = roar.lowpass(n, 250 + 2600 * std::exp(-t / 0.09f), 0.8f) * 1.6f;
            const float mid = body.bandpass(n, 420, 1.4f) * 1.5f;
            const float boom = thump.sine(42 + 60 * std::exp(-t / 0.04f)) * hitEnvelope(t, 0.003f, 0.13f);
            const float bits = rattle.bandpass(debris.next(90 * std::exp(-t / 0.25f)), 1600, 3) * 3;
            x[i] = saturate((fire + mid) * hitEnvelope(t, 0.004f, 0.2f) * 1.5f + crack * 0.8f + boom * 0.9f +
                            bits * hitEnvelope(t - 0.05f, 0.02f, 0.2f));
        }
    });
}

// A carrier bursting: one hard, bright crack, a short pop of its shell, then
// splinters spraying off as sparse, sharp ticks.
Signal explosionSharp() {
    return stereo(0.53f, [](std::vector<float>& x, int side) {
        Noise noise(41 + side);
        Crackle splinters(43 + side);
        Filter crack, burst, ticks;
        Phase pop;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float n = noise.next();
            float y = crack.highpass(n, 1500) * hitEnvelope(t, 0.0003f, 0.01f) * 2.0f;
            y += burst.bandpass(n, 1100 + 1800 * std::exp(-t / 0.03f), 1.2f) * hitEnvelope(t, 0.001f, 0.05f) * 1.4f;
            y += pop.sine(150 - 80 * std::min(t, 0.05f) / 0.05f) * hitEnvelope(t, 0.001f, 0.03f) * 0.8f;
            y += ticks.highpass(splinters.next(160 * std::exp(-t / 0.12f)), 2200) * 9 * hitEnvelope(t - 0.02f, 0.005f, 0.15f);
            x[i] = saturate(y);
        }
        addRoom(x, 0.15f, 0.2f);
    });
}

// Something wet gobbling the ship up: a throat gulping at a chewing rate, its
// formants sliding, with bubbles popping all over it.
Signal gobble() {
    return stereo(0.55f, [](std::vector<float>& x, int side) {
        Noise noise(51 + side), pops(57 + side);
        Filter mouth, throat, slurp;
        Phase chew, voice, bubble;
        float bubbleStart = -1, bubbleHz = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float c = chew.step(9.5f + 3 * t);
            const float gulp = std::pow(std::sin(float(M_PI) * c), 1.5f);
            const float formant = 280 + 800 * c * c;
            const float src = voice.saw(80 + 30 * c) * 0.7f + noise.next() * 0.3f;
            float y = mouth.bandpass(src, formant, 5) * 1.4f + throat.bandpass(src, formant * 2.6f + 300, 7) * 0.6f;
            y = y * gulp + slurp.bandpass(noise.next(), 1400 + 600 * c, 3) * 0.25f * gulp;
            // A new bubble every few tens of milliseconds: a rising, quickly dying sine.
            if (t - bubbleStart > 0.025f && std::fabs(pops.next()) < 0.002f) {
                bubbleStart = t;
                bubbleHz = 350 + 700 * std::fabs(pops.next());
            }
            const float bt = t - bubbleStart;
            if (bubbleStart >= 0) y += bubble.sine(bubbleHz * (1 + 8 * bt)) * hitEnvelope(bt, 0.001f, 0.012f) * 0.5f;
            x[i] = y * noteEnvelope(t, 0.015f, 0.42f, 0.04f);
        }
    });
}

// A spark: a small, bright bell struck once, with a glint of a pitch drop at
// the strike.
Signal ping() {
    return stereo(0.63f, [](std::vector<float>& x, int side) {
        Phase p1, p2, p3, p4;
        const float hz = side ? 2096 : 2090;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float glint = 1 + 0.03f * std::exp(-t / 0.004f);
            x[i] = p1.sine(hz * glint) * hitEnvelope(t, 0.0008f, 0.14f) +
                   p2.sine(hz * 2 * glint) * 0.3f * hitEnvelope(t, 0.0008f, 0.06f) +
                   p3.sine(hz * 2.76f) * 0.25f * hitEnvelope(t, 0.0005f, 0.04f) +
                   p4.sine(hz * 4.1f) * 0.12f * hitEnvelope(t, 0.0003f, 0.015f);
        }
        addEcho(x, side ? 0.11f : 0.135f, 0.3f, 0.35f);
    });
}

// Power flowing in: a bright voice climbing three octaves in quick steps,
// a fifth above it joining in, a warble that speeds up as it rises.
Signal goingUp() {
    return stereo(2.26f, [](std::vector<float>& x, int side) {
        Phase osc, fifth, sub, warble;
        Filter tone;
        const float detune = side ? 1.005f : 0.995f;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float u = t / 2.26f;
            const float steps = std::floor(u * 24) / 24;
            const float hz = 200 * std::pow(2.0f, 3.0f * (0.75f * steps + 0.25f * u)) * detune;
            const float w = 1 + 0.025f * warble.sine(8 + 14 * u);
            float y = osc.pulse(hz * w, 0.35f) * 0.45f + sub.sine(hz * 0.5f) * 0.4f;
            y += fifth.saw(hz * 1.5f * w) * 0.25f * u;
            x[i] = tone.lowpass(y, 1500 + 5000 * u, 1.4f) * noteEnvelope(t, 0.04f, 1.95f, 0.1f);
        }
        addEcho(x, side ? 0.19f : 0.16f, 0.3f, 0.35f);
    });
}

// The ship giving out: a tone sinking four octaves, wobbling ever slower,
// its edge dulling and breaking up as it dies.
Signal goingDown() {
    return stereo(1.76f, [](std::vector<float>& x, int side) {
        Phase osc, sub, wobble, sputter;
        Filter tone;
        const float detune = side ? 1.008f : 0.992f;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float u = t / 1.76f;
            const float hz = 1200 * std::pow(2.0f, -4.0f * u) * detune;
            const float w = 1 + 0.07f * wobble.sine(10 - 7 * u);
            float y = osc.saw(hz * w) * 0.55f + sub.sine(hz * 0.5f * w) * 0.45f;
            y *= 1 - 0.6f * u * u * (0.5f + 0.5f * sputter.pulse(14 - 6 * u, 0.5f));
            x[i] = tone.lowpass(y, 5000 - 4300 * u, 1.2f) * noteEnvelope(t, 0.01f, 0.35f, 0.6f);
        }
    });
}

// Fuel taken on: a soft rising gurgle of filling under three chime strokes
// climbing a major triad.
Signal refuel() {
    return mono(1.04f, [](std::vector<float>& x) {
        static const int notes[] = {19, 23, 26, 31};  // E6, G#6, B6, E7
        Phase bell[4][3], fill, flutter;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            float y = 0;
            for (int n = 0; n < 4; ++n) {
                const float nt = t - n * 0.09f;
                if (nt < 0) continue;
                const float hz = noteHz(notes[n]);
                y += (bell[n][0].sine(hz) * hitEnvelope(nt, 0.002f, n == 3 ? 0.24f : 0.16f) +
                      bell[n][1].sine(hz * 2.0f) * 0.25f * hitEnvelope(nt, 0.001f, 0.1f) +
                      bell[n][2].sine(hz * 3.01f) * 0.12f * hitEnvelope(nt, 0.001f, 0.04f)) *
                     (n == 3 ? 0.55f : 0.4f);
            }
            const float trem = 0.5f + 0.5f * flutter.sine(22);
            y += fill.sine(300 + 600 * std::min(t / 0.5f, 1.0f)) * trem * noteEnvelope(t, 0.05f, 0.35f, 0.08f) * 0.18f;
            x[i] = y;
        }
        addRoom(x, 0.3f, 0.5f);
    });
}

// A mine going off: a crack, a deep boom, then a rumble that keeps rolling
// and settling long after.
Signal mine() {
    return mono(2.82f, [](std::vector<float>& x) {
        Noise noise(61);
        Wander sway(62, 5);
        Crackle aftershocks(63);
        Filter rumble, body, crack, thuds;
        Phase boom;
        for (size_t i = 0; i < x.size(); ++i) {
            const float t = i * kDt;
            const float n = noise.next();
            // Slow, irregular swells: the rumble rolling.
            const float swell = 0.65f + 0.35f * sway.next();
            const float tail = rumble.lowpass(n, 110 + 700 * std::exp(-t / 0.15f), 1.0f) * 3 * swell;
            const float mid = body.bandpass(n, 300, 1.2f) * hitEnvelope(t, 0.005f, 0.25f) * 1.5f;
            const float hit = crack.lowpass(n, 4000) * hitEnvelope(t, 0.0005f, 0.02f);
            const float low = boom.sine(30 + 70 * std::exp(-t / 0.06f)) * hitEnvelope(t, 0.003f, 0.4f);
            const float shock = thuds.lowpass(aftershocks.next(12 * std::exp(-t / 0.8f)), 200) * 20;
            x[i] = saturate(tail * hitEnvelope(t, 0.01f, 0.75f) + mid + hit * 0.8f + low * 1.3f + shock);
        }
    });
}

struct Note {
    float start, length;
    int pitch;  // semitones from A4
    float level;
};

// A brass-like voice: two detuned saws through a filter that opens with the
// note, and a vibrato that comes in as it is held.
void brass(std::vector<float>& x, const Note& n, float brightness) {
    Phase a, b, vib;
    Filter f;
    const float hz = noteHz(n.pitch);
    for (size_t i = frameCount(n.start); i < x.size(); ++i) {
        const float nt = i * kDt - n.start;
        const float env = noteEnvelope(nt, 0.025f, n.length, 0.22f);
        if (nt > n.length && env < 1e-4f) break;
        const float v = 1 + 0.006f * std::min(nt / 0.4f, 1.0f) * vib.sine(5.2f);
        const float y = a.saw(hz * v) * 0.5f + b.saw(hz * v * 1.003f) * 0.5f;
        x[i] += f.lowpass(y, hz * (1.2f + brightness * env), 0.9f) * env * n.level;
    }
}

// A pluck: a pulse whose filter snaps shut, for quick melodic figures.
void pluck(std::vector<float>& x, const Note& n) {
    Phase a;
    Filter f;
    const float hz = noteHz(n.pitch);
    for (size_t i = frameCount(n.start); i < x.size(); ++i) {
        const float nt = i * kDt - n.start;
        const float env = hitEnvelope(nt, 0.002f, n.length);
        if (nt > 0.002f && env < 1e-4f) break;
        x[i] += f.lowpass(a.pulse(hz, 0.3f), hz * (1.5f + 8 * std::exp(-nt / 0.05f))) * env * n.level;
    }
}

// A short fanfare: three rising calls and a long, full chord. It is also the
// title's ambient loop, eleven times slower, so the chord is held and rich
// enough to become a deep, slowly pulsing drone there.
Signal success() {
    return mono(2.93f, [](std::vector<float>& x) {
        static const Note notes[] = {
            {0.00f, 0.11f, 10, 0.8f},  {0.15f, 0.11f, 15, 0.8f},  {0.30f, 0.11f, 19, 0.8f},  // G5 C6 E6
            {0.45f, 1.85f, 22, 0.55f}, {0.45f, 1.85f, 19, 0.55f}, {0.45f, 1.85f, 15, 0.55f},  // G6 E6 C6
            {0.45f, 1.85f, 3, 0.6f},   {0.45f, 1.85f, -9, 0.5f},                               // C5 C4
        };
        for (const Note& n : notes) brass(x, n, 5);
        addRoom(x, 0.35f, 0.9f);
    });
}

// The stage begins: a rising call, a question, and an answer landing on a
// full chord over a bass.
Signal level() {
    return mono(3.14f, [](std::vector<float>& x) {
        static const Note lead[] = {
            {0.00f, 0.12f, 3, 0.6f},  {0.16f, 0.12f, 7, 0.6f},  {0.32f, 0.12f, 10, 0.6f}, {0.48f, 0.3f, 15, 0.7f},
            {0.96f, 0.12f, 14, 0.6f}, {1.12f, 0.12f, 10, 0.6f}, {1.28f, 0.3f, 12, 0.7f},
            {1.76f, 0.12f, 10, 0.6f}, {1.92f, 0.12f, 14, 0.6f}, {2.08f, 0.5f, 15, 0.8f},
        };
        for (const Note& n : lead) pluck(x, n);
        static const Note pads[] = {
            {0.0f, 0.8f, -9, 0.3f}, {0.96f, 0.6f, -14, 0.3f}, {1.76f, 0.2f, -11, 0.3f},
            {2.08f, 0.55f, -9, 0.35f}, {2.08f, 0.55f, 3, 0.22f}, {2.08f, 0.55f, 7, 0.22f}, {2.08f, 0.55f, 10, 0.22f},
        };
        for (const Note& n : pads) brass(x, n, 2.5f);
        addRoom(x, 0.3f, 0.7f);
    });
}

// A life won: a quick, bright arpeggio running up three octaves, the last
// note ringing on with a shimmer.
Signal newLife() {
    return mono(2.18f, [](std::vector<float>& x) {
        static const int chord[] = {0, 4, 7};
        constexpr int kNotes = 10;
        for (int k = 0; k < kNotes; ++k) {
            const int pitch = 3 + chord[k % 3] + 12 * (k / 3);
            const float start = k * 0.075f;
            const bool last = k == kNotes - 1;
            Phase a, b, c, shimmer;
            for (size_t i = frameCount(start); i < x.size(); ++i) {
                const float nt = i * kDt - start;
                const float hz = noteHz(pitch);
                const float trem = last ? 1 + 0.25f * shimmer.sine(7) * std::min(nt / 0.3f, 1.0f) : 1;
                x[i] += (a.sine(hz) + 0.4f * b.pulse(hz, 0.25f) * hitEnvelope(nt, 0.001f, 0.05f) +
                         0.2f * c.sine(hz * 3) * hitEnvelope(nt, 0.001f, 0.03f)) *
                        hitEnvelope(nt, 0.002f, last ? 0.5f : 0.16f) * trem * 0.35f;
            }
        }
        addEcho(x, 0.15f, 0.35f, 0.4f);
    });
}

}  // namespace

// Peaks differ by use: what plays all the time sits lower, blasts use it all.
const Effect kEffects[kEffectCount] = {
    {"SHOOT1", shoot, -4},           {"BLOCKGETR", ricochet, -3}, {"KNACK", knock, -3},     {"EXPL1", explosionMid, -1.5f},
    {"FRESS", gobble, -2},           {"BING", ping, -4},          {"EXPL2", explosionSharp, -1.5f},
    {"GOINGUP", goingUp, -5},        {"GOINGDN", goingDown, -5},  {"TANK", refuel, -3},     {"MIENE", mine, -1.5f},
    {"SUCCESS", success, -3},        {"LEVEL", level, -3},        {"NEWLIFE", newLife, -3},
};

}  // namespace snd

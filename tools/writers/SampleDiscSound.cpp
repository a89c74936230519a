#include "tools/writers/SampleDiscSound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "audio/AudTypes.h"
#include "platform/base/FourCC.h"
#include "tools/writers/AudioSessionWriter.h"
#include "tools/writers/Latin1.h"
#include "tools/writers/SoundBankWriter.h"
#include "tools/writers/SoundStreamWriter.h"

namespace sampledisc {

const char* const kSoundBedEmitter = "COURSE_AMBIENCE";
const char* const kSoundBirdsEmitter = "COURSE_BIRDS";

namespace {

constexpr float kPi = 3.14159265f;
// Rates kept low so the disc stays small: the tunes reach about 2 kHz, the lines and the banks less.
constexpr uint32_t kStreamRate = 11025;
constexpr uint32_t kLineRate = 8000;
constexpr uint32_t kBankRate = 8000;
constexpr uint32_t kHoleBankRate = 8000;  // every hole file carries its own copy
constexpr int kPlaylists = 24;
// Instrument ids of the three banks' sample tracks.
constexpr uint32_t kFrontInstrument = 1, kGameInstrument = 2, kHoleInstrument = 3;

// A repeatable noise source (the disc builds the same bytes every time).
struct Noise {
    uint32_t s = 0x2545F491u;
    float Next() {
        s = s * 1664525u + 1013904223u;
        return float(int32_t(s >> 8) - (1 << 23)) / float(1 << 23);
    }
};

std::vector<int16_t> ToPcm(const std::vector<float>& v, float gain) {
    std::vector<int16_t> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) out[i] = int16_t(std::clamp(v[i] * gain, -1.0f, 1.0f) * 32000.0f);
    return out;
}

// The frequency of a note name such as C4, Gb3 or Bb4 (A4 = 440 Hz); 0 for a rest or a bad name.
float NoteHz(const std::string& n) {
    static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (n.size() < 2 || n[0] < 'A' || n[0] > 'G') return 0.0f;
    int semi = kSemis[n[0] - 'A'];
    size_t i = 1;
    if (n[i] == '#') ++semi, ++i;
    else if (n[i] == 'b') --semi, ++i;
    if (i + 1 != n.size() || n[i] < '0' || n[i] > '8') return 0.0f;
    const int midi = (n[i] - '0' + 1) * 12 + semi;
    return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f);
}

bool Chord(const std::string& word, std::vector<float>* hz) {
    hz->clear();
    if (word == "-") return true;
    std::istringstream in(word);
    std::string part;
    while (std::getline(in, part, '+')) {
        const float f = NoteHz(part);
        if (f <= 0.0f) return false;
        hz->push_back(f);
    }
    return !hz->empty();
}

// Adds a soft sine chord into `out` from sample `at` for `n` samples, with a short attack and release.
void AddChord(std::vector<float>& out, size_t at, size_t n, const std::vector<float>& hz, uint32_t rate, float amp) {
    if (out.size() < at + n) out.resize(at + n, 0.0f);
    const size_t edge = std::min<size_t>(n / 4, rate / 50);
    for (size_t i = 0; i < n; ++i) {
        float env = 1.0f;
        if (edge && i < edge) env = float(i) / float(edge);
        if (edge && n - i < edge) env = float(n - i) / float(edge);
        float s = 0.0f;
        for (float f : hz) s += std::sin(2.0f * kPi * f * float(i) / float(rate));
        out[at + i] += amp * env * s / float(hz.size());
    }
}

// Shaped noise of a kind: wind (slow swell of low noise), birds (chirps), rain and sand (bright hiss),
// crowd and murmur (band of voices), water and insects, cheer, groan, swish.
std::vector<float> Shaped(const std::string& kind, float hz, float seconds, uint32_t rate, Noise& rng) {
    const size_t n = size_t(seconds * float(rate));
    std::vector<float> out(n, 0.0f);
    float lp = 0.0f, lp2 = 0.0f;
    const float a = std::min(0.99f, 2.0f * kPi * std::max(hz, 50.0f) / float(rate));
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i) / float(rate), u = float(i) / float(n);
        const float w = rng.Next();
        lp += a * (w - lp);
        lp2 += a * (lp - lp2);
        float s = 0.0f;
        if (kind == "wind") s = lp2 * 3.0f * (0.6f + 0.4f * std::sin(2.0f * kPi * t / seconds));
        else if (kind == "rain") s = (w - lp) * 0.5f;
        else if (kind == "crowd" || kind == "murmur") s = lp2 * 2.5f * (0.8f + 0.2f * std::sin(2.0f * kPi * 3.0f * t));
        else if (kind == "water") s = lp * 1.5f * (0.7f + 0.3f * std::sin(2.0f * kPi * 0.7f * t));
        else if (kind == "insects") s = 0.3f * std::sin(2.0f * kPi * 4200.0f * t) * (0.5f + 0.5f * std::sin(2.0f * kPi * 31.0f * t));
        else if (kind == "cheer") s = (lp - lp2) * 3.0f * std::sin(kPi * u);
        else if (kind == "groan") s = lp2 * 3.0f * (1.0f - u) * (0.8f + 0.2f * std::sin(2.0f * kPi * 2.0f * t));
        else if (kind == "swish") s = (w - lp) * 2.0f * std::sin(kPi * u) * std::sin(kPi * u);
        else if (kind == "splash") s = (w - lp2 * 0.5f) * 0.8f * std::exp(-6.0f * u);
        else if (kind == "birds") {
            // Chirps: short upward sweeps, four a second with gaps.
            const float ph = std::fmod(t * 4.0f, 1.0f);
            if (ph < 0.3f) s = 0.4f * std::sin(2.0f * kPi * (2800.0f + 2000.0f * ph) * t) * std::sin(kPi * ph / 0.3f);
        }
        out[i] = s;
    }
    return out;
}

// A bank patch's sound by kind.
std::vector<float> PatchSound(const std::string& kind, float hz, float seconds, uint32_t rate, Noise& rng, bool* ok) {
    *ok = true;
    const size_t n = size_t(seconds * float(rate));
    std::vector<float> out(n, 0.0f);
    auto decay = [&](float k) {
        for (size_t i = 0; i < n; ++i) out[i] *= std::exp(-k * float(i) / float(n));
    };
    if (kind == "tone") {
        AddChord(out, 0, n, {hz}, rate, 0.7f);
    } else if (kind == "click") {
        for (size_t i = 0; i < n; ++i) out[i] = 0.8f * std::sin(2.0f * kPi * hz * float(i) / float(rate)) + 0.3f * rng.Next();
        decay(8.0f);
    } else if (kind == "thud") {
        for (size_t i = 0; i < n; ++i) {
            const float t = float(i) / float(rate);
            out[i] = 0.9f * std::sin(2.0f * kPi * hz * t * (1.0f - 0.3f * float(i) / float(n))) + 0.15f * rng.Next();
        }
        decay(7.0f);
    } else if (kind == "clang") {
        AddChord(out, 0, n, {hz, hz * 2.76f, hz * 5.4f}, rate, 0.8f);
        decay(4.0f);
    } else if (kind == "rattle") {
        for (size_t i = 0; i < n; ++i) {
            const float t = float(i) / float(rate);
            const bool hit = std::fmod(t * 22.0f, 1.0f) < 0.25f;
            out[i] = hit ? 0.7f * std::sin(2.0f * kPi * hz * t) : 0.0f;
        }
        decay(3.0f);
    } else if (kind == "beat") {
        // Two low thumps of a heartbeat.
        for (size_t i = 0; i < n; ++i) {
            const float t = float(i) / float(rate);
            const float e = std::exp(-30.0f * t) + 0.7f * (t > 0.12f ? std::exp(-30.0f * (t - 0.12f)) : 0.0f);
            out[i] = 0.9f * e * std::sin(2.0f * kPi * hz * t);
        }
    } else if (kind == "chirp") {
        for (size_t i = 0; i < n; ++i) {
            const float t = float(i) / float(rate), u = float(i) / float(n);
            out[i] = 0.6f * std::sin(2.0f * kPi * hz * (1.0f + 0.5f * u) * t) * std::sin(kPi * u);
        }
    } else if (kind == "swish" || kind == "splash" || kind == "rain" || kind == "murmur" || kind == "wind" ||
               kind == "cheer" || kind == "groan") {
        out = Shaped(kind, hz, seconds, rate, rng);
    } else {
        *ok = false;
    }
    return out;
}

// A stream of the stream file: XA ADPCM, mono.
std::vector<uint8_t> Stream(const std::vector<float>& v, uint32_t rate, float gain = 1.0f) {
    SoundStreamHeader h;
    h.format = 10;
    h.rate = rate;
    return SoundStreamWrite(h, {ToPcm(v, gain)}, 28 * 256);
}

// A spoken line's stand-in: a tone per word, its length by the word's length, the pitch stepping with
// the words so the line has a contour.
std::vector<float> Line(const std::string& text) {
    std::vector<float> out;
    std::istringstream in(text);
    std::string word;
    size_t at = 0;
    int k = 0;
    while (in >> word) {
        const size_t n = size_t((0.12f + 0.04f * float(std::min<size_t>(word.size(), 10))) * float(kLineRate));
        const float hz = 180.0f + 40.0f * float((k * 5) % 7);
        AddChord(out, at, n, {hz, hz * 2.0f}, kLineRate, 0.6f);
        at += n + kLineRate / 20;
        ++k;
    }
    out.resize(at, 0.0f);
    return out;
}

std::vector<float> Tune(float bpm, float seconds, const std::vector<std::vector<float>>& notes) {
    std::vector<float> out;
    const size_t beat = size_t(60.0f / bpm * float(kStreamRate));
    const size_t total = size_t(seconds * float(kStreamRate));
    out.assign(total, 0.0f);
    for (size_t at = 0, k = 0; at + beat <= total; at += beat, ++k) {
        const std::vector<float>& hz = notes[k % notes.size()];
        if (!hz.empty()) AddChord(out, at, beat, hz, kStreamRate, 0.45f);
        // A bass note on every bar's first beat: the melody's note two octaves down.
        if (k % 4 == 0 && !hz.empty()) AddChord(out, at, beat * 4 > total - at ? total - at : beat * 4, {hz[0] / 4.0f}, kStreamRate, 0.3f);
    }
    return out;
}

// ---- the source file -----------------------------------------------------------------------------------

struct Word {
    int line;
    std::vector<std::string> w;
};

bool ReadSource(const std::string& path, std::vector<Word>* out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot read the file";
        return false;
    }
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        Word l{n, {}};
        std::string word;
        bool quoted = false, inWord = false;
        for (char ch : raw) {
            if (quoted) {
                if (ch == '"') quoted = false;
                else word += ch;
                continue;
            }
            if (ch == '#') break;
            if (ch == '"') {
                quoted = inWord = true;
                continue;
            }
            if (ch == ' ' || ch == '\t' || ch == '\r') {
                if (inWord) l.w.push_back(word), word.clear(), inWord = false;
                continue;
            }
            word += ch;
            inWord = true;
        }
        if (inWord) l.w.push_back(word);
        if (!l.w.empty()) out->push_back(std::move(l));
    }
    return true;
}

bool Num(const std::string& s, double* v) {
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}

// ---- the templates -------------------------------------------------------------------------------------

AudioCommand Key(int group, int row, int position, uint8_t patch, uint8_t velocity = 110, uint16_t delay = 0) {
    return AudioCommand{group, row, position, delay, 2, patch, velocity};
}

AudioTrack StreamTrack(uint8_t subMix, bool retriggered = true) {
    AudioTrack t;
    t.flags = kTrkStream | kTrkOnRequest | kTrkReportEnd | (retriggered ? kTrkRetriggered : 0);
    t.subMix = subMix;
    return t;
}

// A track that plays one patch per group (the group picks the patch) each time it is turned on.
AudioTrack ByGroup(uint32_t instrument, uint8_t subMix, const std::vector<uint8_t>& patches, int rows = 1) {
    AudioTrack t;
    t.flags = kTrkOnRequest | kTrkRetriggered;
    t.instrument = instrument;
    t.subMix = subMix;
    t.slots = 2;
    t.groups = uint8_t(patches.size());
    t.rowsPerGroup = uint8_t(rows);
    for (int g = 0; g < int(patches.size()); ++g)
        for (int r = 0; r < rows; ++r) t.commands.push_back(Key(g, r, 0, patches[g], uint8_t(r % 2 ? 70 : 115)));
    return t;
}

AudioTrack Silent() {
    AudioTrack t;
    t.flags = kTrkOnRequest | kTrkRetriggered;
    t.commands.push_back({0, 0, 0, 0, 0, 0, 0});
    return t;
}

AudioTemplate Tmpl(const char* name, std::vector<AudioTrack> tracks, uint8_t flags = 0, int16_t kind = -1,
                   float maxDistance = 400.0f) {
    AudioTemplate t;
    t.name = name;
    t.flags = flags;
    t.kind = kind;
    t.maxDistance = maxDistance;
    t.tracks = std::move(tracks);
    for (AudioTrack& tr : t.tracks) tr.distScale = 0.02f;  // full up to 100 yards, gone at 500
    return t;
}

using Patches = std::map<std::string, uint8_t>;

bool PatchOf(const Patches& p, const char* name, uint8_t* out, std::string* error) {
    auto it = p.find(name);
    if (it == p.end()) {
        *error = std::string("data/sound/sound.txt: no patch \"") + name + "\"";
        return false;
    }
    *out = it->second;
    return true;
}

// The round's global level: every emitter the game creates by name.
bool GameTemplates(const Patches& p, std::vector<AudioTemplate>* out, std::string* error) {
    uint8_t swish, wood, iron, wedge, putter, driver, hybrid, grass, green, sand, path, tree, pole, cup, splash,
        whoosh, stingLow, stingHigh, beat, cheer, groan, murmur, flutter, tap;
    const struct {
        const char* name;
        uint8_t* at;
    } want[] = {{"swish", &swish},   {"wood", &wood},          {"iron", &iron},       {"wedge", &wedge},
                {"putter", &putter}, {"driver", &driver},      {"hybrid", &hybrid},   {"grass", &grass},
                {"green", &green},   {"sand", &sand},          {"path", &path},       {"tree", &tree},
                {"pole", &pole},     {"cup", &cup},            {"splash", &splash},   {"whoosh", &whoosh},
                {"stinglow", &stingLow}, {"stinghigh", &stingHigh}, {"beat", &beat}, {"cheer", &cheer},
                {"groan", &groan},   {"murmur", &murmur},      {"flutter", &flutter}, {"tap", &tap}};
    for (const auto& w : want)
        if (!PatchOf(p, w.name, w.at, error)) return false;
    const uint32_t I = kGameInstrument;

    // SWING: track 0 stepped (0 the swish, whose pitch and level the game sets; 1 lets it go), track 1 the
    // impacts by swing group (club style) and row (shot type; odd rows are the softer hits), track 2 the
    // tap feedback.
    AudioTrack swing0;
    swing0.flags = kTrkStepped;
    swing0.instrument = I;
    swing0.slots = 2;
    swing0.subMix = 2;
    swing0.commands = {Key(0, 0, 0, swish, 127), {0, 0, 1, 0, 3, swish, 0}};
    const std::vector<uint8_t> impacts = {driver, wood, iron, hybrid, iron, wedge, putter, wood};
    AudioTrack swing1 = ByGroup(I, 2, impacts, 14);
    AudioTrack swing2 = ByGroup(I, 0, {tap});

    // BALL: track 0 stepped, one step per surface number (23 the pole, 26 and 28 the cup); track 2 the
    // splash.
    AudioTrack ball0;
    ball0.flags = kTrkStepped;
    ball0.instrument = I;
    ball0.slots = 4;
    ball0.subMix = 3;
    for (int s = 0; s < 30; ++s) {
        uint8_t patch = grass;
        switch (s) {
            case 2: case 9: patch = green; break;
            case 3: case 10: patch = sand; break;
            case 5: case 6: case 12: patch = path; break;
            case 7: case 8: patch = tree; break;
            case 23: patch = pole; break;
            case 26: case 28: patch = cup; break;
            default: break;
        }
        ball0.commands.push_back(Key(0, 0, s, patch));
    }
    AudioTrack ball2 = ByGroup(I, 3, {splash});

    // CAMERA: 0 the whoosh of a special camera, 3 stings (variation 0 low, 1 high), 4 the heartbeat
    // (variation 6; a loop reported to the emitter's callback every beat), 5 stings (variations 0 to 2),
    // 6 the two-sided sting (variation 5, row 0 left, 1 right), 7 taunts stepped by kind.
    AudioTrack heart;
    heart.flags = kTrkOnRequest | kTrkRetriggered | kTrkLooping | kTrkReportLoop;
    heart.instrument = I;
    heart.subMix = 6;
    heart.groups = 7;
    for (int g = 0; g < 7; ++g) {
        heart.commands.push_back(Key(g, 0, 0, beat, g == 6 ? 120 : 60));
        heart.commands.push_back({g, 0, 1, 48, 1, 0, 0});  // End after 0.8 s: back to the beat
    }
    AudioTrack taunt;
    taunt.flags = kTrkStepped;
    taunt.instrument = I;
    taunt.subMix = 6;
    for (int k = 0; k < 8; ++k) taunt.commands.push_back(Key(0, 0, k, k % 2 ? groan : cheer, 90));
    std::vector<AudioTrack> camera = {
        ByGroup(I, 6, {whoosh}),
        Silent(),
        Silent(),
        ByGroup(I, 6, {stingLow, stingHigh}),
        heart,
        ByGroup(I, 6, {stingLow, stingHigh, stingHigh}),
        ByGroup(I, 6, {stingLow, stingLow, stingLow, stingLow, stingLow, stingHigh}, 2),
        taunt,
    };

    // CROWDS: 0 and 1 the reactions by group (the reaction number: cheers, groans and applause in turn),
    // 2 and 3 the build-up by level (variation = level - 1), 4 and 5 the swell at the top of the arc.
    std::vector<uint8_t> reactions;
    for (int r = 0; r < 24; ++r) reactions.push_back(r % 3 == 1 ? groan : cheer);
    AudioTrack buildup;
    buildup.flags = kTrkOnRequest | kTrkRetriggered;
    buildup.instrument = I;
    buildup.subMix = 5;
    buildup.groups = 6;
    for (int g = 0; g < 6; ++g) buildup.commands.push_back(Key(g, 0, 0, murmur, uint8_t(50 + 12 * g)));
    AudioTrack swell = buildup;
    swell.groups = 1;
    swell.commands = {Key(0, 0, 0, murmur, 100)};
    std::vector<AudioTrack> crowds = {ByGroup(I, 5, reactions), ByGroup(I, 5, reactions), buildup, buildup, swell, swell};
    crowds[1].commands.clear();  // the second layer is a quieter echo of the first
    for (int g = 0; g < 24; ++g) crowds[1].commands.push_back(Key(g, 0, 0, reactions[size_t(g)], 50, 12));

    // FLAG: the flag's flutter at the cup, every second and a half while it is in earshot.
    AudioTrack flag;
    flag.flags = kTrkLooping;
    flag.instrument = I;
    flag.subMix = 4;
    flag.groups = 4;
    for (int g = 0; g < 4; ++g) {
        flag.commands.push_back(Key(g, 0, 0, flutter, uint8_t(40 + 15 * g)));
        flag.commands.push_back({g, 0, 1, 90, 1, 0, 0});
    }

    // AMBIENTSTREAMER: track 0 (the wind, playlist 7, looping) plays as soon as the emitter exists, its
    // playlist and stream given by track 5 every half second (a stream track restarted after an end needs
    // its stream chosen anew). The ambience plays in the music's stream slot, one stream at a time, so
    // tracks 1 to 4 (birds, rain, course and hole beds) start only when turned on with a request.
    AudioTrack director;
    director.flags = kTrkLooping;
    director.instrument = I;
    director.commands = {{0, 0, 0, 0, 7, 0, 7}, {0, 0, 1, 0, 8, 0, 0}, {0, 0, 2, 30, 1, 0, 0}};
    AudioTrack bed = StreamTrack(4, false);
    bed.flags = kTrkStream | kTrkReportEnd;

    *out = {
        Tmpl("MUSIC", {StreamTrack(15)}),
        Tmpl("COMMENTARY", {StreamTrack(14)}),
        Tmpl("ONESHOT_STREAM", {StreamTrack(13)}),
        Tmpl("AMBIENTSTREAMER", {bed, StreamTrack(4), StreamTrack(4), StreamTrack(4), StreamTrack(4), director}),
        Tmpl("CROWDS", crowds),
        Tmpl("FLAG", {flag}, kTmpl3D | kTmplNoDoppler, -1, 150.0f),
        Tmpl("SWING", {swing0, swing1, swing2}, kTmpl3D | kTmplNoDoppler),
        Tmpl("BALL", {ball0, Silent(), ball2}, kTmpl3D | kTmplNoDoppler),
        Tmpl("CAMERA", camera),
    };
    return true;
}

// A hole's local level: the ambience bed (kind 0: 0 the bed, 1 the crowd murmur by crowd factor, 2 the
// rain by intensity) and the birds (kind 1: 0 quiet by crowd factor, 1 the chirps).
bool HoleTemplates(const Patches& p, std::vector<AudioTemplate>* out, std::string* error) {
    uint8_t bed, c1, c2, c3, r1, r2, chirp;
    if (!PatchOf(p, "bed", &bed, error) || !PatchOf(p, "crowd1", &c1, error) || !PatchOf(p, "crowd2", &c2, error) ||
        !PatchOf(p, "crowd3", &c3, error) || !PatchOf(p, "rain1", &r1, error) || !PatchOf(p, "rain2", &r2, error) ||
        !PatchOf(p, "chirp", &chirp, error))
        return false;
    const uint32_t I = kHoleInstrument;
    AudioTrack crowd = ByGroup(I, 5, {c1, c1, c2, c3});
    for (AudioCommand& c : crowd.commands) c.b = 30;
    crowd.commands[0].op = 0;  // a crowd factor of 0: no murmur
    AudioTrack rain = ByGroup(I, 4, {r1, r1, r2});
    for (AudioCommand& c : rain.commands) c.b = 30;
    AudioTrack bedTrack = ByGroup(I, 4, {bed});
    bedTrack.commands[0].b = 20;  // a bed under the game's sounds
    AudioTrack birds;
    birds.flags = kTrkOnRequest | kTrkRetriggered | kTrkLooping;
    birds.instrument = I;
    birds.subMix = 4;
    birds.commands = {Key(0, 0, 0, chirp, 30), Key(0, 0, 1, chirp, 25, 12), {0, 0, 2, 100, 1, 0, 0}};
    AudioTrack quiet = ByGroup(I, 4, {chirp, chirp, chirp, chirp});
    for (AudioCommand& c : quiet.commands) c.op = 0;
    *out = {
        Tmpl(kSoundBedEmitter, {bedTrack, crowd, rain}, 0, 0),
        Tmpl(kSoundBirdsEmitter, {quiet, birds}, kTmpl3D | kTmplNoDoppler, 1, 300.0f),
    };
    return true;
}

std::vector<gcb::ClientChunk> LevelChunks(uint32_t subId, const std::vector<AudioTemplate>& templates, uint32_t instrument,
                                          const std::vector<SoundPatch>& patches, const std::vector<uint16_t>& looping,
                                          std::string* error, bool* ok) {
    std::vector<gcb::ClientChunk> out;
    *ok = false;
    auto add = [&](const char* id, std::vector<uint8_t> data) {
        gcb::ClientChunk c;
        c.id = FourCC(id[0], id[1], id[2], id[3]);
        c.subId = subId;
        c.data = std::move(data);
        out.push_back(std::move(c));
    };
    std::vector<uint8_t> hdr = AudioHdrWrite(templates, error);
    if (hdr.empty()) return out;
    std::vector<uint8_t> bank = SoundBankWrite(patches, error);
    if (bank.empty()) return out;
    add("ahdr", std::move(hdr));
    add("ains", AudioInsWrite({{instrument, 0}}, looping));
    add("abnk", std::move(bank));
    *ok = true;
    return out;
}

}  // namespace

std::string SoundActorStatements(const std::vector<float>& birds) {
    std::string out;
    char line[160];
    std::snprintf(line, sizeof line, "sound 0 0 0 %s\n", kSoundBedEmitter);
    out += line;
    for (size_t i = 0; i + 2 < birds.size(); i += 3) {
        std::snprintf(line, sizeof line, "sound %.9g %.9g %.9g %s\n", double(birds[i]), double(birds[i + 1]),
                      double(birds[i + 2]), kSoundBirdsEmitter);
        out += line;
    }
    return out;
}

bool SoundContentMake(const std::string& dataDir, SoundContent* out, std::string* error) {
    const std::string path = dataDir + "/sound/sound.txt";
    std::vector<Word> lines;
    if (!ReadSource(path, &lines, error)) return false;
    auto bad = [&](int n, const std::string& why) {
        *error = path + ": line " + std::to_string(n) + ": " + why;
        return false;
    };
    Noise rng;
    std::vector<AudioPlaylist> playlists(kPlaylists);
    std::map<std::string, std::vector<SoundPatch>> banks;
    std::map<std::string, Patches> names;
    std::map<std::string, std::vector<uint16_t>> looping;
    std::vector<text::CommentaryLine> sections[4];
    out->strings.clear();
    for (const Word& l : lines) {
        const std::vector<std::string>& w = l.w;
        const std::string& k = w[0];
        double a = 0, b = 0, c = 0;
        if (k == "line" || k == "noise" || k == "sting" || k == "tune") {
            if (w.size() < 4 || !Num(w[1], &a) || a < 0 || a >= kPlaylists) return bad(l.line, "want a playlist 0 to 23");
            AudioPlaylist& pl = playlists[size_t(a)];
            if (k == "tune") {
                if (!Num(w[2], &b) || !Num(w[3], &c) || b <= 0 || c <= 0 || c > 60 || w.size() < 5)
                    return bad(l.line, "want tune PLAYLIST BPM SECONDS NOTE...");
                std::vector<std::vector<float>> notes;
                for (size_t i = 4; i < w.size(); ++i) {
                    notes.emplace_back();
                    if (!Chord(w[i], &notes.back())) return bad(l.line, "\"" + w[i] + "\" is not a note");
                }
                pl.streams.push_back(Stream(Tune(float(b), float(c), notes), kStreamRate));
                continue;
            }
            if (!Num(w[2], &b) || b != double(pl.streams.size()))
                return bad(l.line, "the items of a playlist are numbered 0, 1, 2, ... in order");
            if (k == "line") {
                if (w.size() != 4 && !(w.size() == 6 && w[4] == "fr")) return bad(l.line, "want line PLAYLIST ITEM TEXT [fr TEXT]");
                pl.streams.push_back(Stream(Line(w[3]), kLineRate));
                // A commentary line (playlist 0) is shown written in a pop-up where the commentary is not
                // spoken, in French: its French text, or the spoken text where it has none, in the Latin-1
                // codes of the game's fonts.
                std::string written;
                if (!writers::ToLatin1(w.size() == 6 ? w[5] : w[3], &written))
                    return bad(l.line, "a character beyond Latin-1");
                if (a == 0) sections[2].push_back({uint32_t(b), 0, 0, written});
            } else if (k == "noise") {
                if (w.size() != 5 || !Num(w[4], &c) || c <= 0 || c > 10) return bad(l.line, "want noise PLAYLIST ITEM KIND SECONDS");
                static const char* const kKinds[] = {"wind", "birds", "rain", "crowd", "water", "insects"};
                if (std::find(std::begin(kKinds), std::end(kKinds), w[3]) == std::end(kKinds))
                    return bad(l.line, "no noise of kind \"" + w[3] + "\"");
                // Ambience lies under the game's sounds.
                pl.streams.push_back(Stream(Shaped(w[3], 600.0f, float(c), kLineRate, rng), kLineRate, 0.12f));
            } else {
                std::vector<float> hz;
                if (w.size() != 5 || !Chord(w[3], &hz) || hz.empty() || !Num(w[4], &c) || c <= 0 || c > 5)
                    return bad(l.line, "want sting PLAYLIST ITEM CHORD SECONDS");
                std::vector<float> s;
                AddChord(s, 0, size_t(c * kLineRate), hz, kLineRate, 0.6f);
                pl.streams.push_back(Stream(s, kLineRate));
            }
        } else if (k == "patch") {
            if (w.size() < 6 || (w[1] != "front" && w[1] != "game" && w[1] != "hole") || !Num(w[4], &a) || !Num(w[5], &b) ||
                a <= 0 || b <= 0 || b > 2 || (w.size() == 7 && w[6] != "loop") || w.size() > 7)
                return bad(l.line, "want patch front|game|hole NAME KIND HZ SECONDS [loop]");
            bool ok = false;
            SoundTimbre t;
            t.rate = w[1] == "hole" ? kHoleBankRate : kBankRate;
            t.format = kSoundAdpcm;
            t.channels.push_back(ToPcm(PatchSound(w[3], float(a), float(b), t.rate, rng, &ok), 1.0f));
            if (!ok) return bad(l.line, "no patch of kind \"" + w[3] + "\"");
            std::vector<SoundPatch>& bank = banks[w[1]];
            size_t index = bank.size();
            // The interface bank's patches sit at the numbers the game plays (p0, p1, ...).
            if (w[1] == "front") {
                if (w[2].size() < 2 || w[2][0] != 'p' || !Num(w[2].substr(1), &c) || c < 0 || c > 63)
                    return bad(l.line, "an interface patch is named p0 to p63");
                index = size_t(c);
            }
            if (names[w[1]].count(w[2])) return bad(l.line, "a second patch \"" + w[2] + "\"");
            if (bank.size() <= index) bank.resize(index + 1);
            if (w.size() == 7) {
                t.loopStart = 0;
                t.loopLength = int32_t(t.channels[0].size());
                looping[w[1]].push_back(uint16_t(index));
            }
            bank[index].timbres = {t};
            names[w[1]][w[2]] = uint8_t(index);
        } else if (k == "title") {
            if (w.size() != 5 || !Num(w[1], &a) || a < 1 || a > 23) return bad(l.line, "want title TRACK SONG ALBUM ARTIST");
            char n[8];
            std::snprintf(n, sizeof n, "%02d", int(a));
            out->strings.push_back({std::string("UI_qvtunz_song") + n, w[2]});
            out->strings.push_back({std::string("UI_qvtunz_album") + n, w[3]});
            out->strings.push_back({std::string("UI_qvtunz_artist") + n, w[4]});
        } else if (k == "voicestyle") {
            if (w.size() != 3 || !Num(w[1], &a) || a < 1 || a > 5) return bad(l.line, "want voicestyle 1-5 NAME");
            out->strings.push_back({"UI_FMVc" + std::to_string(int(a)), w[2]});
        } else {
            return bad(l.line, "unknown statement \"" + k + "\"");
        }
    }
    for (int p = 0; p < kPlaylists; ++p)
        if (playlists[size_t(p)].streams.empty()) {
            *error = path + ": playlist " + std::to_string(p) + " is empty";
            return false;
        }
    for (const char* b : {"front", "game", "hole"})
        if (banks[b].empty()) {
            *error = path + ": the " + std::string(b) + " bank has no patch";
            return false;
        }
    AudioStmWrite(playlists, &out->stmHeader, &out->streamFile);

    // The front end: MUSIC over a one-patch bank (the driver runs only with a global bank), and the
    // interface bank.
    bool ok = false;
    out->frontEnd = LevelChunks(0, {Tmpl("MUSIC", {StreamTrack(15)})}, kFrontInstrument, {banks["front"][0]}, {}, error, &ok);
    if (!ok) return false;
    std::vector<uint8_t> sbnk = SoundBankWrite(banks["front"], error);
    if (sbnk.empty()) return false;
    gcb::ClientChunk wrapper;
    wrapper.id = FourCC("sbnk");
    wrapper.data = std::move(sbnk);
    out->frontEnd.push_back(std::move(wrapper));

    std::vector<AudioTemplate> game, hole;
    if (!GameTemplates(names["game"], &game, error) || !HoleTemplates(names["hole"], &hole, error)) return false;
    out->inGame = LevelChunks(0, game, kGameInstrument, banks["game"], looping["game"], error, &ok);
    if (!ok) return false;
    out->hole = LevelChunks(1, hole, kHoleInstrument, banks["hole"], looping["hole"], error, &ok);
    if (!ok) return false;

    out->commentary.id = FourCC("LCIN");
    out->commentary.data = text::BuildCommentaryChunk(sections);
    return true;
}

}  // namespace sampledisc

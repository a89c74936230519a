/*
 * Turns a text script into controller input for four channels. Parse walks the statements from top
 * to bottom, keeps a current field number and files each event under it in fields_, which is
 * ordered by field; code can also file events directly through Connect, Disconnect, Attach and
 * Sample. ReadFrame then plays them back: connection and attachment changes carry over from field
 * to field in play_, while samples belong to the one field they were filed under. Bad statements
 * are reported with their line number and left out, and the rest of the script is still filed.
 */
#include "platform/host/InputScript.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/Diag.h"
#include "platform/wpad/WPAD.h"

namespace {

// Bounds the indexes into the per-channel arrays. The message in Parse spells the range out as
// 0-3, so it has to change along with this number.
constexpr int kChannels = 4;

bool ValidChannel(int channel) {
    return channel >= 0 && channel < kChannels;
}

struct ButtonName {
    const char* name;
    uint32_t bit;
};

// Names are in lower case because ParseButtons lowers the script's word before comparing. The
// classic controller has its own table since the same name stands for a different constant there.
constexpr ButtonName kRemoteButtons[] = {
    {"left", WPAD_BUTTON_LEFT}, {"right", WPAD_BUTTON_RIGHT}, {"up", WPAD_BUTTON_UP},
    {"down", WPAD_BUTTON_DOWN}, {"plus", WPAD_BUTTON_PLUS},   {"minus", WPAD_BUTTON_MINUS},
    {"a", WPAD_BUTTON_A},       {"b", WPAD_BUTTON_B},         {"1", WPAD_BUTTON_1},
    {"2", WPAD_BUTTON_2},       {"home", WPAD_BUTTON_HOME},   {"z", WPAD_BUTTON_Z},
    {"c", WPAD_BUTTON_C},
};

constexpr ButtonName kClassicButtons[] = {
    {"up", WPAD_CL_BUTTON_UP},       {"down", WPAD_CL_BUTTON_DOWN},   {"left", WPAD_CL_BUTTON_LEFT},
    {"right", WPAD_CL_BUTTON_RIGHT}, {"a", WPAD_CL_BUTTON_A},         {"b", WPAD_CL_BUTTON_B},
    {"x", WPAD_CL_BUTTON_X},         {"y", WPAD_CL_BUTTON_Y},         {"l", WPAD_CL_TRIGGER_L},
    {"r", WPAD_CL_TRIGGER_R},        {"zl", WPAD_CL_TRIGGER_ZL},      {"zr", WPAD_CL_TRIGGER_ZR},
    {"plus", WPAD_CL_BUTTON_PLUS},   {"minus", WPAD_CL_BUTTON_MINUS}, {"home", WPAD_CL_BUTTON_HOME},
};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Empty parts are kept, so "a,,b" gives three parts and an empty string gives one empty part. The
// callers rely on this to refuse a stray separator, as in "a+" or "1,,2". The parts are views into
// s and last only as long as its text.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// Runs of blanks count as one gap, so no word is empty. A carriage return counts as a blank, which
// lets files with CRLF line ends parse like the others.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// Takes the whole string or nothing: "12x" fails because end does not reach the terminator. errno
// is cleared first since strtoll sets it on overflow but does not reset it on success. out is
// written only on success.
bool ParseInt(std::string_view s, long long lo, long long hi, long long& out) {
    std::string text(s);
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// strtof also accepts "inf" and "nan", hence the finite check; a number too large for a float,
// such as 1e50, fails through errno.
bool ParseFloat(std::string_view s, float& out) {
    std::string text(s);
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    float v = strtof(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// "X,Y" or "X,Y,Z" into `count` floats.
bool ParseFloats(std::string_view s, float* out, size_t count) {
    // The count is checked before anything is written, which lets ApplyKey try two numbers and
    // then three on the same text. A bad number later in the list leaves the earlier ones already
    // in out, so callers pass a scratch array.
    std::vector<std::string_view> parts = Split(s, ',');
    if (parts.size() != count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!ParseFloat(parts[i], out[i])) return false;
    return true;
}

// The mask is built from zero, so the value replaces the buttons held before instead of adding to
// them. "none" works only on its own; in "none+a" it is an unknown button. On failure bad holds
// the offending part as it was written, and out may hold the bits found before it.
template <size_t N>
bool ParseButtons(std::string_view s, const ButtonName (&names)[N], uint32_t& out, std::string& bad) {
    out = 0;
    if (Lower(s) == "none") return true;
    for (std::string_view part : Split(s, '+')) {
        std::string name = Lower(part);
        bool found = false;
        for (const ButtonName& b : names)
            if (name == b.name) {
                out |= b.bit;
                found = true;
            }
        if (!found) {
            bad = std::string(part);
            return false;
        }
    }
    return true;
}

// "none" and "remote" give the same type: a remote with nothing attached. out is left alone when
// the name is unknown.
bool ParseDevType(std::string_view s, uint8_t& out) {
    std::string name = Lower(s);
    if (name == "none" || name == "remote")
        out = WPAD_DEV_REMOTE;
    else if (name == "nunchuk")
        out = WPAD_DEV_NUNCHUK;
    else if (name == "classic")
        out = WPAD_DEV_CLASSIC;
    else
        return false;
    return true;
}

// Applies one KEY=VALUE of a sample line; an empty result means success, else the reason.
std::string ApplyKey(std::string_view word, InputState& s) {
    // Only the fields named by the key change; the rest of s keeps what the caller put there. On
    // an error s may be partly changed, so the caller works on a copy and drops it.
    size_t eq = word.find('=');
    if (eq == std::string_view::npos) return "expected KEY=VALUE, got '" + std::string(word) + "'";
    std::string key = Lower(word.substr(0, eq));
    std::string_view value = word.substr(eq + 1);
    std::string bad;
    float v[3];
    if (key == "buttons") {
        if (!ParseButtons(value, kRemoteButtons, s.buttons, bad))
            return "unknown remote button '" + bad + "'";
    } else if (key == "classic") {
        if (!ParseButtons(value, kClassicButtons, s.classicButtons, bad))
            return "unknown classic controller button '" + bad + "'";
    } else if (key == "pointer") {
        // Only the validity is cleared; the last position stays in the sample.
        if (Lower(value) == "none") {
            s.pointerValidity = 0;
        } else if (ParseFloats(value, v, 2)) {
            s.pointerX = v[0];
            s.pointerY = v[1];
            s.pointerValidity = 2;
        } else if (ParseFloats(value, v, 3) && (v[2] == 1.0f || v[2] == 2.0f)) {
            s.pointerX = v[0];
            s.pointerY = v[1];
            s.pointerValidity = static_cast<int8_t>(v[2]);
        } else {
            return "pointer wants X,Y or X,Y,1 or none";
        }
    } else if (key == "acc" || key == "nacc") {
        if (!ParseFloats(value, v, 3)) return key + " wants X,Y,Z";
        (key == "acc" ? s.acc : s.nunchukAcc) = Vec{v[0], v[1], v[2]};
    } else if (key == "stick" || key == "lstick" || key == "rstick" || key == "triggers") {
        if (!ParseFloats(value, v, 2)) return key + (key == "triggers" ? " wants L,R" : " wants X,Y");
        // Both numbers are written through a pointer to X, so each stick's Y has to be declared
        // directly after its X in InputState. The triggers take the null branch and are set by
        // name.
        float* dst = key == "stick"    ? &s.stickX
                     : key == "lstick" ? &s.lstickX
                     : key == "rstick" ? &s.rstickX
                                       : nullptr;
        if (dst) {
            dst[0] = v[0];
            dst[1] = v[1];
        } else {
            s.ltrigger = v[0];
            s.rtrigger = v[1];
        }
    } else if (key == "error") {
        long long e;
        if (!ParseInt(value, -128, 127, e)) return "error wants a number from -128 to 127";
        s.error = static_cast<int8_t>(e);
    } else {
        return "unknown sample key '" + key + "'";
    }
    return {};
}

}  // namespace

InputScript::InputScript() {
    for (int c = 0; c < kChannels; ++c) ResetPlay(c);
}

// Channel 0 starts out connected, the others wait for a connect event. ReadFrame comes back here
// when it is asked for an earlier field.
void InputScript::ResetPlay(int channel) {
    play_[channel] = Play{};
    play_[channel].connected = channel == 0;
    play_[channel].devType = WPAD_DEV_REMOTE;
}

// A field has one connect slot per channel, so the last connect or disconnect filed for it wins.
// With kKeepAttachment an attachment filed earlier for the same field stays.
void InputScript::Connect(uint32_t frame, int channel, uint8_t devType) {
    if (!ValidChannel(channel)) return;
    ChannelEvents& e = fields_[frame].ch[channel];
    e.connect = 1;
    if (devType != kKeepAttachment) e.devType = devType;
}

// The attachment is not touched, so a later connect without a type brings the channel back with
// the one it had.
void InputScript::Disconnect(uint32_t frame, int channel) {
    if (ValidChannel(channel)) fields_[frame].ch[channel].connect = 0;
}

void InputScript::Attach(uint32_t frame, int channel, uint8_t devType) {
    if (ValidChannel(channel)) fields_[frame].ch[channel].devType = devType;
}

// Returns false for a bad channel or a full field, and the sample is then not stored. The limit
// also bounds the copy into InputFrame in ReadFrame.
bool InputScript::Sample(uint32_t frame, int channel, const InputState& s) {
    if (!ValidChannel(channel)) return false;
    std::vector<InputState>& samples = fields_[frame].ch[channel].samples;
    if (samples.size() >= static_cast<size_t>(kInputMaxSamplesPerFrame)) return false;
    samples.push_back(s);
    return true;
}

void InputScript::ReadFrame(uint32_t frame, int channel, InputFrame& out) {
    out = InputFrame{};
    if (!ValidChannel(channel)) return;
    Play& p = play_[channel];
    // Going back cannot undo events, so the channel's state starts afresh. The reset assigns in
    // place, which keeps p valid.
    if (static_cast<int64_t>(frame) < p.frame) ResetPlay(channel);
    // Applies the events after the last field read, up to and including this one. If field 9 was
    // read and 15 comes next, a connect at 10 takes effect but samples at 12 are skipped. Reading
    // the same field twice finds nothing new, so the second read has the connection state and no
    // samples.
    auto it = fields_.lower_bound(static_cast<uint32_t>(p.frame + 1));
    const ChannelEvents* now = nullptr;
    for (; it != fields_.end() && it->first <= frame; ++it) {
        const ChannelEvents& e = it->second.ch[channel];
        if (e.connect >= 0) p.connected = e.connect == 1;
        if (e.devType != kKeepAttachment) p.devType = e.devType;
        if (it->first == frame) now = &e;
    }
    p.frame = frame;
    out.connected = p.connected;
    out.devType = p.devType;
    // Samples are handed out whether or not the channel is connected.
    if (now) {
        out.sampleCount = static_cast<int>(now->samples.size());
        for (int i = 0; i < out.sampleCount; ++i) out.samples[i] = now->samples[i];
    }
}

bool InputScript::Parse(std::string_view text, const char* name) {
    bool ok = true;
    uint32_t frame = 0;
    // A sample line states only what changes: after "sample 0 buttons=a", the line "sample 0
    // stick=0.5,0" still holds A.
    InputState last[kChannels];  // each channel's latest sample, the base of the next
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Stepping past the end, not to it, ends the loop, since a position equal to the size
        // still reads one last, possibly empty, line.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string_view> w = Words(line);
        if (w.empty()) continue;

        std::string error;
        std::string keyword = Lower(w[0]);
        long long channel = -1;
        bool needsChannel =
            keyword == "connect" || keyword == "disconnect" || keyword == "attach" || keyword == "sample";
        // The channel is checked once here, so the branches below can index last with it.
        if (needsChannel && (w.size() < 2 || !ParseInt(w[1], 0, kChannels - 1, channel))) {
            error = keyword + " wants a channel 0-3";
        } else if (keyword == "field" || keyword == "frame") {  // "frame": the older name of the statement
            long long n;
            bool relative = w.size() == 2 && !w[1].empty() && w[1][0] == '+';
            if (w.size() != 2 || !ParseInt(relative ? w[1].substr(1) : w[1], 0, UINT32_MAX, n)) {
                // A refused field statement leaves the current field as it was, so the samples
                // that follow are filed under the old one.
                error = keyword + " wants a number N or +N";
            } else if (relative && frame + n > UINT32_MAX) {
                error = "field number too large";
            } else if (!relative && static_cast<uint32_t>(n) < frame) {
                error =
                    "field " + std::to_string(n) + " goes back (after field " + std::to_string(frame) + ")";
            } else {
                frame = static_cast<uint32_t>(relative ? frame + n : n);
            }
        } else if (keyword == "connect") {
            uint8_t dev = kKeepAttachment;
            if (w.size() > 3 || (w.size() == 3 && !ParseDevType(w[2], dev)))
                error = "connect wants a channel and optionally remote, nunchuk or classic";
            else
                Connect(frame, static_cast<int>(channel), dev);
        } else if (keyword == "disconnect") {
            if (w.size() != 2)
                error = "disconnect wants only a channel";
            else
                Disconnect(frame, static_cast<int>(channel));
        } else if (keyword == "attach") {
            uint8_t dev;
            if (w.size() != 3 || !ParseDevType(w[2], dev))
                error = "attach wants a channel and none, remote, nunchuk or classic";
            else
                Attach(frame, static_cast<int>(channel), dev);
        } else if (keyword == "sample") {
            InputState s = last[channel];
            // Words 0 and 1 are the keyword and the channel. With nothing after them the line
            // repeats the channel's latest sample; "idle" starts from a default one instead, and
            // keys may follow it.
            size_t i = 2;
            if (i < w.size() && Lower(w[i]) == "idle") {
                s = InputState{};
                ++i;
            }
            for (; i < w.size() && error.empty(); ++i) error = ApplyKey(w[i], s);
            if (error.empty()) {
                // The base moves on only when the sample was stored, so a refused line has no
                // effect on the lines after it.
                if (Sample(frame, static_cast<int>(channel), s))
                    last[channel] = s;
                else
                    error = "more than " + std::to_string(kInputMaxSamplesPerFrame) +
                            " samples for channel " + std::to_string(channel) + " in frame " +
                            std::to_string(frame);
            }
        } else {
            error = "unknown statement '" + std::string(w[0]) + "'";
        }
        if (!error.empty()) {
            Diag_Printf("%s:%d: %s", name, lineNo, error.c_str());
            ok = false;
        }
    }
    return ok;
}

bool InputScript::Load(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        Diag_Printf("%s: cannot open the input script", path);
        return false;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // fread returns 0 both at the end and on a failure; asking before fclose tells them apart, so
    // a half-read script is not played.
    bool readError = ferror(f) != 0;
    fclose(f);
    if (readError) {
        Diag_Printf("%s: cannot read the input script", path);
        return false;
    }
    // The number parsers work on C strings and would stop at a NUL, taking the digits before it as
    // the whole word.
    if (text.find('\0') != std::string::npos) {
        Diag_Printf("%s: not a text file", path);
        return false;
    }
    return Parse(text, path);
}

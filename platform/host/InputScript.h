// A scripted controller input source: a timeline of what the four controllers do, field by field.
// Tests build scripts in code; the launcher's --input FILE reads one from a text file.
//
// Script file format
// ------------------
// One statement a line. Blank lines and text after '#' are ignored; keywords and names are not
// case-sensitive. Numbers are decimal (floats like 0.5, -1, 1e-2 where a float is meant).
//
//   field N        the statements below happen in field N: the N-th field boundary since the clock
//                  started (the retrace count). Fields never go back. Statements before the first
//                  field line happen in field 0. ("frame" is an older name of this statement.)
//   field +N       N fields after the previous field line.
//   connect C [remote|nunchuk|classic]
//                  a controller connects on channel C (0-3), with the attachment named (default: the
//                  one it had, initially none).
//   disconnect C   the controller on channel C goes away.
//   attach C none|remote|nunchuk|classic
//                  the attachment of channel C changes ("none" and "remote": no attachment).
//   sample C [idle] KEY=VALUE ...
//                  one sample of channel C in this field; several sample lines for one channel in
//                  one field give several samples (at most 16), oldest first. A sample starts from
//                  the channel's previous sample (or, with the word idle, from the idle state) and
//                  changes what its keys say:
//                    buttons=NAME+NAME...  remote buttons held (replacing the previous set), or none:
//                                          left right up down plus minus a b 1 2 home, and z c (the
//                                          analog-stick attachment's buttons)
//                    classic=NAME+NAME...  classic controller buttons held, or none: up down left
//                                          right a b x y l r zl zr plus minus home
//                    pointer=X,Y           the pointer at X, Y in -1..1 (right and down positive),
//                                          both sensor marks seen; pointer=X,Y,1 only one seen;
//                                          pointer=none: points nowhere
//                    acc=X,Y,Z             remote accelerometer in g
//                    nacc=X,Y,Z            analog-stick attachment's accelerometer in g
//                    stick=X,Y             analog stick, -1..1 (right and up positive)
//                    lstick=X,Y rstick=X,Y classic controller sticks, -1..1
//                    triggers=L,R          classic controller analog triggers, 0..1
//                    error=N               the sample's error code: 0 none, -1 to -4 (-2 busy)
//
// In a field without sample lines a connected controller repeats its last sample at the console's
// rate of 200 samples a second (4 per 50 Hz field). At the start channel 0 holds an idle remote:
// connected, no attachment, pointing nowhere, lying still (accelerometer (0, -1, 0), 1 g); channels
// 1-3 are empty. Statements in one field take effect in this order: connection and attachment
// changes, then samples. Samples of a channel without a controller only set the state it connects
// with. Delivery begins with the first field after the game starts the controller library (a
// moment after start-up); statements of earlier fields only set the state the controllers begin with.
//
// Example:
//   frame 50
//   sample 0 buttons=a pointer=0,0     # press A while pointing at the centre
//   frame +1
//   sample 0 buttons=none              # release it
//   frame +10
//   connect 1 nunchuk
//   sample 1 buttons=z stick=0,1 acc=0,-1,0
//   sample 1 acc=0.5,-2,0              # a second sample in the same field
//
// A bad line is refused with "FILE:LINE: reason" (Diag_Printf), and the script is not used.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/InputSource.h"

class InputScript final : public InputSource {
public:
    InputScript();

    // Building, before the script is in use (InputSource_Set); a channel outside 0-3 is ignored.
    void Connect(uint32_t frame, int channel, uint8_t devType = kKeepAttachment);
    void Disconnect(uint32_t frame, int channel);
    void Attach(uint32_t frame, int channel, uint8_t devType);
    // Appends one sample; false when the channel has 16 in that field already.
    bool Sample(uint32_t frame, int channel, const InputState& s);

    // Adds the statements of a script text; `name` names it in diagnostics. False (with diagnostics)
    // when a line is bad; the script should then not be used.
    bool Parse(std::string_view text, const char* name);
    // Reads and parses a script file.
    bool Load(const char* path);

    void ReadFrame(uint32_t frame, int channel, InputFrame& out) override;

    static constexpr uint8_t kKeepAttachment = 0xFF;

private:
    struct ChannelEvents {
        int8_t connect = -1;  // -1 no change, 0 disconnect, 1 connect
        uint8_t devType = kKeepAttachment;
        std::vector<InputState> samples;
    };
    struct Field {
        ChannelEvents ch[4];
    };
    struct Play {
        int64_t frame = -1;  // the last field applied
        bool connected = false;
        uint8_t devType = 0;
    };

    void ResetPlay(int channel);

    std::map<uint32_t, Field> fields_;
    Play play_[4];
};

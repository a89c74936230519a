/*
 * Carries out text commands from movies. A command's argument is cut into four fixed-size fields,
 * and the command name picks a stream call, a display reset or a timed call. A timed call keeps
 * its name and due time in the subscriber; a step put in the sequence polls the clock, then clears
 * both and calls the movie function. Variable queries are answered with text, and sound commands
 * are parsed by their first letter and decimal digits.
 */
#include "ui/ZifGameSubscriber.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/Gaud.h"
#include "core/Locale.h"
#include "game/GOentry.h"
#include "graphics/LLDisp_Gc.h"
#include "platform/base/Diag.h"
#include "platform/os/OS.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifStreamSupport.h"

namespace {

// The one completion notifier that "loadMovie" and "StreamSlot" set; the runtime copies it into each
// request it queues.
ZifLoadNotifier sCompletionNotifier;

struct SlotName {
    const char* name;
    int32_t slot;
};
// Matched without regard to case. SlotDefault has the same number that SlotOfName returns for a
// null or unlisted name, so a misspelt slot name acts on slot 4.
constexpr SlotName zone[] = {
    {"SlotDefault", 4}, {"SlotCS", 5},     {"Slot1", 1},     {"Slot2", 2},     {"Slot3", 3},
    {"SlotChar0", 12},  {"SlotChar1", 13}, {"SlotChar2", 14}, {"SlotChar3", 15}, {"SlotLoad", 7},
};

// Copies at most size - 1 characters of [from, to) (to null: to the end).
void CopyField(char* out, size_t size, const char* from, const char* to) {
    size_t n = 0;
    // Testing n + 1 keeps one byte for the terminator: with size 4, "abcdef" becomes "abc". Longer
    // fields are cut silently.
    while (n + 1 < size && from[n] != 0 && (to == nullptr || from + n < to)) {
        out[n] = from[n];
        ++n;
    }
    out[n] = 0;
}

// The argument's fields: split at commas into up to four.
struct Fields {
    char f1[128];
    char f2[256];
    char f3[256];
    char f4[256];
};

// Fields that the argument lacks stay empty, so callers can read all four. The fourth takes the
// rest, further commas included: "a,b,c,d,e" gives "a", "b", "c" and "d,e". Spaces are kept.
void Split(const char* argument, Fields& f) {
    f.f1[0] = f.f2[0] = f.f3[0] = f.f4[0] = 0;
    if (argument == nullptr) return;
    const char* comma = std::strchr(argument, ',');
    if (comma == nullptr) {
        CopyField(f.f1, sizeof f.f1, argument, nullptr);
        return;
    }
    CopyField(f.f1, sizeof f.f1, argument, comma);
    const char* second = comma + 1;
    const char* comma2 = std::strchr(second, ',');
    CopyField(f.f2, sizeof f.f2, second, comma2);
    if (comma2 != nullptr) {
        const char* third = comma2 + 1;
        const char* comma3 = std::strchr(third, ',');
        CopyField(f.f3, sizeof f.f3, third, comma3);
        if (comma3 != nullptr) CopyField(f.f4, sizeof f.f4, comma3 + 1, nullptr);
    }
    // A three-letter file extension of field 2 is dropped.
    const size_t n = std::strlen(f.f2);
    // "menu.big" has length 8 and a dot at index 4, so it becomes "menu"; ".big" has length 4 and
    // stays. This runs for every command, whatever field 2 means to it.
    if (n > 4 && f.f2[n - 4] == '.') f.f2[n - 4] = 0;
}

// The completion notifier to call `function` with `text`, or null when no function is named.
const ZifLoadNotifier* Notifier(const char* function, const char* text) {
    if (function == nullptr || function[0] == 0) return nullptr;
    // Each call overwrites the shared notifier, so the returned pointer is good only for the
    // stream call it is passed to.
    sCompletionNotifier.SetScriptWithText(function, text);
    return &sCompletionNotifier;
}

}  // namespace

ZifGameSubscriber::ZifGameSubscriber() = default;
ZifGameSubscriber::~ZifGameSubscriber() = default;

int32_t ZifGameSubscriber::SlotOfName(const char* name) {
    for (const SlotName& row : zone)
        if (name != nullptr && strcasecmp(name, row.name) == 0) return row.slot;
    return 4;
}

void ZifGameSubscriber::FSCommand(const char* command, const char* argument) {
    if (command == nullptr) return;
    Fields f;
    Split(argument, f);
    // Without stream support the movie and slot commands do nothing, while WaitAndCall and resetFB
    // still work.
    ZifStreamSupport* streams = GetZifStreamSupport();
    if (strcasecmp(command, "WaitAndCall") == 0) {
        char* end = nullptr;
        float seconds = std::strtof(f.f1, &end);
        if (end == f.f1) seconds = 0.0f;
        WaitAndCallAS(seconds, f.f2);
    } else if (strcasecmp(command, "loadMovie") == 0) {
        // Here the function name is field 4 and its text field 3; StreamSlot takes them from
        // fields 2 and 3.
        if (streams != nullptr) streams->LoadMovie(f.f1, f.f2, Notifier(f.f4, f.f3));
    } else if (strcasecmp(command, "unloadMovie") == 0) {
        if (streams != nullptr) streams->UnloadMovie(f.f1, f.f2);
    } else if (strcasecmp(command, "resetFB") == 0) {
        RE_vSetInterlacedMode();
    } else if (strcasecmp(command, "AddToSlot") == 0) {
        if (streams != nullptr) streams->AddToSlot(SlotOfName(f.f1), f.f2);
    } else if (strcasecmp(command, "ReleaseSlot") == 0) {
        if (streams != nullptr) streams->ReleaseSlot(SlotOfName(f.f1), nullptr);
    } else if (strcasecmp(command, "StreamSlot") == 0) {
        if (streams != nullptr) streams->StreamSlot(SlotOfName(f.f1), Notifier(f.f2, f.f3));
    }
}

void ZifGameSubscriber::WaitAndCallAS(float seconds, const char* function) {
    // There is room for one pending call only, so the old one is made early instead of being lost
    // when its name is overwritten.
    if (mDueTime != 0 && mFunctionName[0] != 0) {
        ZifCallFunction(mFunctionName, nullptr, nullptr, 0);
        mFunctionName[0] = 0;
        mDueTime = 0;
    }
    std::snprintf(mFunctionName, sizeof mFunctionName, "%s", function != nullptr ? function : "");
    // The due time in time-base ticks; a NaN waits nothing, a huge wait saturates.
    double ticks = static_cast<double>(seconds) * static_cast<double>(OS_TIMER_CLOCK);
    if (ticks != ticks) ticks = 0.0;
    const double due = static_cast<double>(OSGetTime()) + ticks;
    // Converting a double outside the range of uint64_t is undefined, so both ends are clamped
    // first; 1.8e19 lies just below 2^64.
    mDueTime = due <= 0.0 ? 0 : due >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(due);
    mSequence.AddToSequence(this, &WaitAndCall_func, nullptr);
}

TZifSequenceStatus ZifGameSubscriber::WaitAndCall_func(IZifSubscriberBase* handle, bool, void*) {
    auto* self = static_cast<ZifGameSubscriber*>(handle);
    const uint64_t now = static_cast<uint64_t>(OSGetTime());
    // The call is made only once the clock has passed the due time: due at 500, it still waits at
    // 500 and runs at 501. A saturated due time never passes.
    if (self->mDueTime >= now) return kZifSequenceNotFinished;
    char function[sizeof self->mFunctionName];
    // The name is copied and the pending state cleared before the call, because the called
    // function may send WaitAndCall again; clearing afterwards would wipe that new schedule.
    std::memcpy(function, self->mFunctionName, sizeof function);
    self->mFunctionName[0] = 0;
    self->mDueTime = 0;
    if (function[0] != 0) ZifCallFunction(function, nullptr, nullptr, 0);
    return kZifSequenceAtOnce;
}

bool ZifGameSubscriber::GetExternVariable(const char* name, ZifExternValue& value) {
    value.kind = kZifExternText;
    if (name == nullptr) {
        value.text = "";
        return true;
    }
    if (strcasecmp(name, "platform") == 0) {
        value.text = "GC";
    } else if (strcasecmp(name, "lang") == 0) {
        switch (static_cast<int32_t>(Locale_GetLanguage())) {
            case 1: value.text = "fr"; break;
            case 2: value.text = "sv"; break;
            case 3: value.text = "de"; break;
            default: value.text = "en"; break;
        }
    } else {
        // Any other name is looked up as a localized string. The result is true in every case,
        // even for a null name, which gives empty text.
        value.text = Locale_GetString(name);
    }
    return true;
}

void ZifGameSubscriber::CustomRender(const char*, const char*, ZifRUFile_t*, const char*) {
    if (mRenderFE) GO_vRenderFE();
}

void ZifSoundSubscriber::FSCommand(const char* command, const char*) {
    if (command == nullptr || command[0] == 0) return;
    // Only the first letter counts here, and case matters: any command starting with "m" turns
    // streaming on.
    if (command[0] == 'm') {
        gbEnableStreaming = 1;
        return;
    }
    if (command[0] != 's') return;
    const char* digits = command + 1;
    // A bare "s" has to be caught here, since the loop below would not run and sound 0 would be
    // played.
    if (*digits == 0) {
        Diag_Printf("ZifSoundSubscriber: the sound command \"%s\" has no number; nothing is played", command);
        return;
    }
    int32_t number = 0;
    for (const char* p = digits; *p != 0; ++p) {
        if (*p < '0' || *p > '9') {
            Diag_Printf("ZifSoundSubscriber: the sound command \"%.40s\" is not a decimal number; nothing is played",
                        command);
            return;
        }
        const int32_t digit = *p - '0';
        // Tests for overflow before multiplying. With number at 214748364, digit 7 passes and
        // gives 2147483647, while digit 8 lowers the limit to 214748363 and is refused.
        if (number > (INT32_MAX - digit) / 10) {
            Diag_Printf("ZifSoundSubscriber: the sound number of \"%.40s\" is too large; nothing is played", command);
            return;
        }
        number = number * 10 + digit;
    }
    Gaud_PlayUISound(number);
}

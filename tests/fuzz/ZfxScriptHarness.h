// One run of the UI runtime's interpreter over arbitrary bytes. A container (starting "zfxf") is loaded
// and played as it stands; any other input is turned into a valid one-frame movie whose root actions the
// bytes pick from a fixed set of actions and operand values (calls, members, paths, clip methods,
// functions, registers, constant pools, forward branches), so the interpreter's own limits are reached
// rather than the container check's. The movie plays for a few updates, the public entry points call
// into it, and the runtime shuts down. Shared by the libFuzzer target and the corpus replay; the caller
// sets the platform and the arenas up first.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "graphics/TextureGroupManager.h"
#include "tools/writers/ZfxWriter.h"
#include "uiruntime/LoadZFX.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"

namespace zfx_script {

class Bytes {
public:
    Bytes(const uint8_t* in, size_t size) : in_(in), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t next() { return at_ < size_ ? in_[at_++] : 0; }

private:
    const uint8_t* in_;
    size_t size_;
    size_t at_ = 0;
};

inline zfxw::Item PickItem(uint8_t b) {
    static const char* const kStrings[] = {
        "x", "mc", "_x", "_y", "_xscale", "_rotation", "_visible", "_alpha", "_width", "_target", "_name",
        "onEnterFrame", "onPress", "onDragOut", "length", "../x", "/mc:x", "_level0.mc:x", "nothere:x", "$a",
        "Array", "Object", "MovieClip", "escape", "unescape", "isNaN", "setInterval", "clearInterval", "pop", "_level0",
        "_level3", "this", "_root", "_parent", "_global", "extern", "Math", "a+b%41%4", "2x", "-1", "0", "f", "g",
        "FSCommand:cmd", "gotoAndStop", "gotoAndPlay", "duplicateMovieClip", "swapDepths", "removeMovieClip",
        "getDepth", "stop", "loadMovie", "unloadMovie", "menu.SWF", "field", "text", "scroll", "variable",
        "multiline", "autoSize", "textColor", "registerClass", "1.5", "",
    };
    constexpr size_t kCount = sizeof kStrings / sizeof kStrings[0];
    switch (b % 8) {
    case 0: return zfxw::Str(kStrings[(b / 8) % kCount]);
    case 1: return zfxw::Str(kStrings[(b / 8 + 31) % kCount]);
    case 2: {
        static const int32_t kInts[] = {0, 1, 2, 3, -1, 7, 40, 64, 100, 16384, 2147483647, -2147483647 - 1};
        return zfxw::Int(kInts[(b / 8) % 12]);
    }
    case 3: {
        static const float kFloats[] = {0.5f, -2.25f, 1e30f, 0.0f};
        return zfxw::Float(kFloats[(b / 8) % 4]);
    }
    case 4: return zfxw::Bool((b & 8) != 0);
    case 5: return zfxw::Undefined();
    case 6: return zfxw::Register((b / 8) % 4);
    default: return zfxw::Lookup((b / 8) % 6);
    }
}

// Actions without operands that scripts use, and a few that this runtime ignores.
inline uint8_t PickOp(uint8_t b) {
    static const uint8_t kOps[] = {0x07, 0x0B, 0x0C, 0x0D, 0x0F, 0x12, 0x17, 0x18, 0x1C, 0x1D, 0x21, 0x22,
                                   0x23, 0x26, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x47, 0x48,
                                   0x49, 0x4C, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x66, 0x67, 0x9A, 0x06, 0x4D,
                                   0x1C, 0x4E, 0x52, 0x3D, 0x17, 0x4C};
    return kOps[b % sizeof kOps];
}

inline zfxw::Stream Generate(Bytes& in, int nesting, size_t budget) {
    zfxw::Stream s;
    while (in.more() && s.size() < budget) {
        const uint8_t b = in.next();
        switch (b % 10) {
        case 0:
        case 1: {
            std::vector<zfxw::Item> items;
            const int n = 1 + (b / 10) % 4;
            for (int i = 0; i < n; ++i) items.push_back(PickItem(in.next()));
            s.push_back(zfxw::Push(items));
            break;
        }
        case 2:
        case 3:
        case 4: s.push_back(zfxw::Op(PickOp(in.next()))); break;
        case 5: {
            // Forward branches only: scripts always end.
            const int32_t skip = 1 + in.next() % 4;
            zfxw::Instr j = (b / 10) % 2 != 0 ? zfxw::If(-1) : zfxw::Jump(-1);
            j.target = static_cast<int32_t>(s.size()) + skip;
            s.push_back(j);
            break;
        }
        case 6:
            if (nesting < 3) {
                static const char* const kNames[] = {"f", "g", "onEnterFrame", ""};
                const char* name = kNames[(b / 10) % 4];
                zfxw::Stream body = Generate(in, nesting + 1, 12);
                s.push_back(zfxw::DefineFunction(name, {"a", "b", ""}, body));
                if (*name == 0) s.back().name = std::nullopt;
            }
            break;
        case 7: {
            std::vector<zfxw::Item> items;
            for (int i = 0; i < 1 + (b / 10) % 6; ++i) items.push_back(PickItem(in.next()));
            s.push_back(zfxw::ConstantPool(items));
            break;
        }
        case 8: s.push_back(zfxw::StoreRegister(in.next() % 4)); break;
        default: {
            zfxw::Instr raw = zfxw::Op((b / 10) % 2 != 0 ? 0x81 : 0x9F);
            raw.words = {0x17171717u};
            s.push_back(raw);
            break;
        }
        }
    }
    // Branches past the end land on the end.
    for (auto& i : s)
        if (i.target > static_cast<int32_t>(s.size())) i.target = static_cast<int32_t>(s.size());
    return s;
}

// The movie the bytes describe: a sprite "mc" holding a text field and a shape, a text field bound to x,
// and the generated root actions.
inline std::vector<uint8_t> MovieOf(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    zfxw::Movie m;
    m.framePeriod = 20;
    m.characters.resize(5);
    m.characters[1] = zfxw::Shape();
    m.characters[1]->bounds[2] = 10;
    m.characters[1]->bounds[3] = 10;
    m.characters[2] = zfxw::TextField(std::string("hello"), std::string("x"));
    m.characters[2]->bounds[2] = 50;
    m.characters[2]->bounds[3] = 10;
    m.characters[3] = zfxw::Sprite({{zfxw::PlaceAt(1, 1), zfxw::PlaceAt(2, 2, std::string("field"))},
                                    {zfxw::Label("two")}});
    m.characters[4] = zfxw::TextField(std::nullopt, std::string("$dollar"));
    m.root = {{zfxw::PlaceAt(1, 3, std::string("mc")), zfxw::PlaceAt(2, 4, std::string("bsr3")),
               zfxw::Action(Generate(in, 0, 400))}};
    return zfxw::WriteMovieContainer("script", m);
}

inline void Play(uint8_t* block, size_t size) {
    int32_t slot = -1;
    if (!LoadZFXFromBinary(block, static_cast<int32_t>(size), slot, true)) return;
    for (int i = 0; i < 3; ++i) ZIF_vUpdate(20);
    char result[256];
    ZifCallFunction("f", result, nullptr, 2, "1", "2");
    ZifCallFunction("g", nullptr, "mc", 1, "x");
    int32_t i = 0;
    ZifGetInternalVariable("x", &i);
    ZifSetInternalVariable("mc._x", 5.0f);
    ZifSetColor("mc._width", 10.0f, -1.0f, 300.0f);
    ZIF_vUpdate(20);
}

inline void Run(const uint8_t* in, size_t size) {
    if (size == 0 || size > (1u << 20)) return;
    const int32_t savedMode = gg.mode;
    gg.mode = 3;
    TG_vInitModule();
    ZIF_vInitModule();
    std::vector<uint8_t> made;
    if (size < 4 || std::memcmp(in, "zfxf", 4) != 0) {
        made = MovieOf(in, size);
        in = made.data();
        size = made.size();
    }
    auto* block = new (QV::golf) uint8_t[size];
    if (block != nullptr) {
        std::memcpy(block, in, size);
        Play(block, size);
    }
    ZIF_vCloseModule();
    TG_vCloseModule();
    delete[] block;
    gg.mode = savedMode;
}

}  // namespace zfx_script

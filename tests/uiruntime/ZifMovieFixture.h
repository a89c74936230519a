// Containers in game memory for the UI runtime's loader and linker tests.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "core/GolfAllocator.h"
#include "graphics/TextureGroupManager.h"
#include "tests/support/DiagCapture.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "tools/writers/ZfxWriter.h"
#include "uiruntime/LoadZFX.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifAnimations.h"
#include "uiruntime/ZifDisplayList.h"
#include "uiruntime/ZifFile.h"

// A container copied into the game's memory, as the data streams deliver it; freed with the object.
class GameBlock {
public:
    explicit GameBlock(const std::vector<uint8_t>& bytes) : size_(static_cast<uint32_t>(bytes.size())) {
        data_ = new (QV::golf) uint8_t[bytes.size() + 4];
        std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~GameBlock() { delete[] data_; }
    GameBlock(const GameBlock&) = delete;
    GameBlock& operator=(const GameBlock&) = delete;
    uint8_t* data() const { return data_; }
    int32_t size() const { return static_cast<int32_t>(size_); }
    // The offset of a chunk's payload (the first chunk with that tag after the head), or 0.
    uint32_t payload(const char* tag) const {
        uint32_t at = 8 + Word(12);
        while (at + 8 <= size_) {
            if (std::memcmp(data_ + at, tag, 4) == 0) return at + 8;
            at += Word(at + 4);
        }
        return 0;
    }
    uint32_t Word(uint32_t at) const {
        return uint32_t(data_[at]) << 24 | uint32_t(data_[at + 1]) << 16 | uint32_t(data_[at + 2]) << 8 | data_[at + 3];
    }

private:
    uint8_t* data_;
    uint32_t size_;
};

// The runtime started with the texture-group manager ready.
class ZifMovieTest : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        TG_vInitModule();
    }
    void TearDown() override {
        ZifRuntimeTest::TearDown();
        TG_vCloseModule();
    }
    // A container that outlives the runtime's shutdown (which unlinks the movies in place).
    GameBlock& Keep(const std::vector<uint8_t>& bytes) {
        kept_.push_back(std::make_unique<GameBlock>(bytes));
        return *kept_.back();
    }
    std::vector<std::unique_ptr<GameBlock>> kept_;
    static ZifAnimations* Registry() { return ZifAnimations::GetZifAnimationsManager(); }
    // Loads into a new entry; -1 when refused.
    static int32_t Load(const GameBlock& b) {
        int32_t slot = -1;
        return LoadZFXFromBinary(b.data(), b.size(), slot, true) ? slot : -1;
    }
};

// A movie with a root timeline of `frames` frames and nothing else.
inline zfxw::Movie EmptyMovie(int frames = 1) {
    zfxw::Movie m;
    m.root.resize(static_cast<size_t>(frames));
    m.characters.resize(1);
    return m;
}

// Records the streams run, in order, in place of the interpreter.
class Recorder : public ZifScriptRunner {
public:
    Recorder() : old_(gpZifScriptRunner) { gpZifScriptRunner = this; }
    ~Recorder() override { gpZifScriptRunner = old_; }
    void runStream(uint8_t* stream, ZifCIH* instance, int32_t length) override {
        runs.push_back({stream, instance, length});
    }
    struct Run {
        uint8_t* stream;
        ZifCIH* instance;
        int32_t length;
    };
    std::vector<Run> runs;

private:
    ZifScriptRunner* old_;
};

inline ZifCIH* Level(int depth) { return static_cast<ZifCIH*>(ZifFindLevelInstance(depth)); }

// The value of the first Push entry of a stream (linked), as an integer: tells the test's streams apart.
inline int32_t StreamTag(uint8_t* stream) {
    const uint32_t entries = LoadBig<uint32_t>(stream + 8);
    ZifValue* v = PtrOf<ZifValue>(LoadBig<uint32_t>(PtrOf<uint8_t>(entries)));
    return v->toInteger();
}
// A stream that pushes a tag and pops it.
inline zfxw::Stream Tagged(int32_t tag) { return {zfxw::Push({zfxw::Int(tag)}), zfxw::Op(0x17)}; }

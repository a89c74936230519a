// Shared set-up of the UI runtime tests: the display and the arenas once per program; a fixture that
// starts the runtime in a top-level state and closes it again, and helpers that build values.
#pragma once

#include <gtest/gtest.h>

#include "core/GLOBALS.h"
#include "tests/display/DisplayFixture.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifAllocator.h"
#include "uiruntime/ZifObject.h"
#include "uiruntime/ZifString.h"
#include "uiruntime/ZifValue.h"

// Starts the runtime in the front end (state 3) for each test and closes it afterwards.
class ZifRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        DisplaySetUpOnce();
        savedMode_ = gg.mode;
        gg.mode = mode();
        ZIF_vInitModule();
        ASSERT_NE(ZifAllocator::sZifHeap, nullptr);
    }
    void TearDown() override {
        gZifActionInterpreter.stack.clear();
        gZifActionInterpreter.thisStack.clear();
        ZIF_vCloseModule();
        gg.mode = savedMode_;
    }
    virtual int32_t mode() const { return 3; }

    // Pushes the arguments of a native call: the last given ends on top (argument 1 is pushed last).
    static void PushArgs(std::initializer_list<ZifValue*> bottomToTop) {
        for (ZifValue* v : bottomToTop) gZifActionInterpreter.stack.push(v);
    }

private:
    int32_t savedMode_ = 0;
};

// Holds a value for the scope of a test and releases it at the end.
class Held {
public:
    explicit Held(ZifValue* v) : v_(v) { ZifHold(v_); }
    ~Held() { ZifRelease(v_); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ZifValue* get() const { return v_; }
    ZifValue* operator->() const { return v_; }
    operator ZifValue*() const { return v_; }

private:
    ZifValue* v_;
};

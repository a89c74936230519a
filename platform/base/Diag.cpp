#include "platform/base/Diag.h"
#include "platform/base/DiagTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/base/Ptr32.h"

namespace {
std::mutex gDiagMutex;
DiagHook gHook = nullptr;
void* gHookCtx = nullptr;
bool gEcho = false;
bool gVerbose = false;
bool gTrace = false;
unsigned gCount = 0;

void Emit(const char* fmt, va_list args, bool verbose) {
    char line[1024];
    vsnprintf(line, sizeof line, fmt, args);
    size_t n = strlen(line);
    while (n > 0 && line[n - 1] == '\n') line[--n] = 0;
    std::lock_guard<std::mutex> lock(gDiagMutex);
    if (!verbose) ++gCount;
    if (gHook) {
        gHook(line, gHookCtx);
        if (!gEcho) return;
    }
    fprintf(stderr, "korvo: %s\n", line);
}
}  // namespace

void Diag_VPrintf(const char* fmt, va_list args) { Emit(fmt, args, false); }

void Diag_Printf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    Emit(fmt, args, false);
    va_end(args);
}

void Diag_Verbose(const char* fmt, ...) {
    {
        std::lock_guard<std::mutex> lock(gDiagMutex);
        if (!gVerbose) return;
    }
    va_list args;
    va_start(args, fmt);
    Emit(fmt, args, true);
    va_end(args);
}

void Diag_SetVerbose(bool on) {
    std::lock_guard<std::mutex> lock(gDiagMutex);
    gVerbose = on;
}

bool Diag_IsVerbose() {
    std::lock_guard<std::mutex> lock(gDiagMutex);
    return gVerbose;
}

void Diag_Trace(const char* fmt, ...) {
    {
        std::lock_guard<std::mutex> lock(gDiagMutex);
        if (!gTrace) return;
    }
    va_list args;
    va_start(args, fmt);
    Emit(fmt, args, true);
    va_end(args);
}

void Diag_SetTrace(bool on) {
    std::lock_guard<std::mutex> lock(gDiagMutex);
    gTrace = on;
}

bool Diag_IsTrace() {
    std::lock_guard<std::mutex> lock(gDiagMutex);
    return gTrace;
}

void Diag_SetCapture(DiagHook hook, void* ctx, bool echo) {
    std::lock_guard<std::mutex> lock(gDiagMutex);
    gHook = hook;
    gHookCtx = ctx;
    gEcho = echo;
}

unsigned Diag_Count() {
    std::lock_guard<std::mutex> lock(gDiagMutex);
    return gCount;
}

[[noreturn]] void ptr32_detail::AddressTooHigh(const char* field, uintptr_t address) {
    fprintf(stderr, "korvo: fatal: address 0x%llx does not fit the 32-bit field %s\n",
            static_cast<unsigned long long>(address), field);
    fflush(stderr);
    std::abort();
}

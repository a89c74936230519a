// The host clock behind the time base, the alarms and the video retrace.
//
// Real time: the time base follows the host's monotonic clock; a timer thread fires alarms and
// retraces when they fall due.
//
// Virtual time (tests, headless runs): the clock stands still until one of these advances it:
//   - a retrace wait (to the next field boundary);
//   - a wait for a condition that a retrace sets (Clock_WaitUntil: one field at a time);
//   - a test's Clock_Set / Clock_Step;
//   - every platform thread blocked in a platform wait: a jump to the earliest pending alarm (or the next
//     field boundary, when retrace hooks are installed and that comes first).
// An advance fires what falls due in deadline order (alarms, and a retrace at each field boundary; a
// periodic alarm once per period passed). Before each event, and before its last step, it lets the other
// platform threads run until they block again (the threads the last event woke, and any still working),
// so that time never moves under a thread that is working and a run is repeatable.
//
// In virtual time the platform threads also run one at a time, as on the single-core console: a run token
// passes from thread to thread when its holder blocks in a platform wait, yields or ends, and goes at once
// to a thread of higher priority (a lower number) that its holder wakes. Ready threads take it by
// priority, equal priorities in the order they became ready. A thread that starts does not take over from
// the thread that started it. Host threads never hold the token; their work holds the clock instead
// (Clock_Hold). So which of two platform threads gets to a lock first never depends on the host.
//
// "Platform threads" are the threads made by OSCreateThread (from their start until they end) and the
// thread that started the library (OSInit). A platform wait is any blocking call of platform/os or of
// this clock. A platform thread that waits any other way (spinning, even with OSYieldThread, or joining
// a host thread) counts as running, so virtual time cannot move past it; one that waits for a host thread
// keeps the run token meanwhile, so the host thread must not wait for another platform thread. Alarm handlers and retrace
// hooks must not wait or advance the clock (an advance from one is refused with a diagnostic).
#pragma once

#include <cstdint>

#include "platform/os/OS.h"

enum class ClockMode { Virtual, Real };

// Chooses the mode; takes effect at the next Clock_Start (OSInit calls it). Default: virtual.
void Clock_SetMode(ClockMode mode);
ClockMode Clock_GetMode();
// Starts the clock (and its timer thread) if it is not running. The time base restarts at 0 only
// the first time.
void Clock_Start();

// Ticks since the clock started (OSGetSystemTime).
OSTime Clock_Now();
// The calendar offset: OSGetTime() = Clock_CalendarBase() + Clock_Now(). In virtual time the base is
// kClockVirtualStartDate; in real time, the local date and time at start minus the elapsed ticks.
OSTime Clock_CalendarBase();
// Virtual time starts on Thursday 3 April 2008, 13:07:00.000 (in OSGetTime ticks).
extern const OSTime kClockVirtualStartDate;

// Virtual time only (ignored, with a diagnostic, in real time): advance to `t` (never backwards) or by
// `dt`, firing everything that falls due on the way. Called from a platform thread or a test.
void Clock_Set(OSTime t);
void Clock_Step(OSTime dt);

// ---- Retrace ----------------------------------------------------------------------------------------------

constexpr OSTime kClockFieldPeriod50Hz = 1215000;  // OS_TIMER_CLOCK / 50
constexpr OSTime kClockFieldPeriod60Hz = 1012500;  // OS_TIMER_CLOCK / 60
// The video library tells the clock its field rate (50 or 60; anything else is refused). Default 50.
void Clock_SetFieldRate(int hz);
OSTime Clock_FieldPeriod();
// Field boundaries follow each other one field period apart (the period in force at the previous
// boundary), the first one field after the clock starts. The count of boundaries passed so far.
uint32_t Clock_RetraceCount();
// Real time: when the timer thread wakes after several boundaries have passed (the host stalled it, or
// the interrupt lock was held that long), one retrace stands for all of them and the boundaries it
// skipped are counted here.
uint64_t Clock_SkippedRetraces();

// Retrace hooks run at each field boundary, in the order added, with the interrupt lock held.
using ClockRetraceHook = void (*)(uint32_t retraceCount, void* ctx);
// Returns a handle (> 0) for removal, 0 when the table (16 hooks) is full.
int Clock_AddRetraceHook(ClockRetraceHook hook, void* ctx);
// After it returns the hook is not running and will not run.
void Clock_RemoveRetraceHook(int handle);

// Blocks until the next field boundary has passed and its hooks have run (virtual time: advances to it).
void Clock_WaitForRetrace();
// Waits until cond(ctx) is true. The condition is tested at once, then after each retrace and each
// Clock_Notify. Virtual time advances field by field while it is false. A platform wait.
void Clock_WaitUntil(bool (*cond)(void* ctx), void* ctx);
// Virtual time: lets every other platform thread run until it waits and no host work holds the clock,
// without moving the clock; then returns. A platform thread that has handed work to other threads calls it
// so that what it finds afterwards does not depend on how far they got meanwhile (work that needs the clock
// to move, such as a stalled drive, is left where it stands). Nothing happens in real time or from an
// alarm handler or retrace hook.
void Clock_Settle();
// Wakes Clock_WaitUntil waiters to test their conditions again (for flags set outside a retrace, such
// as a graphics breakpoint release).
void Clock_Notify();

// ---- Host work the platform waits for
// ---------------------------------------------------------------------------

// A host worker that is not a platform thread (a file reader, an audio device thread) holds the clock
// while it does work that a platform thread waits for, so that virtual time does not jump meanwhile.
// Nested holds are counted.
void Clock_Hold();
void Clock_Release();

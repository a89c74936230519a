// Runs of the course display chunk clients over arbitrary bytes: shared by the libFuzzer target and the
// corpus replay in the normal test suite.
//
//   course_display: input of frames [which, size hi, size lo, bytes...]; an even `which` hands the bytes
//   over as a "CD_P" chunk, an odd one as "CD_S" (a later chunk replaces the earlier); then every record's
//   texts are read the way the course select screen reads them, and both chunks are released.
#pragma once

#include <cstdint>
#include <cstring>

#include "frontend/UICourseSelect.h"
#include "platform/base/FourCC.h"
#include "tests/core/CoreSetup.h"
#include "tests/fuzz/HeapChunk.h"

namespace fuzz_course_display {

inline void Run(const uint8_t* in, size_t size) {
    CoreSetUpOnce();
    fuzz_support::ForEachFrame(in, size, [](uint8_t which, const uint8_t* bytes, size_t n) {
        if ((which & 1) == 0) LoadCourseDispInfoCallBack(fuzz_support::HeapChunk(FourCC("CD_P"), bytes, n));
        else LoadCourseDispSymbolInfoCallBack(fuzz_support::HeapChunk(FourCC("CD_S"), bytes, n));
    });
    volatile size_t sink = 0;
    const int32_t count = CourseDisplay_Count();
    const auto* records = count > 0 ? reinterpret_cast<const CourseDisplayRecord*>(gCourseDisplayInfoStream->data.get())
                                    : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const CourseDisplayRecord* r = CourseDisplay_Find(records[i].code.get());
        sink = sink + std::strlen(CourseDisplay_TextA(r)) + std::strlen(CourseDisplay_Text(r->textB.get())) +
               std::strlen(CourseDisplay_Text(r->textE.get())) + static_cast<uint32_t>(r->yards.get());
    }
    (void)sink;
    UICourseSelect_ReleaseDisplayStreams();
}

}  // namespace fuzz_course_display

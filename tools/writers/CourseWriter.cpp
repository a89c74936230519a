#include "tools/writers/CourseWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "game/CourseTable.h"
#include "game/GolferStats.h"
#include "platform/base/Endian.h"

namespace {

void PutText(uint8_t* dst, size_t field, const std::string& s) {
    std::memcpy(dst, s.data(), std::min(field, s.size()));
}

template <typename T>
void Put(std::vector<uint8_t>& out, size_t offset, T v) {
    StoreBig<T>(out.data() + offset, v);
}

}  // namespace

namespace course {

void BuildCourseTable(const std::vector<CourseRecord>& courses, std::vector<uint8_t>* cour,
                      std::vector<uint8_t>* cous) {
    cour->assign(courses.size() * sizeof(CourseTableRecord_t), 0);
    cous->clear();
    for (size_t i = 0; i < courses.size(); ++i) {
        const CourseRecord& c = courses[i];
        const size_t r = i * sizeof(CourseTableRecord_t);
        uint8_t* rec = cour->data() + r;
        PutText(rec + offsetof(CourseTableRecord_t, id), 4, c.id);
        Put<uint32_t>(*cour, r + offsetof(CourseTableRecord_t, nameOffset),
                      static_cast<uint32_t>(cous->size()));
        cous->insert(cous->end(), c.longName.begin(), c.longName.end());
        cous->push_back(0);
        for (int k = 0; k < 3; ++k)
            Put<float>(*cour, r + offsetof(CourseTableRecord_t, groundMip) + 4 * k, c.groundMip[k]);
        rec[offsetof(CourseTableRecord_t, uiOrder)] = c.uiOrder;
        rec[offsetof(CourseTableRecord_t, locked)] = c.locked;
        rec[offsetof(CourseTableRecord_t, hour)] = c.hour;
        rec[offsetof(CourseTableRecord_t, season)] = static_cast<uint8_t>(c.season);
        std::memcpy(rec + offsetof(CourseTableRecord_t, defaultCrACAsset), c.crac, 18);
        std::memcpy(rec + offsetof(CourseTableRecord_t, temperature), c.temperature, 8);
        PutText(rec + offsetof(CourseTableRecord_t, logo), 15, c.logo);
        PutText(rec + offsetof(CourseTableRecord_t, shot), 15, c.shot);
    }
}

std::vector<uint8_t> BuildCoui(int count) {
    std::vector<uint8_t> out(static_cast<size_t>(count) * 48);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i / 48 + i % 48);
    return out;
}

std::vector<uint8_t> BuildWeather(const std::vector<std::array<WeatherEntry, 5>>& courses) {
    std::vector<uint8_t> out(courses.size() * 60, 0);
    for (size_t c = 0; c < courses.size(); ++c)
        for (size_t w = 0; w < 5; ++w) {
            const size_t o = c * 60 + w * 12;
            Put<float>(out, o, courses[c][w].weight);
            Put<int32_t>(out, o + 4, courses[c][w].bounds[0]);
            Put<int32_t>(out, o + 8, courses[c][w].bounds[1]);
        }
    return out;
}

std::vector<uint8_t> BuildCourseInfo(const std::vector<CourseInfo>& courses) {
    std::vector<uint8_t> out(kCourseInfoSize, 0);
    for (size_t c = 0; c < courses.size() && c < static_cast<size_t>(kCourseInfoCourses); ++c) {
        const size_t base = c * sizeof(CourseInfo_t);
        for (int h = 0; h < 18; ++h) {
            const HoleInfo& hole = courses[c].holes[h];
            const size_t o = base + h * sizeof(CourseHoleInfo_t);
            Put<int32_t>(out, o + offsetof(CourseHoleInfo_t, par), hole.par);
            Put<int32_t>(out, o + offsetof(CourseHoleInfo_t, handicap), hole.handicap);
            for (int t = 0; t < 4; ++t)  // stored from tee colour 3 down to 0
                Put<int32_t>(out, o + offsetof(CourseHoleInfo_t, yardage) + 4 * (3 - t), hole.yardage[t]);
            Put<int32_t>(out, o + offsetof(CourseHoleInfo_t, windDir), hole.windDir);
            Put<float>(out, o + offsetof(CourseHoleInfo_t, windSpeed), hole.windSpeed);
            out[o + offsetof(CourseHoleInfo_t, simpleRender)] = hole.simpleRender;
            out[o + offsetof(CourseHoleInfo_t, fairwayHole)] = hole.fairway;
            Put<int32_t>(out, o + offsetof(CourseHoleInfo_t, proofIndex), hole.proofIndex);
        }
        for (int t = 0; t < 4; ++t) {
            const size_t o = base + offsetof(CourseInfo_t, tees) + t * sizeof(CourseTeeInfo_t);
            Put<int32_t>(out, o + offsetof(CourseTeeInfo_t, totalPar), courses[c].totalPar[t]);
            Put<float>(out, o + offsetof(CourseTeeInfo_t, rating), courses[c].rating[t]);
        }
    }
    return out;
}

std::vector<uint8_t> BuildCompilationCourses(const std::vector<CompilationCourse>& courses) {
    std::vector<uint8_t> out(kCompilationCoursesSize, 0);
    for (size_t c = 0; c < courses.size() && c < 10; ++c) {
        uint8_t* rec = out.data() + c * sizeof(CompilationCourse_t);
        for (int i = 0; i < 18; ++i) {
            rec[i * 3] = courses[c].course[i];
            rec[i * 3 + 1] = courses[c].hole[i];
        }
        PutText(rec + offsetof(CompilationCourse_t, name), 63, courses[c].name);
    }
    return out;
}

gcb::ClientChunk Chunk(const char (&id)[5], std::vector<uint8_t> data) {
    gcb::ClientChunk c;
    c.id = FourCC(id);
    c.data = std::move(data);
    return c;
}

}  // namespace course

namespace roster {

std::vector<uint8_t> BuildGolferRecord(const Golfer& g) {
    std::vector<uint8_t> out(kGolferRecordSize, 0);
    uint8_t* r = out.data();
    r[offsetof(GolferData_t, modelId)] = g.model;
    PutText(r + offsetof(GolferData_t, firstName), 32, g.first);
    PutText(r + offsetof(GolferData_t, lastName), 32, g.last);
    PutText(r + offsetof(GolferData_t, nickname), 32, g.nick);
    r[offsetof(GolferData_t, characterStyle)] = g.characterStyle;
    r[offsetof(GolferData_t, rating)] = static_cast<uint8_t>(g.rating);
    r[offsetof(GolferData_t, ball)] = g.ball;
    r[offsetof(GolferData_t, teeSetting)] = g.teeSetting;
    std::memcpy(r + offsetof(GolferData_t, displayAttr), g.display, 12);
    std::memcpy(r + offsetof(GolferData_t, playingAttr), g.playing, 12);
    std::memcpy(r + offsetof(GolferData_t, attrLevel), g.levels, 12);
    r[offsetof(GolferData_t, availableFromStart)] = static_cast<uint8_t>(g.availableFromStart);
    Put<uint32_t>(out, offsetof(GolferData_t, clubBag), g.clubBag);
    Put<uint32_t>(out, offsetof(GolferData_t, profileValue), g.profileValue);
    PutText(r + 0x128, 15, g.preset);
    r[offsetof(GolferData_t, mishitKind)] = g.mishitKind;
    r[offsetof(GolferData_t, mishitChance)] = g.mishitChance;
    r[offsetof(GolferData_t, shotModelFlag)] = g.shotModelFlag;
    r[offsetof(GolferData_t, shapeControl)] = static_cast<uint8_t>(g.shapeControl);
    std::memcpy(r + offsetof(GolferData_t, naturalShape), g.naturalShape, 4);
    return out;
}

std::vector<uint8_t> BuildRoster(const std::vector<Golfer>& golfers) {
    std::vector<uint8_t> out(kRosterSize, 0);
    for (size_t i = 0; i < golfers.size() && i < static_cast<size_t>(kNumGolfers); ++i) {
        const std::vector<uint8_t> rec = BuildGolferRecord(golfers[i]);
        std::memcpy(out.data() + i * kGolferRecordSize, rec.data(), kGolferRecordSize);
        out[i * kGolferRecordSize] = static_cast<uint8_t>(i);
    }
    return out;
}

}  // namespace roster

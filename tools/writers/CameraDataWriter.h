// Writers of the camera data: the little-endian chunks "CAMS" (sequences, each followed by its
// triggers), "CAMV" (144-byte scripts), "CAML" (28-byte chain links), "CAMA" (40-byte animation pairs),
// "CAMN" (32-byte names), "CAMT" (the static-camera override text) and "CAMC" (fly-by timing curves),
// and the big-endian data of the static-camera (kind 201) and fly-by (kind 200) actor chunks.
// References between records are table indices, -1 for none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace camwriter {

struct Script {
    float position[4] = {0, 0, 0, 1};
    float lookAt[4] = {0, 0, 1, 1};
    float trackDist = 0, trackDist2 = 0;
    float minHeight = 0.5f, maxHeight = 50.0f;
    float lookParam = 0, lookParam2 = 0;
    float fovStart = 0.8f, fovEnd = 0.8f;
    float heightOffset = 0, dofPercent = 0, blurA = 0, blurB = 0;
    float value50 = 0, value54 = 0, roll = 0;
    uint32_t flags = 0;
    uint8_t dynamic = 0, flags61 = 1, lookTracking = 0, posTracking = 0;
    uint8_t startTracking = 0, endTracking = 0, heightMode = 0, value67 = 0;
    uint64_t feMask = 0;
    float value70 = 0.2f, value74 = 0.35f;
    uint32_t flags78 = 0;
    int32_t cameraNumber = 0;
    float motion[3] = {0, 0, 0};
    float motionTime = 0;
};

struct Link {
    int32_t next = -1;  // a link's own index ends its chain; -1 is written as the link's own index
    int32_t script = 0;
    float param = 0, duration = 1.0f;
    uint8_t interpType = 0, timeRate = 1, shotState = 0;
};

struct Trigger {
    float interpTime = 0, maxInterpSpeed = 100.0f, nextEventTime = 0, eventValue = 0;
    int32_t link = 0;
    uint8_t event = 0, interpType = 0, nextEvent = 25, reserved = 0;
    uint32_t excludeHoles[13] = {};
    // Sets the exclusion bit of a data course (0 to 22) and hole (0 to 17).
    void Exclude(int32_t dataCourse, int32_t hole);
};

struct Sequence {
    int32_t alt = -1;
    float minDist = 0, maxDist = 1000.0f;
    float minPinHeight = -100.0f, maxPinHeight = 100.0f;
    float weight = 1.0f, recordParam = 1.0f;
    uint32_t courseMask = 0xFFFFF;  // data courses 0 to 19
    uint8_t shotState = 0, clubClass = 0, shotKind = 0, playerType = 2, modeClass = 0;
    uint8_t ballLieMask = 0xFF, landLieMask = 0xFF;
    uint8_t parMask = 0xFF;
    std::vector<Trigger> triggers;
    // The trigger count as written; -1 writes triggers.size() (a test can write a wrong count).
    int32_t countOverride = -1;
};

struct AnimPair {
    std::string name;  // at most 16 bytes are written
    int32_t link = -1;
    int32_t sequences[3] = {-1, -1, -1};
    int32_t preferred = -1;
    uint8_t kind = 13;
};

std::vector<uint8_t> WriteCams(const std::vector<Sequence>& sequences);
std::vector<uint8_t> WriteCamv(const std::vector<Script>& scripts);
std::vector<uint8_t> WriteCaml(const std::vector<Link>& links);
std::vector<uint8_t> WriteCama(const std::vector<AnimPair>& pairs);
// One 32-byte slot per name (links first, then sequences); a name of 32 bytes or more fills its slot.
std::vector<uint8_t> WriteCamn(const std::vector<std::string>& names);

// One line of the override text for course id `course` (four characters) and hole 1 to 18.
struct Override {
    int32_t camera = 0;
    float position[3] = {0, 0, 0};
    float fovStart = 0.8f, fovEnd = 0.8f, duration = 2.0f;
    float motion[3] = {0, 0, 0};
    float motionTime = 0;
    int32_t chance = 30;
    float dofPercent = 0, blurA = 0, roll = 0, blurB = 0;
    int32_t value67 = 0;
    float value50 = 0, value54 = 0;
};
std::string OverrideLine(const std::string& course, int32_t hole, const Override& o);
// The text chunk: the lines, each ended by CR LF, and a terminating zero.
std::vector<uint8_t> WriteCamt(const std::vector<std::string>& lines);

struct CurveSegment {
    float start[2] = {0, 0}, end[2] = {1, 1}, startTangent[2] = {1, 1}, endTangent[2] = {1, 1};
    uint8_t bytes[2] = {0, 0};
};
struct Curve {
    uint32_t carried = 0;
    uint32_t route = 0;
    float duration = 4.0f;
    std::vector<CurveSegment> segments;
};
std::vector<uint8_t> WriteCamc(const std::vector<Curve>& curves, uint32_t header = 0);

// The data of a static-camera actor chunk (kind 201): its 'tACT' record with the camera's fields
// (100 bytes), then an 'aRSL' list naming `regionSubId` as its second resource ('Cnet'), when not 0.
struct StaticCamActor {
    uint32_t key = 1;
    float position[3] = {0, 10, 0};
    int32_t lookTracking = 0;
    uint32_t flags = 0x400000 | 0x2;
    float fovStart = 45.0f, fovEnd = 45.0f;  // degrees
    float duration = 3.0f, param = 0;
    float angles[3] = {0, 0, 0};  // degrees about x, y and z
    float dofPercent = 0;
    int32_t timeRate = 1, interpType = 5, cameraNumber = 1;
    uint32_t regionSubId = 0;
};
std::vector<uint8_t> WriteStaticCamActor(const StaticCamActor& a);

// The data of a fly-by actor chunk (kind 200): its 'tACT' record of 60 bytes.
struct FlybyActor {
    uint32_t key = 1;
    float position[3] = {0, 10, 0};
    float fov = 45.0f;  // degrees
    float duration = 2.0f;
    // The point's own number and the number of the point after it: the fly-by camera links a point to the
    // first point whose own number is its next number; a number no point has ends the route there (-99
    // marks an explicit end, whose points do not show the golfer).
    int8_t number = -1, next = -1;
    float angles[3] = {0, 0, 0};  // degrees
    float param = 0.5f;
    int8_t route = 0;
};
std::vector<uint8_t> WriteFlybyActor(const FlybyActor& a);

}  // namespace camwriter

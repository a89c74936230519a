// Static and fly-by cameras placed in the course data: the static cameras (course actors of kind 201),
// each watching a region of the hole from a fixed point, the fly-by points (kind 200) of the routes shown
// when a hole is introduced, the per-course override text of the static cameras ("CAMT"), the timing
// curves of the fly-by routes ("CAMC"), the choice of a static camera for an event and the walk along a
// fly-by route at a given speed.
#pragma once

#include <cstdint>

#include "camera/CamUtils.h"
#include "camera/DynamicCam.h"
#include "core/GLOBALS.h"
#include "platform/base/Endian.h"

struct TStreamData;
struct TBasicChromoS;
struct TNetwork;
struct CameraScriptSettings_t;

constexpr int32_t kMaxStaticCams = 30;
constexpr int32_t kMaxFlybyCams = 24;
constexpr int32_t kMaxFlybyRoutes = 10;
constexpr int32_t kMaxCamOverrides = 72;
// Steps of the fly-by walk per unit of the spline parameter.
constexpr int32_t NUM_CURVE_SAMPLES_FOR_DISTANCE = 200;

// The events a static camera serves (bits of its script's m_Flags).
enum StaticCam_EventType_e : uint32_t {
    STATICCAM_EVENT_2 = 0x2,
    STATICCAM_EVENT_4 = 0x4,
    STATICCAM_EVENT_8 = 0x8,
    STATICCAM_EVENT_10 = 0x10,
    STATICCAM_EVENT_PRESHOT = 0x20,
    STATICCAM_EVENT_POSTSHOT = 0x40,
};
// Further bits of a static camera's m_Flags.
constexpr uint32_t kStaticCamHumanAllowed = 0x400000;  // may frame a live human player's shot
constexpr uint32_t kStaticCamNeverAI = 0x800000;       // never frames a computer player's shot

// Roll states of a static camera.
enum : uint8_t { STATICCAM_NOT_ROLLED = 0, STATICCAM_REJECTED = 1, STATICCAM_ACCEPTED = 2 };

// The creation data of a static-camera actor (kind 201) as it lies in the chunk, big-endian, from the
// start of its 'tACT' record: the sub-record header, the actor record and the camera's own fields.
struct StaticCamActorData {
    be32 tag;  // 'tACT'
    be32 size;
    be32 key;
    uint8_t kind;
    uint8_t unread[3];
    bef32 position[3];
    bef32 unused28;
    bes32 lookTracking;
    be32 flags;
    bef32 fovStart;  // degrees
    bef32 fovEnd;
    bef32 duration;
    bef32 param;
    uint8_t unused56[16];
    bef32 angles[3];  // degrees about x, y and z
    bef32 dofPercent;
    bes32 timeRate;
    bes32 interpType;
    bes32 cameraNumber;
};
static_assert(sizeof(StaticCamActorData) == 100);

// The creation data of a fly-by point (kind 200), likewise.
struct FlybyCamActorData {
    be32 tag;  // 'tACT'
    be32 size;
    be32 key;
    uint8_t kind;
    uint8_t unread[3];
    bef32 position[3];
    bef32 fov;  // degrees
    bef32 duration;
    int8_t prevPoint;
    int8_t nextPoint;
    uint8_t unused38[2];
    bef32 angles[3];  // degrees about x, y and z
    bef32 param;      // 0 to 1
    int8_t route;
    uint8_t unused57[3];
};
static_assert(sizeof(FlybyCamActorData) == 60);

// One line of the override text: a name ("_" + course id + two-digit hole) and the 19 values.
struct StaticCamOverride_t {
    char m_Name[9];  // at most 8 characters, terminated
    int32_t m_CameraNumber;
    float m_Position[3];
    float m_FovStart, m_FovEnd;
    float m_Duration;
    float m_Motion[3];
    float m_MotionTime;
    int32_t m_Chance;  // read, has no effect
    float m_DofPercent;
    float m_BlurA;
    float m_Roll;
    float m_BlurB;
    int32_t m_Value67;
    float m_Value50;
    float m_Value54;
};

struct StaticCamManager_t {
    CameraChainLink m_StaticLinks[kMaxStaticCams];
    CameraScript_t m_StaticScripts[kMaxStaticCams];
    const TNetwork* m_pRegion[kMaxStaticCams];  // none: never chosen
    uint8_t m_Chance[kMaxStaticCams];           // percent
    uint8_t m_RollState[kMaxStaticCams];
    CameraChainLink m_FlybyLinks[kMaxFlybyCams];
    CameraScript_t m_FlybyScripts[kMaxFlybyCams];
    // The numbers of the previous and next points of each fly-by point, kept until the fly-by camera
    // links its route.
    int8_t m_FlybyPrev[kMaxFlybyCams];
    int8_t m_FlybyNext[kMaxFlybyCams];
    int32_t m_NumStaticCams;
    int32_t m_NumFlybyCams;
    uint8_t m_bStaticCamsLinked;
    uint8_t m_bFlyby;  // cleared whenever a fly-by point is read
    CameraChainLink* m_pFlybyRouteStart[kMaxFlybyRoutes];
    float m_FlybyRouteLength[kMaxFlybyRoutes];
    uint32_t m_CurveHeader;
    int32_t m_NumCurves;
    Curve* m_pCurves;
};

// Null outside the in-game and club-house phases.
extern StaticCamManager_t* gStaticCamManager;

void StaticCam_Init();
void StaticCam_DeInit();
// What the hole close does: frees the curve table and clears the whole record (and forgets every
// controller's reference into it).
void StaticCam_FreeForHole();
void StaticCam_RegisterStreamClients();
void StaticCam_UnRegisterStreamClients();

void StaticCam_ParseStaticCameraActor(TStreamData* chunk, TBasicChromoS* creation);
void StaticCam_ParseFlybyCameraActor(TStreamData* chunk);
void StaticCam_ParseStaticCameras();

void StaticCam_LoadCAMTfromStream(TStreamData* chunk);
void StaticCam_LoadFromMemory(const char* text, int32_t length);
void StaticCam_OverrideValues(int32_t camera);
// The override table and its record count (null while none is loaded).
const StaticCamOverride_t* StaticCam_Overrides(int32_t* count);
void StaticCam_FreeOverrides();

void StaticCam_LoadCAMCfromStream(TStreamData* chunk);

CameraChainLink* StaticCam_ChooseScript(PlayerNumber_t player, uint32_t event, unsigned char noLookKind5,
                                        CameraChainLink* current);
void StaticCam_SetupFlybyCameraPointers(CameraChainLink* link, CameraChainLink** prev, CameraChainLink** next,
                                        CameraChainLink** afterNext);
void StaticCam_GetFlybyInformation(float amount, CameraScriptSettings_t* s, float* pos, float* look, float* fov,
                                   PlayerNumber_t player);
float StaticCam_GetFlybyTotalDistance(uint32_t route);

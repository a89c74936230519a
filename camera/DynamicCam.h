// The dynamic camera data: camera scripts (one camera placement with its tracking rules), chain links (a
// script with a duration and a transition, linked into chains), sequences with their event triggers,
// animation pairs and the manager record that holds the loaded tables; the chunk loaders, the link-up
// and the choosers that pick a sequence, a trigger or a chain for a phase of a shot. These are host
// records with ordinary pointers: the loaders copy each little-endian chunk record into them field by
// field and turn the stored indices into pointers; they are never file images.
#pragma once

#include <cstdint>

#include "camera/CameraEvent.h"
#include "core/GLOBALS.h"

struct TStreamData;

// A camera script. Positions and look-at points are four floats in yards; angles in radians.
struct CameraScript_t {
    float m_Position[4];  // base position or offset of the camera
    float m_LookAt[4];    // base look-at point or offset
    float m_TrackDist;    // first tracking distance (signed: also a side offset)
    float m_TrackDist2;   // second tracking distance or fraction
    float m_MinHeight;    // lowest camera height
    float m_MaxHeight;    // highest camera height
    float m_LookParam;
    float m_LookParam2;
    float m_FovStart;  // field of view at the start of the link
    float m_FovEnd;    // field of view at the end of the link
    float m_HeightOffset;
    float m_DofPercent;  // depth-of-field percentage
    float m_BlurA;
    float m_BlurB;
    float m_Value50;  // shoulder-shake amplitude
    float m_Value54;  // shoulder-shake speed
    float m_Roll;
    uint32_t m_Flags;        // static cameras keep their event and player bits here
    uint8_t m_bDynamic;      // 1: the position is computed by the trackers
    uint8_t m_Flags61;       // low seven bits non-zero: the script shows the golfer
    uint8_t m_LookTracking;  // look-at kind
    uint8_t m_PosTracking;   // tracker that places the camera
    uint8_t m_StartTracking;
    uint8_t m_EndTracking;
    uint8_t m_HeightMode;
    uint8_t m_Value67;  // shoulder-shake pattern
    uint64_t m_FEMask;  // front-end scenes in which the script may be chosen
    float m_Value70;    // horizontal lag rate of the look-at point
    float m_Value74;    // vertical lag rate of the look-at point
    uint32_t m_Flags78;
    int32_t m_CameraNumber;  // number by which override text finds a static camera
    float m_Motion[3];       // the base position moves by this ...
    float m_MotionTime;      // ... over this many seconds
};

// True when the script frames the golfer (the low seven bits of its flag byte are set).
inline bool CameraScript_ShowsGolfer(const CameraScript_t* script) {
    return script && (script->m_Flags61 & 0x7F) != 0;
}

// A chain link: a script with a duration and the transition into it.
struct CameraChainLink {
    const char* m_pName;
    CameraChainLink* m_pNext;  // null ends the chain
    CameraChainLink* m_pPrev;  // the link that points here; null for a chain head
    CameraScript_t* m_pScript;
    float m_Param;         // least time on the link for the flight camera; fly-by points: a fraction
    float m_Duration;      // seconds the link runs or takes to reach
    uint8_t m_InterpType;  // CameraInterpType_e into this link
    uint8_t m_TimeRate;    // 0 slow motion, 1 normal, 2 fast motion, 3 world time frozen
    uint8_t m_ShotState;   // CameraShotState_e this chain serves (chain heads)
    uint8_t m_bHasPrev;    // 1 when another link points here
};

// The phase of a shot that a chain or sequence serves (an 8-bit code of the camera data). A request of 15
// matches every stored value and 11 matches the stored values 7 to 10.
using CameraShotState_e = uint8_t;
// Golfer-animation camera kinds: kind k matches the stored shot state k + 16.
using CameraAnimType_e = int32_t;

enum CameraInterpType_e : int32_t;

// One event trigger of a sequence: on its event the sequence runs the trigger's chain.
struct CameraEventTrigger_t {
    float m_InterpTime;       // time of the transition into the chain
    float m_MaxInterpSpeed;   // highest camera speed of that transition
    float m_NextEventTime;    // chain time at which m_NextEvent is raised
    float m_EventValue;       // threshold of a flight-percent trigger
    CameraChainLink* m_pLink;  // first link of the chain; null: none
    uint8_t m_Event;          // CameraEvent_e that fires it; 9 fires on any event but 23
    uint8_t m_InterpType;     // CameraInterpType_e of the transition
    uint8_t m_NextEvent;      // CameraEvent_e the chain raises later, 25 for none
    uint8_t m_Reserved17;
    uint32_t m_ExcludeHoles[13];  // bit (course-table index x 18 + hole) set: excluded on that hole
};

// A camera sequence: the triggers that pick chains for the phases of one kind of shot.
struct CameraSequence_t {
    const char* m_pName;
    CameraSequence_t* m_pAltSequence;  // never null once loaded: the sequence itself when there is none
    float m_MinDist;
    float m_MaxDist;
    float m_MinPinHeight;
    float m_MaxPinHeight;
    float m_Weight;
    float m_RecordParam;
    int32_t m_NumTriggers;
    uint32_t m_CourseMask;  // bit = course-table index allowed; bit 31: a default sequence
    uint8_t m_ShotState;
    uint8_t m_ClubClass;
    uint8_t m_ShotKind;
    uint8_t m_PlayerType;
    uint8_t m_ModeClass;
    uint8_t m_BallLieMask;
    uint8_t m_LandLieMask;
    int8_t m_ParMask;
    CameraEventTrigger_t* m_pTriggers;  // the first of its triggers in the trigger table
};

// A golfer animation that brings its own camera: a chain (kind 13) or sequences (kind 14).
struct CameraAnimPair_t {
    char m_Name[16];  // zero-padded, compared without regard to case within the 16 bytes
    CameraChainLink* m_pLink;
    CameraSequence_t* m_pSequence[3];
    CameraSequence_t* m_pPreferredSequence;
    uint8_t m_Kind;
    uint8_t m_Pad[3];
};

// Chunk record sizes in the file.
constexpr uint32_t kCamsSequenceSize = 52;
constexpr uint32_t kCamsTriggerSize = 76;
constexpr uint32_t kCamvScriptSize = 144;
constexpr uint32_t kCamlLinkSize = 28;
constexpr uint32_t kCamaPairSize = 40;
constexpr uint32_t kCamnNameSize = 32;
// The number of data courses the course masks and hole exclusions number courses by.
constexpr int32_t kCameraDataCourses = 20;
// Courses of the hole-exclusion bits in the file (data courses 20 to 22 never translate).
constexpr int32_t kCameraExcludeCourses = 23;
// The choosers keep at most this many candidates.
constexpr int32_t kCameraMaxCandidates = 50;

// The four-character course ids of the data course numbers 0 to 19, in the order the camera data
// numbers them: the game's course list first (the sample disc's course is data course 0), then the
// putting course, then ids no course table holds (kept so that the numbering stays fixed).
extern const uint32_t kCameraDataCourseIds[kCameraDataCourses];

// The loaded camera tables; a table stays null until its chunk has loaded. The stored indices of every
// reference are kept beside the tables so that a reference to a table not yet loaded is resolved when
// that table arrives.
struct DynamicCamManager_t {
    CameraChainLink* m_pLinks;
    CameraScript_t* m_pScripts;
    CameraSequence_t* m_pSequences;
    CameraAnimPair_t* m_pAnimPairs;
    CameraEventTrigger_t* m_pTriggers;
    int32_t m_NumLinks;
    int32_t m_NumScripts;
    int32_t m_NumSequences;
    int32_t m_NumAnimPairs;
    int32_t m_NumTriggers;
    char* m_pNames;
    int32_t m_NamesSize;
    // Stored indices: per link its script; per trigger its link; per pair its link, three sequences
    // and the preferred sequence.
    int32_t* m_pLinkScriptIndex;
    int32_t* m_pTriggerLinkIndex;
    int32_t* m_pPairIndex;  // 5 per pair
};

// Null until DynamicCam_Init and after DynamicCam_DeInit.
extern DynamicCamManager_t* gDynamicCamManager;

void DynamicCam_Init();
// Frees every table, the record, the name block and the static-camera override table, and forgets
// every controller's reference into them.
void DynamicCam_DeInit();
void DynamicCam_RegisterStreamClients();
void DynamicCam_UnRegisterStreamClients();
void DynamicCam_RegisterStreamClientsFE();
void DynamicCam_UnRegisterStreamClientsFE();

void DynamicCam_LoadCAMSfromStream(TStreamData* chunk);
void DynamicCam_LoadCAMVfromStream(TStreamData* chunk);
void DynamicCam_LoadCAMVfromStreamFE(TStreamData* chunk);
void DynamicCam_LoadCAMAfromStream(TStreamData* chunk);
void DynamicCam_LoadCAMLfromStream(TStreamData* chunk);
void DynamicCam_LoadCAMNfromStreamFE(TStreamData* chunk);

// Link-up steps of the loaders.
void DynamicCam_ParseCameraSeqs(int32_t count);
void DynamicCam_ParseCameraChains(uint32_t byteSize);
void DynamicCam_ParseAnimPairs(uint32_t byteSize);
void DynamicCam_TranslateExcludeHoles(CameraEventTrigger_t& trigger);
// The course-table index of a data course, or -1 (data course 20 and above, or a course the table
// lacks).
int32_t DynamicCam_TranslateCourseIndex(uint32_t dataCourse);
bool DynamicCam_MatchAnimType(CameraSequence_t* sequence, CameraAnimType_e type);

// Problems (refused chunks, records and indices) found by the loaders since the last reset; korvo-tool
// reports them in its exit status.
int32_t DynamicCam_Problems();
void DynamicCam_ResetProblems();
// Counts one problem (the static-camera loaders share the count).
void DynamicCam_NoteProblem();
// Forgets every reference a camera controller or the director record holds into [begin, end): the
// tables about to be freed are never run afterwards.
void DynamicCam_ForgetReferences(const void* begin, const void* end);

// ---- choosers ---------------------------------------------------------------------------------------
bool DynamicCam_ShotStateMatches(CameraShotState_e request, CameraShotState_e stored);
bool DynamicCam_ModeType(CameraSequence_t* sequence);
bool DynamicCam_MatchPlayerType(CameraSequence_t* sequence, PlayerNumber_t player);
bool DynamicCam_MatchSeqShot(CameraSequence_t* sequence, PlayerNumber_t player, unsigned char allow);
bool DynamicCam_MatchSeqClub(CameraSequence_t* sequence, PlayerNumber_t player);
CameraSequence_t* DynamicCam_ChooseSequence(PlayerNumber_t player, float distance, int32_t lie, uint32_t surface,
                                            CameraShotState_e state, unsigned char allow);
CameraSequence_t* DynamicCam_ChoosePreFlightSequence(PlayerNumber_t player, int32_t lie, CameraShotState_e state);
bool DynamicCam_ChoosePairedSequenceOrCamera(PlayerNumber_t player, unsigned char blendClip,
                                             CameraSequence_t** sequence, CameraChainLink** link);
bool DynamicCamSearchForPairedSequence(char* name, CameraSequence_t** sequence, CameraChainLink** link);
CameraChainLink* DynamicCam_ChooseScriptInSequence(CameraSequence_t* sequence, CameraEvent_e event,
                                                   CameraInterpType_e* interpType, float* interpTime,
                                                   float* maxSpeed, CameraEvent_e* nextEvent,
                                                   float* nextEventTime, PlayerNumber_t player);
CameraChainLink* DynamicCam_ChooseScript(PlayerNumber_t player, CameraShotState_e state, CameraChainLink* notThis);

// ---- tracking: where a dynamic script puts the camera ---------------------------------------------------
struct CameraScriptSettings_t;

// The points a dynamic script tracks. Values 3, 5, 7, 13, 14, 15, 22 and 23 name no point (15 and 23
// still count as ball kinds for the trackers).
enum CameraTracking_e : uint8_t {
    CAMTRACK_BALL = 0,
    CAMTRACK_ADDRESS = 1,
    CAMTRACK_FEET = 2,
    CAMTRACK_ROOT = 4,
    CAMTRACK_HEAD = 6,
    CAMTRACK_MIDSPINE = 8,
    CAMTRACK_SHOTPOINT = 9,
    CAMTRACK_CUP = 10,
    CAMTRACK_TEE = 11,
    CAMTRACK_LANDING = 12,
    CAMTRACK_CAMERA = 16,
    CAMTRACK_HEADFRONT = 17,
    CAMTRACK_SPINEFRONT = 18,
    CAMTRACK_HIPSFRONT = 19,
    CAMTRACK_OTHERSIDE = 20,
    CAMTRACK_OTHERFRONT = 21,
    CAMTRACK_SCRIPT = 24,
    CAMTRACK_FIXED = 25,
};

// Scratch record of one two-point framing evaluation (on the caller's stack).
struct TwoPointFramingData {
    CameraScriptSettings_t* m_pSettings;
    CameraChainLink* m_pLink;
    PlayerNumber_t m_Player;
    float m_Angle;      // framing angle a (radians)
    float m_HalfAngle;  // framing half-angle
    float m_P0[4];
    float m_P1[4];
    float m_Mid[4];
    float m_Dir[4];
    float m_Half;  // half distance between the points
    float m_HeightOffset;
    float m_A[4];
    float m_B[4];
    float m_Scratch[4];
};

// True when `link` is evaluated for the first time since it was cut to (no blend, time 0).
bool DynamicCam_IsFresh(const CameraScriptSettings_t* s, const CameraChainLink* link);
// True on the first evaluation of a script start (time 0, and no blend or a next link waiting).
bool DynamicCam_IsStarting(const CameraScriptSettings_t* s);

// Evaluates the link's script into pos (which holds its previous position on entry); false when the percent
// or offset tracker could not place the camera (the caller drops the frame).
bool DynamicCam_ProcessScript(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s, float* pos,
                              float dt, float* lookAt, float* prevPos);
void DynamicCam_GetLocation(CameraTracking_e kind, PlayerNumber_t player, float* out, CameraScriptSettings_t* s,
                            CameraChainLink* link, float* lookAt, float* prevPos);
bool DynamicCam_TrackPercent(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s, float* pos,
                             float* lookAt, float* prevPos);
bool DynamicCam_TrackOffset(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s, float* pos,
                            float* lookAt, float* prevPos);
void DynamicCam_TrackBallVelocityTight(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s,
                                       float* pos, float* lookAt, float* prevPos);
void DynamicCam_TrackBallVelocityLag(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s,
                                     float* pos, float dt, float* lookAt, float* prevPos);
void DynamicCam_Track2Point(CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s, float* pos,
                            float* lookAt, float* prevPos, float dt);
void DynamicCam_FindIdeal2PointFramingPosition(TwoPointFramingData& fd, float* pos, float* lookAt, float* prevPos);
float DynamicCam_Get2PointHeight(TwoPointFramingData& fd, float* lookAt, float* prevPos);
void DynamicCam_ApplyMinMaxHeight(float* pos, CameraChainLink* link, PlayerNumber_t player, CameraScriptSettings_t* s,
                                  float* oldPos);
void DynamicCam_AddHeightOffset(float* pos, CameraScriptSettings_t* s, CameraChainLink* link, PlayerNumber_t player,
                                float prevY);
// The ball position, held while the ball sinks into the cup; with `update` set it refreshes the held one.
void DynamicCam_GetSmoothBallLocation(CameraScriptSettings_t* s, CameraScript_t* script, PlayerNumber_t player,
                                      float* out, unsigned char update);
void DynamicCam_ClampBallVelocity(float* dir, float* camPos, float* ballPos);
void DynamicCam_CheckObjectLocations(CameraScriptSettings_t* s, CameraScript_t* script, float* a, float* b);
void DynamicCam_CalculateFlippedOffsets(CameraScript_t* script, PlayerNumber_t player, float* side, float* dist);
// True for a shot state whose height band is measured from the golfer's address height.
bool DynamicCam_IsRelativeShotState(uint8_t state);

// The cut-scene database: the 'CS_D' records and 'CS_S' name table that arrive with the round's stream
// data, and the playing of one cut-scene by the golfers (saving their shot and ball, moving and dressing
// them, letting the scene's clip run, fading out, restoring everything and handing them back to the
// golfer states).
#pragma once

#include <cstdint>

#include "game/Singleton.h"
#include "platform/base/Endian.h"

using PlayerNumber_t = int32_t;
using GenderT = int32_t;
struct TStreamData;
struct CutsceneAnimRecord;

// One 'CS_D' record (16 bytes, big-endian). Names are byte offsets into the 'CS_S' table; a negative
// clip name means none.
struct CutSceneRecord {
    bes16 name;
    uint8_t unused[2];
    int8_t location;    // 1 the tee; any other value beside the pin (0 also selects the putter)
    int8_t cameraType;  // read by the cut-scene camera
    bes16 clip;          // the golfer's body clip
    bes16 femaleClip;    // a female golfer's body clip
    int8_t talk1, talk2;
    bes16 player1Clip;  // player 1's body clip
    int8_t talk3, talk4;
};
static_assert(sizeof(CutSceneRecord) == 16);

// What a cut-scene saves of each player (88 bytes).
struct CutSceneSavedState {
    int32_t ballMotionState;
    float ballPosition[4];
    float golferPosition[4];
    float shotPosition[4];
    float targetCopy[4];
    float aimPoint[4];
    uint8_t leftHanded;
    uint8_t pad[3];
};
static_assert(sizeof(CutSceneSavedState) == 88);

class CutSceneDBManager : public Singleton<CutSceneDBManager> {
public:
    enum CutSceneLocationT : int32_t { kLocationPin = 0, kLocationTee = 1 };

    CutSceneDBManager() = default;
    ~CutSceneDBManager() override;

    void Init();
    void Shutdown();
    static void DBStreamCallback(TStreamData* chunk);
    static void SymbolStreamCallback(TStreamData* chunk);

    // -1 for an index outside the records.
    int32_t GetCameraType(int32_t index) const;
    bool IsUsingFemaleAnim(int32_t index, GenderT gender) const;
    // The record's location, -1 outside the records.
    int32_t GetLocation(int32_t index) const;
    // The zero-terminated name at a 'CS_S' offset; "" for an offset outside the table or a name without a
    // terminator inside it.
    const char* GetName(int32_t offset) const;
    // The current record's name ("" when there is none).
    const char* GetCurrentName() const;
    // The current record as the animation states read it (clip names and talk lines); false without one.
    bool GetAnimRecord(CutsceneAnimRecord* out) const;

    void InitCutscene(PlayerNumber_t player);
    void UpdateCutscene(PlayerNumber_t player);
    void ExitCutscene(PlayerNumber_t player);

    void ForceClubSelection(PlayerNumber_t player, int32_t location);
    void ToggleGlove(PlayerNumber_t player);
    void ResetAnimationState(PlayerNumber_t player);
    void RestoreState(PlayerNumber_t player);
    void SetPlayerLocation(PlayerNumber_t player, float* position);
    void TeleportToCutsceneLocation(PlayerNumber_t player, int32_t location, uint8_t unused);
    // The place of a location: tee location 2 for the tee, else 3 yards off the current cup in x and z.
    static void GetLocationPosition(int32_t location, float* out);

    bool InCutScene() const { return m_running != 0; }
    int32_t GetRecordCount() const { return m_count; }
    int32_t GetNameTableSize() const { return m_namesSize; }
    const CutSceneSavedState& GetSavedState(PlayerNumber_t p) const { return m_saved[p & 3]; }
    bool IsDone(PlayerNumber_t p) const { return p >= 0 && p < 4 && m_done[p]; }
    bool IsFadeDone() const { return m_fadeDone != 0; }
    // No game path chooses these; tests and tools do.
    void SetOwner(PlayerNumber_t player) { m_owner = player; }
    void SetCurrentCutScene(int32_t index) { m_current = index; }
    PlayerNumber_t GetOwner() const { return m_owner; }
    int32_t GetCurrentCutScene() const { return m_current; }
    void SetRunning(uint8_t running) { m_running = running; }

private:
    void FreeRecords();
    void FreeNames();

    uint8_t m_fadeDone = 0;
    PlayerNumber_t m_owner = 0;
    int32_t m_count = 0;
    CutSceneRecord* m_records = nullptr;
    int32_t m_namesSize = 0;
    char* m_names = nullptr;
    int32_t m_current = 0;
    uint8_t m_done[4] = {};
    CutSceneSavedState m_saved[4] = {};
    uint8_t m_running = 0;
};

// The animation states' view of the database.
CutSceneDBManager* Cutscene_Database();
const CutsceneAnimRecord* Cutscene_CurrentRecord(CutSceneDBManager* database);
int32_t Cutscene_OwnerPlayer(CutSceneDBManager* database);

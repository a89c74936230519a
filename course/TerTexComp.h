// Terrain texture compositing: while a hole loads, the ground textures are built from texture rules.
// The hole stream carries the course texture file's header ('fhfh'), a pause marker ('sync') and the
// rules ('txrh'); when the rules arrive, the source textures the active rules need are read from the
// course's "course.fxg" into the compositor's dynamic group, each changed rule is run into the 32-bit
// workspace and the result is written in place into its target texture (RGB5A3, DXT1 with an optional
// I4 companion, or a plain copy). The compositor exists only inside the 'txrh' callback, with the data
// stream paused.
#pragma once

#include <cstdint>

#include "core/GolfAllocator.h"
#include "graphics/DynTex.h"

struct TStreamData;
struct Kesto3DChunkHdrS;
struct TX_STextureGroupTexture;
struct TX_STextureGroupCLUT;
struct TX_STextureGroupTextureExtra;
struct TX_STextureGroupCLUTExtra;
class TexComp;
class TXRFile;
class TXUFile;

constexpr int32_t kTerTexCompLevels = 3;
constexpr int32_t kTerTexCompCopies = 3;
constexpr int32_t kTerTexCompMaxSize = 256;
constexpr int32_t kTerTexCompMaxMips = 4;
constexpr uint32_t kTerTexCompWorkBytes = 0x55000;
constexpr int32_t kTerTexCompDynBytes = 0x18000;
constexpr uint32_t kTerTexCompStateBytes = 64;

class TerTexComp {
public:
    // Load states.
    enum : int32_t { kIdle = 0, kLoading = 1, kLoaded = 2 };

    TerTexComp(long width, long height, DynTexGroupT* group);
    ~TerTexComp();
    TerTexComp(const TerTexComp&) = delete;
    TerTexComp& operator=(const TerTexComp&) = delete;

    // False when the constructor could not get its buffers.
    bool Valid() const { return m_comp != nullptr && m_work != nullptr && m_state != nullptr; }

    // Reads the kept 'fhfh' header, builds the source texture group and opens the course texture file.
    // False (reported) when the header is missing or malformed.
    bool TerTexComp_LoadTextureInfo();
    // Reads the kept 'txrh' rules into the three copies of each level. False (reported) when malformed.
    bool ReadStreamData();
    void SetTexState(const char* name, unsigned char mark);
    // One update step; 1 when a composition finished.
    int32_t TexturesUpdate();
    void LoadTextures(TX_STextureGroup* group, long file, long word1, long word2);
    void RunBlends();
    void DeInitForHole();

    // The compositor's load callbacks.
    void BeginLoadCallback();
    void EndLoadCallback();

    int32_t LoadState() const { return m_loadState; }
    uint8_t Changed() const { return m_changed; }
    TexComp* Compositor() const { return m_comp; }
    int32_t RuleCount(int32_t level) const { return m_ruleCount[level]; }
    int32_t TargetCount(int32_t level) const { return m_targetCount[level]; }
    TXRFile* Rule(int32_t copy, int32_t level, int32_t i) const { return m_rules[copy][level][i]; }
    uint8_t RuleChanged(int32_t copy, int32_t level, int32_t i) const { return m_changedBytes[copy][level][i]; }
    int32_t File() const { return m_file; }

    TStreamData* txrhChunk = nullptr;
    TStreamData* fhfhChunk = nullptr;

private:
    // Moves texture and slider states and changed bytes of every rule from one copy to another.
    void CopyStates(int32_t from, int32_t to);
    void PointCurrentAt(int32_t copy);
    // The rule named `name`, searched from level `level` down to 0 in the current lists; its level and
    // index through the outputs.
    TXRFile* FindRule(int32_t level, const char* name, int32_t* outLevel, int32_t* outIndex) const;
    // True when every active source texture of the rule is in the compositor's group.
    bool SourcesLoaded(TXRFile* rule, const char* targetName) const;
    void ComposeTarget(int32_t level, const char* targetName, const char* ruleName, bool* stop);
    void FreeRules();

    TexComp* m_comp = nullptr;
    int32_t m_ruleCount[kTerTexCompLevels] = {};
    int32_t m_targetCount[kTerTexCompLevels] = {};
    TXRFile** m_rules[kTerTexCompCopies][kTerTexCompLevels] = {};
    uint8_t* m_changedBytes[kTerTexCompCopies][kTerTexCompLevels] = {};
    TXUFile** m_targets[kTerTexCompLevels] = {};
    TXRFile** m_current[kTerTexCompLevels] = {};
    uint8_t* m_currentChanged[kTerTexCompLevels] = {};
    uint8_t* m_state = nullptr;
    uint32_t m_stateBytes = 0;
    uint8_t* m_work = nullptr;
    DynTexGroupT* m_dynGroup = nullptr;
    int32_t m_loadState = kIdle;
    TX_STextureGroup* m_sourceGroup = nullptr;
    int32_t m_file = -1;
    int32_t m_loadWord1 = 0;
    int32_t m_loadWord2 = 0;
    DynTexLoadInfoT m_loadInfo{};
    uint8_t m_changed = 0;
    uint8_t m_streamId = 0xFF;
    TX_STextureGroupTexture* m_textures = nullptr;
    TX_STextureGroupCLUT* m_cluts = nullptr;
    TX_STextureGroupTextureExtra* m_textureExtras = nullptr;
    TX_STextureGroupCLUTExtra* m_clutExtras = nullptr;
    Allocator m_alloc;
};

extern TerTexComp* gTerTexComp;

void TerTexComp_vRegisterStreamClients();
void TerTexComp_vUnRegisterStreamClients();
void TerTexComp_vLoad_FHF_fromStream(TStreamData* chunk);
bool TerTexComp_vSyncStreamCheck(Kesto3DChunkHdrS* header);
void TerTexComp_vSyncStream(TStreamData* chunk);
void TerTexComp_vLoadDatafromStream(TStreamData* chunk);
void TerTexComp_vDeInitForHole();
void TerTexComp_InitModule();
void TerTexComp_CloseModule();
void TerTexComp_BeginLoad_Callback(void* self);
void TerTexComp_EndLoad_Callback(void* self);

void GoTerrainTexComp_SetInitTextureStateCallback(void (*callback)(void*), void* data);
void GoTerrainTexComp_SetTexState(const char* name, unsigned char mark);
// The registered initial texture-state callback and its data (null when none): for tools and tests.
void (*GoTerrainTexComp_GetInitTextureStateCallback(void** data))(void*);
// Called with every state name handed to GoTerrainTexComp_SetTexState, compositor or not (null in the
// game): lets tools and tests see which states the course customisation asks for.
extern void (*gTerTexCompStateWatcher)(const char* name, unsigned char mark);
int32_t GoTerrainTexComp_StateChanged(void*);
int32_t GoTerrainTexComp_Update(void*);

// The texture file's name for a course code: "data\_CODE\course.fxg".
void TerTexComp_CourseFileName(uint32_t course, char out[64]);

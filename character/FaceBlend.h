// The face blender: a golfer's face and skin textures are composited at run time by texture-rule files
// (their sliders and variables describe the face) from source textures of the face texture chunk into a
// 32-bit work texture, then compressed to CMPR straight into the character's texture group. In the face
// editor a change re-blends that file's output ten frames after the last change; before play every
// output is blended once. It also sets the editor's defaults by build and age and randomises a face.
#pragma once

#include <cstdint>

#include "core/GolfAllocator.h"

class DynTex;
class TexComp;
class TXRFile;
class TXUFile;
struct DynTexGroupT;
struct TX_STextureGroup;

constexpr int32_t kFaceBlendMaxRuleFiles = 10;
constexpr int32_t kFaceBlendWorkSize = 256;  // the work texture's width and height
constexpr int32_t kFaceBlendWorkBytes = kFaceBlendWorkSize * kFaceBlendWorkSize * 4;
constexpr int32_t kFaceBlendQuietFrames = 10;

// Entry layouts of the editor's default tables.
constexpr int32_t kFaceBlendAgeEntryBytes = 104;
constexpr int32_t kFaceBlendBuildEntryBytes = 100;
enum : int32_t { kFaceBlendTypeSlider = 3, kFaceBlendTypeVariable = 4 };

class FaceBlend {
public:
    FaceBlend(DynTex* manager, DynTexGroupT* target);
    ~FaceBlend();
    FaceBlend(const FaceBlend&) = delete;
    FaceBlend& operator=(const FaceBlend&) = delete;

    // The blend table (each TXU file lists its outputs: texture name, then the rule file that makes it)
    // and the rule files; files past the tenth are not taken (with a diagnostic). Neither is owned.
    void SetRuleInfo(int32_t blendEntries, TXUFile* entries, int32_t ruleFiles, TXRFile* rules);
    // The mode word: 2 once the textures are loaded; a character handing over its files sets 2 when it
    // has no rule files, else 0.
    void SetModeWord(int32_t mode) { m_mode = mode; }
    // Forgets the rule files and blend table when they are the given character's (it is being freed).
    void ForgetRuleInfo(const TXRFile* rules, const TXUFile* entries);
    // The face texture chunk's data, where the source textures lie.
    void SetFaceTexture(uint8_t* data) { m_faceData = data; }
    void SetTarget(DynTexGroupT* target) { m_target = target; }

    // Loads every texture any rule file names (but "EMPTY"), then every blend-table output, from the face
    // data, with `source` as the records' group.
    void LoadTextures(TX_STextureGroup* source, int32_t file, int32_t baseOffset, int32_t parameter, int32_t word,
                      uint8_t flag0, uint8_t flag1);
    int32_t ProgressAsyncLoading();
    void CancelLoadRequests();
    // A new array (free with operator delete[]) of the names of every blend-table output.
    char (*CreateTXULoadList(int32_t* count))[20];

    void RunBlend(int32_t file, const char* output, uint8_t upload);
    void RunBlends(uint8_t upload);
    void BlendUpdate();

    float GetSliderValue(const char* name);
    void SetSliderValue(const char* name, float value);
    void SetFeatureState(const char* name, int32_t value);
    void SetShadowState(const char* name, int32_t value);
    void SetDefaultByBuild(int32_t build, int32_t variant);
    void SetDefaultByAge(int32_t age, int32_t variant);
    void Randomize(int32_t age);

    void StartNewSwapTexStream(DynTex* manager, DynTexGroupT* group);
    void EndNewSwapTexStream(DynTex* manager, DynTexGroupT* group);

    static FaceBlend* sFaceBlender;
    static FaceBlend* FaceBlend_GetCurrentFaceBlender() { return sFaceBlender; }

    // State, for the character textures and tests.
    uint8_t Busy() const { return m_busy; }
    int32_t Countdown(int32_t file) const { return file >= 0 && file < kFaceBlendMaxRuleFiles ? m_countdown[file] : -1; }
    int32_t RuleFileCount() const { return m_numRules; }
    int32_t Mode() const { return m_mode; }
    uint8_t ShadowByte() const { return m_shadow; }
    TexComp* Compositor() const { return m_comp; }
    DynTexGroupT* WorkGroup() const { return m_workGroup; }
    // The number of blends run (one per output compressed or attempted), for tests and benchmarks.
    int32_t BlendsRun() const { return m_blendsRun; }

    // The freckle split of a random face at age 0: below 0.5 the low freckles take 2D; else they take 1
    // and the high freckles 2(D - 0.5) (high is -1 when untouched).
    static void FreckleValues(float d, float* low, float* high);
    // The skin colour of a random face past age 0 from the drawn D and a second draw r.
    static float RandomSkinColour(float d, float r);

private:
    // The rule file named as the first output's maker of the first blend-table entry; -1 when none.
    int32_t DefaultsFile() const;
    int32_t FindRuleFile(const char* name) const;
    // Marks a file changed when it takes the setting.
    void TrackSlider(int32_t file, const char* name, float value);
    void TrackVariable(int32_t file, const char* name, int32_t value);
    void CopyDefaultsToOthers(int32_t found);
    bool GroupHolds(DynTexGroupT* group, const char* name) const;

    uint8_t m_busy;
    TexComp* m_comp;
    int32_t m_numRules;
    TXRFile* m_rules;
    int32_t m_numEntries;
    TXUFile* m_entries;
    uint8_t* m_work;
    DynTex* m_dyn;
    DynTexGroupT* m_target;
    DynTexGroupT* m_workGroup;
    int32_t m_mode;
    int32_t m_countdown[kFaceBlendMaxRuleFiles];
    uint8_t m_swapPending[kFaceBlendMaxRuleFiles];
    uint8_t m_shadow;
    uint8_t m_swapStream;
    Allocator m_alloc;
    uint8_t* m_faceData;
    int32_t m_blendsRun;
};

// The per-frame update of the current face blender (the front end's), none when there is none.
void FaceBlend_BlendUpdate();

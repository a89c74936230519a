// The dynamic camera data: the manager record, the chunk loaders, the link-up of the stored indices and
// the translation of data course numbers into course-table indices.
#include "camera/DynamicCam.h"

#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>

#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/GolfCamera.h"
#include "camera/StaticCam.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "game/CourseList.h"
#include "game/CourseTable.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"

// Owns the loaded tables and, beside them, the raw indices they were stored with. While it is null
// the loaders keep nothing: Refuse frees their chunks unread.
DynamicCamManager_t* gDynamicCamManager = nullptr;

// Data courses 0 to 13 are the game's course list in its order, 14 the putting course; 15 to 19 are
// numbers the data reserves, under ids that no course table holds.
const uint32_t kCameraDataCourseIds[kCameraDataCourses] = {
    FourCC("ASHB"), FourCC("BRAC"), FourCC("CALD"), FourCC("DUNH"), FourCC("ELMS"),
    FourCC("FAIR"), FourCC("GLEN"), FourCC("HARR"), FourCC("IVYB"), FourCC("KEST"),
    FourCC("MARS"), FourCC("NORT"), FourCC("SNDP"), FourCC("ZOZI"), FourCC("PUTT"),
    FourCC("RS15"), FourCC("RS16"), FourCC("RS17"), FourCC("RS18"), FourCC("RS19"),
};

namespace {

// The course list and the data numbering agree on the first 14 courses.
[[maybe_unused]] const bool kListAgrees = [] {
    for (int32_t i = 0; i < kCourseListSize; ++i)
        if (gCourseList[i].code != kCameraDataCourseIds[i]) return false;
    return true;
}();

// Running count of refused chunks and bad indices. Neither DynamicCam_Init nor DynamicCam_DeInit
// clears it; only DynamicCam_ResetProblems does.
int32_t gProblems = 0;

constexpr uint32_t kCams = FourCC("CAMS");
constexpr uint32_t kCamv = FourCC("CAMV");
constexpr uint32_t kCama = FourCC("CAMA");
constexpr uint32_t kCaml = FourCC("CAML");
constexpr uint32_t kCamn = FourCC("CAMN");
constexpr uint32_t kCamt = FourCC("CAMT");

// The highest course-table index a course mask has a bit for (bit 31 marks defaults) and the highest
// one the exclusion words have room for.
constexpr int32_t kMaxMaskCourse = 30;
// The exclusion words hold 13 * 32 = 416 bits at 18 holes a course. Course 22 ends at bit 22 * 18
// + 17 = 413, while course 23 would run to bit 431, past the array.
constexpr int32_t kMaxExcludeCourse = 22;

void* AllocClass1(size_t size) {
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 1);
    const QV::TagValuePair alignment(QV::kTagAlignment, 0, &memoryClass);
    // An empty table still gets a 4-byte block. Its pointer is therefore not null, which tells
    // allocation failure apart from zero records and makes Refuse treat the table as loaded.
    void* block = gGolfAllocator.Alloc(static_cast<unsigned long>(size ? size : 4), alignment);
    if (block) std::memset(block, 0, size ? size : 4);
    return block;
}

void FreeBlock(void* block) {
    // Accepting null lets the failure paths of the loaders free whichever of their blocks were
    // obtained.
    if (block) gGolfAllocator.Free(block, 0);
}

void FreeChunk(TStreamData* chunk) {
    if (chunk) gGolfAllocator.Free(chunk, 0);
}

// Carries no length. Callers bound their reads by dataSize, either through a whole-record count
// or, for "CAMS", by walking the blocks first.
const uint8_t* Data(TStreamData* chunk) { return chunk->data.get(); }

// Fields are read one by one at byte offsets, so the structs in memory need not match the layout
// of the file.
float F32(const uint8_t* p) { return LoadLittle<float>(p); }
int32_t S32(const uint8_t* p) { return LoadLittle<int32_t>(p); }
uint32_t U32(const uint8_t* p) { return LoadLittle<uint32_t>(p); }

// A table index read from the file: the index when it names an entry of a table of `count`, else -1
// (counted as a problem unless it was already negative, which the data uses for none).
int32_t CheckIndex(int32_t index, int32_t count, const char* what) {
    // A refused index is stored as -1 and passes here silently, so checking it again after another
    // table loads does not count the same problem twice.
    if (index < 0) return -1;
    // Callers pass INT32_MAX as the count while the target table has not loaded, which postpones
    // the real check to that table's loader. Against 5 entries, index 4 is kept, while index 7
    // becomes -1 and adds one problem.
    if (index >= count) {
        Diag_Printf("camera data: %s index %d is outside its table of %d; loaded as none", what, index, count);
        ++gProblems;
        return -1;
    }
    return index;
}

// Takes 76 bytes: 24 of fields, then 13 exclusion words. The link index goes to the caller's side
// array because the link table may not have loaded yet; m_pLink stays null until Relink finds it.
void ReadTrigger(const uint8_t* p, CameraEventTrigger_t& t, int32_t& linkIndex) {
    t.m_InterpTime = F32(p + 0);
    t.m_MaxInterpSpeed = F32(p + 4);
    t.m_NextEventTime = F32(p + 8);
    t.m_EventValue = F32(p + 12);
    linkIndex = S32(p + 16);
    t.m_pLink = nullptr;
    t.m_Event = p[20];
    t.m_InterpType = p[21];
    t.m_NextEvent = p[22];
    t.m_Reserved17 = p[23];
    for (int w = 0; w < 13; ++w) t.m_ExcludeHoles[w] = U32(p + 24 + 4 * w);
}

// Copies the stored values as they are; course mask and alternative still need
// DynamicCam_ParseCameraSeqs. The name is a placeholder that Relink replaces when a fitting name
// block is present. Bytes 0 to 3 of the record are not read.
void ReadSequence(const uint8_t* p, CameraSequence_t& q, int32_t& altIndex) {
    q.m_pName = "Sequence";
    altIndex = S32(p + 4);
    q.m_pAltSequence = nullptr;
    q.m_MinDist = F32(p + 8);
    q.m_MaxDist = F32(p + 12);
    q.m_MinPinHeight = F32(p + 16);
    q.m_MaxPinHeight = F32(p + 20);
    q.m_Weight = F32(p + 24);
    q.m_RecordParam = F32(p + 28);
    q.m_NumTriggers = S32(p + 32);
    q.m_CourseMask = U32(p + 36);
    q.m_ShotState = p[40];
    q.m_ClubClass = p[41];
    q.m_ShotKind = p[42];
    q.m_PlayerType = p[43];
    q.m_ModeClass = p[44];
    q.m_BallLieMask = p[45];
    q.m_LandLieMask = p[46];
    q.m_ParMask = static_cast<int8_t>(p[47]);
    q.m_pTriggers = nullptr;
}

// Takes 144 bytes and applies no limits. ReadScripts adjusts heights, field of view and blur
// afterwards, as those rules differ between the front end and the game.
void ReadScript(const uint8_t* p, CameraScript_t& s) {
    for (int k = 0; k < 4; ++k) s.m_Position[k] = F32(p + 4 * k);
    for (int k = 0; k < 4; ++k) s.m_LookAt[k] = F32(p + 16 + 4 * k);
    s.m_TrackDist = F32(p + 32);
    s.m_TrackDist2 = F32(p + 36);
    s.m_MinHeight = F32(p + 40);
    s.m_MaxHeight = F32(p + 44);
    s.m_LookParam = F32(p + 48);
    s.m_LookParam2 = F32(p + 52);
    s.m_FovStart = F32(p + 56);
    s.m_FovEnd = F32(p + 60);
    s.m_HeightOffset = F32(p + 64);
    s.m_DofPercent = F32(p + 68);
    s.m_BlurA = F32(p + 72);
    s.m_BlurB = F32(p + 76);
    s.m_Value50 = F32(p + 80);
    s.m_Value54 = F32(p + 84);
    s.m_Roll = F32(p + 88);
    s.m_Flags = U32(p + 92);
    s.m_bDynamic = p[96];
    s.m_Flags61 = p[97];
    s.m_LookTracking = p[98];
    s.m_PosTracking = p[99];
    s.m_StartTracking = p[100];
    s.m_EndTracking = p[101];
    s.m_HeightMode = p[102];
    s.m_Value67 = p[103];
    s.m_FEMask = LoadLittle<uint64_t>(p + 104);
    s.m_Value70 = F32(p + 112);
    s.m_Value74 = F32(p + 116);
    s.m_Flags78 = U32(p + 120);
    s.m_CameraNumber = S32(p + 124);
    for (int k = 0; k < 3; ++k) s.m_Motion[k] = F32(p + 128 + 4 * k);
    s.m_MotionTime = F32(p + 140);
}

// Resolves every stored reference whose target table has loaded; a reference whose table has not
// loaded stays none until it does. Names from a name block are attached once the counts fit it.
void Relink() {
    DynamicCamManager_t* m = gDynamicCamManager;
    if (!m) return;
    // Every pointer is worked out anew from its stored index, so this can run after each chunk in
    // any order. Links loaded before scripts get null script pointers now and real ones on the
    // call that follows the scripts.
    if (m->m_pLinks && m->m_pLinkScriptIndex) {
        for (int32_t i = 0; i < m->m_NumLinks; ++i) {
            const int32_t s = m->m_pLinkScriptIndex[i];
            m->m_pLinks[i].m_pScript = m->m_pScripts && s >= 0 && s < m->m_NumScripts ? &m->m_pScripts[s] : nullptr;
        }
    }
    if (m->m_pTriggers && m->m_pTriggerLinkIndex) {
        for (int32_t i = 0; i < m->m_NumTriggers; ++i) {
            const int32_t l = m->m_pTriggerLinkIndex[i];
            m->m_pTriggers[i].m_pLink = m->m_pLinks && l >= 0 && l < m->m_NumLinks ? &m->m_pLinks[l] : nullptr;
        }
    }
    if (m->m_pAnimPairs && m->m_pPairIndex) {
        for (int32_t i = 0; i < m->m_NumAnimPairs; ++i) {
            CameraAnimPair_t& a = m->m_pAnimPairs[i];
            // Each pair has five indices in a row: the link, three sequences, then the preferred
            // sequence. Pair 2 starts at entry 10, so its preferred sequence is entry 14.
            const int32_t* x = &m->m_pPairIndex[5 * i];
            a.m_pLink = m->m_pLinks && x[0] >= 0 && x[0] < m->m_NumLinks ? &m->m_pLinks[x[0]] : nullptr;
            auto seq = [m](int32_t j) -> CameraSequence_t* {
                return m->m_pSequences && j >= 0 && j < m->m_NumSequences ? &m->m_pSequences[j] : nullptr;
            };
            for (int k = 0; k < 3; ++k) a.m_pSequence[k] = seq(x[1 + k]);
            a.m_pPreferredSequence = seq(x[4]);
        }
    }
    // The block holds link names first, then sequence names, 32 bytes each. With 10 links and 4
    // sequences it must be exactly 14 * 32 = 448 bytes, and sequence 1 takes name 11. On any other
    // size the names already set stay, since the offsets could not be matched to entries.
    if (m->m_pNames && m->m_pLinks &&
        int64_t(m->m_NamesSize) == (int64_t(m->m_NumLinks) + m->m_NumSequences) * int64_t(kCamnNameSize)) {
        for (int32_t i = 0; i < m->m_NumLinks; ++i) m->m_pLinks[i].m_pName = m->m_pNames + kCamnNameSize * i;
        for (int32_t j = 0; j < m->m_NumSequences; ++j)
            m->m_pSequences[j].m_pName = m->m_pNames + kCamnNameSize * (m->m_NumLinks + j);
    }
}

// Reads a table of fixed-size records; false (chunk left to the caller) when the table exists already.
bool TableMissing(const void* table) { return gDynamicCamManager && !table; }

// A chunk for a table that is already filled, or with no record to hold it, is freed unread.
bool Refuse(TStreamData* chunk, const void* table) {
    // A null chunk counts as refused too, so a loader can return on true without looking further.
    // On false the loader owns the chunk and has to free it on every path.
    if (!chunk) return true;
    if (!TableMissing(table)) {
        FreeChunk(chunk);
        return true;
    }
    return false;
}

// Both script loaders end here; frontEnd only chooses which adjustments follow the reading of each
// record.
void ReadScripts(TStreamData* chunk, bool frontEnd) {
    DynamicCamManager_t* m = gDynamicCamManager;
    if (Refuse(chunk, m ? m->m_pScripts : nullptr)) return;
    // The division drops an incomplete record at the end of the chunk, so the loop reads whole
    // records only.
    const int32_t n = static_cast<int32_t>(chunk->dataSize / kCamvScriptSize);
    auto* scripts = static_cast<CameraScript_t*>(AllocClass1(sizeof(CameraScript_t) * size_t(n)));
    if (!scripts) {
        Diag_Printf("camera data: no memory for %d scripts; \"CAMV\" refused", n);
        ++gProblems;
        FreeChunk(chunk);
        return;
    }
    // CameraTuning_Get also works before CameraTuning_Init, so scripts can load first; the default
    // clearance is 0.2.
    const float minHeight = CameraTuning_Get().m_GroundClearance;
    for (int32_t i = 0; i < n; ++i) {
        CameraScript_t& s = scripts[i];
        ReadScript(Data(chunk) + size_t(i) * kCamvScriptSize, s);
        if (frontEnd) {
            // In the front end the end values are overwritten by the start values, so height limit
            // and field of view have no range to move through.
            s.m_MaxHeight = s.m_MinHeight;
            s.m_FovEnd = s.m_FovStart;
        } else {
            // The minimum is raised before the maximum is compared with it. With a clearance of
            // 0.2, stored limits of 0.05 and 0.1 become 0.2 and 0.2; in the other order the
            // maximum could end up below the minimum.
            if (s.m_MinHeight < minHeight) s.m_MinHeight = minHeight;
            if (s.m_MaxHeight < s.m_MinHeight) s.m_MaxHeight = s.m_MinHeight;
            // Written as a negated test so that a NaN also becomes 0. The result lies between 0
            // and 0.49.
            if (!(s.m_BlurA > 0.0f)) s.m_BlurA = 0.0f;
            else if (s.m_BlurA >= 0.49f) s.m_BlurA = 0.49f;
        }
    }
    // The table and its count have to be in the record before Relink runs, because it bounds
    // script indices by that count.
    m->m_pScripts = scripts;
    m->m_NumScripts = n;
    FreeChunk(chunk);
    // The links of a "CAML" chunk that came first checked their script indices against no table yet.
    if (m->m_pLinkScriptIndex)
        for (int32_t i = 0; i < m->m_NumLinks; ++i)
            m->m_pLinkScriptIndex[i] = CheckIndex(m->m_pLinkScriptIndex[i], n, "link script");
    Relink();
}

// The pending "CAMS" chunk while DynamicCam_ParseCameraSeqs links it up.
const uint8_t* gSeqData = nullptr;
// Alternative-sequence indices, one per sequence, needed only until the parser has turned them
// into pointers. The loader clears both globals afterwards, so a parser call outside a load
// returns at once.
int32_t* gSeqAltIndex = nullptr;

}  // namespace

// ---- course numbering -------------------------------------------------------------------------------------
int32_t DynamicCam_TranslateCourseIndex(uint32_t dataCourse) {
    // Keeps the array access in range. The mask and exclusion translators below skip a course when
    // they get a negative index.
    if (dataCourse >= uint32_t(kCameraDataCourses)) return -1;
    return CourseTable::getCourseIndex(kCameraDataCourseIds[dataCourse]);
}

void DynamicCam_TranslateExcludeHoles(CameraEventTrigger_t& trigger) {
    // The result is built in a separate array because old and new positions share the same words.
    // Written in place, a bit already moved could be read again as a data bit, or overwrite one
    // not yet read.
    uint32_t out[13] = {};
    for (int32_t c = 0; c < kCameraExcludeCourses; ++c) {
        const int32_t i = DynamicCam_TranslateCourseIndex(uint32_t(c));
        // A course without a table index, or with one above 22, loses its exclusions here, since
        // no bit can stand for it.
        if (i < 0 || i > kMaxExcludeCourse) continue;
        for (int32_t h = 0; h < 18; ++h) {
            // Bits are numbered course * 18 + hole, with holes from 0. Data course 3, hole 4 is
            // bit 58, which is word 1, bit 26; if the course has table index 5 it moves to bit 94,
            // which is word 2, bit 30.
            const int32_t from = c * 18 + h, to = i * 18 + h;
            if (trigger.m_ExcludeHoles[from / 32] >> (from % 32) & 1u) out[to / 32] |= 1u << (to % 32);
        }
    }
    std::memcpy(trigger.m_ExcludeHoles, out, sizeof out);
}

namespace {

uint32_t TranslateCourseMask(uint32_t mask) {
    // Bit 31 marks defaults rather than a course, so it is carried over unchanged. The other bits
    // are rebuilt from zero.
    uint32_t out = mask & 0x80000000u;
    for (int32_t c = 0; c < kCameraDataCourses; ++c) {
        if (!(mask >> c & 1u)) continue;
        const int32_t i = DynamicCam_TranslateCourseIndex(uint32_t(c));
        // If data course 14 has table index 3, bit 14 becomes bit 3. Index 31 is kept out because
        // it would set the defaults mark.
        if (i >= 0 && i <= kMaxMaskCourse) out |= 1u << i;
    }
    return out;
}

}  // namespace

// ---- life ----------------------------------------------------------------------------------------------
void DynamicCam_Init() {
    // A second call keeps the existing record and its loaded tables.
    if (gDynamicCamManager) return;
    void* block = AllocClass1(sizeof(DynamicCamManager_t));
    if (!block) {
        Diag_Printf("DynamicCam_Init: no memory for the camera-data record");
        return;
    }
    // Value-initialised so that the table pointers start null, which is how Refuse recognises a
    // table that may still be loaded.
    gDynamicCamManager = new (block) DynamicCamManager_t{};
}

// Clears pointers into the block from begin up to, but not including, end, wherever the view
// controllers and the golf-camera manager hold them. Call it before the block is freed. An empty
// or null range does nothing.
void DynamicCam_ForgetReferences(const void* begin, const void* end) {
    if (!begin || begin == end) return;
    // std::less orders pointers from unrelated blocks consistently, which the built-in comparison
    // does not promise; most pointers tested here may belong to other storage.
    const auto inside = [begin, end](const void* p) {
        return p && std::less_equal<const void*>()(begin, p) && std::less<const void*>()(p, end);
    };
    auto forgetLink = [&](CameraChainLink*& l) {
        if (inside(l)) l = nullptr;
    };
    for (xViewControllerData& vc : gViewControllers) {
        CameraController_t& cc = vc.sCameraController;
        if (inside(cc.m_pSequence)) cc.m_pSequence = nullptr;
        if (inside(cc.m_pPrevSequence)) cc.m_pPrevSequence = nullptr;
        if (inside(cc.m_pSwingSequence)) cc.m_pSwingSequence = nullptr;
        forgetLink(cc.m_pSwingLink);
        CameraScriptSettings_t& s = cc.m_Settings;
        forgetLink(s.m_pCurLink);
        forgetLink(s.m_pNextLink);
        forgetLink(s.m_pEventLink);
        forgetLink(s.m_pChosenLink);
        forgetLink(cc.m_ScratchLink.m_pNext);
        forgetLink(cc.m_ScratchLink.m_pPrev);
        // The scratch link falls back to the controller's own scratch script instead of null, so
        // it still has a script to point at.
        if (inside(cc.m_ScratchLink.m_pScript)) cc.m_ScratchLink.m_pScript = &cc.m_ScratchScript;
    }
    if (gGolfCamManager) {
        // The manager's generated links can point into the tables as well. A script reference here
        // becomes null, as there is no scratch script to fall back on.
        for (CameraChainLink& l : gGolfCamManager->m_GenLink) {
            forgetLink(l.m_pNext);
            forgetLink(l.m_pPrev);
            if (inside(l.m_pScript)) l.m_pScript = nullptr;
        }
    }
}

void DynamicCam_DeInit() {
    DynamicCamManager_t* m = gDynamicCamManager;
    if (m) {
        // Turns a table and its record count into a byte range. All three calls must come before
        // the frees below, or the controllers would be left with pointers into freed blocks.
        const auto forget = [](const void* table, int32_t n, size_t size) {
            if (table) DynamicCam_ForgetReferences(table, static_cast<const uint8_t*>(table) + size_t(n) * size);
        };
        forget(m->m_pLinks, m->m_NumLinks, sizeof(CameraChainLink));
        forget(m->m_pScripts, m->m_NumScripts, sizeof(CameraScript_t));
        forget(m->m_pSequences, m->m_NumSequences, sizeof(CameraSequence_t));
        FreeBlock(m->m_pScripts);
        FreeBlock(m->m_pLinks);
        FreeBlock(m->m_pSequences);
        FreeBlock(m->m_pAnimPairs);
        FreeBlock(m->m_pTriggers);
        FreeBlock(m->m_pLinkScriptIndex);
        FreeBlock(m->m_pTriggerLinkIndex);
        FreeBlock(m->m_pPairIndex);
        // The pointer is copied out first because the record that holds it is freed before the
        // names are.
        char* names = m->m_pNames;
        FreeBlock(m);
        FreeBlock(names);
        gDynamicCamManager = nullptr;
    }
    // Runs even when there is no record, as the overrides are kept outside it.
    StaticCam_FreeOverrides();
}

// The chunks may arrive in any order: each loader checks its indices against the tables present,
// and later loaders recheck them and link up the rest.
void DynamicCam_RegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(kCams, &DynamicCam_LoadCAMSfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kCamv, &DynamicCam_LoadCAMVfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kCama, &DynamicCam_LoadCAMAfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kCaml, &DynamicCam_LoadCAMLfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kCamt, &StaticCam_LoadCAMTfromStream, nullptr);
}

void DynamicCam_UnRegisterStreamClients() {
    // Keep this list equal to the ids registered above, or a callback would stay registered after
    // the unregister call.
    for (uint32_t id : {kCams, kCamv, kCama, kCaml, kCamt}) Stream_UnregisterLoadChunkCallback(id);
}

// The front end takes no sequences, triggers or animation pairs. Scripts go through their own
// loader, links share the in-game one, and only here are names loaded. With no sequences, the name
// block has to match the link count alone.
void DynamicCam_RegisterStreamClientsFE() {
    Stream_RegisterLoadChunkCallback(kCamv, &DynamicCam_LoadCAMVfromStreamFE, nullptr);
    Stream_RegisterLoadChunkCallback(kCaml, &DynamicCam_LoadCAMLfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kCamn, &DynamicCam_LoadCAMNfromStreamFE, nullptr);
}

void DynamicCam_UnRegisterStreamClientsFE() {
    for (uint32_t id : {kCamv, kCaml, kCamn}) Stream_UnregisterLoadChunkCallback(id);
}

int32_t DynamicCam_Problems() { return gProblems; }
void DynamicCam_ResetProblems() { gProblems = 0; }
// Lets loaders elsewhere add to the same count that DynamicCam_Problems reports.
void DynamicCam_NoteProblem() { ++gProblems; }

// ---- loaders --------------------------------------------------------------------------------------------
void DynamicCam_LoadCAMVfromStream(TStreamData* chunk) { ReadScripts(chunk, false); }
void DynamicCam_LoadCAMVfromStreamFE(TStreamData* chunk) { ReadScripts(chunk, true); }

// Checks the layout, allocates, has DynamicCam_ParseCameraSeqs fill the tables, then rechecks
// pairs that loaded earlier. A chunk that fails the check or runs out of memory leaves the record
// untouched.
void DynamicCam_LoadCAMSfromStream(TStreamData* chunk) {
    DynamicCamManager_t* m = gDynamicCamManager;
    if (Refuse(chunk, m ? m->m_pSequences : nullptr)) return;
    const uint8_t* d = Data(chunk);
    const uint64_t size = chunk->dataSize;
    // Check the whole block structure before anything is allocated.
    bool ok = size >= 8;
    // S is the number of sequences and T the number of triggers in all. After these 8 bytes comes
    // each sequence record, directly followed by its own triggers, so block sizes vary and have to
    // be walked.
    uint64_t S = 0, T = 0;
    if (ok) {
        S = U32(d);
        T = U32(d + 4);
        uint64_t at = 8, triggers = 0;
        for (uint64_t i = 0; ok && i < S; ++i) {
            // The record must fit before its trigger count is read from it. Sums are 64-bit, so a
            // huge count cannot wrap round and pass the test.
            if (at + kCamsSequenceSize > size) {
                ok = false;
                break;
            }
            // The same field that ReadSequence stores as m_NumTriggers; a negative count is
            // refused because the parser loops over it.
            const int32_t n = S32(d + at + 32);
            if (n < 0) {
                ok = false;
                break;
            }
            at += kCamsSequenceSize + uint64_t(n) * kCamsTriggerSize;
            triggers += uint64_t(n);
            if (at > size || triggers > T) ok = false;
        }
        // T sizes the trigger table, so the sum must match it exactly: sequences with 3 and 2
        // triggers need T = 5. Spare bytes after the last block are accepted.
        if (ok && triggers != T) ok = false;
    }
    if (!ok) {
        Diag_Printf("camera data: \"CAMS\" chunk of %u bytes: its sequence blocks do not lie inside it or their "
                    "trigger counts do not add up; refused",
                    chunk->dataSize);
        ++gProblems;
        FreeChunk(chunk);
        return;
    }
    auto* seqs = static_cast<CameraSequence_t*>(AllocClass1(sizeof(CameraSequence_t) * S));
    auto* trigs = static_cast<CameraEventTrigger_t*>(AllocClass1(sizeof(CameraEventTrigger_t) * T));
    auto* trigLinks = static_cast<int32_t*>(AllocClass1(sizeof(int32_t) * T));
    auto* alts = static_cast<int32_t*>(AllocClass1(sizeof(int32_t) * S));
    // All four blocks are needed. If one is missing the others are freed, and the record still
    // shows the table as not loaded.
    if (!seqs || !trigs || !trigLinks || !alts) {
        Diag_Printf("camera data: no memory for %u sequences and %u triggers; \"CAMS\" refused", unsigned(S),
                    unsigned(T));
        ++gProblems;
        FreeBlock(seqs);
        FreeBlock(trigs);
        FreeBlock(trigLinks);
        FreeBlock(alts);
        FreeChunk(chunk);
        return;
    }
    // The tables go into the record before the parse because the parser reaches them through it.
    m->m_pSequences = seqs;
    m->m_NumSequences = int32_t(S);
    m->m_pTriggers = trigs;
    m->m_NumTriggers = int32_t(T);
    m->m_pTriggerLinkIndex = trigLinks;
    gSeqData = d;
    gSeqAltIndex = alts;
    DynamicCam_ParseCameraSeqs(int32_t(S));
    gSeqData = nullptr;
    gSeqAltIndex = nullptr;
    FreeBlock(alts);
    FreeChunk(chunk);
    // Pairs from an earlier "CAMA" chunk were checked against INT32_MAX, as no sequence table
    // existed. They get their real check now; entry 0 of each five is the link and is left to the
    // link loader.
    if (m->m_pPairIndex)
        for (int32_t i = 0; i < m->m_NumAnimPairs; ++i)
            for (int k = 1; k < 5; ++k)
                m->m_pPairIndex[5 * i + k] =
                    CheckIndex(m->m_pPairIndex[5 * i + k], m->m_NumSequences, "animation-pair sequence");
    Relink();
}

// Works in three passes: read all blocks, then clean up triggers and masks, then resolve
// alternatives. Alternatives come last because an index may name a later sequence, whose trigger
// count must already be known.
void DynamicCam_ParseCameraSeqs(int32_t count) {
    DynamicCamManager_t* m = gDynamicCamManager;
    if (!m || !gSeqData || !m->m_pSequences) return;
    // Read the blocks (their layout was checked by the loader).
    const uint8_t* p = gSeqData + 8;
    // Counts triggers across all sequences, so that they share one table. With counts of 3 and 2,
    // the first sequence owns entries 0 to 2 and the second starts at entry 3.
    int32_t next = 0;
    for (int32_t i = 0; i < count; ++i) {
        CameraSequence_t& q = m->m_pSequences[i];
        ReadSequence(p, q, gSeqAltIndex[i]);
        p += kCamsSequenceSize;
        // Set even when the sequence has no triggers, so a non-null pointer does not mean there is
        // one to read; m_NumTriggers decides.
        q.m_pTriggers = &m->m_pTriggers[next];
        for (int32_t k = 0; k < q.m_NumTriggers; ++k, ++next, p += kCamsTriggerSize)
            ReadTrigger(p, m->m_pTriggers[next], m->m_pTriggerLinkIndex[next]);
    }
    for (int32_t i = 0; i < count; ++i) {
        CameraSequence_t& q = m->m_pSequences[i];
        for (int32_t k = 0; k < q.m_NumTriggers; ++k) {
            CameraEventTrigger_t& t = q.m_pTriggers[k];
            // The trigger's position in the shared table is also its position in the side array of
            // link indices.
            const int32_t j = int32_t(&t - m->m_pTriggers);
            m->m_pTriggerLinkIndex[j] = CheckIndex(m->m_pTriggerLinkIndex[j], m->m_pLinks ? m->m_NumLinks : INT32_MAX,
                                                   "trigger link");
            // Only events 13 to 22 may be waited for as a next event; anything else is turned into
            // none.
            if (t.m_NextEvent < 13 || t.m_NextEvent > 22) {
                t.m_NextEvent = CAMEVENT_NONE;
            } else {
                bool answered = false;
                // The next event must be one that some trigger of the same sequence handles. If 15
                // is named but the sequence has triggers only for 13 and 14, it becomes none.
                for (int32_t o = 0; o < q.m_NumTriggers && !answered; ++o)
                    answered = q.m_pTriggers[o].m_Event == t.m_NextEvent;
                if (!answered) t.m_NextEvent = CAMEVENT_NONE;
            }
            DynamicCam_TranslateExcludeHoles(t);
        }
        // The mask was read afresh in the first pass, so it is translated exactly once; a second
        // translation would take table indices for data numbers.
        q.m_CourseMask = TranslateCourseMask(q.m_CourseMask);
    }
    for (int32_t i = 0; i < count; ++i) {
        CameraSequence_t& q = m->m_pSequences[i];
        const int32_t a = CheckIndex(gSeqAltIndex[i], count, "alternative sequence");
        // A sequence without a valid alternative, or whose alternative has no triggers, points to
        // itself. After this pass m_pAltSequence is never null.
        CameraSequence_t* alt = a >= 0 ? &m->m_pSequences[a] : &q;
        q.m_pAltSequence = alt->m_NumTriggers < 1 ? &q : alt;
    }
}

// Fills the link table, lets DynamicCam_ParseCameraChains join the links, then rechecks the
// triggers and pairs that were loaded before any link table existed.
void DynamicCam_LoadCAMLfromStream(TStreamData* chunk) {
    DynamicCamManager_t* m = gDynamicCamManager;
    if (Refuse(chunk, m ? m->m_pLinks : nullptr)) return;
    const int32_t n = int32_t(chunk->dataSize / kCamlLinkSize);
    auto* links = static_cast<CameraChainLink*>(AllocClass1(sizeof(CameraChainLink) * size_t(n)));
    auto* scriptIndex = static_cast<int32_t*>(AllocClass1(sizeof(int32_t) * size_t(n)));
    if (!links || !scriptIndex) {
        Diag_Printf("camera data: no memory for %d links; \"CAML\" refused", n);
        ++gProblems;
        FreeBlock(links);
        FreeBlock(scriptIndex);
        FreeChunk(chunk);
        return;
    }
    // The stored next index rides in the next pointer's place until the link-up.
    const uint8_t* d = Data(chunk);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* p = d + size_t(i) * kCamlLinkSize;
        CameraChainLink& l = links[i];
        l.m_pNext = reinterpret_cast<CameraChainLink*>(static_cast<intptr_t>(S32(p + 4)));
        // The script index stays in a side array for as long as the table lives, since scripts may
        // load after the links and Relink needs it then.
        scriptIndex[i] = S32(p + 12);
        l.m_Param = F32(p + 16);
        l.m_Duration = F32(p + 20);
        l.m_InterpType = p[24];
        l.m_TimeRate = p[25];
        l.m_ShotState = p[26];
    }
    // Table and side array must be in the record first, because the chain parser works on them
    // there.
    m->m_pLinks = links;
    m->m_NumLinks = n;
    m->m_pLinkScriptIndex = scriptIndex;
    DynamicCam_ParseCameraChains(chunk->dataSize);
    FreeChunk(chunk);
    // The triggers of a "CAMS" chunk that came first checked their link indices against no table yet.
    if (m->m_pTriggerLinkIndex)
        for (int32_t i = 0; i < m->m_NumTriggers; ++i)
            m->m_pTriggerLinkIndex[i] = CheckIndex(m->m_pTriggerLinkIndex[i], n, "trigger link");
    if (m->m_pPairIndex)
        for (int32_t i = 0; i < m->m_NumAnimPairs; ++i)
            m->m_pPairIndex[5 * i] = CheckIndex(m->m_pPairIndex[5 * i], n, "animation-pair link");
    Relink();
}

// Turns stored next indices into a doubly linked chain. Indices {1, 2, 2} give 0 to 1 to 2, where
// link 2 ends the chain and links 1 and 2 are marked as having a predecessor.
void DynamicCam_ParseCameraChains(uint32_t byteSize) {
    DynamicCamManager_t* m = gDynamicCamManager;
    if (!m || !m->m_pLinks) return;
    const int32_t n = int32_t(byteSize / kCamlLinkSize);
    int32_t* next = static_cast<int32_t*>(AllocClass1(sizeof(int32_t) * size_t(n)));
    if (!next) return;
    // All links are reset before any are joined. The second loop writes the back pointer of a
    // different link, and resetting in that same loop would wipe back pointers already set on
    // later links.
    for (int32_t i = 0; i < n; ++i) {
        CameraChainLink& l = m->m_pLinks[i];
        next[i] = int32_t(reinterpret_cast<intptr_t>(l.m_pNext));
        l.m_pName = "Dynamic Cam";
        l.m_bHasPrev = 0;
        l.m_pPrev = nullptr;
        l.m_pNext = nullptr;
        m->m_pLinkScriptIndex[i] =
            CheckIndex(m->m_pLinkScriptIndex[i], m->m_pScripts ? m->m_NumScripts : INT32_MAX, "link script");
        l.m_pScript = nullptr;
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = next[i];
        // A link that names itself is the data's normal end of a chain, so its next pointer stays
        // null and no problem is counted.
        if (j == i) continue;
        // Unlike the other indices, a negative value here does not mean none: it is reported and
        // counted, and the chain ends.
        if (j < 0 || j >= n) {
            Diag_Printf("camera data: link %d names next link %d outside its table of %d; the chain ends there", i,
                        j, n);
            ++gProblems;
            continue;
        }
        m->m_pLinks[i].m_pNext = &m->m_pLinks[j];
        m->m_pLinks[j].m_bHasPrev = 1;
        // When several links name the same next link, the back pointer keeps the last of them in
        // table order.
        m->m_pLinks[j].m_pPrev = &m->m_pLinks[i];
    }
    FreeBlock(next);
}

void DynamicCam_LoadCAMAfromStream(TStreamData* chunk) {
    DynamicCamManager_t* m = gDynamicCamManager;
    if (Refuse(chunk, m ? m->m_pAnimPairs : nullptr)) return;
    const int32_t n = int32_t(chunk->dataSize / kCamaPairSize);
    auto* pairs = static_cast<CameraAnimPair_t*>(AllocClass1(sizeof(CameraAnimPair_t) * size_t(n)));
    // Five indices per pair, kept for the life of the table so that Relink can resolve them once
    // links and sequences are present.
    auto* index = static_cast<int32_t*>(AllocClass1(sizeof(int32_t) * 5 * size_t(n)));
    if (!pairs || !index) {
        Diag_Printf("camera data: no memory for %d animation pairs; \"CAMA\" refused", n);
        ++gProblems;
        FreeBlock(pairs);
        FreeBlock(index);
        FreeChunk(chunk);
        return;
    }
    const uint8_t* d = Data(chunk);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* p = d + size_t(i) * kCamaPairSize;
        std::memcpy(pairs[i].m_Name, p, 16);
        for (int k = 0; k < 5; ++k) index[5 * i + k] = S32(p + 16 + 4 * k);
        pairs[i].m_Kind = p[36];
    }
    m->m_pAnimPairs = pairs;
    m->m_NumAnimPairs = n;
    m->m_pPairIndex = index;
    DynamicCam_ParseAnimPairs(chunk->dataSize);
    FreeChunk(chunk);
    Relink();
}

// Checks the indices against whichever tables are present. With links loaded but no sequences,
// entry 0 gets its real check now and the other four are checked by the "CAMS" loader.
void DynamicCam_ParseAnimPairs(uint32_t byteSize) {
    DynamicCamManager_t* m = gDynamicCamManager;
    if (!m || !m->m_pAnimPairs || !m->m_pPairIndex) return;
    const int32_t n = int32_t(byteSize / kCamaPairSize);
    for (int32_t i = 0; i < n; ++i) {
        int32_t* x = &m->m_pPairIndex[5 * i];
        x[0] = CheckIndex(x[0], m->m_pLinks ? m->m_NumLinks : INT32_MAX, "animation-pair link");
        for (int k = 1; k < 5; ++k)
            x[k] = CheckIndex(x[k], m->m_pSequences ? m->m_NumSequences : INT32_MAX, "animation-pair sequence");
    }
}

void DynamicCam_LoadCAMNfromStreamFE(TStreamData* chunk) {
    DynamicCamManager_t* m = gDynamicCamManager;
    if (Refuse(chunk, m ? m->m_pNames : nullptr)) return;
    char* block = static_cast<char*>(AllocClass1(chunk->dataSize));
    if (!block) {
        Diag_Printf("camera data: no memory for %u bytes of names; \"CAMN\" refused", chunk->dataSize);
        ++gProblems;
        FreeChunk(chunk);
        return;
    }
    // The names are copied because the chunk is freed below, while links and sequences go on
    // pointing into this block.
    std::memcpy(block, Data(chunk), chunk->dataSize);
    // Every whole name ends within its 32 bytes.
    for (uint32_t at = kCamnNameSize; at <= chunk->dataSize; at += kCamnNameSize) block[at - 1] = 0;
    m->m_pNames = block;
    // Relink compares this size with the link and sequence counts. A size that is not a multiple
    // of 32 can never match, so an incomplete last name, which gets no terminator, is not
    // attached.
    m->m_NamesSize = int32_t(chunk->dataSize);
    FreeChunk(chunk);
    Relink();
}

bool DynamicCam_MatchAnimType(CameraSequence_t* sequence, CameraAnimType_e type) {
    // Animation types 0 to 12 correspond to shot states 16 to 28, so type 3 matches a sequence
    // with shot state 19. A null sequence or a type outside the range matches nothing.
    return sequence && type >= 0 && type <= 12 && sequence->m_ShotState == type + 16;
}

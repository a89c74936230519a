// Terrain texture compositing (see the header).
#include "course/TerTexComp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/GolfAllocator.h"
#include "core/HashString.h"
#include "core/LLQuibFileIO.h"
#include "core/RepErr.h"
#include "core/UStream.h"
#include "core/threads.h"
#include "course/CrACSliderMgr.h"
#include "game/CourseTable.h"
#include "graphics/DXTnGen.h"
#include "graphics/DynTex.h"
#include "graphics/RawTexture.h"
#include "graphics/TXRFile.h"
#include "graphics/TexComp.h"
#include "graphics/TextureDXTn.h"
#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "platform/gx/GX.h"
#include "platform/os/OS.h"

// Composes the terrain textures of a hole while its data streams in. A header chunk describing the
// source textures is kept until the rule chunk arrives; that chunk creates one compositor, which
// reads both, lets a registered callback set the texture states, and is then stepped until one
// composition has ended. Each rule is held in several copies so that work in flight does not see
// later edits: copy 2 takes edits, copy 1 is the snapshot used for loading and copy 0 the one
// being blended. The results go into the texel data of the texture groups that own the targets, so
// the compositor is destroyed straight afterwards. The header has to come before the rules.
TerTexComp* gTerTexComp = nullptr;

namespace {

constexpr uint32_t kTxrhId = FourCC("txrh");
constexpr uint32_t kFhfhId = FourCC("fhfh");
constexpr uint32_t kSyncId = FourCC("sync");
// Record sizes inside the header chunk. The records are copied as raw bytes into arrays of the
// texture and palette structs, so both sizes must stay equal to the sizes of those structs.
constexpr int32_t kTextureRecordBytes = 88;
constexpr int32_t kClutRecordBytes = 12;
constexpr int32_t kDynTexSlots = kTexCompLoadListSize;
// Bounds the update loop of one composition: the course texture file is read a piece per step, so a
// composition that has not finished after this many steps is stuck (its loader lost its request).
constexpr int32_t kMaxUpdateSteps = 1 << 22;

// Owned here until the rule chunk hands it to the compositor. While it is set, a sync chunk pauses
// the stream, so a stale pointer would also pause reading for no reason.
TStreamData* sFHFStream = nullptr;
TStreamData* sTXRStream = nullptr;
// Called once per composition, after the rules are read and before the first update step. Tearing
// down a compositor clears it, so it has to be set again for the next one.
void (*gfnTextureStateCallback)(void*) = nullptr;
void* gTextureStateCallbackData = nullptr;

// Takes the pointer by reference and nulls it, so a second release of the same variable does
// nothing.
void ReleaseChunk(TStreamData*& chunk) {
    if (chunk) gGolfAllocator.Free(chunk, 0);
    chunk = nullptr;
}

// The two chunks differ in byte order: the header chunk's leading words are little-endian, while
// the counts in the rule chunk are big-endian. Swapping the two readers would turn a count of 1
// into 16,777,216.
uint32_t ReadLE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t ReadBE32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}

int32_t Align(const Allocator& a) { return a.alignment ? a.alignment : 16; }

// The two tags are chained: the alignment tag points to the memory class tag, so passing the first
// hands over both.
void* AllocClass1(uint32_t size, int32_t alignment) {
    QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    QV::TagValuePair align(QV::kTagAlignment, alignment, &cls);
    return gGolfAllocator.Alloc(size, align);
}

// Returns null both for a count of zero and for failed memory, so callers must look at the count
// before taking null as an error. The zero fill matters: a pointer array that is only partly
// filled when reading fails can still be walked and deleted.
template <typename T>
T* AllocArray(const Allocator& a, int32_t count) {
    if (count <= 0) return nullptr;
    void* p = AllocClass1(uint32_t(sizeof(T)) * uint32_t(count), Align(a));
    if (p) std::memset(p, 0, sizeof(T) * size_t(count));
    return static_cast<T*>(p);
}

void FreeBlock(void* p) {
    if (p) gGolfAllocator.Free(p, 0);
}

// Bits a texel of the formats a rule without a program copies; 0 for any other format.
uint32_t CopyBitsPerTexel(int32_t format) {
    switch (format) {
    case 0: case 8: case 14: return 4;
    case 1: case 9: return 8;
    case 4: case 5: return 16;
    case 6: return 32;
    default: return 0;
    }
}

// Bytes of all levels of a w x h texture at `bits` a texel, each level rounded up to a whole byte.
uint32_t LevelsBytes(int32_t w, int32_t h, int32_t mips, uint32_t bits) {
    uint64_t total = 0;
    for (int32_t l = 0; l < mips; ++l) {
        const uint64_t lw = uint64_t(std::max(w >> l, 1)), lh = uint64_t(std::max(h >> l, 1));
        // For example 8 x 8 with four levels at 4 bits: 32 + 8 + 2 + 1 = 43 bytes, the last
        // level's 4 bits taking a whole byte.
        total += (lw * lh * bits + 7) / 8;
    }
    return uint32_t(total);
}

// Destination bytes a composed target needs: RGB5A3 takes 16 bits a texel; DXT1 takes 4, rounded to
// whole 8 x 8 tiles; a plain copy the format's own size. Every level included.
uint32_t DestinationBytes(int32_t format, int32_t w, int32_t h, int32_t mips, bool program) {
    // The lower bound of 4 changes nothing for the known formats; it only gives an unknown one,
    // which reports 0 bits, a size above zero.
    if (!program) return LevelsBytes(w, h, mips, std::max<uint32_t>(CopyBitsPerTexel(format), 4));
    if (format == GX_TF_RGB5A3) {
        uint64_t total = 0;
        for (int32_t l = 0; l < mips; ++l) {
            // Rounds each side up to a multiple of 4, as this format is stored in 4 x 4 tiles of
            // 32 bytes. A 2 x 2 level therefore still takes 4 * 4 * 2 = 32 bytes.
            const uint64_t lw = (uint64_t(std::max(w >> l, 1)) + 3) & ~3ull, lh = (uint64_t(std::max(h >> l, 1)) + 3) & ~3ull;
            total += lw * lh * 2;
        }
        return uint32_t(total);
    }
    uint64_t total = 0;
    for (int32_t l = 0; l < mips; ++l) {
        // A 256 x 256 target with four levels gives 32,768 + 8,192 + 2,048 + 512 = 43,520 bytes,
        // and a 4 x 4 level still takes a full tile of 32.
        const uint64_t lw = (uint64_t(std::max(w >> l, 1)) + 7) & ~7ull, lh = (uint64_t(std::max(h >> l, 1)) + 7) & ~7ull;
        total += lw * lh / 2;
    }
    return uint32_t(total);
}

}  // namespace

// Spells the course id as four characters, highest byte first, with an underscore for each zero
// byte so that the text cannot end early. The id 0x41420000 gives "AB__", hence the folder
// "_AB__".
void TerTexComp_CourseFileName(uint32_t course, char out[64]) {
    char code[5];
    for (int i = 0; i < 4; ++i) {
        const char c = char((course >> (24 - 8 * i)) & 0xFF);
        code[i] = c ? c : '_';
    }
    code[4] = '\0';
    std::snprintf(out, 64, "%sdata\\_%s\\course.fxg", "", code);
}

// ---- construction ---------------------------------------------------------------------------------------

TerTexComp::TerTexComp(long width, long height, DynTexGroupT* group)
    : m_dynGroup(group), m_alloc(0, eMemoryPools(1), 1, 16) {
    m_work = static_cast<uint8_t*>(AllocClass1(kTerTexCompWorkBytes, 32));
    m_stateBytes = kTerTexCompStateBytes;
    m_state = static_cast<uint8_t*>(AllocClass1(m_stateBytes, 16));
    if (m_work && m_state)
        m_comp = new (m_alloc.pool, m_alloc.flag, Align(m_alloc))
            TexComp(m_alloc, kTerTexCompDynBytes, int32_t(width), int32_t(height), m_work, kTerTexCompMaxMips);
    if (!m_comp) Diag_Printf("terrain textures: no memory for the compositor");
    for (int32_t g = 0; g < kTerTexCompLevels; ++g) {
        m_current[g] = m_rules[2][g];
        m_currentChanged[g] = m_changedBytes[2][g];
    }
    static const CrACStreamInfo kInfo = {&GoTerrainTexComp_Update, &GoTerrainTexComp_StateChanged};
    // The registered functions take no object from here; they go through the global pointer and
    // return 0 while it is null.
    const int32_t id = CrACStreamerMgr::RegisterStream(&kInfo);
    m_streamId = uint8_t(id);
}

// Unregisters first, so the streamer does not call in while members disappear. The compositor goes
// before the work buffer, because it was constructed on that memory. Rules and file may already be
// gone after DeInitForHole(); the nulled pointers, zeroed counts and file handle of -1 make the
// repeat harmless.
TerTexComp::~TerTexComp() {
    CrACStreamerMgr::UnregisterStream(m_streamId);
    FreeRules();
    if (m_file >= 0) File_Close(m_file);
    m_file = -1;
    delete m_comp;
    FreeBlock(m_work);
    FreeBlock(m_state);
    FreeBlock(m_sourceGroup);
    FreeBlock(m_textures);
    FreeBlock(m_cluts);
    FreeBlock(m_textureExtras);
    FreeBlock(m_clutExtras);
}

// Also cleans up after a read that stopped halfway: missing arrays are skipped and unread rules
// are null. The counts are shared by all copies of a level, so they may be zeroed only after every
// copy has been walked. The current pointers merely alias one copy, so they are cleared and not
// freed.
void TerTexComp::FreeRules() {
    for (int32_t g = 0; g < kTerTexCompLevels; ++g) {
        for (int32_t c = 0; c < kTerTexCompCopies; ++c) {
            if (m_rules[c][g])
                for (int32_t i = 0; i < m_ruleCount[g]; ++i) delete m_rules[c][g][i];
            FreeBlock(m_rules[c][g]);
            FreeBlock(m_changedBytes[c][g]);
            m_rules[c][g] = nullptr;
            m_changedBytes[c][g] = nullptr;
        }
        if (m_targets[g])
            for (int32_t i = 0; i < m_targetCount[g]; ++i) delete m_targets[g][i];
        FreeBlock(m_targets[g]);
        m_targets[g] = nullptr;
        m_ruleCount[g] = 0;
        m_targetCount[g] = 0;
        m_current[g] = nullptr;
        m_currentChanged[g] = nullptr;
    }
}

void TerTexComp::DeInitForHole() {
    FreeRules();
    if (m_file >= 0) File_Close(m_file);
    m_file = -1;
}

// ---- reading the chunks ---------------------------------------------------------------------------------

bool TerTexComp::TerTexComp_LoadTextureInfo() {
    if (!fhfhChunk) {
        Diag_Printf("terrain textures: no 'fhfh' texture header came before the rules");
        return false;
    }
    uint8_t* d = fhfhChunk->data.get();
    const uint32_t size = fhfhChunk->dataSize;
    if (!d || size < 16) {
        Diag_Printf("terrain textures: 'fhfh' of %u bytes refused (its header takes 16)", unsigned(size));
        return false;
    }
    const uint32_t t = ReadLE32(d), c = ReadLE32(d + 4);
    // The sum is formed in 64 bits. In 32 bits, sizes of 0xFFFFFFF0 and 0x10 would wrap round to a
    // total of 16 and pass the test.
    if (uint64_t(16) + t + c > size) {
        Diag_Printf("terrain textures: 'fhfh' refused: 16 + %u + %u bytes of records in a chunk of %u", unsigned(t),
                    unsigned(c), unsigned(size));
        return false;
    }
    m_loadWord1 = int32_t(ReadLE32(d + 8));
    // Bytes that do not fill a whole record are ignored, but the palettes still start after the
    // full announced texture size. With 180 bytes of textures there are 2 records, 4 bytes are
    // skipped, and the palettes begin at 16 + 180 = 196.
    const int32_t textureCount = int32_t(t / kTextureRecordBytes), clutCount = int32_t(c / kClutRecordBytes);
    if (textureCount > 0x7FFF || clutCount > 0x7FFF) {
        Diag_Printf("terrain textures: 'fhfh' refused: %d textures and %d palettes", textureCount, clutCount);
        return false;
    }
    m_loadWord2 = clutCount > 0 ? int32_t(ReadLE32(d + 12)) : 0;
    // The swap works in place on the chunk and has to precede the copies below. Running it twice
    // on one chunk would undo it.
    TX_vByteSwapTextureData(reinterpret_cast<TX_STextureGroupTexture*>(d + 16), int32_t(textureCount * kTextureRecordBytes));
    TX_vByteSwapCLUTData(reinterpret_cast<char*>(d + 16 + t), int32_t(clutCount * kClutRecordBytes));

    m_textures = AllocArray<TX_STextureGroupTexture>(m_alloc, textureCount);
    m_textureExtras = AllocArray<TX_STextureGroupTextureExtra>(m_alloc, textureCount);
    m_cluts = AllocArray<TX_STextureGroupCLUT>(m_alloc, clutCount);
    m_clutExtras = AllocArray<TX_STextureGroupCLUTExtra>(m_alloc, clutCount);
    m_sourceGroup = AllocArray<TX_STextureGroup>(m_alloc, 1);
    if (!m_sourceGroup || (textureCount > 0 && (!m_textures || !m_textureExtras)) ||
        (clutCount > 0 && (!m_cluts || !m_clutExtras))) {
        Diag_Printf("terrain textures: no memory for the texture header's %d records", textureCount + clutCount);
        return false;
    }
    if (textureCount > 0) std::memcpy(static_cast<void*>(m_textures), d + 16, size_t(textureCount) * kTextureRecordBytes);
    if (clutCount > 0) std::memcpy(static_cast<void*>(m_cluts), d + 16 + t, size_t(clutCount) * kClutRecordBytes);
    TX_vInitEmptyDataTextureGroup(m_sourceGroup, m_textures, m_cluts, m_textureExtras, m_clutExtras, textureCount,
                                  clutCount, 0);

    char name[64];
    TerTexComp_CourseFileName(GM_GetCurrentCourseID(), name);
    m_file = File_Open(name, 0);
    // With no file every load request ends at once and the targets keep what they hold.
    if (m_file < 0) Diag_Printf("terrain textures: the course texture file \"%s\" could not be opened", name);
    m_loadInfo.source = m_sourceGroup;
    m_loadInfo.file = m_file;
    m_loadInfo.baseOffset = m_loadWord1;
    m_loadInfo.parameter = m_loadWord2;
    m_loadInfo.destination = m_comp ? m_comp->Group() : nullptr;
    if (m_comp && m_comp->Buffer()) m_comp->Buffer()->SetTexLoadInfo(&m_loadInfo);
    return true;
}

// Walks the chunk level by level: a target count, that many target lists, a rule count, then the
// whole rule set once for every copy. The copies are separate data in the stream, so each one
// moves the read position on. A false return leaves what was read so far in the members, where
// FreeRules() finds it.
bool TerTexComp::ReadStreamData() {
    if (!txrhChunk || !txrhChunk->data.get()) return false;
    char* p = reinterpret_cast<char*>(txrhChunk->data.get());
    char* const end = p + txrhChunk->dataSize;
    uint32_t mostStates = 0;
    for (int32_t g = 0; g < kTerTexCompLevels; ++g) {
        if (end - p < 4) {
            Diag_Printf("terrain textures: 'txrh' ends before level %d's target count", g);
            return false;
        }
        const int32_t u = ReadBE32(reinterpret_cast<uint8_t*>(p));
        p += 4;
        // A count above the number of bytes left cannot be genuine, as each list takes at least a
        // byte. This also keeps a damaged count from asking for a huge array.
        if (u < 0 || u > (end - p)) {
            Diag_Printf("terrain textures: 'txrh' refused: level %d announces %d targets", g, u);
            return false;
        }
        m_targets[g] = AllocArray<TXUFile*>(m_alloc, u);
        if (u > 0 && !m_targets[g]) return false;
        for (int32_t i = 0; i < u; ++i) {
            TXUFile* f = new (m_alloc.pool, m_alloc.flag, Align(m_alloc)) TXUFile(m_alloc);
            if (!f) return false;
            // Stored and counted before it is read, so that a list whose reading fails is already
            // owned by the array and gets deleted with it.
            m_targets[g][m_targetCount[g]++] = f;
            p = f->ReadFromStream(p, uint32_t(end - p));
            if (!p) {
                Diag_Printf("terrain textures: 'txrh' refused: target list %d of level %d runs past the chunk", i, g);
                return false;
            }
        }
        if (end - p < 4) {
            Diag_Printf("terrain textures: 'txrh' ends before level %d's rule count", g);
            return false;
        }
        const int32_t r = ReadBE32(reinterpret_cast<uint8_t*>(p));
        p += 4;
        if (r < 0 || r > (end - p)) {
            Diag_Printf("terrain textures: 'txrh' refused: level %d announces %d rules", g, r);
            return false;
        }
        for (int32_t c = 0; c < kTerTexCompCopies; ++c) {
            m_rules[c][g] = AllocArray<TXRFile*>(m_alloc, r);
            m_changedBytes[c][g] = AllocArray<uint8_t>(m_alloc, r);
            if (r > 0 && (!m_rules[c][g] || !m_changedBytes[c][g])) return false;
        }
        // Set once the arrays of all copies exist. From here on the entries may still be null,
        // which the zeroed arrays guarantee until each rule is created.
        m_ruleCount[g] = r;
        for (int32_t c = 0; c < kTerTexCompCopies; ++c) {
            for (int32_t i = 0; i < r; ++i) {
                TXRFile* f = new (m_alloc.pool, m_alloc.flag, Align(m_alloc)) TXRFile(m_alloc);
                if (!f) return false;
                m_rules[c][g][i] = f;
                p = f->ReadFromStream(p, uint32_t(end - p));
                if (!p) {
                    Diag_Printf("terrain textures: 'txrh' refused: rule %d (copy %d) of level %d runs past the chunk", i, c, g);
                    return false;
                }
                // Tracks the largest state or slider count of any rule, since one buffer serves
                // them all when states are copied.
                mostStates = std::max({mostStates, uint32_t(f->texState.count), uint32_t(f->sliderCount)});
            }
        }
    }
    // The state buffer carries one byte per variable or slider of a rule.
    if (mostStates > m_stateBytes) {
        FreeBlock(m_state);
        m_stateBytes = mostStates;
        m_state = static_cast<uint8_t*>(AllocClass1(m_stateBytes, 16));
        if (!m_state) {
            Diag_Printf("terrain textures: no memory for a state buffer of %u bytes", unsigned(m_stateBytes));
            return false;
        }
    }
    // Edits go to copy 2, so it must be the selected one before the state callback runs.
    PointCurrentAt(2);
    return true;
}

// ---- states ---------------------------------------------------------------------------------------------

void TerTexComp::PointCurrentAt(int32_t copy) {
    // Only redirects pointers, nothing is copied. SetTexState(), LoadTextures(), FindRule() and
    // the blends all work on whichever copy is selected here.
    for (int32_t g = 0; g < kTerTexCompLevels; ++g) {
        m_current[g] = m_rules[copy][g];
        m_currentChanged[g] = m_changedBytes[copy][g];
    }
}

// Passes the states through the shared buffer, as the rules can only write and read them as bytes.
// It pairs rules by index, so the copies of a level must hold the same rules in the same order.
// The buffer is cleared before each write so that no bytes of the previous rule are carried over.
// The changed bytes are copied along.
void TerTexComp::CopyStates(int32_t from, int32_t to) {
    for (int32_t g = 0; g < kTerTexCompLevels; ++g) {
        for (int32_t i = 0; i < m_ruleCount[g]; ++i) {
            TXRFile* a = m_rules[from][g][i];
            TXRFile* b = m_rules[to][g][i];
            std::memset(m_state, 0, m_stateBytes);
            a->WriteTEXState(m_state, int32_t(m_stateBytes));
            b->ReadTEXState(m_state);
            std::memset(m_state, 0, m_stateBytes);
            a->WriteSliderState(m_state, int32_t(m_stateBytes));
            b->ReadSliderState(m_state);
            m_changedBytes[to][g][i] = m_changedBytes[from][g][i];
        }
    }
}

// Offers the name to every rule of the selected copy, both as a texture state and as a slider,
// since one name may act on both. With a mark of zero the states still change, but the rule is not
// flagged, so this call alone does not cause its targets to be composed again.
void TerTexComp::SetTexState(const char* name, unsigned char mark) {
    if (!name) return;
    bool any = false;
    for (int32_t g = 0; g < kTerTexCompLevels; ++g) {
        for (int32_t i = 0; i < m_ruleCount[g]; ++i) {
            TXRFile* f = m_current[g][i];
            const int32_t a = f->SetTEXState(name);
            const int32_t b = f->SetSliderStates(name);
            if ((a || b) && mark) {
                m_currentChanged[g][i] = 1;
                any = true;
            }
        }
    }
    if (any) m_changed = 1;
}

// ---- the update -----------------------------------------------------------------------------------------

int32_t TerTexComp::TexturesUpdate() {
    int32_t finished = 0;
    // Each call takes one step: idle starts a load, loading polls it, loaded blends and returns to
    // idle. Only the blending step returns 1. When the rules name no textures, the first call goes
    // straight to loaded and the second one finishes.
    switch (m_loadState) {
    case kIdle:
        // Freezes the edited states, so that an edit made during the load cannot alter what this
        // composition uses.
        CopyStates(2, 1);
        PointCurrentAt(1);
        LoadTextures(m_sourceGroup, m_file, m_loadWord1, m_loadWord2);
        m_changed = 0;
        // The snapshot now carries the flags. Clearing them in copy 2 means that any flag found
        // there later belongs to an edit for the next composition.
        for (int32_t g = 0; g < kTerTexCompLevels; ++g)
            if (m_changedBytes[2][g]) std::memset(m_changedBytes[2][g], 0, size_t(m_ruleCount[g]));
        break;
    case kLoading:
        PointCurrentAt(1);
        // The state is tested again after the call because polling may run the end callback, which
        // has then already moved it to loaded.
        if (m_comp->ProgressAsyncLoading() == 0 && m_loadState == kLoading) {
            // The loader is idle but never ran the request's end: its request could not be queued.
            Diag_Printf("terrain textures: the source textures' load request was lost; composing without them");
            m_loadState = kLoaded;
        }
        break;
    case kLoaded:
        // The blends get a copy of their own, and it is the flags of copy 0 that they clear when
        // they finish.
        CopyStates(1, 0);
        PointCurrentAt(0);
        RunBlends();
        m_loadState = kIdle;
        finished = 1;
        break;
    default:
        m_loadState = kIdle;
        break;
    }
    // Every step ends with the edit copy selected again, so that calls to SetTexState() between
    // steps reach copy 2.
    PointCurrentAt(2);
    return finished;
}

void TerTexComp::LoadTextures(TX_STextureGroup* group, long file, long word1, long word2) {
    // The setup comes before the group is fetched, and the sources are later looked up in exactly
    // this group.
    m_comp->SetupDynTex(kDynTexSlots, kTerTexCompDynBytes);
    m_dynGroup = m_comp->Group();
    int32_t total = 0;
    for (int32_t g = 0; g < kTerTexCompLevels; ++g)
        for (int32_t i = 0; i < m_ruleCount[g]; ++i) total += m_current[g][i]->GetTotalNumTexturesInFile();
    if (total == 0) {
        m_loadState = kLoaded;
        return;
    }
    // Gathers the distinct source names of all rules, flagged or not. Rules naming A, B and B, C
    // give a list of three. Names past the limit are dropped, and a rule with a program that needs
    // one of them is later refused by SourcesLoaded().
    HashString ids[kTexCompLoadListSize];
    int32_t count = 0;
    HashString empty;
    empty.Set(TXRRULE_UNUSED_TEXTURE_NAME);
    bool overflow = false;
    for (int32_t g = 0; g < kTerTexCompLevels; ++g) {
        for (int32_t i = 0; i < m_ruleCount[g]; ++i) {
            TXRFile* f = m_current[g][i];
            for (int32_t n = 0; n < f->texState.count; ++n) {
                const char* name = f->GetNthActiveTextureName(n);
                if (!name || !name[0]) continue;
                HashString id;
                // The length is bounded because a name that fills its whole field has no
                // terminator.
                id.Set(name, int(strnlen(name, kTXRNameSize)));
                if (id.IsEquals(empty)) continue;
                bool seen = false;
                for (int32_t k = 0; k < count && !seen; ++k) seen = ids[k].IsEquals(id);
                if (seen) continue;
                if (count == kTexCompLoadListSize) {
                    overflow = true;
                    continue;
                }
                ids[count++].Set(id);
            }
        }
    }
    if (overflow) Diag_Printf("terrain textures: more than %d source textures; the rest are not loaded", kTexCompLoadListSize);
    m_comp->LoadList(count, ids);
    m_comp->SetTextureLoadInfo(group, int32_t(file), int32_t(word1), int32_t(word2));
    m_comp->TextureLoadRequest(this, &TerTexComp_BeginLoad_Callback, &TerTexComp_EndLoad_Callback);
    m_loadState = kLoading;
}

void TerTexComp::BeginLoadCallback() { m_comp->BeginLoad(); }

// The palettes are converted before the state changes, as the next update step goes on to blend as
// soon as it sees loaded.
void TerTexComp::EndLoadCallback() {
    m_comp->SwizzleAllCluts();
    m_loadState = kLoaded;
}

void TerTexComp_BeginLoad_Callback(void* self) {
    if (self) static_cast<TerTexComp*>(self)->BeginLoadCallback();
}
void TerTexComp_EndLoad_Callback(void* self) {
    if (self) static_cast<TerTexComp*>(self)->EndLoadCallback();
}

// ---- running the blends ---------------------------------------------------------------------------------

TXRFile* TerTexComp::FindRule(int32_t level, const char* name, int32_t* outLevel, int32_t* outIndex) const {
    // Searches from the target's own level down to 0 and takes the first match, so a rule at level
    // 1 hides one of the same name at level 0. Higher levels are not searched. The outputs are
    // left untouched when nothing is found.
    for (int32_t g = level; g >= 0; --g)
        for (int32_t i = 0; i < m_ruleCount[g]; ++i)
            if (TXR_NameEquals(m_current[g][i]->name, name)) {
                *outLevel = g;
                *outIndex = i;
                return m_current[g][i];
            }
    return nullptr;
}

void TerTexComp::RunBlends() {
    bool stop = false;
    for (int32_t g = 0; g < kTerTexCompLevels && !stop; ++g)
        for (int32_t t = 0; t < m_targetCount[g] && !stop; ++t) {
            const TXUFile* list = m_targets[g][t];
            for (int32_t e = 0; e < list->count && !stop; ++e)
                ComposeTarget(g, list->entries[e].first, list->entries[e].second, &stop);
        }
    // A missing target ends the run with the changed bytes still set.
    if (stop) return;
    // The flags are cleared only after all targets, because several targets may share a rule.
    // Clearing one right after its first target would leave the others uncomposed.
    for (int32_t g = 0; g < kTerTexCompLevels; ++g)
        if (m_currentChanged[g]) std::memset(m_currentChanged[g], 0, size_t(m_ruleCount[g]));
}

// Skips empty and placeholder names just as LoadTextures() does, so it does not wait for something
// that was never requested. One missing source is enough to refuse the target, which keeps its old
// content instead of a partial blend.
bool TerTexComp::SourcesLoaded(TXRFile* rule, const char* targetName) const {
    HashString empty;
    empty.Set(TXRRULE_UNUSED_TEXTURE_NAME);
    DynTex* buffer = m_comp->Buffer();
    for (int32_t n = 0; n < rule->texState.count; ++n) {
        const char* source = rule->GetNthActiveTextureName(n);
        if (!source || !source[0]) continue;
        HashString id;
        id.Set(source, int(strnlen(source, kTXRNameSize)));
        if (id.IsEquals(empty)) continue;
        if (!buffer || !m_dynGroup || !buffer->Has(m_dynGroup, id)) {
            Diag_Printf("terrain textures: \"%s\" keeps what it holds: its source \"%.20s\" is not loaded", targetName,
                        source);
            return false;
        }
    }
    return true;
}

void TerTexComp::ComposeTarget(int32_t level, const char* targetName, const char* ruleName, bool* stop) {
    int32_t ruleLevel = 0, ruleIndex = 0;
    TXRFile* rule = FindRule(level, ruleName, &ruleLevel, &ruleIndex);
    // A target whose rule is missing or unflagged is passed over silently; only a missing target
    // texture stops the whole run.
    if (!rule || !m_currentChanged[ruleLevel][ruleIndex]) return;

    HashString id;
    id.Set(targetName, int(strnlen(targetName, kTXRNameSize)));
    DynTex* buffer = m_comp->Buffer();
    // The compositor's own group is taken out of the manager during the search, so that a loaded
    // source of the same name is not found in place of the target. It has to go back in before any
    // of the returns below.
    if (buffer && m_dynGroup) buffer->RemoveFromTextureGroupManager(m_dynGroup);
    TX_STextureGroup* group = nullptr;
    TX_STextureGroupTexture* target = nullptr;
    TX_STextureGroup* companionGroup = nullptr;
    TX_STextureGroupTexture* companion = nullptr;
    TG_iFindTextureGroupAndTexture(id, &group, &target, 0, 0);
    if (target && (target->flags & kTXFlagPaired)) TG_iFindTextureGroupAndTexture(id, &companionGroup, &companion, 0, 1);
    if (buffer && m_dynGroup) buffer->AddToTextureGroupManager(m_dynGroup);
    char name[17];
    id.ToString(name, sizeof name);
    if (!target || !group) {
        Diag_Printf("terrain textures: target texture \"%s\" not found; the composition stops", name);
        *stop = true;
        return;
    }

    // Going through an unsigned 16-bit value keeps sizes of 32,768 and more from turning negative;
    // they then fail the upper limit below.
    const int32_t w = int32_t(uint16_t(target->width)), h = int32_t(uint16_t(target->height));
    const int32_t mips = std::max<int32_t>(1, target->mipCount);
    const int32_t format = target->format;
    // The workspace holds 256 x 256 with four levels.
    if (w > kTerTexCompMaxSize || h > kTerTexCompMaxSize || mips > kTerTexCompMaxMips || w <= 0 || h <= 0) {
        Diag_Printf("terrain textures: target \"%s\" of %d x %d with %d levels is larger than the workspace; skipped",
                    name, w, h, mips);
        return;
    }
    const bool program = rule->ruleCount > 0;
    if (program && !SourcesLoaded(rule, name)) return;
    Texture32b* ws = m_comp->Workspace();
    if (program) {
        // The size and level count have to be set before the rule runs, as the shared workspace
        // may still have those of the previous target.
        ws->SetActiveDimensions(w, h);
        ws->SetActiveMipmap(mips);
        rule->RunRule(m_comp);
    }

    const uint32_t bytes = DestinationBytes(format, w, h, mips, program);
    uint8_t* dest = nullptr;
    uint8_t* temp = nullptr;
    const uint32_t offset = uint32_t(target->mips[0].offset);
    // The end of the write is worked out in 64 bits so that a large offset cannot wrap. A target
    // that does not fit is composed into temporary memory which is then discarded, leaving the
    // group unchanged.
    if (group->texelData && (group->texelSize == 0 || uint64_t(offset) + bytes <= group->texelSize)) {
        dest = group->texelData + offset;
    } else {
        if (group->texelData)
            Diag_Printf("terrain textures: target \"%s\" does not fit its group's data; composed into a scratch copy", name);
        temp = static_cast<uint8_t*>(AllocClass1(std::max<uint32_t>(bytes, 32), 32));
        if (!temp) {
            Diag_Printf("terrain textures: no memory to compose \"%s\"", name);
            return;
        }
        dest = temp;
    }

    HashString targetId;
    targetId.Set(id);
    if (program) {
        // Any format other than RGB5A3 takes the DXT1 path. DestinationBytes() makes the same
        // split, so a format added here needs its size added there too.
        if (format == GX_TF_RGB5A3) {
            TextureRGB5A3 out(m_alloc, targetId, w, h, mips, dest);
            out.CreateFrom32Bit(ws);
            DCFlushRange(dest, LevelsBytes(w, h, mips, 16));
        } else {
            // A paired target stores its alpha as a separate 4-bit map in the companion texture.
            // Both are made from the same workspace content.
            if (companion && companionGroup && companionGroup->texelData) {
                uint8_t* alpha = companionGroup->texelData + uint32_t(companion->mips[0].offset);
                TextureDXT1I4 i4(m_alloc, targetId, w, h, mips, dest, alpha);
                i4.CreateI4MapFrom32Bit(ws);
                DCFlushRange(alpha, LevelsBytes(w, h, mips, 4));
            }
            TextureDXTn out(m_alloc, targetId, w, h, mips, dest, TextureDXTn_DXT1, 0);
            DXTnGen::Compress(*ws, out, 0, 50);
            DCFlushRange(dest, LevelsBytes(w, h, mips, 4));
        }
        // The flushes push the new texels out to main memory; this drops the old ones that the
        // graphics chip may still hold in its texture cache.
        GXInvalidateTexAll();
    } else {
        const char* sourceName = rule->GetNthActiveTextureName(0);
        HashString sourceId;
        if (sourceName) sourceId.Set(sourceName, int(strnlen(sourceName, kTXRNameSize)));
        uint8_t* source = sourceName ? static_cast<uint8_t*>(m_comp->GetTextureData(sourceId, 0, 0)) : nullptr;
        const uint32_t copy = LevelsBytes(w, h, mips, CopyBitsPerTexel(format));
        // The source must lie inside the compositor's buffer for the whole copy.
        const bool inside = source && m_dynGroup && source >= m_dynGroup->dataBase &&
                            uint64_t(source - m_dynGroup->dataBase) + copy <= m_dynGroup->capacity;
        if (inside) {
            std::memcpy(dest, source, copy);
            DCFlushRange(dest, copy);
            GXInvalidateTexAll();
        } else if (sourceName) {
            Diag_Printf("terrain textures: \"%s\" has no loaded source \"%.20s\" to copy; left as it is", name, sourceName);
        }
    }
    FreeBlock(temp);
}

// ---- the stream clients ---------------------------------------------------------------------------------

void TerTexComp_vRegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(kTxrhId, &TerTexComp_vLoadDatafromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kFhfhId, &TerTexComp_vLoad_FHF_fromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kSyncId, &TerTexComp_vSyncStream, &TerTexComp_vSyncStreamCheck);
}

void TerTexComp_vUnRegisterStreamClients() {
    Stream_UnregisterLoadChunkCallback(kTxrhId);
    Stream_UnregisterLoadChunkCallback(kFhfhId);
    Stream_UnregisterLoadChunkCallback(kSyncId);
}

// Takes ownership of the chunk.
void TerTexComp_vLoad_FHF_fromStream(TStreamData* chunk) {
    // A second header replaces the first.
    ReleaseChunk(sFHFStream);
    sFHFStream = chunk;
}

bool TerTexComp_vSyncStreamCheck(Kesto3DChunkHdrS*) {
    // Reading pauses while a texture header waits for its rules; the rules' end resumes it. With no
    // header kept no rules will come to resume it, so nothing pauses.
    if (sFHFStream) Stream_PauseLoading();
    return false;
}

// The sync chunk serves only as a marker, so its data is released unread.
void TerTexComp_vSyncStream(TStreamData* chunk) { ReleaseChunk(chunk); }

// Runs a whole composition inside the stream callback and owns the chunk from here on. Every way
// out resumes loading, because a sync chunk may have paused it and the stream would otherwise stay
// stopped.
void TerTexComp_vLoadDatafromStream(TStreamData* chunk) {
    if (!sFHFStream) {
        Diag_Printf("terrain textures: 'txrh' refused: no 'fhfh' texture header before it");
        ReleaseChunk(chunk);
        Stream_ResumeLoading();
        return;
    }
    TerTexComp* t = new (QV::golf) TerTexComp(kTerTexCompMaxSize, kTerTexCompMaxSize, nullptr);
    if (!t || !t->Valid()) {
        delete t;
        ReleaseChunk(chunk);
        ReleaseChunk(sFHFStream);
        Stream_ResumeLoading();
        return;
    }
    // Published before the chunks are read, because the state callback reaches the compositor
    // through the global and the teardown below frees only what the global points to.
    gTerTexComp = t;
    t->fhfhChunk = sFHFStream;
    // The header now belongs to the compositor; keeping the pointer here too would free it twice.
    sFHFStream = nullptr;
    t->txrhChunk = chunk;
    if (t->TerTexComp_LoadTextureInfo() && t->ReadStreamData()) {
        // All changed bytes start at zero, so a target is composed only when a SetTexState() call
        // with a mark has reached its rule. This callback is the place for those calls.
        if (gfnTextureStateCallback) gfnTextureStateCallback(gTextureStateCallbackData);
        for (int32_t step = 0; !t->TexturesUpdate(); ++step) {
            if (step == kMaxUpdateSteps) {
                Diag_Printf("terrain textures: the composition did not finish; the targets keep what they hold");
                // The pending request carries a pointer to this compositor, which is deleted just
                // below, so it has to be cancelled first.
                t->Compositor()->CancelLoadRequests();
                break;
            }
            File_Update();
            RepErr_ValidateDriveStatus();
            // While the source textures load, every step sleeps a millisecond, whether or not the read it
            // started has ended by now: the drive and the file layer's worker keep virtual time still
            // until the read is done, so each step then finds its read ended. Sleeping only when the read
            // was still in flight would follow the race between the host's threads, and a headless
            // run's virtual clock with it.
            if (t->LoadState() == TerTexComp::kLoading) THREAD_yield(1);
        }
    }
    // Also reached when reading the chunks failed; it frees whatever had been built by then.
    TerTexComp_vDeInitForHole();
    Stream_ResumeLoading();
}

void TerTexComp_vDeInitForHole() {
    ReleaseChunk(sFHFStream);
    ReleaseChunk(sTXRStream);
    if (!gTerTexComp) return;
    TerTexComp* t = gTerTexComp;
    // Cleared before anything is freed, so that the stream callbacks and SetTexState() find no
    // compositor during the teardown. The two chunks are released by hand because the destructor
    // does not free them.
    gTerTexComp = nullptr;
    ReleaseChunk(t->txrhChunk);
    ReleaseChunk(t->fhfhChunk);
    gfnTextureStateCallback = nullptr;
    gTextureStateCallbackData = nullptr;
    t->DeInitForHole();
    delete t;
}

void TerTexComp_InitModule() {}

void TerTexComp_CloseModule() { TerTexComp_vDeInitForHole(); }

// Has to be called before the rule chunk arrives, since the composition runs entirely within that
// chunk's callback.
void GoTerrainTexComp_SetInitTextureStateCallback(void (*callback)(void*), void* data) {
    gfnTextureStateCallback = callback;
    gTextureStateCallbackData = data;
}

void (*GoTerrainTexComp_GetInitTextureStateCallback(void** data))(void*) {
    if (data) *data = gTextureStateCallbackData;
    return gfnTextureStateCallback;
}

// Told of every named state change, even when no compositor exists, and before the compositor acts
// on it.
void (*gTerTexCompStateWatcher)(const char* name, unsigned char mark) = nullptr;

void GoTerrainTexComp_SetTexState(const char* name, unsigned char mark) {
    if (gTerTexCompStateWatcher && name) gTerTexCompStateWatcher(name, mark);
    if (gTerTexComp) gTerTexComp->SetTexState(name, mark);
}

int32_t GoTerrainTexComp_StateChanged(void*) { return gTerTexComp ? gTerTexComp->Changed() : 0; }

// Returns 1 only on the step that finished a composition; 0 means still working or no compositor.
int32_t GoTerrainTexComp_Update(void*) { return gTerTexComp ? gTerTexComp->TexturesUpdate() : 0; }

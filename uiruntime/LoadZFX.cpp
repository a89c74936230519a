/*
 * Reads a movie container in place and fills a registry entry from it. LoadZFXFromBinary chooses
 * the slot and runs ParseZfx, which walks the big-endian tag and length chunks, then links
 * rendering units to textures and builds the alpha table once all chunks are known. The entry
 * keeps pointers into the container, and the loader writes the lowercased title and texture
 * references back into it, so the block must stay writable during the load and in place as long as
 * the entry uses it. On failure the texture group is released and the entry reset.
 */
#include "uiruntime/LoadZFX.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/LLQuibFileIO.h"
#include "graphics/TextureGroup.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifMovieCheck.h"
#include "uiruntime/ZifStreamSupport.h"

namespace {

constexpr uint32_t kTagHead = FourCC("zfxf");
constexpr uint32_t kTagTitle = FourCC("titl");
constexpr uint32_t kTagMovie = FourCC("zifi");
constexpr uint32_t kTagConst = FourCC("cons");
constexpr uint32_t kTagUnits = FourCC("rubi");
constexpr uint32_t kTagAlpha = FourCC("alph");
constexpr uint32_t kTagToc = FourCC("zfxl");
constexpr uint32_t kTagVersion = FourCC("vers");

bool IsTextureTag(uint32_t tag) {
    return tag == FourCC("txx_") || tag == FourCC("txf_") || tag == FourCC("txg_") || tag == FourCC("txz_");
}

uint32_t ReadWord(const uint8_t* p) { return LoadBig<uint32_t>(p); }

// A rendering-unit record: its length, then drawing data; the texture id at 36, the texture reference
// that the loader fills at 40.
constexpr uint32_t kUnitRecordMinimum = 44;
// Both offsets count from the record's length word. The reference occupies bytes 40 to 43, which
// is why a record must have at least 44 bytes.
constexpr uint32_t kUnitTextureId = 36;
constexpr uint32_t kUnitTextureRef = 40;

}  // namespace

// The first 16 bytes of a record hold its id as text that may fill them without a terminator,
// hence the copy. Base 0 accepts prefixes: "12" gives 12, "0x1F" gives 31, and text that is no
// number gives 0.
int32_t ZifTextureIdOfRecord(const TX_STextureGroupTexture* record) {
    char text[17];
    std::memcpy(text, record, 16);
    text[16] = 0;
    return static_cast<int32_t>(std::strtol(text, nullptr, 0));
}

// Lists the group's textures with their ids. The position in this list, not the record index, is
// what the id table and the alpha table use: if record 0 is paired with record 1, record 2 gets
// position 1. A missing group gives an empty list and counts as success; only a failed push_back
// returns false.
bool TextureGroupIdFinder::BuildTextureTables(TX_STextureGroup* group) {
    mIds.count = 0;
    mCount = 0;
    if (group == nullptr || group->textures == nullptr) return true;
    const int32_t records = group->textureCount;
    for (int32_t i = 0; i < records; ++i) {
        TX_STextureGroupTexture* record = &group->textures[i];
        TextureGroupId entry;
        entry.record = record;
        entry.id = ZifTextureIdOfRecord(record);
        if (!mIds.push_back(entry)) return false;
        ++mCount;
        if ((record->flags & kTXFlagPaired) != 0) ++i;  // the companion is no texture of its own
    }
    return true;
}

// Linear search; if two records carry the same id, the first one is returned.
TX_STextureGroupTexture* TextureGroupIdFinder::Find(int32_t id) const {
    for (int32_t i = 0; i < mIds.count; ++i)
        if (mIds[i].id == id) return mIds[i].record.get();
    return nullptr;
}

LoadZFX::LoadZFX(uint8_t* data, uint32_t size)
    : mData(data), mSize(size), mCursor(0), mAlpha(nullptr), mAlphaSize(0), mInfo(nullptr), mGroupField(nullptr),
      mFileName(nullptr) {}

// Logs the reason, cut to 199 characters, and always returns false, so a caller can report and
// fail in one return statement.
bool LoadZFX::Refuse(const char* format, ...) {
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Diag_Printf("LoadZFX: movie \"%s\" refused: %s", mFileName != nullptr ? mFileName : "?", text);
    mRefused = true;
    return false;
}

const char* LoadZFX::GetFileName() {
    // The first 16 bytes are the head's tag and length followed by the title's tag and length, so
    // a smaller block cannot be examined.
    if (mData == nullptr || mSize < 16 || ReadWord(mData) != kTagHead) return nullptr;
    const uint32_t headLength = ReadWord(mData + 4);
    if (ReadWord(mData + 8) != kTagTitle) return nullptr;
    const uint32_t titleLength = ReadWord(mData + 12);
    // The title lies inside the head, and the head inside the container.
    if (titleLength < 8 || headLength > mSize || uint64_t{titleLength} + 8 > headLength) return nullptr;
    char* name = reinterpret_cast<char*>(mData + 16);
    // The title length includes its own 8-byte header. A length of 20 leaves 12 bytes of text and
    // needs a head of at least 28 bytes.
    const uint32_t room = titleLength - 8;
    // A terminator within the title's own bytes is required, because the lowercase loop below and
    // later users of the name run until they meet one.
    if (std::memchr(name, 0, room) == nullptr) return nullptr;
    for (char* c = name; *c != 0; ++c)
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
    return name;
}

// Each file is a character id, a length that includes these 8 bytes, and records that must fill
// the rest exactly. Everything is checked before any table is touched, so the second pass here and
// the walk in RebindTextureId can follow the lengths without checks of their own.
bool LoadZFX::LoadRuFiles(uint8_t* payload, uint32_t bytes) {
    // First pass: check every file and record, count the files and find the highest character id.
    int32_t files = 0;
    uint32_t highest = 0;
    for (uint32_t at = 0; at < bytes;) {
        if (bytes - at < 8) return Refuse("rendering-unit file at %u of \"rubi\" is cut short", at);
        const uint32_t id = ReadWord(payload + at), length = ReadWord(payload + at + 4);
        // The minimum of 8 guarantees that the walk advances, and multiples of 4 keep every
        // following word aligned.
        if (length < 8 || (length & 3) != 0 || length > bytes - at)
            return Refuse("rendering-unit file at %u of \"rubi\" has length %u", at, length);
        // The table needs highest + 1 entries and is counted in int32_t, so the largest int32_t
        // value cannot be an id.
        if (id >= 0x7FFFFFFFu) return Refuse("rendering-unit file at %u has character id %u", at, id);
        for (uint32_t r = 8; r < length;) {
            // Fewer than 4 remaining bytes cannot hold a length word; they count as length 0 and
            // fail the minimum below.
            const uint32_t recordLength = length - r < 4 ? 0 : ReadWord(payload + at + r);
            if (recordLength < kUnitRecordMinimum || (recordLength & 3) != 0 || recordLength > length - r)
                return Refuse("rendering-unit file of character %u: record at %u has length %u", id, r - 8,
                              recordLength);
            r += recordLength;
        }
        if (id > highest) highest = id;
        ++files;
        at += length;
    }
    ZifInfo_t* info = mInfo;
    // Reserving here gives the direct writes to idTable and the push_back calls of the second pass
    // their room, so those need no failure path.
    if (!info->ruFiles.reserve(files + 1) || !info->idTable.reserve(static_cast<int32_t>(highest) + 1))
        return Refuse("no runtime memory for %d rendering-unit files", files);
    // -1 marks an id without a file. Files with ids 2 and 5 give a table of six entries: -1, -1,
    // 0, -1, -1, 1. If an id occurs twice, the later file takes the entry.
    for (uint32_t i = 0; i <= highest; ++i) info->idTable[static_cast<int32_t>(i)] = -1;
    info->idTable.count = static_cast<int32_t>(highest) + 1;
    info->ruFiles.count = 0;
    for (uint32_t at = 0; at < bytes;) {
        const uint32_t id = ReadWord(payload + at), length = ReadWord(payload + at + 4);
        info->idTable[static_cast<int32_t>(id)] = info->ruFiles.count;
        ZifRUFile_t file;
        file.slotIndex = info->slotIndex;
        file.data = payload + at + 8;
        file.size = length - 8;
        file.cursor = 0;
        info->ruFiles.push_back(file);
        at += length;
    }
    return true;
}

bool LoadZFX::LoadTextures(ZifInfo_t* info, uint8_t* payload, uint32_t bytes) {
    if (ZIF::gZifTxtManager == nullptr) return Refuse("no texture manager for its textures");
    int32_t groupId = -1;
    // The container's start address goes along with the payload; LoadZFXFromBinary uses the same
    // address to release the group when the load fails.
    TX_STextureGroup* group = ZIF::gZifTxtManager->GetTextureGroup(mData, payload, bytes, groupId);
    if (group == nullptr) return Refuse("its texture group at %u was refused", static_cast<uint32_t>(payload - mData));
    info->textureGroup = group;
    info->textureGroupId = groupId;
    return true;
}

// Enters the textures into the id table that LoadRuFiles began, then writes each record's texture
// reference. Shapes and textures share that table, so an entry is either a file index or a texture
// position, and a texture replaces a shape of the same id.
bool LoadZFX::RebindTextureId() {
    ZifInfo_t* info = mInfo;
    if (info->textureGroup.raw() == 0) return true;
    TextureGroupIdFinder finder;
    if (!finder.BuildTextureTables(info->textureGroup)) return Refuse("no runtime memory for its texture ids");
    for (int32_t k = 0; k < finder.mCount; ++k) {
        const int32_t id = finder.mIds[k].id;
        if (id < 0) continue;
        if (id >= info->idTable.count) {
            // The largest int32_t is refused first because id + 1 would overflow.
            if (id == 0x7FFFFFFF || !info->idTable.reserve(id + 1))
                return Refuse("no runtime memory for the id table up to texture id %d", id);
            // Fills the gap with "none" before the count grows. With 6 entries and texture id 9,
            // entries 6 to 9 become -1, the count becomes 10, and entry 9 then receives k.
            for (int32_t i = info->idTable.count; i <= id; ++i) info->idTable[i] = -1;
            info->idTable.count = id + 1;
        }
        info->idTable[id] = k;
    }
    for (int32_t f = 0; f < info->ruFiles.count; ++f) {
        ZifRUFile_t& file = info->ruFiles[f];
        // Each step adds the record's own length word, which LoadRuFiles has checked to be at
        // least 44 and to stay inside the file.
        for (file.cursor = 0; file.cursor < file.size; file.cursor += ReadWord(file.data.get() + file.cursor)) {
            uint8_t* record = file.data.get() + file.cursor;
            const int32_t textureId = static_cast<int32_t>(ReadWord(record + kUnitTextureId));
            // Ids below 1 mean no texture here, so a texture whose text is not a number, and
            // therefore has id 0, is not bound to a record.
            TX_STextureGroupTexture* texture = textureId < 1 ? nullptr : finder.Find(textureId);
            // Stored as a big-endian 32-bit address, like the container's other words; 0 stands
            // for no texture.
            StoreBig<uint32_t>(record + kUnitTextureRef, texture != nullptr ? AddrOf(texture) : 0u);
        }
        file.cursor = 0;
    }
    return true;
}

// Gives every texture the value 1, then applies the id and value pairs of the alpha chunk. It must
// run after RebindTextureId, which puts the texture positions into the id table. If texture 9 is
// at position 1, the pair 9, 0 sets entry 1 to 0.
bool LoadZFX::BuildAlphaTable() {
    ZifInfo_t* info = mInfo;
    if (info->textureGroup.raw() == 0) return true;
    TextureGroupIdFinder finder;
    if (!finder.BuildTextureTables(info->textureGroup)) return Refuse("no runtime memory for its texture ids");
    const int32_t textures = finder.mCount;
    if (!info->alphaTable.reserve(textures)) return Refuse("no runtime memory for %d alpha values", textures);
    for (int32_t k = 0; k < textures; ++k) info->alphaTable[k] = 1;
    info->alphaTable.count = textures;
    if (mAlpha == nullptr) return true;
    // An incomplete pair at the end of the chunk is ignored.
    for (uint32_t at = 0; at + 8 <= mAlphaSize; at += 8) {
        const int32_t id = static_cast<int32_t>(ReadWord(mAlpha + at));
        const int32_t value = static_cast<int32_t>(ReadWord(mAlpha + at + 4));
        // Pairs whose id names no texture of this container (outside the id table, none there, or a
        // shape's) are skipped.
        if (id < 0 || id >= info->idTable.count || finder.Find(id) == nullptr) continue;
        const int32_t k = info->idTable[id];
        if (k < 0 || k >= textures) continue;
        info->alphaTable[k] = value;
    }
    return true;
}

// Returns true only when the entry has been marked available. Failures leave the entry partly
// filled, and the caller has to reset it.
bool LoadZFX::ParseZfx(ZifInfo_t* info) {
    mInfo = info;
    mGroupField = &info->textureGroup;
    mRefused = false;
    if (mData == nullptr || mSize < 8 || ReadWord(mData) != kTagHead) {
        Diag_Printf("LoadZFX: a block of %u bytes that is not a movie container refused", mSize);
        return false;
    }
    char* title = const_cast<char*>(GetFileName());
    if (title == nullptr) {
        Diag_Printf("LoadZFX: a movie container without a terminated title inside its head refused");
        return false;
    }
    mFileName = title;
    // An owned name is given back as a 32-byte block before the pointer is replaced. The new name
    // lies inside the container, so the owned flag is cleared to keep it from being freed as a
    // separate block.
    if (info->nameOwned != 0) ZifHostFreeSize(info->name.get(), 32);
    info->name = title;
    info->nameOwned = 0;

    uint8_t *movie = nullptr, *cons = nullptr;
    uint32_t movieSize = 0, consSize = 0;
    bool sawToc = false, sawUnits = false, sawTextures = false;
    mCursor = 0;
    bool head = true;
    // The size test keeps mSize - 8 from wrapping. A bare 8-byte header at the very end is not
    // visited: in a container of 100 bytes the walk stops at 92.
    while (mSize >= 8 && mCursor < mSize - 8) {
        const uint32_t tag = ReadWord(mData + mCursor);
        const uint32_t length = ReadWord(mData + mCursor + 4);
        if (length < 8 || length > mSize - mCursor || (mCursor & 3) != 0)
            return Refuse("chunk at %u has length %u in a container of %u bytes", mCursor, length, mSize);
        uint8_t* payload = mData + mCursor + 8;
        const uint32_t bytes = length - 8;
        if (head) {
            head = false;
            // Steps past the title into the rest of the head instead of past the whole head,
            // because the other chunks are nested in it. The title chunk starts at 8, so with a
            // length of 24 the next chunk is at 32. GetFileName has already checked that this
            // stays inside the container.
            mCursor = 8 + ReadWord(mData + 12);
            continue;
        }
        if (tag == kTagMovie) {
            movie = payload;
            movieSize = bytes;
        } else if (tag == kTagConst) {
            cons = payload;
            consSize = bytes;
        } else if (tag == kTagUnits) {
            // A second chunk would restart the id and file tables and lose the files of the first.
            if (sawUnits) return Refuse("a second \"rubi\" chunk at %u", mCursor);
            sawUnits = true;
            if (!LoadRuFiles(payload, bytes)) return false;
        } else if (IsTextureTag(tag)) {
            sawTextures = true;
            if (!LoadTextures(info, payload, bytes)) return false;
        } else if (tag == kTagAlpha) {
            // Only remembered here, because the pairs can be applied only when the texture ids are
            // in the id table.
            mAlpha = payload;
            mAlphaSize = bytes;
        } else if (tag == kTagToc) {
            // A table of contents lets a container without movie data pass the check after the
            // loop.
            sawToc = true;
            if (ZIF::gZifStreamSupport != nullptr) ZIF::gZifStreamSupport->SetTableOfContents(payload, bytes);
            File_PreOpen("Data\\StmFiles\\FEStrm.gcb");
        } else if (tag == kTagVersion) {
            // The version word is read and not used.
        }
        mCursor += length;
    }
    // Waits for the end of the walk because units and textures may come in either order. With only
    // one of the two present, nothing is bound and no alpha table is built.
    if (sawTextures && sawUnits) {
        if (!RebindTextureId() || !BuildAlphaTable()) return false;
    }
    const bool hasMovie = movie != nullptr && cons != nullptr;
    // The check comes before the movie and constant pointers are stored, so a refused movie does
    // not reach the entry.
    if (hasMovie && !ZifCheckMovie(title, movie, movieSize, cons, consSize)) {
        mRefused = true;
        return false;
    }
    if (!hasMovie && !sawToc) {
        Diag_Printf("LoadZFX: movie \"%s\" has no movie data and constant file; not made available", title);
        return false;
    }
    if (hasMovie) {
        info->movieData = movie;
        info->constFile = cons;
    }
    // Set last, so a container that fails at any earlier step is not marked available.
    info->state = kZifInfoAvailable;
    return true;
}

// Loads a container into a free slot, returned through slotIndex, or into the slot the caller
// names. False means that nothing was registered.
bool LoadZFXFromBinary(void* data, int32_t size, int32_t& slotIndex, bool reserveNew) {
    if (data == nullptr || size < 1) return false;
    // Chunk offsets are checked to be multiples of 4, which gives aligned words only if the block
    // itself starts on such an address.
    if ((reinterpret_cast<uintptr_t>(data) & 3) != 0) {
        Diag_Printf("LoadZFX: a movie container at a misaligned address refused");
        return false;
    }
    ZifAnimations* registry = ZifAnimations::GetZifAnimationsManager();
    if (registry == nullptr) return false;
    if (reserveNew) {
        slotIndex = registry->GetIndexFirstNotUsed();
        if (slotIndex < 0) return false;
    } else if (slotIndex < 0 || slotIndex >= registry->GetNbrAnimations()) {
        Diag_Printf("LoadZFX: registry slot %d does not exist", slotIndex);
        return false;
    }
    // Taken before the entry is reset, so the old level of a slot being reloaded counts as well.
    // Occupied levels 0 and 2 give the new movie level 3; with no occupied entry the result is -1
    // and the movie gets level 0.
    int32_t highest = -1;
    for (int32_t i = 0; i < registry->GetNbrAnimations(); ++i) {
        const ZifInfo_t* e = registry->GetZifInfo(i);
        if (e->state != kZifInfoFree && e->level > highest) highest = e->level;
    }
    ZifInfo_t* info = registry->GetZifInfo(slotIndex);
    if (info->state == kZifInfoInUse) {
        // The runtime plays this entry's movie through its tables: they cannot be replaced under it.
        Diag_Printf("LoadZFX: registry slot %d holds movie \"%s\", which is in use; not reloaded", slotIndex,
                    info->GetZifFileName());
        return false;
    }
    info->Reset();
    // Needed before parsing, because LoadRuFiles copies the slot index into each file.
    info->slotIndex = slotIndex;

    LoadZFX loader(static_cast<uint8_t*>(data), static_cast<uint32_t>(size));
    if (!loader.ParseZfx(info)) {
        // A refused container keeps nothing: its texture group goes back and the entry stays free.
        if (ZIF::gZifTxtManager != nullptr) ZIF::gZifTxtManager->ReleaseTextureGroup(data);
        info->Reset();
        info->slotIndex = slotIndex;
        return false;
    }
    // A container without movie data (a table of contents alone) is registered but never played.
    if (info->movieData.get() == nullptr) return true;
    // With no other entry occupied, the movie is also loaded into "_level0" at once; later ones
    // only receive their level number.
    if (highest == -1) {
        char level[16];
        std::snprintf(level, sizeof level, "_level%d", 0);
        ZifLoadAnimation(info->GetZifFileName(), level);
    }
    info->level = highest + 1;
    return true;
}

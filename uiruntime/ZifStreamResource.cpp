// Residency of movie containers that arrive as "zfxf" chunks, their release by name, and the reader of
// the front-end stream's table of contents.
#include <cstdio>
#include <cstring>

#include "core/GolfAllocator.h"
#include "core/LLQuibFileIO.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"
#include "uiruntime/LoadZFX.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAnimations.h"
#include "uiruntime/ZifStreamSupport.h"
#include "uiruntime/ZifTextureManager.h"
#include "uiruntime/ZifValue.h"

namespace {

// Set while a container is being released by name: a release must not start another one.
bool sReleaseUnderWay = false;

// The lower-cased name of a chunk's container (in place), or null.
char* ContainerName(TStreamData* streamData) {
    if (streamData == nullptr || streamData->data.get() == nullptr) return nullptr;
    LoadZFX loader(streamData->data.get(), streamData->dataSize);
    // The text lies in the chunk, not in the loader, so it outlives this function but not the
    // chunk. Callers that may lose the chunk copy the name first.
    return const_cast<char*>(loader.GetFileName());
}

// The order is part of the contract: an index here is compared with the value of
// Locale_GetLanguage.
const char* const kLanguageSuffixes[4] = {"en", "fr", "sv", "de"};

// A table of contents read in place from a chunk that is about to be freed is forgotten with it.
void ForgetTableIn(const TStreamData* record) {
    ZifStreamSupport* support = GetZifStreamSupport();
    if (support == nullptr || record == nullptr || support->mToc.mText.get() == nullptr) return;
    const uint8_t* table = support->mToc.mText.get();
    const uint8_t* data = record->data.get();
    // Without this the table reader would keep a pointer into freed memory. It must run while the
    // record's data pointer and size can still be read.
    if (table >= data && table < data + record->dataSize) support->mToc.Set(nullptr, 0);
}

}  // namespace

// ---- Table of contents -----------------------------------------------------------------------------------

void ZifStreamTableOfContent::Set(const uint8_t* text, uint32_t size) {
    mText = const_cast<uint8_t*>(text);
    // A null text forces the size to 0, so both fields always agree that there is no table.
    mSize = text == nullptr ? 0 : size;
    Rewind();
}

void ZifStreamTableOfContent::Rewind() {
    std::memset(mName, 0, sizeof mName);
    mPrefixLength = 0;
    mReadPosition = 0;
    mBlockOffset = 0;
}

// Walks entries that each start with '&': "&+" sets a prefix for the names after it, "&=" gives a
// block number in two raw bytes, and anything else is a name. "&=" with bytes 1 and 2, then
// "&+ui_&main&pause", yields "ui_main" and "ui_pause", both at block 258. The returned text is the
// reader's own buffer and changes with the next call.
const char* ZifStreamTableOfContent::GetNextZFXNameInStream(bool stopAtOffset) {
    const uint8_t* text = mText.get();
    if (text == nullptr) return nullptr;
    const uint32_t size = mSize;
    uint32_t at = static_cast<uint32_t>(mReadPosition);
    for (;;) {
        while (at < size && text[at] != '&') ++at;
        // A single '&' as the last byte has no kind after it and ends the table.
        if (at + 1 >= size) {
            mReadPosition = static_cast<int32_t>(size);
            return nullptr;
        }
        const uint8_t kind = text[at + 1];
        if (kind == '+') {
            uint32_t end = at + 2;
            while (end < size && text[end] != '&') ++end;
            uint32_t n = end - (at + 2);
            // Overlong text is cut to fit the buffer. This also keeps the prefix length within it,
            // so the subtraction in the name case cannot wrap.
            if (n > sizeof mName - 1) n = sizeof mName - 1;
            std::memcpy(mName, text + at + 2, n);
            mName[n] = 0;
            mPrefixLength = static_cast<int32_t>(n);
            at = end;
            continue;
        }
        if (kind == '=') {
            if (size - at < 4) {
                // The block number is cut off: the table ends here.
                mReadPosition = static_cast<int32_t>(size);
                return nullptr;
            }
            mBlockOffset = int32_t{text[at + 2]} << 8 | text[at + 3];
            // Steps over the two number bytes without scanning them, since either could have the
            // value of '&'.
            at += 4;
            mReadPosition = static_cast<int32_t>(at);
            if (stopAtOffset) return nullptr;
            continue;
        }
        uint32_t end = at + 1;
        while (end < size && text[end] != '&') ++end;
        uint32_t n = end - (at + 1);
        const uint32_t prefix = static_cast<uint32_t>(mPrefixLength);
        if (prefix + n > sizeof mName - 1) n = sizeof mName - 1 - prefix;
        // Only the part after the prefix is written, so the prefix stays in the buffer for the
        // next name.
        std::memcpy(mName + prefix, text + at + 1, n);
        mName[prefix + n] = 0;
        mReadPosition = static_cast<int32_t>(end);
        return mName;
    }
}

int32_t ZifStreamTableOfContent::PeekNextOffset() const {
    // Works on a copy, so looking ahead moves neither the caller's position nor its current name.
    ZifStreamTableOfContent walk = *this;
    while (walk.GetNextZFXNameInStream(true) != nullptr) {
    }
    // Stopped by an "&=" (its block read) or by the end of the table.
    const uint32_t at = static_cast<uint32_t>(walk.mReadPosition);
    // The walk returns null both at a block entry and at the end, so the four bytes just passed
    // are checked for "&=". The position test covers a reader already at the end of a table whose
    // last entry is a block: nothing new was read, and the answer is -1.
    if (at >= 4 && at <= mSize && walk.mText.get()[at - 4] == '&' && walk.mText.get()[at - 3] == '=' &&
        at > static_cast<uint32_t>(mReadPosition))
        return walk.mBlockOffset;
    return -1;
}

int32_t ZifStreamTableOfContent::GetOffset(const char* name) const {
    // No table gives 0, while a table without the name gives -1; callers have to tell the two
    // apart.
    if (mText.get() == nullptr) return 0;
    File_PreOpen(kZifFrontEndStream);
    ZifStreamTableOfContent walk = *this;
    walk.Rewind();
    if (name == nullptr) return -1;
    // The block belonging to a name is the last "&=" read before it, so the walk starts from the
    // beginning and keeps going past block entries.
    while (const char* n = walk.GetNextZFXNameInStream(false))
        if (Zif_stricmp(n, name) == 0) return walk.mBlockOffset;
    return -1;
}

// ---- Release manager -------------------------------------------------------------------------------------

void StreamMemoryReleaseManager::AddStreamToReleaseLater(TStreamData* streamData) {
    if (streamData == nullptr) return;
    if (!mStreams.push_back(ptr32<TStreamData>(streamData))) {
        Diag_Printf(
            "ZifStreamSupport: no room to keep a stream record; it stays until the game frees its arena");
    }
}

void StreamMemoryReleaseManager::ReleaseStreamName(const char* name) {
    // The flag turns a nested call from one of the hooks below into a no-op, so the list is not
    // changed by a second release in the middle of this one.
    if (name == nullptr || name[0] == 0 || sReleaseUnderWay) return;
    sReleaseUnderWay = true;
    for (int32_t i = 0; i < mStreams.count; ++i) {
        TStreamData* record = mStreams[i].get();
        const char* container = ContainerName(record);
        if (container == nullptr || Zif_stricmp(container, name) != 0) continue;
        if (!ZifFreeResource(record)) break;  // in use: nothing is freed
        // The texture release and the table check both use the record's data pointer, so they come
        // before the free. After it the record serves only as an address to find in the list.
        if (ZIF::gZifTxtManager != nullptr) ZIF::gZifTxtManager->ReleaseTextureGroup(record->data.get());
        ForgetTableIn(record);
        gGolfAllocator.Free(record, 0);
        // The hooks above may have kept or released other records: find this one again.
        for (int32_t k = 0; k < mStreams.count; ++k)
            if (mStreams[k].get() == record) {
                mStreams.removeSwap(k);
                break;
            }
        break;
    }
    sReleaseUnderWay = false;
}

// ---- Hooks -----------------------------------------------------------------------------------------------

bool ZifCheckResource(Kesto3DChunkHdrS* header) {
    ZifStreamSupport* support = GetZifStreamSupport();
    // The filter applies only while a slot is preloading; at other times every chunk is let
    // through.
    if (support == nullptr || !support->IsPreloading()) return true;
    if (header == nullptr) return false;
    return support->AcceptRessourceFromAssocRef(header->subId.get());
}

// True means go on with streamData, which may by then be a new record. False with a null
// streamData means the chunk has already been freed here, so the caller must not free it again.
bool LanguageFixupAndKeep(TStreamData*& streamData) {
    if (streamData == nullptr) return false;
    if (streamData->memoryClass == 2) return true;
    char* name = ContainerName(streamData);
    if (name == nullptr) return true;
    for (int32_t language = 0; language < 4; ++language) {
        // Exactly large enough for the underscore, two letters and the terminator.
        char suffix[4];
        std::snprintf(suffix, sizeof suffix, "_%s", kLanguageSuffixes[language]);
        char* at = std::strstr(name, suffix);
        if (at == nullptr) continue;
        if (language != static_cast<int32_t>(Locale_GetLanguage())) {
            gGolfAllocator.Free(streamData, 0);
            streamData = nullptr;
            return false;
        }
        *at = 0;  // the movie registers without its suffix
        // The name was shortened inside the chunk itself, so the copy made below carries the short
        // name as well.
        const uint32_t size = streamData->dataSize;
        // The pairs form a chain through pointers to locals, each naming the one before it; all
        // three must stay alive until the allocation returns.
        const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 3);
        const QV::TagValuePair placement(QV::kTagPlacement, 0, &memoryClass);
        const QV::TagValuePair alignment(QV::kTagAlignment, 32, &placement);
        auto* block =
            static_cast<uint8_t*>(gGolfAllocator.Alloc(static_cast<unsigned long>(size) + 84, alignment));
        if (block == nullptr) {
            // Printed before the free because the name still points into the old chunk.
            Diag_Printf(
                "ZifStreamSupport: no memory for the language copy of movie \"%s\" (%u bytes); dropped", name,
                size);
            gGolfAllocator.Free(streamData, 0);
            streamData = nullptr;
            return false;
        }
        // The record takes the first 64 bytes and the data follows, which keeps the data on the
        // block's 32-byte alignment. Record fields not set below stay zero. For 100 bytes of data,
        // 184 are requested and the data fills offsets 64 to 163.
        std::memset(block, 0, 64);
        auto* copy = reinterpret_cast<TStreamData*>(block);
        copy->data = block + 64;
        copy->dataSize = size;
        copy->chunkId = streamData->chunkId;
        copy->subId = streamData->subId;
        copy->memoryClass = streamData->memoryClass;
        std::memcpy(block + 64, streamData->data.get(), size);
        gGolfAllocator.Free(streamData, 0);
        streamData = copy;
        return true;
    }
    return true;
}

// Returns true when the chunk must stay resident and false when the caller is to free it. The
// record must not be null, which ZifParseResource checks.
bool LoadStreamZFX(TStreamData* streamData) {
    const char* name = ContainerName(streamData);
    ZifAnimations* registry = ZifAnimations::GetZifAnimationsManager();
    if (registry == nullptr) return false;
    ZifStreamSupport* support = GetZifStreamSupport();
    // The loader takes a signed size, so larger values are capped instead of turning negative.
    const int32_t size =
        static_cast<int32_t>(streamData->dataSize > 0x7FFFFFFF ? 0x7FFFFFFF : streamData->dataSize);
    int32_t index = registry->GetAnimationIndex(name);
    // An entry that already had its streamed chunk is not filled again; the new chunk is handled
    // like an unknown movie.
    if (index >= 0 && registry->GetZifInfo(index)->streamed != 0) index = -1;
    if (index < 0) {
        if (support != nullptr && support->IsPreloading()) {
            Diag_Printf(
                "ZifStreamSupport: movie \"%s\" arrived while a slot streams but was not asked for; freed",
                name != nullptr ? name : "");
            return false;
        }
        int32_t slot = -1;
        if (!LoadZFXFromBinary(streamData->data.get(), size, slot, true)) {
            Diag_Printf("ZifStreamSupport: movie container \"%s\" refused; freed",
                        name != nullptr ? name : "");
            return false;
        }
        return true;
    }
    ZifInfo_t* info = registry->GetZifInfo(index);
    info->streamed = 1;
    // Only an entry waiting in the preload state is filled from the chunk. In any other state the
    // chunk is kept without being parsed.
    if (info->state != kZifInfoPreloadRange) return true;
    char movie[32];
    std::snprintf(movie, sizeof movie, "%s", name);
    if (!LoadZFXFromBinary(streamData->data.get(), size, index, false)) {
        Diag_Printf(
            "ZifStreamSupport: streamed movie container \"%s\" refused; its entry and request are dropped",
            movie);
        // The entry and its preload request are dropped together, so no request is left waiting
        // for a movie that was refused.
        registry->GetZifInfo(index)->Reset();
        if (support != nullptr)
            if (PreLoadItem* item = support->FindPreloadItem(movie)) support->FreePreloadItem(*item);
        return false;
    }
    return true;
}

// Takes over the chunk: on every path it is either freed or handed to the release manager, so the
// caller must not use it afterwards.
void ZifParseResource(TStreamData* streamData) {
    if (streamData == nullptr) return;
    ZifStreamSupport* support = GetZifStreamSupport();
    if (support == nullptr || ZifAnimations::GetZifAnimationsManager() == nullptr) {
        Diag_Printf("ZifStreamSupport: the UI runtime is not running; a movie container chunk is dropped");
        gGolfAllocator.Free(streamData, 0);
        return;
    }
    // No free on this path: a false result means the fixup has already disposed of the record.
    if (!LanguageFixupAndKeep(streamData)) return;
    if (!LoadStreamZFX(streamData)) {
        ForgetTableIn(streamData);
        gGolfAllocator.Free(streamData, 0);
        return;
    }
    char name[32];
    const char* current = ContainerName(streamData);
    // Copied to the stack so that the name stays valid in the last call even if the chunk is
    // released there.
    std::snprintf(name, sizeof name, "%s", current != nullptr ? current : "");
    // Listed before the arrival is announced, so that a release by name made during the
    // announcement can find it.
    support->mReleaseManager.AddStreamToReleaseLater(streamData);
    support->GotNewZFXFromStream(name);
}

// Decides whether the chunk may be freed and resets the movie's entry, but leaves the freeing to
// the caller. False means that no name could be read or that the entry is not in the available
// state.
bool ZifFreeResource(TStreamData* streamData) {
    const char* container = ContainerName(streamData);
    if (container == nullptr) return false;
    char name[32];
    std::snprintf(name, sizeof name, "%s", container);
    // Runs before the registry lookup, so the state tested below is the one left after the stream
    // support let go of the movie.
    if (ZifStreamSupport* support = GetZifStreamSupport()) support->FreeResource(name);
    ZifAnimations* registry = ZifAnimations::GetZifAnimationsManager();
    const int32_t index = registry != nullptr ? registry->GetAnimationIndex(name) : -1;
    // No registry entry refers to this container, so nothing stands in the way of freeing it.
    if (index < 0) return true;
    ZifInfo_t* info = registry->GetZifInfo(index);
    if (info->state != kZifInfoAvailable) return false;
    info->Reset();
    return true;
}

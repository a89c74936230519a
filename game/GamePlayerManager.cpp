#include "game/GamePlayerManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "anim/SKALib.h"
#include "career/UserInfo.h"
#include "character/Character.h"
#include "character/CharacterTex.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "course/DynObj.h"
#include "core/HomeButton.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/Preset.h"
#include "game/StreamManager.h"
#include "game/GameCoreLinks.h"
#include "graphics/TextureGroupManager.h"
#include "hud/UILoadingScreen.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "platform/os/OS.h"

uint8_t* GamePlayerManager::mMemBlocks[kCharBlocks];
uint8_t* GamePlayerManager::mMemPtrs[kCharBlocks];
int32_t GamePlayerManager::mCurMemChar = -1;
uint8_t GamePlayerManager::mCanUseClubBlockMem = 0;
uint8_t GamePlayerManager::mLoadPlayersPerHole = 0;
int32_t GamePlayerManager::mCurLoadCharIndex = -1;

namespace {

constexpr int32_t kIGSetupMode = 4;
constexpr int32_t kIGLoadHoleMode = 5;
constexpr int32_t kFEStreamingMode = 10;

uint32_t AlignUp(uintptr_t p, uint32_t align) {
    return static_cast<uint32_t>((p + align - 1) & ~uintptr_t{align - 1});
}

uint32_t Alignment(int32_t align) {
    if (align <= 0) return 16;
    // Only powers of two are meaningful alignments; anything else is raised to the next one.
    uint32_t a = 1;
    while (a < static_cast<uint32_t>(align) && a < 0x10000) a <<= 1;
    return a;
}

bool Allocate(int32_t block) {
    if (GamePlayerManager::mMemBlocks[block]) return true;
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 1);
    const QV::TagValuePair tags(QV::kTagAlignment, 64, &memoryClass);
    auto* p = static_cast<uint8_t*>(gGolfAllocator.Alloc(GamePlayerManager::kBlockSizes[block], tags));
    if (!p) {
        Diag_Printf("player manager: no memory for fixed block %d (%u bytes)", block,
                    GamePlayerManager::kBlockSizes[block]);
        return false;
    }
    GamePlayerManager::mMemBlocks[block] = p;
    GamePlayerManager::mMemPtrs[block] = p;
    return true;
}

// Whether a bump allocation of size bytes at the alignment fits the block (the test the override
// makes, with the alignment at least 16).
bool Fits(int32_t block, uint32_t size, uint32_t align) {
    if (block < 0 || block >= kCharBlocks || !GamePlayerManager::mMemBlocks[block]) return false;
    const uintptr_t end = reinterpret_cast<uintptr_t>(GamePlayerManager::mMemBlocks[block]) +
                          GamePlayerManager::kBlockSizes[block];
    const uintptr_t next = reinterpret_cast<uintptr_t>(GamePlayerManager::mMemPtrs[block]);
    return static_cast<uint64_t>(next) + size + (align < 16 ? 16 : align) < end;
}

// The bytes of the allocation that holds p, from the two words the arena keeps below every block
// (start, reserved length); 0 when the words do not describe a block around p.
uint32_t AllocationSize(const void* p) {
    uint32_t words[2];
    std::memcpy(words, static_cast<const uint8_t*>(p) - 8, 8);
    const uint32_t addr = AddrOf(p);
    if (words[0] > addr || addr - words[0] > words[1]) return 0;
    return words[1] - (addr - words[0]);
}

struct ChunkRoute {
    uint32_t id;
    int32_t loader;
};

// The created golfer each player's round line was written for since the players were last deleted (-1:
// none). A round creates its players twice before their characters exist (at the round's opening and
// again as the first hole loads them), and the line says once what the round's golfer was made from.
Golfer_t sReportedGolfer[4] = {-1, -1, -1, -1};

// A created golfer taken into the round, as its profile's record gives it: the name, every worn item
// ("slot:item"; slot 53 is the selected swing) and whether its custom swing is in use. The verbose log
// shows what the round's golfer was made from, once a round for each player.
void ReportCreatedGolfer(int32_t player, Golfer_t golfer, const UserInfo& user) {
    if (!Diag_IsVerbose() || player < 0 || player >= 4 || sReportedGolfer[player] == golfer) return;
    sReportedGolfer[player] = golfer;
    const CrAPInfo_t* crap = user.GetCrAPInfo();
    if (!crap) return;
    char name[sizeof crap->name];
    std::memcpy(name, crap->name, sizeof name);
    name[sizeof name - 1] = 0;
    char worn[CrAPInfo_t::kNumWearSlots * 10 + 1] = {};
    size_t used = 0;
    for (int32_t slot = 0; slot < CrAPInfo_t::kNumWearSlots && used + 1 < sizeof worn; ++slot) {
        const int32_t item = crap->equipped[slot];
        if (item == -1) continue;
        const int n = std::snprintf(worn + used, sizeof worn - used, " %d:%d", static_cast<int>(slot),
                                    static_cast<int>(item));
        if (n < 0) break;
        used = std::min(sizeof worn - 1, used + static_cast<size_t>(n));
    }
    const CrASInfo_tS* swing = user.GetCrASInfo();
    Diag_Verbose("round player %d golfer %d \"%s\" worn%s custom swing %s", static_cast<int>(player),
                 static_cast<int>(golfer), name, used ? worn : " none",
                 swing && swing->mode == 2 ? "on" : "off");
}

}  // namespace

GamePlayerManager* GamePlayerMgr() {
    return Singleton<GamePlayerManager>::ms_Singleton;
}

GamePlayerManager::GamePlayerManager() {
    for (GamePlayer& p : mPlayers) std::memset(static_cast<void*>(&p), 0, sizeof p);
    for (GamePlayer& p : mPlayers) new (&p.golfer) GolferData_t;
}

// ---- fixed memory
// ------------------------------------------------------------------------------------------

void GamePlayerManager::ResetFixedCharMem(int32_t block) {
    mCurMemChar = block;
    if (block < 0) {
        mCurMemChar = -1;
        return;
    }
    if (block >= kCharBlocks) {
        Diag_Printf("player manager: fixed block %d does not exist", block);
        mCurMemChar = -1;
        return;
    }
    if (Allocate(block)) mMemPtrs[block] = mMemBlocks[block];
}

void* GamePlayerManager::Character_MemAlloc_Fixed(uint32_t size, int32_t align) {
    const int32_t block = mCurMemChar;
    if (block < 0 || block >= kCharBlocks || !mMemBlocks[block]) {
        Diag_Printf("player manager: a fixed allocation of %u bytes with no current block", size);
        return nullptr;
    }
    const uint32_t a = Alignment(align);
    const uint32_t at = AlignUp(reinterpret_cast<uintptr_t>(mMemPtrs[block]), a);
    const uint32_t end = AddrOf(mMemBlocks[block]) + kBlockSizes[block];
    if (at > end || end - at < size) {
        Diag_Printf("player manager: fixed block %d has no room for %u bytes", block, size);
        return nullptr;
    }
    mMemPtrs[block] = PtrOf<uint8_t>(at) + size;
    return PtrOf<uint8_t>(at);
}

void* GamePlayerManager::AllocFromCharFixedMem(int32_t size, uint8_t, int32_t, int32_t align) {
    if (size < 0) return nullptr;
    const uint32_t a = Alignment(align);
    if (Fits(mCurMemChar, static_cast<uint32_t>(size), a)) return Character_MemAlloc_Fixed(size, align);
    if (mCanUseClubBlockMem && mCurMemChar != kClubsBlock &&
        Fits(kClubsBlock, static_cast<uint32_t>(size), a)) {
        const int32_t current = mCurMemChar;
        mCurMemChar = kClubsBlock;
        void* p = Character_MemAlloc_Fixed(size, align);
        mCurMemChar = current;
        return p;
    }
    return nullptr;
}

bool GamePlayerManager::IsFixedCharMem(void* p) {
    const auto a = reinterpret_cast<uintptr_t>(p);
    for (int32_t b = 0; b < kCharBlocks; ++b) {
        const auto start = reinterpret_cast<uintptr_t>(mMemBlocks[b]);
        if (start && a >= start && a <= start + kBlockSizes[b]) return true;
    }
    return false;
}

AllocOverrideFunc GamePlayerManager::BeginTempBlockAllocMode(int32_t block, uint8_t) {
    AllocOverrideFunc previous = SetAllocOverrideFunc(&AllocFromCharFixedMem);
    mCanUseClubBlockMem = 1;
    ResetFixedCharMem(block);
    return previous;
}

void GamePlayerManager::EndTempBlockAllocMode(AllocOverrideFunc previous) {
    SetAllocOverrideFunc(previous);
    mCanUseClubBlockMem = 0;
    mCurMemChar = -1;
}

void* GamePlayerManager::AllocateFromTempLoadPool(uint32_t size, int32_t align) {
    if (!Allocate(kClubsBlock)) return nullptr;
    AllocOverrideFunc previous = SetAllocOverrideFunc(&AllocFromCharFixedMem);
    mCanUseClubBlockMem = 1;
    mCurMemChar = kClubsBlock;
    void* p = gGolfAllocator.Alloc(size, QV::TagValuePair(QV::kTagAlignment, align <= 0 ? 16 : align));
    SetAllocOverrideFunc(previous);
    mCanUseClubBlockMem = 0;
    mCurMemChar = -1;
    return p;
}

uint8_t GamePlayerManager::MemTypeOverrideFunc(uint8_t, int32_t& type) {
    type = 0;
    return 1;
}

uint8_t GamePlayerManager::SlowOverrideFunc(uint8_t, int32_t& type) {
    type = 1;
    return 1;
}

void GamePlayerManager::FreeBlocks() {
    for (int32_t b = 0; b < kCharBlocks; ++b) {
        gGolfAllocator.Free(mMemBlocks[b], 0);
        mMemBlocks[b] = mMemPtrs[b] = nullptr;
    }
    mCurMemChar = -1;
}

void* Character_DuplicateMemory(const void* source, int32_t align) {
    if (!source) return nullptr;
    const uint32_t size = AllocationSize(source);
    if (size == 0) {
        Diag_Printf("player manager: the block to duplicate has no allocation header");
        return nullptr;
    }
    void* copy = GamePlayerManager::Character_MemAlloc_Fixed(size, align);
    if (copy) std::memcpy(copy, source, size);
    return copy;
}

// ---- players
// -----------------------------------------------------------------------------------------------

int32_t GamePlayerManager::GetNumPlayersAwake() const {
    int32_t n = 0;
    for (int32_t p = 0; p < mNumPlayers && p < 4; ++p) {
        const TCharacter* c = mPlayers[p].character;
        if (!c || !(c->flags & kCharacterAsleep)) ++n;
    }
    return n;
}

bool GamePlayerManager::IsAITeam(PlayerNumber_t p) const {
    const PlayerNumber_t first = p == 0 ? 0 : 2;
    return mPlayers[first].shot.controller == kCtrlComputer &&
           mPlayers[first + 1].shot.controller == kCtrlComputer;
}

int32_t GamePlayerManager::GetHumanPlayerCount() const {
    int32_t n = 0;
    for (int32_t p = 0; p < mNumPlayers && p < 4; ++p)
        if (mPlayers[p].shot.controller <= kCtrlOnline) ++n;
    return n;
}

void GamePlayerManager::CreateAll() {
    int32_t count = gg.numberOfPlayers;
    if (count < 0 || count > 4) {
        Diag_Printf("player manager: %d players is not 0-4; 4 are created at most", count);
        count = count < 0 ? 0 : 4;
    }
    for (int32_t p = 0; p < count; ++p) {
        GamePlayer& player = mPlayers[p];
        if (player.character && !player.newPlayer) continue;
        const Golfer_t golfer = gg.golfer[p];
        UserInfo* user = GetUserInfo(static_cast<uint8_t>(p));
        if (user && golfer > 60 && golfer < kNumGolfers) {
            GolferData_t& record = GolferStats::sRoster[golfer];
            std::memcpy(static_cast<void*>(&record), &user->mGolferData, sizeof record);
            // The persona name is the created golfer's own: nothing sets a base golfer whose name it would take.
            if (CrAPInfo_t* crap = user->GetCrAPInfo()) {
                crap->name[31] = 0;
                std::memcpy(record.lastName, crap->name, sizeof record.lastName);
            }
        }
        const PlayerCtrl_t ctrl = gg.controller[p];
        const bool computer = ctrl == kCtrlComputer || !user;
        player.CreatePlayer(p, golfer, ctrl, gg.clubBag[p], computer ? 1 : user->mSwitchSticksChoice1,
                            computer ? 1 : user->mSwitchSticksChoice2, p & 1);
        player.createdThisGame = 1;
        if (user && golfer > 60 && golfer < kNumGolfers) ReportCreatedGolfer(p, golfer, *user);
    }
    mNumPlayers = static_cast<uint8_t>(count);
    for (GamePlayer& player : mPlayers) {
        for (int32_t s = 0; s < kNumStats; ++s) {
            int8_t& d = player.shot.displayAttr[s];
            int8_t& q = player.shot.playingAttr[s];
            d = d < 0 ? 0 : d > 100 ? 100 : d;
            q = q < 0 ? 0 : q > 100 ? 100 : q;
        }
    }
}

void GamePlayerManager::DeleteAll() {
    FreeOverrideFunc previous = SetFreeOverrideFunc(&IsFixedCharMemHook);
    for (int32_t p = 0; p < 4; ++p) {
        GamePlayer& player = mPlayers[p];
        if (!player.createdThisGame) continue;
        // With the hook set, blocks in fixed character memory are left to the block's reset; what the
        // golfer holds elsewhere (blend states, skins) goes back.
        if (player.character) Character_Free(player.character, 0);
        GOLFERSTATE_Set(0, p);
        player.character = nullptr;
    }
    SetFreeOverrideFunc(previous);
    // Shared texture copies left by a load that never reached the post-initialisation go too, and so do
    // the body models' face textures kept for a composite that never ran.
    Character_FreeSharedTextureInfo();
    for (TStreamData*& face : gCharacterFaceTextures) {
        if (face) gGolfAllocator.Free(face, 0);
        face = nullptr;
    }
    mNumPlayers = 0;
    for (Golfer_t& g : sReportedGolfer) g = -1;
    FreeBlocks();
    for (int32_t p = 1; p <= 4; ++p) gspCharacter[p] = nullptr;
    for (CharacterSelection_t& s : gsCharacterSelection) s.character = nullptr;
}

// ---- streaming
// ---------------------------------------------------------------------------------------------

void GamePlayerManager::RunStream(const char* const* files, int32_t count) {
    // The files go through the hole stream list; the ball loading screen draws a frame between loader
    // steps (its balls also run the home-button menu) and the home-button alarm watches the button while
    // they stream.
    StreamManager::ClearStreamFileNames(STREAMFILE_HOLE);
    for (int32_t i = 0; i < count && i < kMaxStreamFiles; ++i)
        StreamManager::AddStreamFileName(STREAMFILE_HOLE, files[i], nullptr, nullptr);
    KillHomeButton::HOMEBUTTON_InitHomeButtonAlarm();
    const int32_t handle = StreamManager::OpenStreamFiles(STREAMFILE_HOLE);
    if (handle < 0) {
        Diag_Printf("player manager: the stream list could not be opened (%d)", handle);
    } else {
        UILoadingScreenSetup();
        do {
            UILoadingScreenProcessFrame();
        } while (Stream_Progress());
        StreamManager::CloseStreamFiles(STREAMFILE_HOLE);
        UILoadingScreenEnd();
    }
    KillHomeButton::HOMEBUTTON_KillHomeButtonAlarm();
    StreamManager::ClearStreamFileNames(STREAMFILE_HOLE);
}

void GamePlayerManager::GetModelFileName(int32_t model, char* out, uint32_t size) {
    std::snprintf(out, size, "data/Char/Chars/%02dchar.gcb", model + 1);
}

void GamePlayerManager::GetSALFileNameFromPlayerNum(PlayerNumber_t p, char* out, uint32_t size) const {
    const Golfer_t golfer = p >= 0 && p < 4 ? gg.golfer[p] : 0;
    if (golfer >= 40 && golfer <= 60) {
        std::snprintf(out, size, "data/Char/FanSal/%02dsal.gcb", golfer - 40 + 1);
        return;
    }
    const GolferData_t* record = p >= 0 && p < 4 ? &mPlayers[p].golfer : nullptr;
    std::snprintf(out, size, "data/Char/ChrSal/%02dsal.gcb", (record ? record->modelId : 0) + 1);
}

bool GamePlayerManager::CheckStreamCallback(Kesto3DChunkHdrS* header) {
    static constexpr uint32_t kAlways[] = {FourCC("BLNF"), FourCC("BLNL"), FourCC("BONF"), FourCC("BONL"),
                                           FourCC("BSPF"), FourCC("BSPL"), FourCC("CDEW"), FourCC("CDSF"),
                                           FourCC("CDSL"), FourCC("CRPS")};
    static constexpr uint32_t kNotWhileFEStreaming[] = {FourCC("CRAB"), FourCC("CR_A"), FourCC("CR_B"),
                                                        FourCC("CR_C"), FourCC("CR_H"), FourCC("CR_M"),
                                                        FourCC("CR_S"), FourCC("CR_V")};
    const uint32_t id = header->chunkId;
    for (uint32_t a : kAlways)
        if (id == a) return true;
    for (uint32_t a : kNotWhileFEStreaming)
        if (id == a) return gg.mode != kFEStreamingMode;
    return false;
}

void GamePlayerManager::GenericAnimCallback(TStreamData* chunk) {
    if (!chunk) return;
    // "SAL " to the animation library, "CSAL" to the in-game animation loader, "BNK " to the library's
    // banks and "SASH" to the clip headers; other ids are given back.
    ::MemTypeOverrideFunc previous = SetMemTypeOverrideFunc(&GamePlayerManager::MemTypeOverrideFunc);
    switch (chunk->chunkId) {
        case FourCC("SAL "): SKALib_vStreamCallback(chunk); break;
        case FourCC("CSAL"): SALLOAD_LoadSalCallbackIG(chunk); break;
        case FourCC("BNK "): SKALib_vBankStreamCallback(chunk); break;
        case FourCC("SASH"): SAC_vStreamHeaderCallback(chunk); break;
        default: gGolfAllocator.Free(chunk, 0); break;
    }
    SetMemTypeOverrideFunc(previous);
}

void GamePlayerManager::BodyModelCallback(TStreamData* chunk) {
    if (!chunk) return;
    if (chunk->chunkId == FourCC("CHR ")) {
        gGolfAllocator.Free(gCharModelData, 0);
        gCharModelData = chunk;
        return;
    }
    // "FXFF" goes to the face-texture loader, which keeps the first face of each body model; a face it
    // already holds is given back.
    CharacterTex_SetCharacterFaceTexture(chunk);
    if (gCharacterFaceTextures[0] != chunk && gCharacterFaceTextures[1] != chunk) gGolfAllocator.Free(chunk, 0);
}

void GamePlayerManager::CharacterStreamCallback(TStreamData* chunk) {
    if (!chunk) return;
    const int32_t p = mCurLoadCharIndex;
    if (p < 0 || p >= 4) {
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    // The golfer's own chunk is its head; the loader keeps or frees it.
    GamePlayerMgr()->mPlayers[p].character = Character_LoadFromStream(chunk, gCharModelData, p);
}

void GamePlayerManager::ClubsStreamCallback(TStreamData* chunk) {
    ::MemTypeOverrideFunc previous = SetMemTypeOverrideFunc(&GamePlayerManager::MemTypeOverrideFunc);
    Clubs_vStreamCallback(chunk);
    SetMemTypeOverrideFunc(previous);
}

void GamePlayerManager::PropsStreamCallback(TStreamData* chunk) {
    ::MemTypeOverrideFunc previous = SetMemTypeOverrideFunc(&GamePlayerManager::MemTypeOverrideFunc);
    PropObjects_vStreamCallback(chunk);
    SetMemTypeOverrideFunc(previous);
}

void GamePlayerManager::StreamGlobalCharFiles() {
    // The global character data brings the flag character, which takes live-list position 0.
    // The flag holder's animation library ('FSAL') arrives with these files too.
    static const char* const kFiles[] = {"data/StmFiles/GlbChar.gcb", "data/StmFiles/GlbAnm.gcb"};
    SALLOAD_RegisterFlagCallback();
    SkeletalObject_vRegisterStreamClients();
    DynObj_RegisterStreamClients(0);
    TG_vRegisterStreamClients();
    RunStream(kFiles, 2);
    SALLOAD_UnRegisterFlagCallback();
    SkeletalObject_vUnregisterStreamClients();
    DynObj_UnRegisterStreamClients(0);
    TG_vUnregisterStreamClients();
    CreateAll();
    for (int32_t b = 0; b < kCharBlocks; ++b) ResetFixedCharMem(b);
    mCurMemChar = -1;
}

void GamePlayerManager::StreamGlobalHoleCharFiles() {
    Stream_RegisterGlobalChunkChecker(&CheckStreamCallback);
    const int32_t mode = gg.mode;
    if (mode == kIGLoadHoleMode) gg.mode = kIGSetupMode;
    const char* files[] = {Locale_GetIngameStreamName()};
    // The create-a-player records of the golfers arrive again with every hole (animation restreaming off
    // meanwhile). No create-a-player budget counter is kept, so there is none to save and restore.
    SKALib_SetRestreaming(0);
    GM_CrAP_RegisterStreamClients();
    FE_CrAP_RegisterStreamClients();
    RunStream(files, 1);
    GM_CrAP_UnRegisterStreamClients();
    if (FE_CrAPDB* db = FE_CrAPDBMgr()) db->UnRegisterStreamClients();
    gg.mode = mode;
    Stream_UnregisterGlobalChunkChecker();
}

void GamePlayerManager::ReadBodyModel(int32_t model) {
    char name[kStreamFileNameSize];
    GetModelFileName(model, name, sizeof name);
    Stream_RegisterLoadChunkCallback(FourCC("CHR "), &BodyModelCallback, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("FXFF"), &BodyModelCallback, nullptr);
    const char* files[] = {name};
    RunStream(files, 1);
    Stream_UnregisterLoadChunkCallback(FourCC("CHR "));
    Stream_UnregisterLoadChunkCallback(FourCC("FXFF"));
}

void GamePlayerManager::AddHoleCharacterStreamFiles() {
    for (int32_t bodyModel : {23, 24}) {
        const int32_t mode = gg.mode;
        gg.mode = kIGSetupMode;
        bool bodyRead = false;
        for (int32_t p = 0; p < mNumPlayers && p < 4; ++p) {
            GamePlayer& player = mPlayers[p];
            if (player.character) continue;
            mCurLoadCharIndex = p;
            UserInfo* user = GetUserInfo(static_cast<uint8_t>(p));
            if (user)
                player.profileId = (static_cast<uint32_t>(user->mUserNumber) & 0xFFFF) |
                                   (static_cast<uint32_t>(user->mTeamMemberIndex) << 16);
            const int32_t model = player.golfer.modelId;
            // A female roster golfer or model 24 wears the female body.
            const int32_t golferId = gg.golfer[p];
            const int32_t body = model == 24 || (golferId >= 0 && golferId < 61 && Preset_IsFemale(golferId)) ? 24 : 23;
            player.newPlayer = 1;
            if (user) user->characterChanged = 0;
            if (body != bodyModel) continue;
            if (!bodyRead) {
                ReadBodyModel(bodyModel);
                bodyRead = true;
            }
            // The loader puts the golfer at this list position and in the player's selection.
            gsiNumCharacters = p + 1;
            // The loaded golfer's fixed allocations (its texture records) go to the clubs block, which the
            // hole's loading made current for the first golfer; a golfer baked before this one left no
            // block current, and its records would have had nowhere to go. The bake copies them into the
            // player's own block before the clubs block is reset.
            SetCurFixedCharIndex(kClubsBlock);
            if (model == 23 || model == 24) {
                player.character = Character_LoadFromStream(nullptr, gCharModelData, p);
            } else {
                char name[kStreamFileNameSize];
                GetModelFileName(model, name, sizeof name);
                Stream_RegisterLoadChunkCallback(FourCC("CHR "), &CharacterStreamCallback, nullptr);
                // The file's texture groups are entered under the player's reference id: the golfer
                // claims them, finds them by name while it loads and frees them when it goes.
                TG_vRegisterStreamClients();
                TG_vSetCurrentReferenceID(p);
                const char* files[] = {name};
                RunStream(files, 1);
                TG_vSetCurrentReferenceID(-1);
                TG_vUnregisterStreamClients();
                Stream_UnregisterLoadChunkCallback(FourCC("CHR "));
            }
            if (player.character) player.character->SetPlayerNumber(p);
            if (mLoadPlayersPerHole) BurnACharacter(p);
        }
        gg.mode = mode;
        gGolfAllocator.Free(gCharModelData, 0);
        gCharModelData = nullptr;
    }
    mCurLoadCharIndex = -1;
    gsiNumCharacters = mNumPlayers + 1;
}

void GamePlayerManager::StreamClubs() {
    Stream_RegisterLoadChunkCallback(FourCC("CLB "), &ClubsStreamCallback, nullptr);
    Stream_RegisterLoadChunkCallback(FourCC("PROP"), &PropsStreamCallback, nullptr);
    static const char* const kFiles[] = {"data/StmFiles/GlbChar.gcb"};
    RunStream(kFiles, 1);
    Stream_UnregisterLoadChunkCallback(FourCC("CLB "));
    Stream_UnregisterLoadChunkCallback(FourCC("PROP"));
}

void GamePlayerManager::LoadAnimData() {
    static constexpr uint32_t kAnimIds[] = {FourCC("CSAL"), FourCC("SAL "), FourCC("BNK "), FourCC("SASH")};
    for (uint32_t id : kAnimIds) Stream_RegisterLoadChunkCallback(id, &GenericAnimCallback, nullptr);
    char names[5][kStreamFileNameSize];
    const char* files[5];
    std::snprintf(names[0], sizeof names[0], "%s", "data/StmFiles/GlbAnm.gcb");
    int32_t n = 1;
    for (int32_t p = 0; p < mNumPlayers && p < 4; ++p, ++n)
        GetSALFileNameFromPlayerNum(p, names[n], sizeof names[n]);
    for (int32_t i = 0; i < n; ++i) files[i] = names[i];
    SALLOAD_ResetSalLoader();
    RunStream(files, n);
    for (uint32_t id : kAnimIds) Stream_UnregisterLoadChunkCallback(id);
    SALLOAD_UnRegisterCharacterCallback();
    SKALib_vUnregisterStreamClients();
    SKALIB_LoadCustomAnims(0);
    SKALIB_LoadCustomAnims(1);
    if (SKALibAnimationManager* m = SKALibMgr()) m->PatchAllSAL(0);
    Character_LoadAllSACs();
    SKALIB_FreePatchLists();
}

void GamePlayerManager::LoadAndCreateAllHole() {
    ResetFixedCharMem(kClubsBlock);
    CreateAll();
    AddHoleCharacterStreamFiles();
    ResetFixedCharMem(kClubsBlock);
    StreamClubs();
    // Every golfer holds the first club set. The golfers of the first hole are loaded before the clubs
    // arrive, so the set is handed over before the post-initialisation poses and bakes the clubs. The
    // loaded sets stay where they are (no copy into the clubs block) until the module closes frees them;
    // a later hole's club chunk is ignored while they are loaded.
    for (int32_t p = 0; p < mNumPlayers && p < 4; ++p)
        if (TCharacter* c = mPlayers[p].character; c && Character_IsHumanGender(c->gender)) c->clubSet = gpClubs[0];
    Character_PostInit_2();
    // The golfers are built: the create-a-player database and presets go until the next hole's stream
    // brings them again.
    FE_CrAP_FreeCrAP_DB();
    CrAP_FreePresets(false);
    ResetFixedCharMem(kClubsBlock);
    LoadAnimData();
    for (int32_t p = 0; p < 4; ++p) {
        mPlayers[p].newPlayer = 0;
        mPlayers[p].presentationFlags = 0;
    }
    mCurMemChar = -1;
}

void GamePlayerManager::LoadHolePlayers() {
    if (!mLoadPlayersPerHole) return;
    FreeOverrideFunc previousFree = SetFreeOverrideFunc(&IsFixedCharMemHook);
    ::MemTypeOverrideFunc previousType = SetMemTypeOverrideFunc(&MemTypeOverrideFunc);
    SALLOAD_ResetSalLoader();
    SKALIB_Init_Hole();
    StreamGlobalHoleCharFiles();
    LoadAndCreateAllHole();
    SetMemTypeOverrideFunc(previousType);
    SetFreeOverrideFunc(previousFree);
}

void GamePlayerManager::BurnACharacter(PlayerNumber_t p) {
    if (p < 0 || p >= 4) return;
    GamePlayer& player = mPlayers[p];
    if (!player.newPlayer || !player.character) return;
    ResetFixedCharMem(p);
    TCharacter* old = player.character;
    auto* copy = static_cast<TCharacter*>(Character_MemAlloc_Fixed(sizeof(TCharacter), 64));
    if (!copy) {
        Diag_Printf(
            "player manager: player %d's character does not fit its fixed block; it stays where it is", p);
        mCurMemChar = -1;
        return;
    }
    // The instance takes its own skeleton, skins, lights and buffers in the block; the loaded golfer
    // stays when they do not fit.
    if (!copy->Init(old)) {
        Diag_Printf("player manager: player %d's golfer could not be baked; the loaded one stays", p);
        ResetFixedCharMem(p);
        mCurMemChar = -1;
        return;
    }
    copy->liveIndex = old->liveIndex;
    player.character = copy;
    old->textureGroupId = -1;  // the baked copy keeps the golfer's texture groups
    Character_Free(old, 1);
    mCurMemChar = -1;
    copy->burnField = 0;
    gsCharacterSelection[p].character = copy;
    gspCharacter[p + 1] = copy;
}

void GamePlayerManager::UnloadHoleCharacters() {
    SALLOAD_ResetSalLoader();
    if (!mLoadPlayersPerHole) return;
    SKALIB_Close_Hole();
    FreeOverrideFunc previous = SetFreeOverrideFunc(&IsFixedCharMemHook);
    for (int32_t p = 0; p < mNumPlayers && p < 4; ++p) {
        GamePlayer& player = mPlayers[p];
        if (!player.character) continue;
        SKALIB_Free(static_cast<TSKALibrary*>(player.character->animLibrary));
        player.character->animLibrary = nullptr;
        UserInfo* user = GetUserInfo(static_cast<uint8_t>(p));
        const uint32_t id = user ? (static_cast<uint32_t>(user->mUserNumber) & 0xFFFF) |
                                       (static_cast<uint32_t>(user->mTeamMemberIndex) << 16)
                                 : player.profileId;
        if (id == player.profileId && !(user && user->characterChanged)) continue;
        if (user) user->characterChanged = 0;
        Character_Free(player.character, 0);
        player.character = nullptr;
        gspCharacter[p + 1] = nullptr;
        gsCharacterSelection[p].character = nullptr;
        --gsiNumCharacters;
    }
    SetFreeOverrideFunc(previous);
}

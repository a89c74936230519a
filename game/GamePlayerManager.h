// The player manager: owns the four player records and puts the players' in-game characters, clubs and
// animations into memory for a round. Characters are streamed from their own files and moved ("burned")
// into a fixed block per player; club sets go into a fixed clubs block. Blocks are filled by bump
// allocation, never freed piecemeal, and kept from hole to hole until the phase closes.
#pragma once

#include <cstdint>

#include "core/CircularBuffer.h"
#include "game/GamePlayer.h"
#include "game/Singleton.h"

struct TStreamData;
struct Kesto3DChunkHdrS;

constexpr int32_t kCharBlocks = 5;  // 0-3 one per player, 4 the clubs block
constexpr int32_t kClubsBlock = 4;
constexpr uint32_t kPlayerBlockSize = 0xD8400;  // 885,760 bytes
constexpr uint32_t kClubsBlockSize = 0xB7000;   // 749,568 bytes

class GamePlayerManager : public Singleton<GamePlayerManager> {
public:
    GamePlayerManager();

    // ---- fixed memory ----
    static constexpr uint32_t kBlockSizes[kCharBlocks] = {
        kPlayerBlockSize, kPlayerBlockSize, kPlayerBlockSize, kPlayerBlockSize, kClubsBlockSize};
    // Makes the block current and, for a block >= 0, allocates it when needed and rewinds it; -1 only
    // makes no block current.
    static void ResetFixedCharMem(int32_t block);
    static void SetCurFixedCharIndex(int32_t block) { mCurMemChar = block; }
    // Bump allocation in the current block (alignment <= 0 means 16). Null when there is no current
    // block or it lacks room.
    static void* Character_MemAlloc_Fixed(uint32_t size, int32_t align);
    // The allocation override used while characters are built: the current block, else (spilling
    // allowed) the clubs block; null when neither has room.
    static void* AllocFromCharFixedMem(int32_t size, uint8_t type, int32_t placement, int32_t align);
    // True for an address inside one of the five blocks (end address included).
    static bool IsFixedCharMem(void* p);
    // The free override: ignores blocks inside the fixed blocks.
    static uint8_t IsFixedCharMemHook(void* p) { return IsFixedCharMem(p) ? 1 : 0; }
    static AllocOverrideFunc BeginTempBlockAllocMode(int32_t block, uint8_t);
    static void EndTempBlockAllocMode(AllocOverrideFunc previous);
    static void* AllocateFromTempLoadPool(uint32_t size, int32_t align);
    static uint8_t MemTypeOverrideFunc(uint8_t, int32_t& type);
    static uint8_t SlowOverrideFunc(uint8_t, int32_t& type);
    // Frees the five blocks.
    static void FreeBlocks();

    // ---- players ----
    void CreateAll();
    void DeleteAll();
    GamePlayer* GetPlayer(PlayerNumber_t p) { return &mPlayers[p]; }
    int32_t GetNumPlayers() const { return mNumPlayers; }
    int32_t GetNumPlayersAwake() const;
    bool IsAITeam(PlayerNumber_t p) const;
    int32_t GetHumanPlayerCount() const;

    // ---- streaming ----
    void StreamGlobalCharFiles();
    void StreamGlobalHoleCharFiles();
    void ReadBodyModel(int32_t model);
    void AddHoleCharacterStreamFiles();
    void StreamClubs();
    void LoadAnimData();
    void LoadHolePlayers();
    void LoadAndCreateAllHole();
    void BurnACharacter(PlayerNumber_t p);
    void UnloadHoleCharacters();
    // The per-player animation file: FanSal for golfers 40-60, else ChrSal by model.
    void GetSALFileNameFromPlayerNum(PlayerNumber_t p, char* out, uint32_t size) const;
    static void GetModelFileName(int32_t model, char* out, uint32_t size);

    static void GenericAnimCallback(TStreamData* chunk);
    static void CharacterStreamCallback(TStreamData* chunk);
    static void BodyModelCallback(TStreamData* chunk);
    static void ClubsStreamCallback(TStreamData* chunk);
    static void PropsStreamCallback(TStreamData* chunk);
    static bool CheckStreamCallback(Kesto3DChunkHdrS* header);

    static uint8_t* mMemBlocks[kCharBlocks];
    static uint8_t* mMemPtrs[kCharBlocks];
    static int32_t mCurMemChar;
    static uint8_t mCanUseClubBlockMem;
    static uint8_t mLoadPlayersPerHole;
    static int32_t mCurLoadCharIndex;

    GamePlayer mPlayers[4];
    uint8_t mNumPlayers = 0;

private:
    // Opens the list and drives the loader until it is done, drawing loading-screen frames.
    static void RunStream(const char* const* files, int32_t count);
};

GamePlayerManager* GamePlayerMgr();
// The bump allocation of Character_MemAlloc_Fixed with a copy of the source's whole allocation.
void* Character_DuplicateMemory(const void* source, int32_t align);

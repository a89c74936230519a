/*
 * Sets up, saves, restores and answers questions about the players of the current game.
 * CreatePlayer fills a record from the roster, the chosen controller and clubs, and ties it to a
 * view and a character; the shot record then holds its own copies of the attributes and club bag,
 * and the PLR_ queries read those. Saving and restoring go through tables of runs and fixed
 * offsets, so the write and read sides must stay in step. Records are reached through the player
 * manager, while loops over players take their count from gg.
 */
#include "game/GamePlayer.h"

#include <cstring>
#include <iterator>

#include "career/GameModeDriver.h"
#include "career/UserInfo.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "game/GameCoreLinks.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayerManager.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"

namespace {

constexpr uint32_t kGameFlagAllClubs = 0x200;
// Bit c of a club bag stands for club c, so this sets the lowest kNumClubs bits. The shift needs
// kNumClubs to stay below 32.
constexpr uint32_t kAllClubs = (1u << kNumClubs) - 1;
constexpr int32_t kIGSetupMode = 4;

// A run of a record copied to or from the image: `count` 4-byte words (written big-endian) or bytes.
struct ImageRun {
    // Counted from the start of the record and used unchanged on both sides, so a block of the
    // image has the same layout as the structure in memory.
    uint16_t offset;
    // The unit depends on `words`: 15 with words set covers 60 bytes, 48 without it covers 48
    // bytes.
    uint16_t count;
    bool words;
};

// The shot record: every named field, the ball (written by its own table) and the unnamed bytes.
constexpr uint16_t kShotBallOffset = offsetof(CoreShotInfo_t, ball);
// The runs follow one another without a break from 0x000 to 0x1D4, except for 0x06C to 0x137, the
// 204 bytes of the ball. A field whose size or kind changes needs its run changed too, or it is
// saved in the wrong byte order or not at all.
constexpr ImageRun kCoreShotInfoTable[] = {
    {0x000, 15, true},   // start and second positions, club, shot values, quality, type, setting, controller
    {0x03C, 48, false},  // display and playing attributes, bonuses, levels
    {0x138, 2, true},    // putting preview time and total
    {0x140, 4, false},   // in-play byte, shot byte, remembered shot type, an unnamed byte
    {0x144, 1, true},    // club bag
    {0x148, 4, false},   // drop-pending, stick settings, shot variety
    {0x14C, 16, true},   // the swing model's words
    {0x18C, 8, false},   // the swing model's flag bytes, trajectory preset, perfect flags
    {0x194, 6, true},    // target, distance to it, full distance
    {0x1AC, 8, false},   // default clubs, bling, on-cup flag
    {0x1B4, 1, true},    // target material
    {0x1B8, 8, false},   // aiming-at-pin, set-up, driver mishits, shot model, post-shot, initial type, lock
    {0x1C0, 4, true},    // displayed target
    {0x1D0, 4, false},   // unnamed bytes
};

// The per-hole block: strokes, points, game score, scores after each hole, counters and totals are
// words; the per-hole flags are bytes.
constexpr ImageRun kHoleTable[] = {
    {0x000, 0x220 / 4, true},
    {0x220, 72, false},
};

// The ball: words except the three bytes before the flags word; the pointer words (terrain, last
// material, last object, last actor) are written as zero and never read back.
constexpr uint16_t kBallPointerOffsets[] = {136, 148, 152, 156};
// The runs cover 196 + 4 + 4 = 204 bytes. The pointer words lie inside the first run, so the two
// ball functions treat them separately around the run copy.
constexpr ImageRun kBallTable[] = {
    {0, 196 / 4, true},
    {196, 4, false},
    {200, 1, true},
};

// Copies the listed runs and leaves the rest of the image alone. Words move as raw 32-bit
// patterns, so floats and integers take the same path: 1.0f, 0x3F800000, is stored as the bytes 3F
// 80 00 00. The memcpy calls avoid any demand on alignment or type.
void WriteRuns(const ImageRun* runs, size_t n, const uint8_t* rec, uint8_t* img) {
    for (size_t r = 0; r < n; ++r) {
        const ImageRun& run = runs[r];
        if (!run.words) {
            std::memcpy(img + run.offset, rec + run.offset, run.count);
            continue;
        }
        for (uint32_t k = 0; k < run.count; ++k) {
            uint32_t v;
            std::memcpy(&v, rec + run.offset + 4 * k, 4);
            StoreBig<uint32_t>(img + run.offset + 4 * k, v);
        }
    }
}

// The inverse of WriteRuns, to be given the same table. Record bytes outside the runs keep their
// values, which lets the shot table pass over the live ball.
void ReadRuns(const ImageRun* runs, size_t n, const uint8_t* img, uint8_t* rec) {
    for (size_t r = 0; r < n; ++r) {
        const ImageRun& run = runs[r];
        if (!run.words) {
            std::memcpy(rec + run.offset, img + run.offset, run.count);
            continue;
        }
        for (uint32_t k = 0; k < run.count; ++k) {
            const uint32_t v = LoadBig<uint32_t>(img + run.offset + 4 * k);
            std::memcpy(rec + run.offset + 4 * k, &v, 4);
        }
    }
}

// For fields that lie elsewhere in memory than in the image: `offset` applies to the image only,
// and `src` is read from its start. `words` counts 4-byte units, so a position of four floats is
// 4.
void PutWords(uint8_t* img, uint32_t offset, const void* src, uint32_t words) {
    const auto* s = static_cast<const uint8_t*>(src);
    for (uint32_t k = 0; k < words; ++k) {
        uint32_t v;
        std::memcpy(&v, s + 4 * k, 4);
        StoreBig<uint32_t>(img + offset + 4 * k, v);
    }
}

// Must be called with the same offset and count as the PutWords that wrote the field.
void GetWords(const uint8_t* img, uint32_t offset, void* dst, uint32_t words) {
    auto* d = static_cast<uint8_t*>(dst);
    for (uint32_t k = 0; k < words; ++k) {
        const uint32_t v = LoadBig<uint32_t>(img + offset + 4 * k);
        std::memcpy(d + 4 * k, &v, 4);
    }
}

// The signed result lets the range checks catch bad values: FF FF FF FF reads as -1.
int32_t ReadWord(const uint8_t* img, uint32_t offset) {
    return static_cast<int32_t>(LoadBig<uint32_t>(img + offset));
}

// The icon clip names of the 30 sponsors; 6 and 16 have none.
constexpr const char* kSponsorIcons[30] = {
    "i_sponsor_aldane",
    "i_sponsor_brisk",
    "i_sponsor_corvid",
    "i_sponsor_dunmore",
    "i_sponsor_elmrow",
    "i_sponsor_farrow",
    nullptr,
    "i_sponsor_gantry",
    "i_sponsor_hollis",
    "i_sponsor_ivel",
    "i_sponsor_jasper",
    "i_sponsor_kestle",
    "i_sponsor_lumen",
    "i_sponsor_marlow",
    "i_sponsor_norrin",
    "i_sponsor_oakum",
    nullptr,
    "i_sponsor_pellam",
    "i_sponsor_quill",
    "i_sponsor_rudd",
    "i_sponsor_saltash",
    "i_sponsor_tarn",
    "i_sponsor_ulvar",
    "i_sponsor_vesey",
    "i_sponsor_wrenly",
    "i_sponsor_yarrow",
    "i_sponsor_zephyr",
    "i_sponsor_arden",
    "i_sponsor_bracken",
    "i_sponsor_coombe",
};

// No range or null test is made here, so callers pass a player number that has a record.
GamePlayer* Player(PlayerNumber_t p) {
    return GetGamePlayer(p);
}

// The clamp to 0-4 keeps loops over the players within the four records, whatever gg holds.
int32_t GamePlayers() {
    const int32_t n = gg.numberOfPlayers;
    return n < 0 ? 0 : n > 4 ? 4 : n;
}

}  // namespace

// ---- ball image
// --------------------------------------------------------------------------------------------

void PhysicsBall_ToImage(const PhysicsBall_t& ball, uint8_t* out) {
    // This copies the pointer words too, so the zeroing has to come after it. Zeros keep
    // addresses, which mean nothing in a later session, out of the image.
    WriteRuns(kBallTable, std::size(kBallTable), reinterpret_cast<const uint8_t*>(&ball), out);
    for (uint16_t p : kBallPointerOffsets) StoreBig<uint32_t>(out + p, 0);
}

void PhysicsBall_FromImage(const uint8_t* in, PhysicsBall_t* ball) {
    auto* rec = reinterpret_cast<uint8_t*>(ball);
    // The image holds zeros for the pointers and ReadRuns would write them over the live ones, so
    // the four words are set aside first and put back afterwards.
    uint8_t keep[4][4];
    for (int k = 0; k < 4; ++k) std::memcpy(keep[k], rec + kBallPointerOffsets[k], 4);
    ReadRuns(kBallTable, std::size(kBallTable), in, rec);
    for (int k = 0; k < 4; ++k) std::memcpy(rec + kBallPointerOffsets[k], keep[k], 4);
}

// ---- the record
// ----------------------------------------------------------------------------------------------

void GamePlayer::CreatePlayer(PlayerNumber_t player, Golfer_t golferIndex, PlayerCtrl_t ctrl, uint32_t clubs,
                              uint8_t leftSwingStick, uint8_t rightSliceSwingStick, ViewPlacement_t) {
    newPlayer = 1;
    presentationFlags = 0;
    swingPhase = 0;
    displayHoldFlags = 0;
    aimTargetWord = 0;
    inShotSetupWord = 0;
    markerOffWord = 0;
    // Without a game mode 18 holes are assumed. The preview time is 500 per hole: 18 holes give
    // 9000, or 2250 in mode 36.
    GameModeBase* mode = GameMgr()->GetGameMode();
    float preview = static_cast<float>((mode ? mode->GetNumberHolesToPlay() : 18) * 500);
    if (GameMgr()->DEPRECATED_GetGameModeID() == 36) preview *= 0.25f;
    preview = static_cast<float>(static_cast<int32_t>(preview));
    shot.puttPreviewTime = preview;
    shot.puttPreviewTotal = preview;
    createdThisGame = 0;

    if (player >= 0 && player < 4) {
        // The profile id packs the user number into the low 16 bits and the team member index into
        // the high 16: user 3, member 2 gives 0x00020003. With no user record the old id stays.
        if (const UserInfo* user = GetUserInfo(static_cast<uint8_t>(player)))
            profileId = (static_cast<uint32_t>(user->mUserNumber) & 0xFFFF) |
                        (static_cast<uint32_t>(user->mTeamMemberIndex) << 16);
    }
    playerNumber = player;

    if (const GolferData_t* roster = GolferStats::GetGolferStats(golferIndex)) {
        // A copy by value, so changes made to this player's golfer during the game do not reach
        // the roster.
        golfer = *roster;
    } else {
        Diag_Printf("player %d: golfer %d is not in the roster; the player gets an empty golfer record",
                    player, golferIndex);
        golfer = GolferData_t{};
    }
    // Set after either branch, so even an empty record carries the index that PLR_GetStat later
    // uses to tell roster golfers from created ones.
    golfer.golferIndex = static_cast<uint8_t>(golferIndex);
    // The shot record gets its own attribute copies because PLR_GetStat reads them there and not
    // from the golfer.
    std::memcpy(shot.displayAttr, golfer.displayAttr, kNumStats);
    std::memcpy(shot.playingAttr, golfer.playingAttr, kNumStats);
    std::memcpy(shot.attrLevel, golfer.attrLevel, kNumStats);
    // A roster golfer keeps the roster's attributes: nothing sets the profile option that would give it the
    // profile's.

    if (gg.gameFlags & kGameFlagAllClubs) clubs |= kAllClubs;
    // Tested after the all-clubs flag has been applied, so the default bag is used only when
    // neither the caller nor the flag supplied a club.
    if (clubs == 0) clubs = kDefaultClubBag;
    golfer.clubBag = clubs;
    shot.clubBag = clubs;

    // Clears the attribute bonuses but leaves the attributes, levels and club bag copied above as
    // they are.
    InitDefaultShot();
    shot.controller = ctrl;
    shot.leftSwingStick = leftSwingStick;
    shot.rightSliceSwingStick = rightSliceSwingStick;

    viewIndex = 0;
    // In this mode the camera works in view 2 while the player stays in view 0; otherwise both are
    // view 0.
    if (gg.mode == kIGSetupMode) {
        cameraViewIndex = 2;
        // A view that is already active is left as it is, so creating further players does not
        // initialise it again.
        if (!ViewController_IsActive(2))
            ViewController_Init(2, VC_SINGLE.x, VC_SINGLE.y, VC_SINGLE.width, VC_SINGLE.height);
        CameraController_SetCameraModeOfView(2, 37);
    } else {
        cameraViewIndex = 0;
    }
    if (!ViewController_IsActive(viewIndex))
        ViewController_Init(viewIndex, VC_SINGLE.x, VC_SINGLE.y, VC_SINGLE.width, VC_SINGLE.height);
    ViewController_SetActivePlayerNumber(viewIndex, player);
    // The camera's view is told about the player only when it is a different view, since the line
    // above has already handled the shared case.
    if (cameraViewIndex != viewIndex) ViewController_SetActivePlayerNumber(cameraViewIndex, player);

    // The index check guards the selection table. A player without a character holds null here,
    // and users of the pointer must allow for it, as GetIsLeftHanded does.
    character = player >= 0 && player < 4 ? gsCharacterSelection[player].character : nullptr;
    if (character) character->SetPlayerNumber(player);

    presentationByte = 0;
    std::memset(flagBytes, 0, 4);
    characterValues[0] = 0.0f;
    replayWord = 0;
}

// Puts the shot's basic values, the in-play state and the ball's lie and rotation back to their
// starting state. It is not a full reset: the controller, club bag, attributes, aim and swing
// model fields keep their values.
void GamePlayer::InitDefaultShot() {
    for (int k = 0; k < 4; ++k) shot.startPosition[k] = shot.secondPosition[k] = 0.0f;
    shot.club = 0;
    shot.swingSpeed = 0.0f;
    shot.shotQuality = 100.0f;
    shot.shotType = 1;
    shot.shotValue1 = 0.0f;
    shot.shotSetting = 4;
    std::memset(shot.attrBonus, 0, sizeof shot.attrBonus);
    shot.inPlay = 0;
    shot.shotByte = 0;
    flagBytes[0] = 0;
    shot.dropPending = 0;
    shot.ball.lie = 0;
    ballRotation[0] = ballRotation[1] = ballRotation[2] = 0.0f;
    // With the three zeros above this makes (0, 0, 0, 1), the identity quaternion: a ball that is
    // not turned.
    ballRotation[3] = 1.0f;
    // Takes one number from the game's random stream on each call. For a draw that is not negative
    // the result is 3 to 6: a draw of 10 gives 3 + 2 = 5.
    shot.shotVariety = static_cast<uint8_t>(3 + Misc_RandFunc(RANDOM_GAME) % 4);
}

// The default record: nothing sets the profile's switch that would select one of the three team records.
const uint8_t* GamePlayer::GetGolferBonus() const {
    // Points into this record, so the bytes change under the caller when an image is restored.
    return defaultBonus;
}

// The time stops at 0 and is kept as a whole number by dropping the fraction. A small amount
// therefore costs a full unit: 100 less 0.25 is 99.75, stored as 99. The total is left alone, so
// the two can still be compared.
void GamePlayer::ReducePuttingPreviewTimer(float amount) {
    float t = shot.puttPreviewTime - amount;
    if (t < 0.0f) t = 0.0f;
    shot.puttPreviewTime = static_cast<float>(static_cast<int32_t>(t));
}

// The flag is kept in the view controller and not in the player, so players who share a view share
// it; CreatePlayer gives every player view 0. A view out of range reads as 0.
uint8_t GamePlayer::GetAllPlayersOnGreen() const {
    return viewIndex >= 0 && viewIndex < VC_NUM_VIEWS ? gViewControllers[viewIndex].bAllPlayersOnGreen : 0;
}

void GamePlayer::SetAllPlayersOnGreen(uint8_t on) {
    // A write for a view out of range is dropped, matching the read above.
    if (viewIndex >= 0 && viewIndex < VC_NUM_VIEWS) gViewControllers[viewIndex].bAllPlayersOnGreen = on;
}

uint8_t GamePlayer::GetIsLeftHanded() const {
    // Without a character the player counts as right-handed.
    return character ? character->leftHanded : 0;
}

void GamePlayer::ClearHoleData() {
    // The running game score lives in the block about to be cleared but must outlast it, so it is
    // saved here and put back after the memset.
    const int32_t gameScore = hole.gameScore;
    std::memset(&hole, 0, sizeof hole);
    hole.gameScore = gameScore;
    roundLongestDrive = 0;
    roundLongestPutt = 0;
    std::memset(holeFairwayHit, 0, sizeof holeFairwayHit);
    std::memset(holeGreenInReg, 0, sizeof holeGreenInReg);
    std::memset(holeRecorded, 0, sizeof holeRecorded);
    std::memset(holedPuttLength, 0, sizeof holedPuttLength);
}

// Fills the caller's image part by part at the kImg offsets. A few bytes between the parts, such
// as 4 to 7 after the player number, are not written and keep what the buffer held.
void GamePlayer::CopyToMemoryCardData(Player_MC_t* image) const {
    uint8_t* img = image->bytes;
    StoreBig<uint32_t>(img + kImgPlayerNumber, static_cast<uint32_t>(playerNumber));
    std::memcpy(img + kImgGolfer, &golfer, sizeof golfer);
    uint8_t* s = img + kImgShot;
    WriteRuns(kCoreShotInfoTable, std::size(kCoreShotInfoTable), reinterpret_cast<const uint8_t*>(&shot), s);
    // The shot table leaves a gap for the ball, which goes through its own table so that its
    // pointers are zeroed.
    PhysicsBall_ToImage(shot.ball, s + kShotBallOffset);
    WriteRuns(kHoleTable, std::size(kHoleTable), reinterpret_cast<const uint8_t*>(&hole), img + kImgHole);
    std::memcpy(img + kImgDefaultBonus, defaultBonus, sizeof defaultBonus);
    PutWords(img, kImgPreShotBall, preShotBallPosition, 4);
    SW_SwingDataToImage(swing, img + kImgSwingState);
    img[kImgPresentationByte] = presentationByte;
    PutWords(img, kImgViews, &viewIndex, 1);
    PutWords(img, kImgViews + 4, &cameraViewIndex, 1);
    PutWords(img, kImgTee, teePosition, 4);
    // The image packs neighbouring fields behind one offset: the four tee words take 16 bytes, so
    // the two shot values start at kImgTee + 16.
    PutWords(img, kImgTee + 16, shotValues, 2);
    PutWords(img, kImgShotValue, &shotValue, 1);
    PutWords(img, kImgAnalog, analog, 3);
    PutWords(img, kImgAnalog + 12, shotValues2, 2);
    PutWords(img, kImgAnalog + 20, ballRotation, 4);
    PhysicsBall_ToImage(predictedBall, img + kImgPredictedBall);
    // The character is a live pointer, so its slot is zero; restoring does not read it and keeps
    // the current character.
    StoreBig<uint32_t>(img + kImgCharacterLink, 0);
    PutWords(img, kImgCharacterValues, characterValues, 2);
    PutWords(img, kImgCharacterWord, &characterWord, 1);
    std::memcpy(img + kImgFlagBytes, flagBytes, sizeof flagBytes);
    std::memcpy(img + kImgPuttAim, puttAim, sizeof puttAim);
    std::memcpy(img + kImgViewValues, viewValues, sizeof viewValues);
    PutWords(img, kImgReplayWord, &replayWord, 1);
    PutWords(img, kImgReplayValue, &replayValue, 1);
}

bool GamePlayer::CopyFromMemoryCardData(const Player_MC_t* image) {
    // Everything that can be refused is read into locals and checked before the first field
    // changes, so a refusal cannot leave a half-restored player.
    const uint8_t* img = image->bytes;
    const int32_t player = ReadWord(img, kImgPlayerNumber);
    const int32_t view = ReadWord(img, kImgViews), cameraView = ReadWord(img, kImgViews + 4);
    // The controller lies inside the shot block, at 0x01F8 + 0x038 = 0x0230. It is fetched early
    // for the check and arrives again with the shot runs.
    const int32_t ctrl = ReadWord(img, kImgShot + offsetof(CoreShotInfo_t, controller));
    if (player < 0 || player > 3 || view < 0 || view > 2 || cameraView < 0 || cameraView > 2 || ctrl < 0 ||
        ctrl > 9) {
        Diag_Printf(
            "player image: player %d, views %d and %d, controller %d are not a player's; the image is "
            "refused",
            player, view, cameraView, ctrl);
        return false;
    }
    playerNumber = player;
    std::memcpy(&golfer, img + kImgGolfer, sizeof golfer);
    const uint8_t* s = img + kImgShot;
    // Passes over the ball, so the ball's live pointers are still in place for the next call to
    // preserve.
    ReadRuns(kCoreShotInfoTable, std::size(kCoreShotInfoTable), s, reinterpret_cast<uint8_t*>(&shot));
    PhysicsBall_FromImage(s + kShotBallOffset, &shot.ball);
    // The preserved pointers describe the ball as it was before the restore. Material, object and
    // actor no longer fit the restored position and are dropped; only the terrain stays.
    shot.ball.lastMaterial = nullptr;
    shot.ball.lastObject = nullptr;
    shot.ball.lastActor = nullptr;
    ReadRuns(kHoleTable, std::size(kHoleTable), img + kImgHole, reinterpret_cast<uint8_t*>(&hole));
    std::memcpy(defaultBonus, img + kImgDefaultBonus, sizeof defaultBonus);
    GetWords(img, kImgPreShotBall, preShotBallPosition, 4);
    SW_SwingDataFromImage(img + kImgSwingState, &swing);
    presentationByte = img[kImgPresentationByte];
    viewIndex = view;
    cameraViewIndex = cameraView;
    GetWords(img, kImgTee, teePosition, 4);
    GetWords(img, kImgTee + 16, shotValues, 2);
    GetWords(img, kImgShotValue, &shotValue, 1);
    GetWords(img, kImgAnalog, analog, 3);
    GetWords(img, kImgAnalog + 12, shotValues2, 2);
    GetWords(img, kImgAnalog + 20, ballRotation, 4);
    PhysicsBall_FromImage(img + kImgPredictedBall, &predictedBall);
    // The predicted ball gets the same treatment as the shot's ball.
    predictedBall.lastMaterial = nullptr;
    predictedBall.lastObject = nullptr;
    predictedBall.lastActor = nullptr;
    GetWords(img, kImgCharacterValues, characterValues, 2);
    GetWords(img, kImgCharacterWord, &characterWord, 1);
    std::memcpy(flagBytes, img + kImgFlagBytes, sizeof flagBytes);
    std::memcpy(puttAim, img + kImgPuttAim, sizeof puttAim);
    std::memcpy(viewValues, img + kImgViewValues, sizeof viewValues);
    GetWords(img, kImgReplayWord, &replayWord, 1);
    GetWords(img, kImgReplayValue, &replayValue, 1);
    return true;
}

// ---- access and queries
// --------------------------------------------------------------------------------------

GamePlayer* GetGamePlayer(PlayerNumber_t player) {
    return GamePlayerMgr()->GetPlayer(player);
}
CoreShotInfo_t* GetGamePlayerCoreShotInfo(PlayerNumber_t player) {
    // The player's record is used without a null test, so the number must belong to an existing
    // record.
    return &GetGamePlayer(player)->shot;
}

// Compares addresses, not contents: a copy of a player's shot record is not recognised and gives
// 4. Only the players counted by gg are searched, so callers have to test for 4 before using the
// result as an index.
PlayerNumber_t GetGamePlayerFromCoreShotInfo(const CoreShotInfo_t* shot) {
    for (PlayerNumber_t p = 0; p < GamePlayers(); ++p)
        if (&Player(p)->shot == shot) return p;
    return 4;
}

int32_t GetGamePlayerCount() {
    // This is the manager's count, whereas the loops in this code use the clamped count from gg.
    return GamePlayerMgr()->GetNumPlayers();
}

bool PLR_IsHumanController(PlayerCtrl_t ctrl) {
    // Online players count as human here; the local test below stops at controller 7.
    return ctrl <= kCtrlOnline;
}
bool PLR_IsLocalHumanController(PlayerCtrl_t ctrl) {
    return ctrl <= 7;
}
bool PLR_IsAIController(PlayerCtrl_t ctrl) {
    return ctrl == kCtrlComputer;
}
bool PLR_IsAIPlayer(const CoreShotInfo_t* shot) {
    return shot->controller == kCtrlComputer;
}
bool PLR_IsHumanPlayer(PlayerNumber_t p) {
    return Player(p)->shot.controller <= kCtrlOnline;
}
bool PLR_IsLocalHumanPlayer(PlayerNumber_t p) {
    return Player(p)->shot.controller <= 7;
}
bool PLR_IsOnlinePlayer(PlayerNumber_t p) {
    return Player(p)->shot.controller == kCtrlOnline;
}
bool PLR_IsAIPlayer(PlayerNumber_t p) {
    return Player(p)->shot.controller == kCtrlComputer;
}

bool PLR_IsHumanTeam(PlayerNumber_t p) {
    const PlayerNumber_t first = p == 0 ? 0 : 2;
    return !PLR_IsAIPlayer(first) && !PLR_IsAIPlayer(first + 1);
}

bool PLR_IsUsingAnalogController(PlayerNumber_t p) {
    // The computer counts as analog whatever its swing style, which is then not looked up.
    return PLR_IsAIPlayer(p) || GLOBALS_GetSwingStyleOfPlayer(p) == 3;
}

// Counts the distinct local pads in use, so players passing one pad around count once. Online and
// computer players add nothing: controllers 0, 0, 3 and 9 give 2.
int32_t PLR_GetUniqueControllerCount() {
    bool seen[8] = {};
    int32_t n = 0;
    for (PlayerNumber_t p = 0; p < GamePlayers(); ++p) {
        const PlayerCtrl_t c = gg.controller[p];
        if (c >= 0 && c <= 7 && !seen[c]) {
            seen[c] = true;
            ++n;
        }
    }
    return n;
}

bool PLR_FinishedHole(PlayerNumber_t p) {
    // A ball in the cup is not enough: while the golfer is still in state 26 the hole counts as
    // unfinished.
    return Player(p)->shot.ball.lie == kLieInCup && GOLFERSTATE_GetCurrentState(p) != 26;
}

bool PLR_IsHiddenStat(STAT_e stat) {
    return stat == 2 || stat == 9;
}

int32_t PLR_CountClubs(PlayerNumber_t p) {
    int32_t n = 0;
    for (int32_t c = 0; c < kNumClubs; ++c)
        if (Player(p)->shot.clubBag & (1u << c)) ++n;
    return n;
}

bool PLR_HasClub(PlayerNumber_t p, Club_t club) {
    // The range test comes first because it also guards the shift.
    return club >= 0 && club < kNumClubs && (Player(p)->shot.clubBag & (1u << club)) != 0;
}

bool PLR_AddClub(PlayerNumber_t p, Club_t club) {
    // False means the bag did not change, either because the number is no club or because the club
    // is already there.
    if (club < 0 || club >= kNumClubs || PLR_HasClub(p, club)) return false;
    Player(p)->shot.clubBag |= 1u << club;
    return true;
}

bool PLR_RemoveClub(PlayerNumber_t p, Club_t club) {
    // PLR_HasClub also rejects numbers out of range, so the shift below needs no test of its own.
    if (!PLR_HasClub(p, club)) return false;
    Player(p)->shot.clubBag &= ~(1u << club);
    return true;
}

// Adds up a base value, a step for the attribute's level and, for types 1 and 2, the bonus. The
// base depends on who plays: roster golfers use the display attributes, created golfers the
// playing ones, and the computer whichever the mode driver asks for. A roster golfer with display
// 70, level 2 and bonus 5 gives 70 for the attribute plus 3, so 73 for type 0, 5 for type 1 and 78
// for type 2.
int8_t PLR_GetStat(const CoreShotInfo_t* shot, STAT_e stat, STAT_TYPE_e type) {
    if (type < 0 || type > 2) return 0;
    if (stat < 0 || stat >= kNumStats) {
        Diag_Printf("player statistics: attribute %d is outside 0-11", stat);
        return 0;
    }
    static constexpr int32_t kLevelStep[5] = {0, 1, 3, 6, 10};
    const int8_t level = shot->attrLevel[stat];
    // Levels outside 1-4 add nothing, which also keeps the table index in range.
    const int32_t step = level >= 1 && level <= 4 ? kLevelStep[level] : 0;
    int32_t value = 0;
    if (type != 1) {
        const PlayerNumber_t p = GetGamePlayerFromCoreShotInfo(shot);
        // A shot record that belongs to no current player is treated as golfer 0, a roster golfer.
        const Golfer_t golfer = p < 4 ? Player(p)->golfer.golferIndex : 0;
        // Golfer numbers from 61 up are the created golfers.
        bool created = golfer >= 61;
        if (shot->controller == kCtrlComputer) {
            // Both the manager and its driver may be absent; the computer then uses the playing
            // attributes.
            GameModeDriver* driver = GMDriverMgr() ? GMDriverMgr()->GetGameModeDriver() : nullptr;
            value =
                (driver && driver->AIUseDisplayStats() ? shot->displayAttr[stat] : shot->playingAttr[stat]) +
                step;
            // Keeps a computer player with a created golfer out of the branch below, so confidence
            // does not affect it.
            created = false;
        } else if (!created) {
            value = shot->displayAttr[stat] + step;
        } else {
            created = true;
        }
        if (created) {
            value = shot->playingAttr[stat] + step;
            GameModeBase* mode = GameMgr()->GetGameMode();
            if (mode && mode->UsesConfidence() && p < 4) {
                const float overall = GetUserConfidence(p)->ComputeOverallConfidence();
                // Moves the value towards 110 by the confidence percentage: a value of 80 with
                // confidence 50 gains 30 * 50 / 100 = 15 and becomes 95. The fraction is dropped.
                value += static_cast<int32_t>(static_cast<float>(110 - value) * overall / 100.0f);
            }
        }
    }
    if (type != 0) value += shot->attrBonus[stat];
    // There is no clamp, so the sum has to fit in -128 to 127 to come through the cast unchanged.
    return static_cast<int8_t>(value);
}

int8_t PLR_GetStat(PlayerNumber_t p, STAT_e stat, STAT_TYPE_e type) {
    // Passing the player's own record, not a copy, is what lets the other overload find the golfer
    // and the confidence.
    return PLR_GetStat(&Player(p)->shot, stat, type);
}

const char* GetSponsorIconName(int16_t sponsor) {
    if (sponsor < 0 || sponsor >= 30) return nullptr;
    // The names are constants with static lifetime, so the caller may keep the pointer and must
    // not free it.
    return kSponsorIcons[sponsor];
}

/*
 * Holds what the skill zone games share: the hole's cups, the aim at one of them, the per-player
 * counters and money, and the pop-up texts. LoadHole sorts the cups by distance from the tee and
 * clears the hole's data, after which cup numbers serve as target numbers and as indexes into the
 * green modifiers. A shot is classed by the ball's material and distance, turned into an amount by
 * the score and modifier helpers, and booked by PayShot, while PointAtCup keeps the terrain's pin
 * in step with the player's target.
 */
#include "frontend/FE_Options.h"
#include "hud/UIHud.h"
#include "modes/GameModeSkillZone.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "ai/AICore.h"
#include "career/GameEarnings.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "course/TerrainLinks.h"
#include "course/PsBallFx.h"
#include "course/TerrainGameData.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "golferstate/GolferState.h"
#include "character/Character.h"
#include "audio/Gaud.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "shot/Physics.h"
#include "uiruntime/ZifAPI.h"

using modes::NumPlayers;

// One factor per cup for hole 0, in LoadHole's order from the nearest cup to the farthest. This
// table has 14 entries and the next two have 15; GreenModifier repeats these sizes and must change
// with them.
const float GameModeSkillZone::m_greenModifiers1[14] = {1.0f, 1.0f, 1.3f, 1.1f, 1.0f, 1.1f, 1.2f,
                                                        1.3f, 1.3f, 1.4f, 1.4f, 1.3f, 1.0f, 1.3f};
const float GameModeSkillZone::m_greenModifiers2[15] = {1.0f, 1.0f, 1.2f, 1.1f, 1.3f, 1.1f, 1.4f, 1.2f,
                                                        1.1f, 1.0f, 1.0f, 1.0f, 1.2f, 1.4f, 1.3f};
const float GameModeSkillZone::m_greenModifiers3[15] = {1.1f, 1.1f, 1.0f, 1.0f, 1.0f, 1.1f, 1.2f, 1.3f,
                                                        1.0f, 1.3f, 1.4f, 1.4f, 1.3f, 1.0f, 1.0f};

namespace {

constexpr int32_t kPopUpSize = 64;  // texts of at most 63 characters
constexpr const char* kPopUpTextVariable = "iHud.postShotLayerClip.skillsPop.popText.skillsPopText";
constexpr const char* kPopUpClip = "iHud.postShotLayerClip.skillsPop";
// Where the flag object is put so that no flag stands in any cup: under the course.
constexpr float kHiddenFlag[4] = {0.0f, -1000.0f, 0.0f, 1.0f};
constexpr int32_t kFlagObjectId = 100;

void MoviePopUp(const char* text) {
    // The text is set before the clip plays, so the fade-in already shows the new words.
    ZifSetInternalVariable(kPopUpTextVariable, text);
    ZifCallFunction("gotoAndPlay", nullptr, kPopUpClip, 1, "fadeIn");
}

// Leaves out the square root, since the callers only compare distances with each other.
float SquaredDistance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// Finished texts leave through this pointer, so another receiver can take the movie's place; with
// a null pointer ShowPopUp drops the text.
GameModeSkillZone::PopUpSink GameModeSkillZone::ms_PopUpSink = &MoviePopUp;

namespace skillzone {
void Text(char* out, int32_t size, const char* format, ...) {
    if (!out || size <= 0) return;
    va_list args;
    va_start(args, format);
    // A text that is too long is cut to size - 1 characters and still ends with a zero byte.
    std::vsnprintf(out, static_cast<size_t>(size), format, args);
    va_end(args);
}
}  // namespace skillzone

namespace modes {
GameModeSkillZone* CurrentSkillZone() {
    GameManager* manager = GameMgr();
    GameModeBase* mode = manager ? manager->GetGameMode() : nullptr;
    void* out = nullptr;
    if (!mode || !mode->QueryInterface(GameModeSkillZone::kCupListInterface, out)) return nullptr;
    // This cast is valid because QueryInterface stores a GameModeSkillZone pointer, not one to a
    // derived class. An override has to keep to that.
    return static_cast<GameModeSkillZone*>(out);
}
}  // namespace modes

// ---- shared overrides
// --------------------------------------------------------------------------------------

void GameModeSkillZone::GetCurrentScoreString(char* buffer, int32_t size) {
    // These games have no running score line, so the caller gets an empty text rather than old
    // buffer contents.
    if (buffer && size > 0) buffer[0] = '\0';
}

bool GameModeSkillZone::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type != kCupListInterface) return false;
    out = static_cast<GameModeSkillZone*>(this);
    return true;
}

void GameModeSkillZone::LoadHole() {
    const int32_t count = m_CupCount < 0 ? 0 : m_CupCount > kMaxCups ? kMaxCups : m_CupCount;
    // The order is worked out once, from player 0's tee, and holds for all players.
    const int32_t tee = gg.teeColour[0];
    float origin[4];
    const float* t = Ter_GetTeeLocation(tee);
    for (int i = 0; i < 4; ++i) origin[i] = t[i];
    // Selection sort: a later cup moves ahead only when it is strictly nearer, so equals keep their order
    // from the hole loader.
    for (int32_t i = 0; i < count; ++i) {
        int32_t best = i;
        float bestDistance = SquaredDistance(m_Cups[i], origin);
        for (int32_t j = i + 1; j < count; ++j) {
            const float d = SquaredDistance(m_Cups[j], origin);
            if (d < bestDistance) {
                best = j;
                bestDistance = d;
            }
        }
        if (best != i)
            for (int k = 0; k < 4; ++k) std::swap(m_Cups[i][k], m_Cups[best][k]);
    }
    // Comes after the sort because it aims at cup 0, which must by then be the nearest one.
    ClearPerHoleData();
}

bool GameModeSkillZone::BallOOB(PlayerNumber_t player) {
    // A ball out of bounds still goes through the award check, and the answer is false whatever
    // that check finds.
    CheckShotAwards(player);
    return false;
}

// ---- per-hole and per-shot data ------------------------------------------------------------------------

void GameModeSkillZone::ClearPerHoleData() {
    const uint8_t shotClock = GM_vGetOffLineShotClock() ? 1 : 0;
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        GamePlayerSkillZone& z = SZ(p);
        z.m_SZShotCount = 0;
        z.m_SZCounterA = z.m_SZCounterB = z.m_SZCounterC = z.m_SZCounterD = 0;
        z.m_SZRingsHit = 0;
        z.m_SZMoney = 0;
        z.m_SZBestDrive = 0;
        z.m_SZBullsEyes = 0;
        z.m_SZLetters = 0;
        z.m_SZBestStreak = 0;
        z.m_SZStreak = 0;
        z.m_SZCounterE = 0;
        z.m_SZShotsSinceBonus = 0;
        z.m_SZTimeWarned = 0;
        z.m_SZAllTargetsShown = 0;
        for (int32_t& hits : z.m_SZTargetHits) hits = 0;
        // Keeps the player's own shot clock setting for RestoreShotClock. With
        // m_keepSavedShotClock set the earlier copy stays, so a clock forced on in the meantime is
        // not taken for the player's choice.
        if (!m_keepSavedShotClock) z.m_SZSavedShotClock = shotClock;
    }
    if (m_CupCount > 0) {
        for (PlayerNumber_t p = 0; p < 4; ++p) SZ(p).m_SZTargetIndex = 0;
        // Every player's target is already 0; one call is enough to move the pin, which all
        // players share.
        PointAtCup(0, 0);
    }
    ClearPerShotData();
}

void GameModeSkillZone::ClearPerShotData() {
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) {
        GamePlayerSkillZone& z = SZ(p);
        // SetupBonusBall writes the multiplier only when a bonus is drawn, so it has to be back at
        // 1 before each draw.
        z.m_SZBallMultiplier = 1;
        z.m_SZShotFlagA = 0;
        z.m_SZShotFlagB = 0;
        for (int32_t& r : z.m_SZShotRings) r = 0;
    }
}

bool GameModeSkillZone::FirstShot(PlayerNumber_t player) {
    return ValidPlayer(player) && SZ(player).m_SZShotCount == 0;
}

// ---- targets, surfaces and money
// ---------------------------------------------------------------------------

int32_t GameModeSkillZone::GetKorvoTargetFromActorID(int32_t actor) const {
    // One row per hole. On hole 1, actor 47 is the third entry and gives target 3; 0 means that
    // the actor is no target.
    static constexpr int32_t kActors[3][4] = {{120, 121, 122, 123}, {48, 49, 47, 50}, {74, 75, 76, 77}};
    const int32_t hole = CurrentHole();
    if (hole < 0 || hole > 2) return 0;
    for (int32_t i = 0; i < 4; ++i)
        if (kActors[hole][i] == actor) return i + 1;
    return 0;
}

void GameModeSkillZone::SetupBonusBall(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    GamePlayerSkillZone& z = SZ(player);
    // The first shot on a hole makes no draw, but still counts as a shot without a bonus.
    if (!FirstShot(player)) {
        const uint32_t draw = Misc_RandFunc(RANDOM_GAME);
        // Out of 100, the values 0-5 pay five times, 6-10 three times and 11-20 twice, a chance of
        // 21 in 100. After ten shots without a bonus the draw is out of 20, where every value from
        // 0 to 19 falls into one of the three bands, so a bonus is certain.
        const uint32_t r = z.m_SZShotsSinceBonus >= 10 ? draw % 20 : draw % 100;
        if (r <= 5)
            z.m_SZBallMultiplier = 5;
        else if (r <= 10)
            z.m_SZBallMultiplier = 3;
        else if (r <= 20)
            z.m_SZBallMultiplier = 2;
    }
    if (z.m_SZBallMultiplier > 1) {
        z.m_SZShotsSinceBonus = 0;
        Gaud_BonusBall();
    } else {
        z.m_SZShotsSinceBonus += 1;
    }
}

// Counts the targets hit at least once; three hits on the same target still add 1.
int32_t GameModeSkillZone::CountGreensHit(PlayerNumber_t player) const {
    if (!ValidPlayer(player)) return 0;
    int32_t n = 0;
    for (int32_t hits : SZ(player).m_SZTargetHits)
        if (hits != 0) ++n;
    return n;
}

// Each target's materials run from the bull's eye outwards, as 140 to 144 do. GetSurfaceIDScore
// uses the result as an index into its six scores, so the ring constants have to stay within 0-5
// and in the order of those scores.
int32_t GameModeSkillZone::GetBullsEyeColor(int32_t material) {
    switch (material) {
        case 133:
        case 136:
        case 140:
        case 158:
        case 161:
            return kBullsEye;
        case 134:
        case 137:
        case 141:
        case 159:
        case 162:
            return kRedRing;
        case 135:
        case 138:
        case 142:
        case 160:
        case 163:
            return kBlueRing;
        case 139:
        case 143:
            return kBlackRing;
        case 144:
            return kWhiteRing;
        default:
            return kNoRing;
    }
}

int32_t GameModeSkillZone::GetSurfaceIDScore(int32_t material) {
    // Water, sand and green are settled first; any material that is neither one of these nor a
    // ring scores 0.
    if (material == kWaterMaterial) return -250;
    if (material == kSandMaterial) return -25;
    if (material == kGreenMaterial) return 25;
    static constexpr int32_t kRingScores[6] = {500, 400, 300, 200, 100, 0};
    return kRingScores[GetBullsEyeColor(material)];
}

int32_t GameModeSkillZone::RoundMoney(int32_t value) {
    const float v = static_cast<float>(value);
    // Rounds to steps of 5 below 25 and to steps of 25 from there on, adding half a step before
    // the division. 13 gives 15.5 / 5 = 3.1 and so 15; 40 gives 52.5 / 25 = 2.1 and so 50.
    if (value < 25) return F2I32((v + 2.5f) / 5.0f) * 5;
    return F2I32((v + 12.5f) / 25.0f) * 25;
}

float GameModeSkillZone::GreenModifier(int32_t cup) const {
    const int32_t hole = CurrentHole();
    const float* table = hole == 0   ? m_greenModifiers1
                         : hole == 1 ? m_greenModifiers2
                         : hole == 2 ? m_greenModifiers3
                                     : nullptr;
    const int32_t size = hole == 0 ? 14 : 15;
    // A cup or hole without an entry is reported and gets the neutral factor 1.0, so the shot
    // still pays.
    if (!table || cup < 0 || cup >= size) {
        Diag_Printf("skill zone: no green modifier for cup %d on hole %d; 1.0 is used", cup, hole);
        return 1.0f;
    }
    return table[cup];
}

int32_t GameModeSkillZone::ModifiedMoney(int32_t amount, int32_t cup) const {
    // Penalties pass through unscaled and unrounded. A win of 200 on a cup with factor 1.2 becomes
    // 240 and is rounded to 250.
    if (amount < 0) return amount;
    return RoundMoney(F2I32(static_cast<float>(amount) * GreenModifier(cup)));
}

int32_t GameModeSkillZone::NearestCup(const float* point) const {
    const int32_t count = m_CupCount > kMaxCups ? kMaxCups : m_CupCount;
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float d = SquaredDistance(m_Cups[i], point);
        // The first cup is taken unconditionally, and later ones only when strictly nearer, so the
        // lower number wins a tie. Without cups the result is -1.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// ---- pop-up texts
// --------------------------------------------------------------------------------------------

void GameModeSkillZone::ShowPopUp(const char* text) {
    char buffer[kPopUpSize];
    // Passing the text through "%s" keeps a percent sign in it from being read as a format. Null
    // becomes an empty text, and long texts are cut to the buffer.
    skillzone::Text(buffer, sizeof buffer, "%s", text ? text : "");
    if (ms_PopUpSink) ms_PopUpSink(buffer);
}

void GameModeSkillZone::MoneyText(char* out, int32_t size, int32_t amount) {
    // Language 1 puts the currency sign after the number: 250 reads 250_$ there and $250
    // elsewhere, both with a leading space.
    skillzone::Text(out, size, currentLanguage == 1 ? " %d_$" : " $%d", amount);
}

void GameModeSkillZone::NegativeMoneyText(char* out, int32_t size, int32_t amount) {
    // The minus sign is part of the format, so the amount must be passed as a positive number.
    // Callers turn -250 into 250 and get -$250.
    skillzone::Text(out, size, currentLanguage == 1 ? " -%d_$" : " -$%d", amount);
}

void GameModeSkillZone::SetSkillZoneUIText(int32_t material, int32_t amount) {
    char money[kPopUpSize];
    char text[kPopUpSize];
    MoneyText(money, sizeof money, amount);
    if (material == kWaterMaterial || material == kSandMaterial) {
        NegativeMoneyText(text, sizeof text, -amount);
    } else if (material == kTargetClosedMaterial) {
        const char* closed = Locale_GetString("UI_TargetClosed");
        void* out = nullptr;
        // Only a game that answers to interface 22 shows the money and the closed notice together.
        // The others show the money if there is any and the notice if not. The pointer handed back
        // is not used; the answer alone counts.
        if (amount > 0 && QueryInterface(22, out))
            skillzone::Text(text, sizeof text, "%s\n%s", money, closed);
        else if (amount > 0)
            skillzone::Text(text, sizeof text, "%s", money);
        else
            skillzone::Text(text, sizeof text, "%s", closed);
    } else {
        skillzone::Text(text, sizeof text, "%s", money);
    }
    ShowPopUp(text);
}

void GameModeSkillZone::SetSkillZoneUITextAndMessage(int32_t material, int32_t amount, const char*) {
    char text[kPopUpSize];
    // Unlike SetSkillZoneUIText, this has no special text for a closed target, and the last
    // argument is ignored.
    if (material == kWaterMaterial || material == kSandMaterial)
        NegativeMoneyText(text, sizeof text, -amount);
    else
        MoneyText(text, sizeof text, amount);
    ShowPopUp(text);
}

// ---- helpers of the games
// ------------------------------------------------------------------------------------

int32_t GameModeSkillZone::RoundHole() const {
    // Gives -1 without game data. Callers test for a negative result before indexing arrays kept
    // per round hole.
    return m_gameData ? modes::HoleIndex(*m_gameData) : -1;
}

int32_t GameModeSkillZone::BallMaterial(PlayerNumber_t player) {
    return GetGamePlayer(player)->shot.ball.currentMaterial;
}

float GameModeSkillZone::ShotDistance(PlayerNumber_t player) {
    const PhysicsBall_t& b = GetGamePlayer(player)->shot.ball;
    // Only x and z count, so a difference in height between the launch point and the ball adds
    // nothing.
    const float dx = b.position[0] - b.launchPoint[0];
    const float dz = b.position[2] - b.launchPoint[2];
    return std::sqrt(dx * dx + dz * dz);
}

float GameModeSkillZone::DriveThreshold(PlayerNumber_t player) {
    switch (gg.teeColour[player]) {
        case 0:
        case 3:
            return 313.0f;
        case 1:
            return 300.0f;
        case 2:
            return 293.0f;
        default:
            // An unknown tee colour gives 0, which turns long drives off: IsLongDrive answers
            // false and IsRingShot drops its distance limit.
            return 0.0f;
    }
}

bool GameModeSkillZone::IsRingShot(PlayerNumber_t player) const {
    const int32_t m = BallMaterial(player);
    // On hole 2 the material alone decides, and 140-144 are left to IsLongDrive. On the other
    // holes both methods look at 133-144 and the distance separates them: from tee colour 1, with
    // a limit of 300, a ball at 290 is a ring shot and one at 305 a long drive. No shot is both.
    if (CurrentHole() == 2) return (m >= 133 && m <= 139) || (m >= 158 && m <= 163);
    if (m < 133 || m > 144) return false;
    const float threshold = DriveThreshold(player);
    return threshold <= 0.0f || ShotDistance(player) < threshold;
}

bool GameModeSkillZone::IsLongDrive(PlayerNumber_t player) const {
    const float threshold = DriveThreshold(player);
    if (threshold <= 0.0f || ShotDistance(player) < threshold) return false;
    const int32_t m = BallMaterial(player);
    if (CurrentHole() == 2) return (m >= 140 && m <= 144) || m == 14;
    return m >= 133 && m <= 144;
}

void GameModeSkillZone::PointAtCup(PlayerNumber_t player, int32_t cup) {
    if (m_CupCount <= 0) {
        Diag_Printf("skill zone: the hole has no cups; the target and the pin stay");
        return;
    }
    // A refused cup leaves target and pin as they were. The checks also keep the index within the
    // cup array and the player's data.
    if (cup < 0 || cup >= m_CupCount || cup >= kMaxCups || !ValidPlayer(player)) {
        Diag_Printf("skill zone: cup %d is outside the hole's %d cups; the pin stays", cup, m_CupCount);
        return;
    }
    SZ(player).m_SZTargetIndex = static_cast<int8_t>(cup);
    if (TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD()) {
        // The chosen cup overwrites the terrain's cup at the flag position in use on this hole, so
        // code that reads the pin from there finds the new target. Position 0 stands in when the
        // round hole or the flag index is out of range.
        int32_t flag = 0;
        const int32_t hole = RoundHole();
        if (hole >= 0) flag = m_gameData->GetFlagPositionIndex(hole);
        if (flag < 0 || flag > 3) flag = 0;
        for (int i = 0; i < 4; ++i) tgd->Cups[flag][i] = m_Cups[cup][i];
    }
    if (TCharacter* flagObject = SkeletalObject_FindObject(kFlagObjectId))
        // Only the root moves: placing it on the ground would lift the flag back into sight.
        Character_SetPosition(flagObject, kHiddenFlag, 0);
}

void GameModeSkillZone::PointAtCurrentTarget(PlayerNumber_t player) {
    if (m_CupCount <= 0 || !ValidPlayer(player)) {
        // Cup -1 is never valid, so this call changes nothing and just reports the problem.
        PointAtCup(player, -1);
        return;
    }
    // A stored index beyond the hole's cups is wrapped: with 15 cups, 16 becomes 1 and -1 becomes
    // 14.
    int32_t index = SZ(player).m_SZTargetIndex % m_CupCount;
    if (index < 0) index += m_CupCount;
    PointAtCup(player, index);
}

void GameModeSkillZone::TurnGolferToTarget(PlayerNumber_t player) {
    // The pin is aimed at first and the golfer is lined up with it afterwards, so PointAtCup must
    // already have moved the pin to the wanted cup.
    AICore_TargetPin(player);
    Character_AllignShotWithTarget(player, 1, 1, 0);
    TCharacter* character = GetGamePlayer(player)->character;
    CharacterState_ResetSKAState(character);
    CharacterState_SetSKAState(character, 6);
    SendHintToZifScreen("mhud", 229, nullptr, nullptr, nullptr, nullptr, nullptr);
}

PlayerNumber_t GameModeSkillZone::SetGolferStates() {
    const PlayerNumber_t next = GetHonors(kNobody, 0);
    m_gameData->currentGolfer = next;
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) GOLFERSTATE_Set(p == next ? 1 : 20, p);
    // Callers get kNobody when the honour belongs to no player of this game, and can then skip the
    // work done for the golfer.
    return ValidPlayer(next) && next < n ? next : kNobody;
}

void GameModeSkillZone::BallBackOnTee(PlayerNumber_t player) {
    GamePlayer* gp = GetGamePlayer(player);
    Physics_InitBall(&gp->shot.ball, Ter_GetTeeLocation(gg.teeColour[player]), player, 0);
}

bool GameModeSkillZone::AnyStrokeOnHole() const {
    const int32_t hole = RoundHole();
    // Without a valid round hole there are no strokes to look up, so the answer is false.
    if (hole < 0) return false;
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (GetGamePlayer(p)->hole.strokes[hole] != 0) return true;
    return false;
}

int32_t GameModeSkillZone::PlayersOfGame() {
    return NumPlayers();
}

void GameModeSkillZone::RingEffects(PlayerNumber_t player, int32_t colour, bool countBullsEye) {
    const float* ball = GetGamePlayer(player)->shot.ball.position;
    if (colour == kBullsEye) {
        // With countBullsEye false the sound and particles still play, but the player's tally
        // stays as it is.
        if (countBullsEye) SZ(player).m_SZBullsEyes += 1;
        Gaud_BullsEye();
        PsBallFx_TriggerParticleCombo(8, ball, player, 0.0f, 0);
    } else {
        Gaud_ScoreInRing();
    }
    const int32_t multiplier = SZ(player).m_SZBallMultiplier;
    // The bonus ball adds a second effect chosen by its multiplier: 2, 3 and 5 give combos 9, 10
    // and 12.
    if (multiplier > 1) PsBallFx_TriggerParticleCombo(multiplier + 7, ball, player, 0.0f, 0);
}

int32_t GameModeSkillZone::PayAllTargetsBonus(PlayerNumber_t player, bool withModifiers) {
    int32_t amount = GetHitAllTargetsBonus();
    // The TOUR card modifiers work on the amount that the bonus modifiers return, so the order of
    // the two calls matters.
    if (withModifiers) {
        amount = GM_Earnings_ComputeBonusModifiers(amount, player, 1, 1, 1, nullptr);
        amount = GM_Earnings_ComputeTOURCardModifiers(amount, player, nullptr);
    }
    GM_Earnings_AwardWinnings(player, amount, nullptr, 0);
    GamePlayerSkillZone& z = SZ(player);
    const int32_t hole = RoundHole();
    if (hole >= 0) z.m_SZAwardsCount[hole] += 1;
    z.m_SZMoney += amount;
    // ClearPerHoleData resets this mark. It is not tested here, so a caller that wants the bonus
    // paid once per hole has to look at it first.
    z.m_SZAllTargetsShown = 1;
    return amount;
}

bool GameModeSkillZone::PayShot(PlayerNumber_t player, int32_t amount) {
    GamePlayerSkillZone& z = SZ(player);
    // A penalty takes no more than the player has won on this hole. With 100 won, a shot of -250
    // costs 100 and the hole's money ends at 0.
    const int32_t paid = amount + z.m_SZMoney < 0 ? -z.m_SZMoney : amount;
    GM_Earnings_AwardWinnings(player, paid, nullptr, 0);
    z.m_SZMoney += amount;
    if (z.m_SZMoney < 0) {
        // The sum equals the amount only if the hole's money was 0 before, so the penalty took
        // nothing and the result is false. In the case of 100 and -250 the sum is -150, and the
        // result is true.
        const bool nothingLeft = amount == z.m_SZMoney;
        z.m_SZMoney = 0;
        if (nothingLeft) return false;
    }
    return true;
}

void GameModeSkillZone::InitSkillZone(int32_t golfers, bool clearSpecials) {
    IGameData& g = *m_gameData;
    // The same number is set as maximum and minimum, which fixes the count of golfers.
    g.maxGolfers = golfers;
    g.minGolfers = golfers;
    g.scoreType = 0;
    g.mulliganType = 0;
    g.currentRound = 0;
    if (clearSpecials) g.specials = 0;
    m_ballHitHudHint = 0;
    m_strokeLimit = 0;
    m_scorecardAtEnd = 0;
    m_aiPreshotSetup = 0;
    m_tapIns = 0;
    m_caddieTips = 0;
    m_specialMeterMoments = 0;
    m_speedSlowButtons = 1;
    m_replays = 0;
    m_environmentSounds = 1;
    m_cameraCollision = 0;
    m_removeAllWind = 1;
    m_bumpFromObstructions = 0;
    m_modePicksTargets = 1;
    gg.pin = 0;
    // With no cups until the hole supplies them, nothing can aim at cups left from an earlier
    // game.
    m_CupCount = 0;
}

void GameModeSkillZone::ForceShotClockOn() {
    // The player's own setting must already have been saved by ClearPerHoleData, or
    // RestoreShotClock would bring back the forced value.
    GLOBALS_SetOptionFlag(OPTION_OFFLINE_SHOT_CLOCK, 1);
}

void GameModeSkillZone::RestoreShotClock() {
    // Player 0's copy is enough, because ClearPerHoleData saves the same value for all four.
    GLOBALS_SetOptionFlag(OPTION_OFFLINE_SHOT_CLOCK, SZ(0).m_SZSavedShotClock);
}

void GameModeSkillZone::AppendShotRing(PlayerNumber_t player, int32_t material) {
    GamePlayerSkillZone& z = SZ(player);
    // m_SZShotFlagA counts the entries of this shot and is also the next free place. After 20
    // entries further rings are dropped and the count stays at 20.
    if (z.m_SZShotFlagA >= 0 && z.m_SZShotFlagA < 20) z.m_SZShotRings[z.m_SZShotFlagA] = material;
    if (z.m_SZShotFlagA < 20) z.m_SZShotFlagA += 1;
}

bool GameModeSkillZone::StepTarget(PlayerNumber_t player, int32_t step) {
    if (m_CupCount <= 0 || !ValidPlayer(player)) {
        PointAtCup(player, -1);
        return false;
    }
    const int32_t n = m_CupCount > kMaxCups ? kMaxCups : m_CupCount;
    int32_t index = SZ(player).m_SZTargetIndex;
    // Only the sign of step matters: a positive one moves on by one cup, anything else back by
    // one. With 15 cups, 14 goes forward to 0 and 0 goes back to 14.
    index = step > 0 ? index + 1 : (index <= 0 ? n - 1 : index - 1);
    index %= n;
    if (index < 0) index += n;
    PointAtCup(player, index);
    return true;
}

void GameModeSkillZone::ActorTargetHit(PlayerNumber_t player, int32_t actor) {
    // Targets 1 to 4 raise the multiplier by 3 to 6, and an actor that is no target by 2. This
    // happens for any player number; only the particles, which need the ball's position, require a
    // valid one.
    m_DriveMultiplier += GetKorvoTargetFromActorID(actor) + 2;
    Gaud_BullsEye();
    if (ValidPlayer(player))
        PsBallFx_TriggerParticleCombo(8, GetGamePlayer(player)->shot.ball.position, player, 0.0f, 0);
}

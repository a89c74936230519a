// The base of the five skill-zone games: target, timed, ring capture, letters and target to target.
//
// A skill zone is a practice area of three holes on which the hole loader places up to 40 cups. Every
// cup is a target of concentric rings of course material; where the ball comes to rest decides what the
// shot earns. The base keeps the cup list (which the terrain's cup parser fills and the course drawing
// reads through interface 666), scores surfaces, draws bonus balls, rounds money, shows a shot's pop-up
// text and answers the rule queries that all five games share. Each player's skill-zone counters live in
// the player record (GamePlayer::skillZone).
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"
#include "game/GamePlayer.h"

class GameModeSkillZone : public GameModeBase {
public:
    static constexpr int32_t kMaxCups = 40;
    // The interface type every skill-zone game answers with itself: the cup list.
    static constexpr GM_ModeType_t kCupListInterface = 666;
    // The material code callers pass to the pop-up for a target that has just been closed.
    static constexpr int32_t kTargetClosedMaterial = 200;
    // Ring colours of GetBullsEyeColor.
    enum : int32_t {
        kBullsEye = 0,
        kRedRing = 1,
        kBlueRing = 2,
        kBlackRing = 3,
        kWhiteRing = 4,
        kNoRing = 5
    };
    static constexpr int32_t kWaterMaterial = 47;
    static constexpr int32_t kSandMaterial = 35;
    static constexpr int32_t kGreenMaterial = 16;
    static constexpr int32_t kNobody = 4;

    // ---- virtual operations added after GameModeBase's, in slot order ----
    virtual void Timed() {}
    virtual void ShotClockOut() {}
    virtual int32_t GetShotEarned(PlayerNumber_t) { return m_ShotEarned; }
    virtual int32_t GetTimeEarned(PlayerNumber_t) { return 0; }
    virtual int32_t GetDriveMultiplier(PlayerNumber_t) { return 0; }
    virtual int32_t GetExtraBallsEarned(PlayerNumber_t) { return 0; }
    virtual void ClearPerHoleData();
    virtual void ClearPerShotData();
    virtual int32_t GetHitAllTargetsBonus() { return 3000; }
    virtual bool FirstShot(PlayerNumber_t player);

    // ---- GameModeBase operations every skill game shares ----
    int32_t GetScoreDisplayMode(uint8_t flag) override { return flag ? 0 : 11; }
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    bool GameFinished(uint8_t) override { return true; }
    bool IsArcadeMode() override { return true; }
    bool IsSkillZone() override { return true; }
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    // Sorts the cups nearest-first from player 0's tee, then clears the per-hole data.
    void LoadHole() override;
    // An out-of-bounds ball is scored like any other.
    bool BallOOB(PlayerNumber_t player) override;
    void SwingUpdateGUI(PlayerNumber_t) override {}
    void Update() override {}

    // ---- non-virtual operations ----
    // The actor target (1-4) of an actor id on the current hole; 0 for any other actor or hole.
    int32_t GetKorvoTargetFromActorID(int32_t actor) const;
    // Draws the shot's bonus-ball multiplier on random stream 0 (not on the player's first shot).
    void SetupBonusBall(PlayerNumber_t player);
    // The number of cups the player has hit at least once.
    int32_t CountGreensHit(PlayerNumber_t player) const;
    static int32_t GetBullsEyeColor(int32_t material);
    static int32_t GetSurfaceIDScore(int32_t material);
    void SetSkillZoneUIText(int32_t material, int32_t amount);
    void SetSkillZoneUITextAndMessage(int32_t material, int32_t amount, const char* message);
    int32_t GetCupCount() const { return m_CupCount; }

    // Money rounding: below 25 to the nearest 5, otherwise to the nearest 25 (halves up).
    static int32_t RoundMoney(int32_t value);
    // The green modifier of a cup on the current hole; 1.0 for a cup beyond its hole's table, a hole
    // outside 0-2, or no cup (-1).
    float GreenModifier(int32_t cup) const;
    // A non-negative amount times the cup's green modifier in single precision, truncated, then rounded;
    // a negative amount unchanged.
    int32_t ModifiedMoney(int32_t amount, int32_t cup) const;
    // The cup nearest to a point in space (the first of equals), or -1 when the hole has no cups.
    int32_t NearestCup(const float* point) const;
    // The pop-up: the text into the movie's pop-up field, then the fade-in.
    static void ShowPopUp(const char* text);
    // The money texts of the current language.
    static void MoneyText(char* out, int32_t size, int32_t amount);
    static void NegativeMoneyText(char* out, int32_t size, int32_t amount);

    // Where ShowPopUp sends its text (tests swap it); by default the movie's pop-up.
    using PopUpSink = void (*)(const char* text);
    static PopUpSink ms_PopUpSink;

    // The members, in order.
    int32_t m_ShotEarned = 0;
    int32_t m_ShotExtraBalls = 0;
    int32_t m_DriveMultiplier = 0;
    int32_t m_CupCount = 0;
    float m_Cups[kMaxCups][4] = {};

    static const float m_greenModifiers1[14];
    static const float m_greenModifiers2[15];
    static const float m_greenModifiers3[15];

protected:
    // The player's skill-zone fields (players outside 0-3 are refused by the callers).
    static GamePlayerSkillZone& SZ(PlayerNumber_t player) { return GetGamePlayer(player)->skillZone; }
    static bool ValidPlayer(PlayerNumber_t player) { return player >= 0 && player < 4; }
    int32_t CurrentHole() const { return m_gameData ? m_gameData->currentHole : -1; }
    // The current round-hole index, or -1 outside 0-17.
    int32_t RoundHole() const;
    // The material under the player's ball.
    static int32_t BallMaterial(PlayerNumber_t player);
    // The ground-plane distance from the ball's launch point to its position.
    static float ShotDistance(PlayerNumber_t player);
    // The distance from which a shot off the player's tee counts as a long drive; 0 when the tee index
    // is outside 0-3 (no drive is long then).
    static float DriveThreshold(PlayerNumber_t player);
    bool IsRingShot(PlayerNumber_t player) const;
    bool IsLongDrive(PlayerNumber_t player) const;
    // Points the player at a cup: the target index, the terrain's pin and the hidden flag. A hole
    // without cups, or a cup outside the list, changes nothing.
    void PointAtCup(PlayerNumber_t player, int32_t cup);
    // Reduces the player's target index modulo the cup count and points at it (nothing without cups).
    void PointAtCurrentTarget(PlayerNumber_t player);
    // The start of a turn towards the target: the brain at the pin, the golfer turned to the target,
    // the body animation reset and set to 6, and the HUD told.
    static void TurnGolferToTarget(PlayerNumber_t player);
    // Makes the honours the current golfer and sets every player of the game to PreShot (the current
    // one) or Wait; the current golfer, or 4.
    PlayerNumber_t SetGolferStates();
    // The ball back at rest on the player's tee.
    static void BallBackOnTee(PlayerNumber_t player);
    // True when some player of the game has a stroke on the current round hole.
    bool AnyStrokeOnHole() const;
    // The players after the current golfer in turn, at most four steps: the first that is not `skip` and
    // passes `eligible`; 4 when none.
    template <typename Eligible>
    PlayerNumber_t NextEligible(PlayerNumber_t skip, Eligible eligible) const {
        const int32_t n = PlayersOfGame();
        if (n <= 0) return kNobody;
        PlayerNumber_t p = m_gameData->currentGolfer;
        for (int32_t step = 0; step < 4; ++step) {
            p = (p + 1) % n;
            if (p < 0) p += n;
            if (p != skip && eligible(p)) return p;
        }
        return kNobody;
    }
    // The number of players of the game, within 0-4.
    static int32_t PlayersOfGame();
    // The bull's-eye or ring hooks and the particle effects of a scoring ring.
    void RingEffects(PlayerNumber_t player, int32_t colour, bool countBullsEye);
    // The all-targets bonus paid at once (through the earnings modifiers or not): payment, award count,
    // money and the shown flag; the amount paid.
    int32_t PayAllTargetsBonus(PlayerNumber_t player, bool withModifiers = true);
    // Pays an amount with the loss limit and the zero floor of the hole's money; false when a loss found
    // nothing left to lose (nothing is shown then).
    bool PayShot(PlayerNumber_t player, int32_t amount);
    // The skill-zone rule flags and IGameData settings every game's Init writes.
    void InitSkillZone(int32_t golfers, bool clearSpecials);
    // The shot-clock option forced on for the hole; the player's saved value kept when a restart runs.
    void ForceShotClockOn();
    void RestoreShotClock();
    static bool HasBallsLeft(PlayerNumber_t player) { return SZ(player).m_SZShotCount > 0; }
    // The actor target's raise of the multiplier, its sound and its particles: the target and timed games.
    void ActorTargetHit(PlayerNumber_t player, int32_t actor);
    // The next (step 1) or previous cup; false without cups: the target, capture and letters games.
    bool StepTarget(PlayerNumber_t player, int32_t step);
    // Appends a material to the shot's ring list.
    static void AppendShotRing(PlayerNumber_t player, int32_t material);
    // True while the hole's per-hole data is being cleared by a restart: the saved shot-clock option is
    // kept then (the game itself may have forced the option on).
    bool m_keepSavedShotClock = false;
};

namespace modes {
// The current mode's skill-zone interface (its answer for type 666), or null.
GameModeSkillZone* CurrentSkillZone();
}  // namespace modes

namespace skillzone {
// A text written within `size` bytes: longer texts are cut (pop-up and HUD texts have fixed sizes).
void Text(char* out, int32_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The turn's shot record: the ball's current position becomes its previous one.
void CopyShotPoint(PlayerNumber_t player);
// The end of a turn whose shot clock ran out: the current golfer's ball is simulated as it lies, the
// golfer idle HUD hidden and the ticking stopped.
void ShotClockRunOut(PlayerNumber_t current);
}  // namespace skillzone

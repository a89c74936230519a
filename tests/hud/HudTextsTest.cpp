// The golfer texts (shot ordinals, the letters game's word, the line-up line and its fallback), the
// shot-details screen (condition words, weather picture), the development icon and the caddie line, and
// the distance read-outs in the sample disc's English texts.
#include <cmath>

#include "core/Locale.h"
#include "course/Weather.h"
#include "modes/ElimLineupManager.h"
#include "modes/GameModeElimination.h"
#include "modes/GameModeSkillZoneHorse.h"
#include "shot/Wind.h"
#include "tests/hud/HudFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/ui/StringTables.h"

namespace {

// Puts player 0 on the first hole with no strokes, no wind, yards as the unit and no string table,
// so a test changes only what it is about. Without a call to Language the texts come back as their
// keys, which lets many checks name a key instead of a translation. A test reads results either as
// the two lines GetGolferShotInfoText fills, through Lines, or as what the movie was given,
// through Value.
class Texts : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The language and the options are kept before anything below changes them; TearDown puts
        // both back.
        savedLanguage_ = currentLanguage;
        savedOptions_ = gg.options;
        Locale_Reset();
        for (int i = 0; i < 10; ++i) GLOBALS_SetVisualAidVal(i, 0);
        gg.options.metric = 0;
        Wind_SetPhysicsWind(0.0f, 0);
        GameMgr()->GetGameData()->currentHoleIndex = 0;
        G().shot.shotType = 1;
        G().shot.ball.motionState = 1;
        G().shot.ball.lie = 1;
        G().shot.ball.currentMaterial = 0;
        for (int h = 0; h < 18; ++h) G().hole.strokes[h] = 0;
    }
    // Some tests install a mode object that is local to the test body. It is gone by now, so the
    // game must drop it before anything asks the mode again.
    void TearDown() override {
        for (int32_t& set : gUIHud.mGolferInfoSet) set = UIHud::kGolferNameAndScore;
        GameMgr()->SetGameModeForTest(nullptr);
        Wind_SetPhysicsWind(0.0f, 0);
        WE_gWeatherMgr.uiFlags = 0;
        gg.options = savedOptions_;
        Locale_Reset();
        currentLanguage = savedLanguage_;
        HudTest::TearDown();
    }
    // Installing a language releases the others' tables, so each switch keeps all four again.
    static void Language(int language) {
        uitest::KeepSampleStrings();
        uitest::UseLanguage(language);
    }
    static GamePlayer& G() { return *GamePlayerMgr()->GetPlayer(0); }
    // One size is passed for both buffers, so they must be equally long. The pair holds copies,
    // which stay good after the buffers are gone.
    static std::pair<std::string, std::string> Lines(UIHud::GolferInfoSetType type) {
        char a[128], b[128];
        gUIHud.GetGolferShotInfoText(type, a, b, sizeof a);
        return {a, b};
    }
    // A path that was never written reads as a plain empty string, while a text set to nothing
    // reads as a pair of quotes, so the two can be told apart.
    std::string Value(const std::string& path) { return movie.values[path]; }

    int32_t savedLanguage_ = 0;
    GAME_OPTIONS_t savedOptions_{};
};

TEST_F(Texts, ShotOrdinalsInEnglishAndTheShotWordElsewhere) {
    Language(0);
    const struct {
        int32_t shot;
        const char* text;
    } cases[] = {{1, "1ST SHOT"},   {2, "2ND SHOT"},   {3, "3RD SHOT"},   {4, "4TH SHOT"},   {11, "11TH SHOT"},
                 {12, "12TH SHOT"}, {13, "13TH SHOT"}, {21, "21ST SHOT"}, {22, "22ND SHOT"}, {23, "23RD SHOT"},
                 {111, "111TH SHOT"}, {112, "112TH SHOT"}};
    for (const auto& c : cases) {
        // The shot number is one more than the strokes taken: 0 strokes give "1ST SHOT" and 110
        // give "111TH SHOT". Numbers ending in 11, 12 or 13 take TH, whereas 21, 22 and 23 go by
        // their last digit.
        G().hole.strokes[0] = c.shot - 1;
        EXPECT_EQ(Lines(UIHud::kShotNumberAndDistance).first, c.text) << c.shot;
    }
    Language(1);
    // Eleven strokes make this shot 12, written here with the word for a shot and a plain number.
    G().hole.strokes[0] = 11;
    EXPECT_EQ(Lines(UIHud::kShotNumberAndDistance).first, "Coup 12");
}

TEST_F(Texts, TheCourseTabShowsThePlayersChosenLines) {
    Language(0);
    // The second argument is the player, and player 0 is the current golfer, so the tab changes at
    // once.
    gUIHud.SetDefaultShotSetupDisplay(UIHud::kHoleAndPar, 0);
    EXPECT_EQ(gUIHud.mGolferInfoSet[0], UIHud::kHoleAndPar);
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.tabs.courseTab.txtShot"), "\"Hole 1\"");
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.tabs.courseTab.txtBallsLeft"), "\" \"") << "one space outside target games";
    EXPECT_EQ(gUIHud.mTabManager.mConfidenceTabsShown, 0) << "no confidence tabs for a professional";
    EXPECT_EQ(gUIHud.mTabManager.mShotSetupTab.mItemCount, 3) << "the normal shot-setup items";
    // Changing the strokes alone does not redraw the tab; the call after it does, and two strokes
    // taken make this the third shot.
    G().hole.strokes[0] = 2;
    gUIHud.SetDefaultShotSetupDisplay(UIHud::kShotNumberAndDistance, 0);
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.tabs.courseTab.txtShot"), "\"3RD SHOT\"");
    // Another player's choice leaves the current golfer's lines alone.
    gUIHud.SetDefaultShotSetupDisplay(UIHud::kHoleAndPar, 1);
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.tabs.courseTab.txtShot"), "\"3RD SHOT\"");
    // In the attract demo the fly-by button stays hidden.
    gg.demo = 1;
    gUIHud.UpdateGolferInfo();
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.flyByButton._visible"), "0");
}

TEST_F(Texts, TheLettersGameSpellsTheLettersEarned) {
    GameModeSkillZoneHorse horse;
    GameMgr()->SetGameModeForTest(&horse);
    // The word has five places: earned letters fill it from the left and dashes hold the rest, so
    // 2 gives "KO---". Counts outside 0 to 5 are held to the nearest end: 7 spells the whole word
    // and -1 none of it.
    const struct {
        int32_t letters;
        const char* word;
    } cases[] = {{0, "-----"}, {2, "KO---"}, {5, "KORVO"}, {7, "KORVO"}, {-1, "-----"}};
    for (const auto& c : cases) {
        G().skillZone.m_SZLetters = c.letters;
        EXPECT_EQ(Lines(UIHud::kGolferNameAndScore).second, c.word) << c.letters;
    }
}

TEST_F(Texts, TheLineupLineFallsBackToItsOwnTemplateWithoutATranslation) {
    GameModeElimination elimination;
    GameMgr()->SetGameModeForTest(&elimination);
    ElimLineupManager* lineups = ElimLineupManager::GetSingletonPtr();
    ASSERT_NE(lineups, nullptr);
    lineups->ResetLineup();
    // A line-up of three whose first golfer went out on a hole while the other two are still in,
    // so the golfer now playing is the second of three.
    lineups->m_Lineup[0][0].golfer = 3;
    lineups->m_Lineup[0][0].knockedOutHole = 2;
    lineups->m_Lineup[0][1].golfer = 5;
    lineups->m_Lineup[0][1].knockedOutHole = ElimLineupManager::kStillIn;
    lineups->m_Lineup[0][2].golfer = 7;
    lineups->m_Lineup[0][2].knockedOutHole = ElimLineupManager::kStillIn;
    // No string table: the look-up answers the key itself.
    auto lines = Lines(UIHud::kExtraTeamText);
    EXPECT_EQ(lines.first, "UI_Team");
    // The bare key would be no use as a template for two numbers, so a built-in one is used; with
    // the table loaded the line becomes "Golfer 2 of 3".
    EXPECT_EQ(lines.second, "2 of 3");
    Language(0);
    lines = Lines(UIHud::kExtraTeamText);
    EXPECT_EQ(lines.first, "Team 1");
    EXPECT_EQ(lines.second, "Golfer 2 of 3");
    // Outside elimination games there is no team text.
    GameMgr()->SetGameModeForTest(nullptr);
    lines = Lines(UIHud::kExtraTeamText);
    EXPECT_EQ(lines.first, "");
    EXPECT_EQ(lines.second, "");
    // The line-up manager is shared and outlives the test, so its entries are cleared again.
    lineups->ResetLineup();
}

TEST_F(Texts, TheDevelopmentIconTakesOneDigitOfItsKind) {
    UIHud::ShowDevAward(3, 250);
    UIHud::ShowDevAward(12, 1);
    EXPECT_TRUE(Wrote("ShowDevIcon iHud 3 250"));
    EXPECT_TRUE(Wrote("ShowDevIcon iHud 1 1")) << "a 2-byte buffer holds one digit";
    // The call also makes the caddie clip visible, and with no string table loaded the tip is the
    // key itself.
    UIHud::SetSkillZoneHorseInformation("UI_FreeShot");
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.caddyClip._visible"), "1");
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.caddyClip.tip"), "\"UI_FreeShot\"");
}

TEST_F(Texts, ShotDetailsConditionWordsHaveNoWordOutsideTheirFour) {
    // The three values of a row stand for the fairway speed, the green speed and the green's
    // firmness, followed by the word expected for each. The fairway and the green share their
    // first three words but differ in the fourth, UI_SpdVFst against UI_SpdLFst.
    const struct {
        float fairway, green, firmness;
        const char *f, *g, *h;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, "UI_SpdSlw", "UI_SpdSlw", "UI_Sfts"},
        {0.33f, 0.66f, 0.66f, "UI_SpdAvg", "UI_SpdFst", "UI_Hards"},
        {1.0f, 1.0f, 1.0f, "UI_SpdVFst", "UI_SpdLFst", "UI_VHards"},  // 1.0 is index 3
        {1.5f, 2.0f, 1.4f, "", "", ""},                                // above the four words
        {-0.5f, -1.0f, -0.5f, "", "", ""},
    };
    for (const auto& c : cases) {
        gg.options.fairwaySpeed = c.fairway;
        gg.options.greenSpeed = c.green;
        gg.options.greenHardness = c.firmness;
        // A new capture for each row keeps a message from an earlier row out of this one's check.
        DiagCapture diag;
        gUIHud.UpdateShotDetails();
        EXPECT_EQ(Value("iShotInfo.shotClip.txtFSpeed"), std::string("\"") + c.f + "\"") << c.fairway;
        EXPECT_EQ(Value("iShotInfo.shotClip.txtGSpeed"), std::string("\"") + c.g + "\"") << c.green;
        EXPECT_EQ(Value("iShotInfo.shotClip.txtGHard"), std::string("\"") + c.h + "\"") << c.firmness;
        // The fairway word can stand for the whole row, because in this table a row has either all
        // three words or none.
        EXPECT_EQ(diag.contains("has no word"), c.f[0] == 0) << c.fairway;
    }
}

TEST_F(Texts, ShotDetailsWeatherPictureAndWind) {
    const char* weather = "gotoAndPlay iShotInfo.shotClip.weather ";
    // A wind of 10 is below the limit of 15, so the plain picture l0 is expected; 16 is above it
    // and gives l3.
    Wind_SetPhysicsWind(10.0f, 0);
    gUIHud.UpdateShotDetails();
    EXPECT_TRUE(Wrote(std::string(weather) + "l0"));
    EXPECT_EQ(Value("iShotInfo.shotClip.txtWind"), "\"UI_WindSpeedStd\"");
    Wind_SetPhysicsWind(16.0f, 0);
    // The recorded lines are cleared before each new picture, so that one written earlier cannot
    // satisfy the next check.
    movie.lines.clear();
    gUIHud.UpdateShotDetails();
    EXPECT_TRUE(Wrote(std::string(weather) + "l3")) << "windier than 15";
    // The wind is still 16 here, which on its own would give l3, so l2 shows that the flag is
    // looked at first.
    WE_gWeatherMgr.uiFlags = 2;
    movie.lines.clear();
    gUIHud.UpdateShotDetails();
    EXPECT_TRUE(Wrote(std::string(weather) + "l2")) << "the weather flag wins";
    // This setting of the visual aid takes the wind away from the player: the text is written
    // empty and the arrow is hidden, though the wind still blows.
    GLOBALS_SetVisualAidVal(3, 2);
    gUIHud.UpdateShotDetails();
    EXPECT_EQ(Value("iShotInfo.shotClip.txtWind"), "\"\"");
    EXPECT_EQ(Value("iShotInfo.shotClip.windarrowparent._visible"), "0");
}

TEST_F(Texts, DistanceReadOutsUseTheUnitsOfTheLanguage) {
    Language(0);
    Wind_SetPhysicsWind(1.0f, 0);
    gUIHud.UpdateWindInfo();
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.windInfoClip.txtSpeed"), "\"Calm\"") << "1.0 mph is calm";
    // Wind speeds lose their fraction, so 12.7 reads 12. Distances are rounded to the nearest
    // whole instead: 151.6 reads 152 and 250.4 reads 250.
    Wind_SetPhysicsWind(12.7f, 0);
    gUIHud.UpdateWindInfo();
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.windInfoClip.txtSpeed"), "\"12 mph\"");
    gUIHud.UpdateTargetData(151.6f, 0.0f, 0.0f, 80.0f, 0);
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.targetInfoClip.txtDist"), "\"152 yards\"");
    gUIHud.RenderPostSwingFeedbackUI(250.4f);
    EXPECT_EQ(Value("iHud.swingAnalyzer.shotDistance"), "\"250 yards\"");
    // The option changes the unit of the same distance: 151.6 yards are 138.6 metres, shown as
    // 139.
    gg.options.metric = 1;
    gUIHud.UpdateTargetData(151.6f, 0.0f, 0.0f, 80.0f, 0);
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.targetInfoClip.txtDist"), "\"139 metres\"");
    Language(1);
    // The wind is still 12.7 mph, which is 20.4 km/h and is cut to 20. In language 2 the same wind
    // is 5.7 m/s, cut to 5.
    gUIHud.UpdateWindInfo();
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.windInfoClip.txtSpeed"), "\"20 km/h\"");
    Language(2);
    gUIHud.UpdateWindInfo();
    EXPECT_EQ(Value("iHud.fullScreenLayerClip.windInfoClip.txtSpeed"), "\"5 m/s\"");
}

// Every caddie tip the game can show (the tips' texts, the special-rules and one-time texts, and the shot
// details' random 38) has its text in each of the four languages: the popup never shows a bare key.
TEST_F(Texts, EveryCaddieTipHasItsTextInEachLanguage) {
    // The first 38 numbers run without a gap; the later ones are listed singly because their range
    // has gaps.
    std::vector<int32_t> numbers;
    for (int32_t n = 0; n < 38; ++n) numbers.push_back(n);
    for (int32_t n : {43, 44, 45, 46, 48, 49, 50, 52, 58, 59, 60, 61, 62, 63, 68, 69, 71, 72})
        numbers.push_back(n);
    for (int language = 0; language < 4; ++language) {
        Language(language);
        for (int32_t n : numbers) {
            int32_t mode = 1, number = n;
            Hint(234, &mode, &number);
            char key[32];
            // The hint counts from 0 and the keys from 1, in three digits, so number 0 has the key
            // PopUp_Hint_001.
            std::snprintf(key, sizeof key, "PopUp_Hint_%03d", static_cast<int>(n + 1));
            const std::string message = gUIPopup.mMessage.c_str();
            EXPECT_FALSE(message.empty()) << language << " " << key;
            // A look-up without a text answers the key, so a message equal to its key means that
            // the text is missing in this language.
            EXPECT_NE(message, key) << language;
        }
    }
}

// The numbered text families the HUD's messages, strips and screens look up by number: each has its text
// in every language from its first number to its last (a number replaces the key's trailing digits
// without leading zeros, so a family's keys carry none).
TEST_F(Texts, EveryNumberedTextFamilyHasItsTextsInEachLanguage) {
    // Both ends of the range belong to the family, so a family from 0 to 0 has one text to check.
    // The digits at the end of the base are only a place for the number.
    struct Family {
        const char* base;
        int32_t first, last;
    };
    const Family families[] = {
        {"UI_TrophyBall_000", 0, 22},          {"UI_TrackingKorvoBall_000", 0, 15},
        {"UI_SeasonBall_name_000", 0, 77},     {"UI_KC_TROPHY_0", 0, 13},
        {"UI_RealTimeEventType_000", 0, 9},    {"UI_endg_UnlockedGolferStrings_000", 0, 68},
        {"UI_ChallengeName_000", 0, 3},        {"UI_Spud_Title_000", 0, 13},
        {"UI_tx_type_000", 0, 30},             {"UI_Skillz18_MidShot_000", 0, 2},
        {"UI_OrdinalNumber_000", 1, 3},        {"UI_endg_TrophyStrings_000", 0, 0},
        {"UI_endg_RecordStrings_000", 0, 0},   {"UI_endg_MoneyStrings_000", 0, 0},
    };
    for (int language = 0; language < 4; ++language) {
        Language(language);
        for (const Family& f : families) {
            for (int32_t n = f.first; n <= f.last; ++n) {
                // Kept as a std::string so that the comparison with the key below is by content
                // and not by address.
                const std::string text = Locale_GetStringIndexed(f.base, n);
                // Builds the key the look-up should have used: everything up to the last character
                // that is not a digit, then the number. UI_KC_TROPHY_0 with 13 gives
                // UI_KC_TROPHY_13, and UI_tx_type_000 with 5 gives UI_tx_type_5.
                const std::string key = std::string(f.base).substr(0, std::string(f.base).find_last_not_of("0123456789") + 1) +
                                        std::to_string(n);
                EXPECT_NE(text, key) << language << " " << key;
                EXPECT_FALSE(text.empty()) << language << " " << key;
            }
        }
    }
}

}  // namespace

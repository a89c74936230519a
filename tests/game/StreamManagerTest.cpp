// The stream managers: the file lists of each phase, the front-end character and hole file names, the
// registration orders per phase, and the refusals (a 17th file, a refused opening, a missing manager).
#include <regex>

#include "core/Locale.h"
#include "core/UStream.h"
#include "game/GameState.h"
#include "game/StreamManager.h"
#include "tests/game/GameFixture.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

using Names = std::vector<std::string>;

// Gives each test freshly built stream managers and two ways to look at them: Files reads a
// manager's file list, and Clients reduces the fixture's log to short module names, so that an
// order of registration can be compared with a plain list.
class Streams : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Drops managers that may be left from earlier code, so that InitOnce below builds its
        // lists anew.
        StreamManager::CloseOnce();
        // Has to come before InitOnce, which puts the language's file name into the front-end list
        // at that moment.
        Locale_SetLanguage(LOCALE_LANGUAGE_0);
        StreamManager::InitOnce();
    }
    void TearDown() override {
        StreamManager::CloseOnce();
        GameTest::TearDown();
    }
    static Names Files(int32_t type) {
        Names out;
        const StreamFileListS& l = StreamManager::GetManager(type)->mFileList;
        // Copies the names into strings, so a result stays valid when the list is cleared or
        // rebuilt later.
        for (int32_t i = 0; i < l.count; ++i) out.emplace_back(l.names[i]);
        return out;
    }
    // The recorded steps as the clients' module names: "TG" for TG_vRegisterStreamClients(), "CHTI" for
    // a single chunk registered or unregistered by id.
    Names Clients() const {
        // Group 1 is the optional Un and group 2 the four-character id, which may end in a space,
        // as in "CLB ". The raw string needs its re delimiter because the pattern itself contains
        // a parenthesis followed by a quote.
        static const std::regex chunk(R"re(^(Un)?[Rr]egisterChunk\("(....)".*)re");
        // Removes the verb along with the joint before it, be it _v, _ or ::, so
        // TG_vRegisterStreamClients becomes TG. Registering and unregistering then give the same
        // name, and a test tells them apart by the call it made.
        static const std::regex suffix(R"re((_v|_|::)?(Un[Rr]egister|Register)StreamClients)re");
        // Start-up registrations keep a mark, since Locale and Locale_Startup both occur in one
        // list and must stay distinct.
        static const std::regex startup(R"re(_v(Un[Rr]egister|Register)StreamStartup)re");
        Names out;
        for (const auto& s : log.steps) {
            std::smatch m;
            // regex_match has to cover the whole step, hence the trailing .* in the pattern for
            // the remaining arguments.
            if (std::regex_match(s, m, chunk)) {
                out.push_back(m[2]);
                continue;
            }
            // Cuts the argument list off first; a name that neither pattern fits is kept as it is.
            std::string name = s.substr(0, s.find('('));
            name = std::regex_replace(name, startup, "_Startup");
            name = std::regex_replace(name, suffix, "");
            out.push_back(name);
        }
        return out;
    }
};

TEST_F(Streams, InitOnceFillsTheFrontEndGlobalsAndStartUpLists) {
    EXPECT_EQ(Files(STREAMFILE_FRONTEND),
              (Names{Locale_GetFrontendStreamName(), "data/StmFiles/GlbAnmFE.gcb", "data/StmFiles/FEChar.gcb"}));
    EXPECT_EQ(Files(STREAMFILE_GLOBALS), (Names{"data/StmFiles/LoadOnce.gcb"}));
    EXPECT_EQ(Files(STREAMFILE_STARTUP), (Names{"data/StmFiles/LoadOnce.gcb", "data/StmFiles/startup.gcb"}));
    // This list stays empty until SetupFileStream fills it for the phase.
    EXPECT_EQ(Files(STREAMFILE_INGAME), Names{});
    for (int32_t t = 0; t < STREAMFILE_NUM_TYPES; ++t) EXPECT_NE(StreamManager::GetManager(t), nullptr) << t;
}

TEST_F(Streams, AnUnsettledLanguageLeavesTheLanguageFileOut) {
    // SetUp has already built the lists with language 0, so they must be closed before InitOnce
    // can show the effect of the unsettled language.
    StreamManager::CloseOnce();
    Locale_SetLanguage(LOCALE_LANGUAGE_OS);
    StreamManager::InitOnce();
    EXPECT_EQ(Files(STREAMFILE_FRONTEND), (Names{"data/StmFiles/GlbAnmFE.gcb", "data/StmFiles/FEChar.gcb"}));
    Locale_SetLanguage(LOCALE_LANGUAGE_0);
}

// Setting up the in-game phase twice still leaves one name, because its list is cleared first. The
// front-end list is not: its three names from InitOnce become four, with the language file added
// again at the end.
TEST_F(Streams, PhaseSetUpsRebuildTheirListsAndTheFrontEndsAppends) {
    StreamManager::SetupFileStream(STREAMFILE_INGAME);
    StreamManager::SetupFileStream(STREAMFILE_INGAME);
    EXPECT_EQ(Files(STREAMFILE_INGAME), (Names{Locale_GetIngameStreamName()}));
    StreamManager::SetupFileStream(STREAMFILE_CRAC);
    EXPECT_EQ(Files(STREAMFILE_CRAC), (Names{Locale_GetCRACStreamName()}));
    StreamManager::SetupFileStream(STREAMFILE_FRONTEND);
    EXPECT_EQ(Files(STREAMFILE_FRONTEND).size(), 4u);
    EXPECT_EQ(Files(STREAMFILE_FRONTEND).back(), Locale_GetFrontendStreamName());
}

TEST_F(Streams, FrontEndCharacterFilesByModel) {
    // The file number is not the model number plus a constant: 0 gives 24, 5 gives 06 and 41 gives
    // 42. It is written with two digits.
    for (auto [model, number] : std::vector<std::pair<int32_t, std::string>>{{0, "24"}, {5, "06"}, {41, "42"}}) {
        StreamManagerFEChar::mModelID = model;
        StreamManager::SetupFileStream(STREAMFILE_FECHAR);
        EXPECT_EQ(Files(STREAMFILE_FECHAR), (Names{"data/Char/FEChrSal/" + number + "salfe.gcb",
                                                   "data/Char/FEChars/" + number + "charfe.gcb"}));
        const StreamFileListS& l = StreamManager::GetManager(STREAMFILE_FECHAR)->mFileList;
        // The callbacks run parallel to the names: the first file, from FEChrSal, has no start
        // callback, while the second, from FEChars, has one.
        EXPECT_EQ(l.startCallbacks[0], nullptr);
        EXPECT_NE(l.startCallbacks[1], nullptr);
    }
    // The model id is static and would otherwise carry over into later tests.
    StreamManagerFEChar::mModelID = 0;
}

TEST_F(Streams, HoleFileNameOfTheCourseAndHole) {
    char name[128];
    std::vector<uint8_t> cour, cous;
    // Builds a table with a single course, so index 0 below can only mean KVAB.
    course::BuildCourseTable({Course("KVAB", "Korvo Abbey")}, &cour, &cous);
    CourseTable::LoadCOURFromStream(MakeChunk(FourCC("COUR"), cour));
    CourseTable::LoadCOUSFromStream(MakeChunk(FourCC("COUS"), cous));
    SetModeType(0);
    IGameData* game = GameMgr()->GetGameData();
    game->SetCurrentCourse(0);
    game->SetCurrentHole(0);
    GetHoleFileName(name, sizeof name);
    // Holes count from 0 in the game data but from 1 in the path, with two digits: hole 0 gives
    // HOLE_01 and hole 17 gives HOLE_18.
    EXPECT_STREQ(name, "data/_KVAB/HOLE_01/hole.hog");
    game->SetCurrentHole(17);
    GetHoleFileName(name, sizeof name);
    EXPECT_STREQ(name, "data/_KVAB/HOLE_18/hole.hog");
    // A size of 12 leaves room for 11 characters and the terminator, so the name is cut right
    // after "data/_KVAB/".
    GetHoleFileName(name, 12);
    EXPECT_STREQ(name, "data/_KVAB/");
    CourseTable::Reset();
}

TEST_F(Streams, ListsHoldSixteenFilesAndLongNamesAreCut) {
    DiagCapture diag;
    StreamManager::ClearStreamFileNames(STREAMFILE_HOLE);
    // The same name is accepted sixteen times: the list does not look for duplicates, only for
    // room.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(StreamManager::AddStreamFileName(STREAMFILE_HOLE, "f", nullptr, nullptr));
    EXPECT_FALSE(StreamManager::AddStreamFileName(STREAMFILE_HOLE, "seventeenth", nullptr, nullptr));
    EXPECT_TRUE(diag.contains("seventeenth"));
    EXPECT_EQ(StreamManager::GetManager(STREAMFILE_HOLE)->mFileList.count, 16);

    StreamManager::ClearStreamFileNames(STREAMFILE_HOLE);
    const std::string longName(200, 'x');
    EXPECT_TRUE(StreamManager::AddStreamFileName(STREAMFILE_HOLE, longName.c_str(), nullptr, nullptr));
    // A name that is too long still counts as added; its first 127 characters are kept.
    EXPECT_EQ(Files(STREAMFILE_HOLE).at(0), std::string(127, 'x'));
}

TEST_F(Streams, AMissingManagerOrTypeDoesNothing) {
    DiagCapture diag;
    // Kept so that the real manager can go back into its slot before TearDown closes the managers.
    StreamManagerBase* hole = StreamManager::mStreamManagers[STREAMFILE_HOLE];
    StreamManager::mStreamManagers[STREAMFILE_HOLE] = nullptr;
    StreamManager::RegisterStreamClients(STREAMFILE_HOLE);
    StreamManager::StreamFiles(STREAMFILE_HOLE);
    EXPECT_FALSE(StreamManager::AddStreamFileName(STREAMFILE_HOLE, "x", nullptr, nullptr));
    // Opening reports the missing manager as -1, a negative value like the handle of a refused
    // opening.
    EXPECT_EQ(StreamManager::OpenStreamFiles(STREAMFILE_HOLE), -1);
    StreamManager::mStreamManagers[STREAMFILE_HOLE] = hole;
    EXPECT_TRUE(log.steps.empty());
    // 8 and -1 lie just outside the valid types on either side, and must be turned away before
    // they are used as an index.
    StreamManager::StreamFiles(8);
    StreamManager::StreamFiles(-1);
    EXPECT_TRUE(diag.contains("type 8"));
}

// The reserved type has a manager like the others, but the whole cycle of registering, setting up,
// streaming and unregistering leaves no step and no file name behind.
TEST_F(Streams, TheReservedTypeDoesNothing) {
    StreamManager::RegisterStreamClients(STREAMFILE_RESERVED);
    StreamManager::SetupFileStream(STREAMFILE_RESERVED);
    StreamManager::StreamFiles(STREAMFILE_RESERVED);
    StreamManager::UnregisterStreamClients(STREAMFILE_RESERVED);
    EXPECT_TRUE(log.steps.empty());
    EXPECT_EQ(Files(STREAMFILE_RESERVED), Names{});
}

TEST_F(Streams, ARefusedOpeningIsReportedAndStreamsNothing) {
    Stream_InitModule();
    // Two lists open already: the loader refuses a third.
    ASSERT_GE(Stream_OpenStreamFile("data/a.gcb"), 0);
    ASSERT_GE(Stream_OpenStreamFile("data/b.gcb"), 0);
    DiagCapture diag;
    for (int32_t type : {STREAMFILE_GLOBALS, STREAMFILE_INGAME, STREAMFILE_FRONTEND, STREAMFILE_HOLE}) {
        // The log is emptied for each type, so a loading-screen step can be blamed on the right
        // one.
        log.steps.clear();
        StreamManager::StreamFiles(type);
        EXPECT_LT(StreamManager::GetManager(type)->mHandle, 0) << type;
        EXPECT_FALSE(log.Has("UILoadingScreenProcessFrame()")) << type;
        // The front end is exempt from this check: for that type a ProcessFrame step under this
        // name may be logged even though the opening was refused.
        EXPECT_FALSE(log.Has("UILoadingScreen_ProcessFrame()") && type != STREAMFILE_FRONTEND) << type;
    }
    EXPECT_TRUE(diag.contains("refused"));
    // The two lists opened above are still open here, so the module is closed to keep them out of
    // later tests.
    Stream_CloseModule();
}

struct OrderCase {
    int32_t type;
    int32_t mode;
    // Chooses between RegisterStreamClients and UnregisterStreamClients; the names in clients do
    // not show which one ran.
    bool registering;
    Names clients;
};

class Orders : public Streams, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(Orders, ClientsRunInThePhasesOrder) {
    const OrderCase& c = GetParam();
    // Set before the call because the hole manager's clients depend on the mode: type 7 includes
    // EnvironmentEffectManager in mode 5 but not in mode 16.
    gg.mode = c.mode;
    if (c.registering)
        StreamManager::RegisterStreamClients(c.type);
    else
        StreamManager::UnregisterStreamClients(c.type);
    EXPECT_EQ(Clients(), c.clients);
}

// Unregistering is not the mirror image of registering, so both orders are listed in full. Type 6
// registers 22 clients but unregisters 16: UI, CHTI, CHSK, CourseTable, KorvoProofDB and CrMA are
// left out. Type 7 starts unregistering with TerTexComp, the last or last but one to register, yet
// does not reverse the rest. Types 3 and 4 register nothing. A client added to a phase has to be
// entered at its exact place in both rows.
INSTANTIATE_TEST_SUITE_P(
    Table, Orders,
    ::testing::Values(
        OrderCase{6, 0, true, {"TG", "UI", "MC", "startup", "Locale", "CHTI", "CHSK", "GolferStats", "UI_vQVTunz",
                               "CourseTable", "GLOBALS", "GM_CourseInfo", "GM_PlayNowMode", "EarningsInfo",
                               "GM_VkaTourMode", "GameModeDriverRTE", "KorvoProofDB", "CrACDBManager",
                               "EnvironmentEffectManager", "COMA", "Locale_Startup", "CrMA"}},
        OrderCase{6, 0, false, {"TG", "MC", "startup", "Locale", "GolferStats", "UI_vQVTunz", "GLOBALS", "GM_CourseInfo",
                                "GM_PlayNowMode", "EarningsInfo", "GM_VkaTourMode", "GameModeDriverRTE",
                                "CrACDBManager", "EnvironmentEffectManager", "COMA", "Locale_Startup"}},
        OrderCase{5, 0, true, {"Locale", "CHTI", "CHSK", "GolferStats", "UI_vQVTunz", "CourseTable", "GLOBALS",
                               "GM_CourseInfo", "GM_PlayNowMode", "EarningsInfo", "GM_VkaTourMode",
                               "GameModeDriverRTE", "KorvoProofDB", "CrACDBManager", "EnvironmentEffectManager",
                               "COMA", "TalkyManager", "CrMA"}},
        OrderCase{5, 0, false, {"TalkyManager", "Locale", "GolferStats", "UI_vQVTunz", "GLOBALS", "GM_CourseInfo",
                                "GM_PlayNowMode", "EarningsInfo", "GM_VkaTourMode", "CrACDBManager",
                                "EnvironmentEffectManager", "COMA"}},
        OrderCase{0, 4, true, {"TG", "UI", "GM_CrAP", "sfxd", "DynamicCam", "DynObj", "MC", "sscr", "LocaleCommentary",
                               "CS_D", "CS_S", "FE_CrAP"}},
        OrderCase{0, 4, false, {"FE_CrAPDBMgr", "CS_D", "CS_S", "TG", "sfxd", "DynamicCam", "DynObj", "MC",
                                "LocaleCommentary", "sscr", "GM_CrAP"}},
        OrderCase{7, 5, true, {"TG", "Ter", "TerrainGameData", "DynObj", "StaticCam", "GrassStream", "TerTexComp",
                               "EnvironmentEffectManager"}},
        OrderCase{7, 5, false, {"TerTexComp", "GrassStream", "DynObj", "Ter", "TerrainGameData", "TG", "StaticCam",
                                "EnvironmentEffectManager"}},
        OrderCase{7, 16, true, {"TG", "Ter", "TerrainGameData", "DynObj", "StaticCam", "GrassStream", "TerTexComp"}},
        OrderCase{7, 16, false, {"TerTexComp", "GrassStream", "DynObj", "Ter", "TerrainGameData", "TG", "StaticCam"}},
        OrderCase{1, 10, true, {"TG", "UI", "CLB ", "CHR ", "SKNF", "FXFF", "CSAL", "FreeFESalData", "SAL ", "BNK ",
                                "SASH", "DynamicCamFE", "FE_lite", "FEObj", "MC", "FE_CharBios", "FE_CrAP", "FEtm"}},
        OrderCase{1, 10, false, {"TG", "CLB ", "CSAL", "FreeFESalData", "CHR ", "SKNF", "FXFF", "SAL ", "BNK ", "SASH",
                                 "DynamicCamFE", "FEtm", "FEObj", "FE_CharBios", "FE_CrAPDBMgr", "MC"}},
        OrderCase{2, 14, true, {"TG", "UI", "DynamicCam", "MC", "sfxd", "sscr", "EnvironmentEffectManager",
                                "CrACDBManager", "SKLO", "CSAL", "FSAL"}},
        OrderCase{2, 14, false, {"TG", "DynamicCam", "SKLO", "CSAL", "FSAL", "MC", "sfxd", "sscr",
                                 "EnvironmentEffectManager", "CrACDBManager"}},
        OrderCase{4, 10, true, {}}, OrderCase{3, 10, true, {}}));

TEST_F(Streams, TheClubHouseRegistrationResetsTheLoadedAnimationCount) {
    // Starts from a count other than 0, so the check can tell a reset from a count that was
    // untouched.
    gNumSalsLoaded = 5;
    StreamManager::RegisterStreamClients(STREAMFILE_CRAC);
    EXPECT_EQ(gNumSalsLoaded, 0);
}

}  // namespace

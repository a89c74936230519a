// Shared set-up of the tour tests: the tour driver current, player 0's season record cleared (four-round
// limits, points race on, tour level 2), the simulation block open, and tour data installed from
// writer-made chunks through the real loaders and the locale's hand-over.
#pragma once

#include <cstring>

#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/VkaTourData.h"
#include "career/VkaTourSim.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "platform/base/FourCC.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/ProfileSetup.h"
#include "tools/writers/TourDataWriter.h"

class TourTest : public GameCoreTest {
public:
    // 174 golfers "G000" ... with scoring averages rising with the id; a tournament (1) of `rounds`
    // rounds at course "C000", event 1 of level 2 held in every season on 10 March.
    static tour::TourData SmallTour(int rounds = 4);

protected:
    void SetUp() override {
        CoreSetUpOnce();
        OpenProfilesOnce();
        VKATourSimulation_OpenONCE();
        GameCoreTest::SetUp();
        ResetProfile(0);
        season = VkaTour_Season(0);
        ASSERT_NE(season, nullptr);
        std::memset(static_cast<void*>(season->Own()), 0, sizeof(SeasonRecord));
        season->SetMaximumUserEvents(4);
        season->SetMaximumMajorEvents(4);
        season->SetVantuCupEnabled(1);
        season->SetCurrentVKALevel(2);
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
        vkaModeDriver.m_fantasyPointsRace = 0;
        vkaModeDriver.m_justWon = 0;
        gE3_use4HoleCard = 0;
        gg.options.metric = 0;
        VKATourSimulation_OpenONCE();
    }
    void TearDown() override {
        VkaTour_ResetData();
        Locale_Reset();
        currentLanguage = LOCALE_LANGUAGE_OS;
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
        GameCoreTest::TearDown();
    }

    // Installs the tour data: the fixed chunks through their loaders, the language chunks for all four
    // languages through the locale, then the given language's copies.
    void Install(const tour::TourData& d, int language = 0) {
        LoadVKSTfromStream(MakeChunk(FourCC("VKST"), tour::BuildVKST(d)));
        LoadVKAtFromStream(MakeChunk(FourCC("VKAt"), tour::BuildVKAt(d)));
        LoadVKApFromStream(MakeChunk(FourCC("VKAp"), tour::BuildVKAp(d)));
        LoadVKAyFromStream(MakeChunk(FourCC("VKAy"), tour::BuildVKAy(d)));
        LoadVKArFromStream(MakeChunk(FourCC("VKAr"), tour::BuildVKAr(d)));
        LoadVKrpFromStream(MakeChunk(FourCC("VKrp"), tour::BuildVKrp(d)));
        for (int lang = 0; lang < 4; ++lang) {
            std::vector<uint8_t> c, n, e, s, l, n2;
            tour::BuildLanguage(d, lang, &c, &n, &e, &s, &l, &n2);
            LoadVKAcFromStream(MakeChunk(FourCC("VKAc"), c));
            LoadVKAnFromStream(MakeChunk(FourCC("VKAn"), n));
            LoadVKAeFromStream(MakeChunk(FourCC("VKAe"), e));
            LoadVKAsFromStream(MakeChunk(FourCC("VKAs"), s));
            LoadVKnlFromStream(MakeChunk(FourCC("VKnl"), l));
            LoadVKn2FromStream(MakeChunk(FourCC("VKn2"), n2));
        }
        currentLanguage = language;
        Locale_vSetLanguageStrings();
    }

    SeasonInfo* season = nullptr;
};

inline tour::TourData TourTest::SmallTour(int rounds) {
    tour::TourData d;
    for (int g = 0; g < 174; ++g) {
        tour::Golfer x;
        char name[8];
        std::snprintf(name, sizeof name, "G%03d", g);
        x.name = name;
        x.stats = {285.0f, 65.0f, 66.0f, 29.5f, 1.78f, 50.0f, 58.0f, 20.0f, 200.0f, 3.5f,
                   12.0f,  18.0f, 33.0f, 29.0f, 69.0f + 0.02f * float(g), 20.0f, 3.05f, 4.03f, 4.7f, 360.0f};
        d.golfers.push_back(x);
    }
    tour::Tournament t;
    t.rounds = int16_t(rounds), t.rotation = 1, t.cutRank = 70, t.minField = 150, t.maxField = 150;
    t.defaultLowScore = -5, t.anyRoundLowScore = -12;
    d.tournaments.push_back(t);
    tour::Rotation r;
    r.count = 1;
    r.choices[0].course = "C000";
    d.rotations.push_back(r);
    d.events.resize(61);
    tour::Event& e = d.events[1];
    e.tournament = 1, e.level = 2, e.purse = 1000000, e.firstPrize = 180000, e.devFirstPrize = 10;
    e.name = {"First Open", "Premier Open", "Erstes Open", "Primer Abierto"};
    for (int s = 0; s < 30; ++s) e.startDay[s] = tour::CalDay(2008 + s, 3, 10);
    return d;
}

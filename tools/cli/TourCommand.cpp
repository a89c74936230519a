// korvo-tool tour: the tour data of data-stream files (list), a simulated tour field (field), whole
// simulated seasons of a new career (season) and the prize table of a purse (prizes).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "career/CalDate.h"
#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourData.h"
#include "career/VkaTourSim.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "core/UStream.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "platform/base/FourCC.h"
#include "tools/cli/BuildPaths.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Quote.h"
#include "tools/cli/Subcommand.h"

namespace fs = std::filesystem;

namespace {

// Looks the chunk id up in a fixed table by linear search and gives the loader to call. Null means
// that no tour client takes the chunk, which LoadTour uses as its cue to try the course clients.
TStreamLoadCallback TourClientFor(uint32_t id) {
    static const struct {
        uint32_t id;
        TStreamLoadCallback load;
    } kClients[] = {
        {FourCC("VKST"), LoadVKSTfromStream}, {FourCC("VKAt"), LoadVKAtFromStream}, {FourCC("VKLC"), LoadVKALegendCoins},
        {FourCC("VKAp"), LoadVKApFromStream}, {FourCC("VKAy"), LoadVKAyFromStream}, {FourCC("VKAr"), LoadVKArFromStream},
        {FourCC("VKrp"), LoadVKrpFromStream}, {FourCC("VKAc"), LoadVKAcFromStream}, {FourCC("VKAn"), LoadVKAnFromStream},
        {FourCC("VKAe"), LoadVKAeFromStream}, {FourCC("VKAs"), LoadVKAsFromStream}, {FourCC("VKnl"), LoadVKnlFromStream},
        {FourCC("VKn2"), LoadVKn2FromStream},
    };
    for (const auto& c : kClients)
        if (c.id == id) return c.load;
    return nullptr;
}

// Course counterpart of TourClientFor, asked by LoadTour when course tables are wanted and no tour
// client matched. The space in "CRI " belongs to the id, since a chunk id is four characters long.
TStreamLoadCallback CourseClientFor(uint32_t id) {
    if (id == FourCC("COUR")) return &CourseTable::LoadCOURFromStream;
    if (id == FourCC("COUS")) return &CourseTable::LoadCOUSFromStream;
    if (id == FourCC("CRI ")) return &GM_CourseInfo_LoadCRIfromStream;
    return nullptr;
}

// Loads the files and hands the tour chunks (and, with `courses`, the course tables) to their clients,
// then installs the language's copies. False when the loader refused anything.
bool LoadTour(const std::vector<std::string>& files, int language, bool courses) {
    std::vector<gcbload::LoadedChunk> chunks;
    // A failed load does not stop the work here: the chunks that did arrive are still handed out,
    // and the failure is carried to the return value so that the caller can print what it has and
    // still exit with 1.
    const bool loaded = gcbload::LoadFiles(files, &chunks);
    // The resets and the language choice come before the loop because the clients write into
    // shared global state. Resetting after the loop would throw away what the chunks had just
    // filled in.
    VkaTour_ResetData();
    Locale_Reset();
    Locale_SetLanguage(static_cast<Locale_Language_e>(language));
    if (courses) CourseTable::Reset();
    for (const gcbload::LoadedChunk& c : chunks) {
        TStreamLoadCallback load = TourClientFor(c.id);
        // The tour table has first claim on a chunk. The course table is asked when that gives
        // nothing and the caller wanted courses, so RunList, which passes false, leaves course
        // chunks alone.
        if (!load && courses) load = CourseClientFor(c.id);
        // A data-stream file may carry chunks of other kinds; they are passed over without a
        // message and do not count as a failure.
        if (!load) continue;
        TStreamData* r = gcbload::ChunkRecord(c);
        // Without a record there is nothing to give the client, so loading ends here, before the
        // remaining chunks and before the language strings are installed.
        if (!r) {
            std::fprintf(stderr, "korvo-tool tour: out of game memory\n");
            return false;
        }
        load(r);
    }
    Locale_vSetLanguageStrings();
    return loaded;
}

std::string CodeText(uint32_t code) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Bytes from 0x80 up fail the test below whether char is signed or not: as negative values
        // they fall under 0x20, as positive ones they are not below 0x7F.
        const char ch = static_cast<char>((code >> shift) & 0xFF);
        s += ch >= 0x20 && ch < 0x7F ? ch : '?';
    }
    return s;
}

// Walks all event slots of the global tour driver and prints one line for each slot in use. The
// lines are printed even when loading had trouble; the exit code then tells, being 0 only when the
// files loaded and no tour problems were counted.
int RunList(const std::vector<std::string>& files, int language, int season) {
    const bool loaded = LoadTour(files, language, false);
    GameModeDriverVKATour& d = vkaModeDriver;
    int listed = 0;
    for (int32_t e = 0; e < kVkaNumEvents; ++e) {
        const GM_VkaTour_EventSlot_t* ev = d.GetEventInfo(e);
        bool held = false;
        // Looks through all seasons, not just the requested one, so an event that rests in this
        // season is still listed, with "-" as its start.
        for (int32_t s = 0; s < kVkaNumSeasons; ++s) held = held || ev->startDay[s] != 0;
        // A slot is dropped only when it has neither a tournament nor a start day in any season;
        // either one is enough to list it.
        if (ev->tournament == 0 && !held) continue;
        const VkaTournament_t* t = d.GetTournament(e);
        // The dashes are placeholders for missing values, so that each key on the printed line has
        // something after it and the line keeps its shape for scripts.
        std::string mode = "-", rounds = "-", courses = "-", start = "-";
        if (t) {
            mode = std::to_string(t->mode.get());
            // Holds the round count within 0 to 4 before it drives the course lookups: a stored 7
            // is treated as 4 and a stored -2 as 0.
            const int32_t r = t->rounds > 4 ? 4 : (t->rounds < 0 ? 0 : static_cast<int32_t>(t->rounds));
            rounds = std::to_string(r);
            // The placeholder has to go before codes are appended, or the list would begin with a
            // dash. With zero rounds the text stays empty and the dash is put back after the loop.
            courses.clear();
            for (int32_t i = 0; i < r; ++i) {
                if (i != 0) courses += ',';
                courses += CodeText(d.GetCourseByEventSeasonRound(ev, season, i));
            }
            if (courses.empty()) courses = "-";
        }
        const CalDate day = d.GetStartDate(e, season);
        // Both 0 and 0xFFFF are taken as "no date" and leave the start as "-", so neither is
        // turned into a calendar day.
        if (day != 0 && day != 0xFFFF) {
            CalDate copy = day;
            uint32_t m = 0, dd = 0, y = 0;
            // The parts come back as month, day, year but are printed year first with leading
            // zeros, so 9 March 2007 reads 2007-03-09 and sorts correctly as text.
            CalDate_GetMDY(&copy, &m, &dd, &y);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", y, m, dd);
            start = buf;
        }
        std::printf("event %d level=%d major=%d type=%d mode=%s rounds=%s start=%s courses=%s purse=%d,%d first=%d,%d %s\n",
                    e, static_cast<int>(ev->tourLevel), ev->major != 0 ? 1 : 0, GetEventTypeFromEventID(e), mode.c_str(),
                    rounds.c_str(), start.c_str(), courses.c_str(), d.GetPurseForBracket(e, 0), d.GetPurseForBracket(e, 29),
                    d.GetFirstPrizeForBracket(e, 0), d.GetFirstPrizeForBracket(e, 29),
                    quote::Name(d.GetNameInSeason(e, season)).c_str());
        ++listed;
    }
    std::printf("%d events\n", listed);
    return loaded && VkaTour_Problems() == 0 ? 0 : 1;
}

// Sets up a fresh player 0 at the given event, simulates its rounds one by one and prints the
// field and then the score table. The steps build on each other: data, profile, driver, season,
// seed, rounds, ranking.
int RunField(const std::string& disc, const std::vector<std::string>& files, uint32_t seed, int season, int event) {
    // The disc's LoadOnce.gcb goes in front, so the files from the command line are loaded after
    // the globals.
    std::vector<std::string> all{(fs::path(disc) / "data" / "StmFiles" / "LoadOnce.gcb").string()};
    all.insert(all.end(), files.begin(), files.end());
    const bool loaded = LoadTour(all, 0, true);
    GameModeDriverVKATour& d = vkaModeDriver;
    const VkaTournament_t* t = d.GetTournament(event);
    // Checked before any player state is set up, because the simulation below reads the field
    // size, cut and default low score through this pointer.
    if (!t) {
        std::fprintf(stderr, "korvo-tool tour: event %d has no tournament\n", event);
        return 1;
    }
    // The initialiser of a function-level static runs a single time, which keeps the two open
    // calls from being repeated if the function is entered again. The value itself is of no
    // interest, hence the cast to void.
    static bool open = [] {
        USERMgr()->OpenOnce();
        VKATourSimulation_OpenONCE();
        return true;
    }();
    (void)open;
    USERMgr()->SetAllUserInfoDefaults();
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
    SeasonInfo* s = VkaTour_Season(0);
    if (!s) {
        std::fprintf(stderr, "korvo-tool tour: no profile for player 0\n");
        return 1;
    }
    // Clear comes first because the setters after it fill in the season; the other way round their
    // values would be lost.
    s->Clear();
    s->SetSeason(season);
    s->SetEventID(event);
    s->SetRound(0);
    s->SetMaximumUserEvents(4);
    s->SetMaximumMajorEvents(4);
    // The player's tour level is taken from the event, so the event is simulated at its own level
    // without a separate option.
    s->SetCurrentVKALevel(d.GetEventInfo(event)->tourLevel);
    // Seeding comes after the setup and just before the rounds, so a run with the same data, event
    // and seed draws the same field. The cast keeps all 32 bits; 4294967295 is passed as -1.
    Misc_InitModule(static_cast<int32_t>(seed));

    VKATourSeason_EventData* ed = VkaTour_EventData(s, event);
    GM_CourseType_t courses[4] = {0, 0, 0, 0};
    const int32_t rounds = d.GetCourses(d.GetEventInfo(event), courses);
    for (int32_t r = 0; r < rounds; ++r) {
        // The round number and the current course are set before the low score is worked out and
        // the round is simulated, so that the shared game state agrees with the round passed in
        // the calls.
        s->SetRound(r);
        GameMgr()->GetGameData()->SetCurrentCourse(courses[r]);
        const int32_t low = GM_VkaTourSim_ComputeAILowScoreForRound(0, d.GetVkaTourTournament(event), r,
                                                                    t->defaultLowScore, 0, 0);
        GM_VkaTourSim_SimRound(0, ed, r, t->minField, t->maxField, t->cutRank, low, 0, 1);
    }
    // Moves the season past the last simulated round: with four rounds the loop ran 0 to 3 and the
    // value here is 4.
    s->SetRound(rounds);
    // The rounds above changed the scores, so the rankings are marked stale before ranks and rows
    // are asked for below.
    gVKA_Simulation->mRankingsDirty = 1;
    const int32_t n = GM_VkaTourSim_GetNumEntrants(0);
    std::printf("field %d:", n);
    for (int32_t e = 0; e < n; ++e) std::printf(" %d", GM_VkaTourSim_GetGolferIDFromEntrantID(0, e));
    std::printf("\n");
    const VkaTourSim_CurrentTournament_t* ct = VkaTour_CurrentTournament(s);
    for (int32_t row = 0; row < n; ++row) {
        const int32_t e = GM_VkaTourSim_GetEntrantIDFromScoreRow(0, row);
        // A negative entrant marks the end of the filled rows. Stopping here also keeps it from
        // being used as an index into the entrants on the next line.
        if (e < 0) break;
        const VkaTourSim_Entrant_MC_t& en = ct->entrants[e];
        const int32_t g = en.GetGolferID();
        std::printf("row %d entrant %d golfer %d rank %d total %d topar %d rounds %d,%d,%d,%d cut %d %s\n", row, e, g,
                    GM_VkaTourSim_GetScoreRankFromEntrantID(0, e), GM_VkaTourSim_GetTotalScoreFromEntrantID(0, e, 1),
                    GM_VkaTourSim_GetRelativeScoreFromEntrantID(0, e, 1), en.GetRoundScore(0), en.GetRoundScore(1),
                    en.GetRoundScore(2), en.GetRoundScore(3), en.IsCut() ? 1 : 0,
                    quote::Name(GM_VkaTourSim_GetNameFromGolferID(0, g)).c_str());
    }
    return loaded && VkaTour_Problems() == 0 ? 0 : 1;
}

bool LoadWithDisc(const std::string& disc, const std::vector<std::string>& files) {
    std::vector<std::string> all{(fs::path(disc) / "data" / "StmFiles" / "LoadOnce.gcb").string()};
    all.insert(all.end(), files.begin(), files.end());
    return LoadTour(all, 0, true);
}

// Observer that RunSeason installs while seasons advance. An event id of 0 or more prints a result
// line for that event; a negative one marks the season's end and prints the ten best rows of the
// money list instead.
void PrintAdvancedEvent(int32_t event) {
    SeasonInfo* s = VkaTour_Season(0);
    if (event < 0) {
        // The season's end: the money list before its counters are cleared.
        GM_VkaTourSim_SetStatsDirty(1);
        for (int32_t row = 0; row < 10; ++row) {
            const int32_t g = GM_VkaTourSim_GetGolferIDFromStatRow(0, kStat_SeasonMoney, row);
            const GM_Vka_StatCounts* c = VkaTour_StatCounts(s, g);
            std::printf("money %d %d %u %s\n", row, g, c ? c->seasonWinnings.get() : 0u,
                        quote::Name(GM_VkaTourSim_GetNameFromGolferID(0, g)).c_str());
        }
        return;
    }
    const VkaTourSim_CurrentTournament_t* t = VkaTour_CurrentTournament(s);
    const int32_t n = GM_VkaTourSim_GetNumEntrants(0);
    int32_t winner = t ? t->winningEntrant.get() : -1;
    // A bracket event names its winner through the bracket word: the entrant of the winner's golfer id.
    const VKATourSeason_EventData* ed = VkaTour_EventData(s, event);
    const VkaTournament_t* tm = vkaModeDriver.GetTournament(event);
    // This fallback is tried when no winning entrant is recorded, and only for mode 1 with season
    // data present. The bracket word gives a position, the position a golfer, and the golfer's id
    // is then looked for among the entrants.
    if (winner < 0 && tm && tm->mode == 1 && ed) {
        const Golfer_t golfer = ed->bracketGolfers[GM_VkaTourSim_GetBracketWinnerPosition(ed->bracketBits.get())];
        // Golfer values of 61 and above stand for the user and are given the user's id directly;
        // lower ones go through the enum lookup.
        const int32_t id = golfer >= 61 ? kVkaGolferUser : GM_VkaTourSim_GetGolferIDFromGolferEnum(golfer);
        // The second half of the condition ends the search at the first match, and ids of 0 or
        // less are not matched at all. If nothing matches, winner stays negative.
        for (int32_t e = 0; e < n && winner < 0; ++e)
            if (id > 0 && t->entrants[e].GetGolferID() == id) winner = e;
    }
    // The index is tested against both ends before use. Without a usable winner the line shows
    // golfer -1, winnings 0 and an empty name.
    const int32_t g = winner >= 0 && winner < n ? t->entrants[winner].GetGolferID() : -1;
    const int32_t w = winner >= 0 && winner < n ? static_cast<int32_t>(t->entrants[winner].winnings.get()) : 0;
    // Summed in 64 bits because the total can outgrow 32: three payouts of 900000000 make
    // 2700000000, above the signed limit of 2147483647.
    int64_t paid = 0;
    for (int32_t e = 0; e < n; ++e) paid += t->entrants[e].winnings.get();
    GameModeDriverVKATour& d = vkaModeDriver;
    std::printf("season %d event %d winner %d winnings %d first %d paid %lld %s\n", s->GetSeason(), event, g, w,
                d.GetFirstPrizeForBracket(event, d.GetCurrentBracket(0)), static_cast<long long>(paid),
                quote::Name(g >= 0 ? GM_VkaTourSim_GetNameFromGolferID(0, g) : "").c_str());
}

// Starts a career at the given level and lets the game's own season advance play it through, with
// PrintAdvancedEvent reporting as it goes. The profile and driver setup is the same as in
// RunField.
int RunSeason(const std::string& disc, const std::vector<std::string>& files, uint32_t seed, int seasons, int level,
              int rounds) {
    const bool loaded = LoadWithDisc(disc, files);
    static bool open = [] {
        USERMgr()->OpenOnce();
        VKATourSimulation_OpenONCE();
        return true;
    }();
    (void)open;
    USERMgr()->SetAllUserInfoDefaults();
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
    SeasonInfo* s = VkaTour_Season(0);
    if (!s) {
        std::fprintf(stderr, "korvo-tool tour: no profile for player 0\n");
        return 1;
    }
    GameModeDriverVKATour& d = vkaModeDriver;
    s->Clear();
    s->SetSeason(0);
    s->SetCurrentVKALevel(level);
    s->SetMaximumUserEvents(static_cast<unsigned short>(rounds));
    s->SetMaximumMajorEvents(static_cast<unsigned short>(rounds));
    s->SetVantuCupEnabled(0);
    // Seeded before the rankings are initialised and the seasons played, so that random draws in
    // either follow from the seed option.
    Misc_InitModule(static_cast<int32_t>(seed));
    d.InitVKARankings();
    s->SetRound(0);
    s->SetEventID(d.GetEventOnOrAfter(0));
    // -1 means "no winner yet"; PrintAdvancedEvent tests for a negative value before it turns to
    // the bracket.
    VkaTour_CurrentTournament(s)->winningEntrant = -1;
    // The observer is a static of the driver class, so it is set just for the loop and cleared
    // afterwards; nothing later in the process will call back into this command.
    GameModeDriverVKATour::s_seasonObserver = PrintAdvancedEvent;
    for (int k = 0; k < seasons; ++k) GM_VkaTourMode_AdvanceSeason();
    GameModeDriverVKATour::s_seasonObserver = nullptr;
    return loaded && VkaTour_Problems() == 0 ? 0 : 1;
}

// Prints the prize of 70 places and their sum. Places are counted from 0 in the call and from 1 in
// the output, so k = 0 is printed as place 1. No files are loaded for this.
int RunPrizes(int32_t purse, int32_t first) {
    int64_t total = 0;
    for (int32_t k = 0; k < 70; ++k) {
        const int32_t prize = GM_VkaTourSim_GetPlacePrize(purse, first, k);
        total += prize;
        std::printf("place %d %d\n", k + 1, prize);
    }
    std::printf("total %lld\n", static_cast<long long>(total));
    return 0;
}

int RunTour(int argc, char** argv) {
    CLI::App app{"The tour data of data-stream files and a simulated tour field", "korvo-tool tour"};
    app.require_subcommand(1);
    // Several subcommands bind their options to these same variables. They cannot disturb each
    // other because exactly one subcommand is accepted per run, and unused ones keep the defaults
    // given here.
    int language = 0, season = 0, event = -1;
    uint32_t seed = 1;
    std::string disc = kKorvoSampleDiscDir;
    std::vector<std::string> files;
    CLI::App* list = app.add_subcommand("list", "load the tour chunks of the files and print every event");
    list->add_option("--language", language, "text language 0 to 3 (default 0)")->check(CLI::Range(0, 3));
    list->add_option("--season", season, "season 0 to 29 (default 0)")->check(CLI::Range(0, 29));
    list->add_option("FILE", files, "data-stream (.gcb) files, in loading order")->required();
    CLI::App* field = app.add_subcommand("field", "draw and simulate the field of an event");
    field->add_option("--disc", disc, "the disc root (default: the sample disc)");
    field->add_option("--seed", seed, "seed of the random streams (default 1)");
    field->add_option("--season", season, "season 0 to 29 (default 0)")->check(CLI::Range(0, 29));
    // The range matches the event ids that RunField uses for its lookups, so an id outside it is
    // turned away by the parser.
    field->add_option("--event", event, "event id 0 to 60")->required()->check(CLI::Range(0, 60));
    field->add_option("FILE", files, "further data-stream files loaded after the disc's globals");
    int seasons = 1, level = 0, rounds = 4;
    CLI::App* seasonCmd = app.add_subcommand("season", "start a new career and advance whole seasons");
    seasonCmd->add_option("--disc", disc, "the disc root (default: the sample disc)");
    seasonCmd->add_option("--seed", seed, "seed of the random streams (default 1)");
    seasonCmd->add_option("--seasons", seasons, "seasons to advance (default 1)")->check(CLI::Range(1, 31));
    seasonCmd->add_option("--level", level, "tour level 0 to 2 (default 0)")->check(CLI::Range(0, 2));
    seasonCmd->add_option("--rounds", rounds, "round limit of events and majors (default 4)")->check(CLI::Range(1, 4));
    seasonCmd->add_option("FILE", files, "further data-stream files loaded after the disc's globals");
    int32_t purse = 0, first = 0;
    CLI::App* prizes = app.add_subcommand("prizes", "the prize of places 1 to 70 of a purse");
    prizes->add_option("PURSE", purse, "the purse")->required();
    prizes->add_option("FIRST", first, "the first prize")->required();
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        // A help request ends with 0, while every parse error becomes 2, whatever code the parser
        // library has for it. That keeps wrong usage apart from the 1 of a failed run.
        return code == 0 ? 0 : 2;
    }
    if (list->parsed()) return RunList(files, language, season);
    if (seasonCmd->parsed()) return RunSeason(disc, files, seed, seasons, level, rounds);
    if (prizes->parsed()) return RunPrizes(purse, first);
    // No test is needed for field: a subcommand is required and the other three have been ruled
    // out.
    return RunField(disc, files, seed, season, event);
}

const SubcommandRegistration kRegistration{"tour", "tour data, a simulated tour field and seasons: list, field, season, prizes", &RunTour};

}  // namespace

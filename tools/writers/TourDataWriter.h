// Writing the tour data: the thirteen chunks of the global streams ("VKST" golfers, "VKAc" events,
// "VKAt" tournaments, "VKLC" legend coins, "VKAp" sponsorships, "VKAe" entry criteria, "VKAs" entry
// texts, "VKAy" course rotations, "VKAr" per-round courses, "VKnl" alternate names, "VKrp" ranking
// points, "VKAn" event names and "VKn2" alternate-name texts), all big-endian. The six language chunks
// are written once per language, in language order 0 to 3; their text blocks are laid out here and the
// records carry the offsets.
//
// The text source (data/tour/*.txt), one record a line, '#' starts a comment:
//   golfer "NAME" V0 ... V19                       historic statistics row (in file order, 0 to 173)
//   tournament T ROUNDS MODE ROTATION CUT MIN MAX LOW ANYLOW [PIN TEE]x4
//   rotation R COUNT PERIOD (CODE SET){1,5}
//   perround P CODE CODE CODE CODE
//   event E key=value...      tournament major level class criteria alt purse first devattr devfirst
//                             champscore logo, champ="NAME", start=MM-DD (every season) or
//                             startYYYY=MM-DD (one season)
//   name E "L0" "L1" "L2" "L3"
//   altname A PERIOD "L0" "L1" "L2" "L3"
//   criteria K FIRST VALUE COMBINATION SECOND VALUE2 "L0" "L1" "L2" "L3"
//   sponsor S COMPLETION STARTCASH PERROUND
//   rank R P0 P1 P2 P3                             (tenths of a point, ranks 1 to 144)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/GcbWriter.h"

namespace tour {

struct Golfer {
    std::string name;
    std::array<float, 20> stats{};
};

struct Event {
    std::array<std::string, 4> name;  // by language
    int32_t altName = 0, tournament = 0, major = 0, level = 0, rankClass = 0, criteria = 0, logo = 0;
    std::string champ;
    int32_t champScore = 0, purse = 0, firstPrize = 0, devAttribute = 0, devFirstPrize = 0;
    std::array<uint16_t, 30> startDay{};
};

struct Tournament {
    int16_t rounds = 0, mode = 0, rotation = 0, cutRank = 0, minField = 0, maxField = 0;
    std::array<uint8_t, 4> pin{1, 1, 1, 1};
    std::array<int8_t, 4> tee{};
    int16_t defaultLowScore = 0, anyRoundLowScore = 0;
};

struct Rotation {
    int32_t count = 0, period = 0;
    struct Choice {
        std::string course;  // four characters
        int32_t perRound = 0;
    };
    std::array<Choice, 5> choices;
};

struct AltName {
    int32_t period = 0;
    std::array<std::string, 4> text;
};

struct Criteria {
    int32_t first = 0, firstValue = 0, combination = 0, second = 0, secondValue = 0;
    std::array<std::string, 4> text;
};

struct Sponsor {
    int32_t completionBonus = 0, startCashBonus = 0, roundBonus = 0;
};

// Table indices as the records use them: events by id (0-66), the 1-based tables at index - 1.
struct TourData {
    std::vector<Golfer> golfers;                 // up to 174
    std::vector<Event> events;                   // up to 67
    std::vector<Tournament> tournaments;         // up to 65
    std::vector<Rotation> rotations;             // up to 67
    std::vector<std::array<std::string, 4>> perRound;  // up to 67
    std::vector<AltName> altNames;               // up to 67
    std::vector<Criteria> criteria;              // up to 67
    std::vector<Sponsor> sponsors;               // up to 25
    std::vector<std::array<int16_t, 4>> rankPoints;  // up to 144
    std::array<uint8_t, 20> legendCoins{};
};

// The day number of a date (day 1 = 1 January 1900, 1900 counted as a leap year).
uint16_t CalDay(int year, int month, int day);

std::vector<uint8_t> BuildVKST(const TourData& d);
std::vector<uint8_t> BuildVKAt(const TourData& d);
std::vector<uint8_t> BuildVKAp(const TourData& d);
std::vector<uint8_t> BuildVKAy(const TourData& d);
std::vector<uint8_t> BuildVKAr(const TourData& d);
std::vector<uint8_t> BuildVKrp(const TourData& d);
// The language chunks of one language: event table with its name block, criteria with the entry-text
// block, alternate-name table with its text block.
void BuildLanguage(const TourData& d, int language, std::vector<uint8_t>* vkac, std::vector<uint8_t>* vkan,
                   std::vector<uint8_t>* vkae, std::vector<uint8_t>* vkas, std::vector<uint8_t>* vknl,
                   std::vector<uint8_t>* vkn2);

// Every chunk of the tour data, the language chunks once per language in language order.
std::vector<gcb::ClientChunk> BuildTourChunks(const TourData& d);

// Reads a text source (see above), adding to `d`. False with a message naming the file and line.
bool ReadTourSource(const std::string& path, TourData* d, std::string* error);

}  // namespace tour

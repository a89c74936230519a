// The golfers' display names and the maps between tour golfer ids and roster golfers.
#include <cctype>
#include <cstring>

#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/VkaTourSim.h"
#include "core/GLOBALS.h"
#include "game/GolferStats.h"

// The roster's licensed professionals, in alphabetical order: Golfer_t 0, then 2 to 23.
const char* const kVkaLicensedNames[23] = {
    "Abernethy", "Baldock",  "Carrow",   "Dunmore",  "Ellery",   "Fairbank", "Garside", "Hollins",
    "Ingleby",   "Jessop",   "Kettering", "Lumley",  "Marwood",  "Northey",  "Oldroyd", "Pickersgill",
    "Quarles",   "Rawcliffe", "Sowerby", "Thwaites", "Umfreville", "Verity",  "Wragge",
};

// The fictional golfers of the first tour level.
const char* const kVkaFantasyNames[28] = {
    "Bramblecote", "Quillfeather", "Muddlestone", "Puddifoot",  "Thistlewick", "Gorsebrook", "Larkspur",
    "Ottercombe",  "Fennimore",    "Crumplehorn", "Wobblethorpe", "Tumbledown", "Pennywhistle", "Ravensmoor",
    "Snodgrass",   "Dabchick",     "Hobnail",     "Kettleburn", "Marrowby",   "Nettlebed",  "Oddington",
    "Pumphrey",    "Rookwood",     "Sprocket",    "Twiddle",    "Underhay",   "Vellacott",  "Whistlebury",
};

namespace {
// Runs parallel to kVkaFantasyNames: entry 0 is Bramblecote's roster golfer 29 and entry 27 is
// Whistlebury's 58. Reordering either table means reordering the other.
constexpr Golfer_t kFantasyGolfers[28] = {29, 27, 28, 26, 30, 33, 31, 24, 25, 60, 41, 45, 40, 42,
                                          43, 44, 54, 46, 49, 47, 48, 50, 52, 53, 51, 32, 55, 58};
// Stands for a name found in neither lookup; it lies above every roster value the two name lookups
// can return.
constexpr Golfer_t kNoRosterGolfer = 65;

// Compares without regard to case. Both strings must end together, so "Lum" does not match
// "Lumley". The cast to unsigned char is needed because tolower is undefined for negative values
// other than EOF.
bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int x = std::tolower(static_cast<unsigned char>(*a)), y = std::tolower(static_cast<unsigned char>(*b));
        if (x != y) return false;
        if (x == 0) return true;
    }
}

// A missing season counts as level 0, which makes the name functions below use the fantasy tour's
// names.
int32_t Level(PlayerNumber_t player) {
    SeasonInfo* season = VkaTour_Season(player);
    return season && season->Own() ? season->GetCurrentVKALevel() : 0;
}
}  // namespace

// Licensed surnames and the names they take on the fantasy tour.
const char* const kVkaAliasPairs[22][2] = {
    {"Abernethy", "Applegarth"}, {"Baldock", "Birchall"},    {"Carrow", "Cobbledick"}, {"Dunmore", "Dimblebee"},
    {"Ellery", "Eddowes"},       {"Fairbank", "Fiddament"},   {"Garside", "Grimshaw"},  {"Hollins", "Hobbelthwaite"},
    {"Ingleby", "Iddesleigh"},   {"Jessop", "Jiggins"},       {"Kettering", "Kittermaster"}, {"Lumley", "Lollipop"},
    {"Marwood", "Mumbleby"},     {"Northey", "Nutkins"},      {"Oldroyd", "Oddfellow"}, {"Pickersgill", "Pockling"},
    {"Quarles", "Quibble"},      {"Rawcliffe", "Rumbelow"},   {"Sowerby", "Snickett"},  {"Thwaites", "Tiddeman"},
    {"Umfreville", "Uppingham"}, {"Verity", "Vickerstaff"},
};

Golfer_t GM_VkaTourSim_GetGolferEnumFromSimName(const char* name) {
    if (!name) return kNoRosterGolfer;
    // The roster value skips 1: index 0 gives 0, index 1 gives 2 and index 22 gives 23.
    for (int32_t i = 0; i < 23; ++i)
        if (SameName(name, kVkaLicensedNames[i])) return i == 0 ? 0 : i + 1;
    return kNoRosterGolfer;
}

Golfer_t GM_VkaTourSim_GetFantasyGolferEnumFromSimName(const char* name) {
    if (!name) return kNoRosterGolfer;
    // The index of the matching name selects the roster golfer: Ottercombe is at index 7 and gives
    // 24.
    for (int32_t i = 0; i < 28; ++i)
        if (SameName(name, kVkaFantasyNames[i])) return kFantasyGolfers[i];
    return kNoRosterGolfer;
}

const char* GM_VkaTourSim_GetAliasedNameFromLicensedGolferID(PlayerNumber_t, int32_t golfer) {
    const char* name = vkaModeDriver.GetHistoricStatsGolferName(golfer);
    // A name without a pair is returned unchanged. Wragge is such a name, since the 23 licensed
    // names have only 22 pairs.
    for (const auto& pair : kVkaAliasPairs)
        if (SameName(name, pair[0])) return pair[1];
    return name;
}

const char* GM_VkaTourSim_GetNameFromGolferID(PlayerNumber_t player, int32_t golfer) {
    SeasonInfo* season = VkaTour_Season(player);
    // The user is handled first, because this name comes from the profile or the round's setup and
    // not from the tour's golfer names.
    if (golfer == kVkaGolferUser) {
        UserInfo* profile = player >= 0 && player < 4 ? GetUserInfo(static_cast<unsigned char>(player)) : nullptr;
        // Types from 61 up are created golfers and show their persona name; a lower type shows the
        // surname of the roster golfer.
        if (profile && profile->GetGolferType() >= 61) return profile->GetPersonaNamePtr(0);
        // The roster golfer the round was set up with for this player.
        const GolferData_t* stats =
            player >= 0 && player < 4 ? GolferStats::GetGolferStats(gg.golfer[player]) : nullptr;
        return stats ? stats->lastName : "";
    }
    // Ids 175 to 177 are guests 0 to 2, and an id counts only while that guest exists. With 2
    // guests, 176 passes because 2 <= 2, while 177 gives 3 and falls through to the range test.
    if (golfer >= 175 && golfer <= 177 && season && season->Own() && golfer - 174 <= season->GetNumGuests()) {
        const char* guest = season->GetGuestName(golfer - 175);
        return guest ? guest : "";
    }
    if (golfer >= kVkaNumGolferIds) return "ERROR!!!";
    if (Level(player) == 0) return GM_VkaTourSim_GetAliasedNameFromLicensedGolferID(player, golfer);
    return vkaModeDriver.GetHistoricStatsGolferName(golfer);
}

// Works backwards through the display names: each id is turned into its name at player 0's level,
// and that name into a roster golfer, until one matches. The answer therefore changes with the
// level, and -1 means no id matches. Pass a real roster golfer, since 65 would match the first id
// whose name is unlisted.
int32_t GM_VkaTourSim_GetGolferIDFromGolferEnum(Golfer_t golfer) {
    // The user's created golfer is the user's golfer id.
    if (golfer == 61) return kVkaGolferUser;
    const bool fantasy = Level(0) == 0;
    for (int32_t id = 1; id < kVkaNumGolferIds; ++id) {
        const char* name = GM_VkaTourSim_GetNameFromGolferID(0, id);
        const Golfer_t g =
            fantasy ? GM_VkaTourSim_GetFantasyGolferEnumFromSimName(name) : GM_VkaTourSim_GetGolferEnumFromSimName(name);
        if (g == golfer) return id;
    }
    return -1;
}

int32_t GM_VkaTourSim_GetObjectivesArrayIndexFromEnumeration(GM_VKATourObjectiveFlags_e flag) {
    // Only a single set bit is accepted: 8 & 7 is 0, so 8 passes and gives index 4 from bit 3,
    // whereas 6 & 5 is 4 and gives -1. Indices start at 1.
    if (flag == 0 || (flag & (flag - 1)) != 0) return -1;
    for (int32_t bit = 0; bit < 32; ++bit)
        if (flag == (1u << bit)) return bit + 1;
    return -1;
}

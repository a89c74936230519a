#include "tools/writers/TourDataWriter.h"

#include "tools/writers/Latin1.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tour {

namespace {

void Be16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}
void Be32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}
void BeF(std::vector<uint8_t>& v, float f) {
    uint32_t x;
    std::memcpy(&x, &f, 4);
    Be32(v, x);
}
void Fixed(std::vector<uint8_t>& v, const std::string& s, size_t width) {
    for (size_t i = 0; i < width; ++i) v.push_back(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
}
uint32_t Code(const std::string& s) {
    uint32_t x = 0;
    for (size_t i = 0; i < 4; ++i) x = (x << 8) | (i < s.size() ? static_cast<uint8_t>(s[i]) : ' ');
    return x;
}
// Appends a zero-terminated text to a block and returns its offset.
uint32_t AddText(std::vector<uint8_t>& block, const std::string& s) {
    const uint32_t at = static_cast<uint32_t>(block.size());
    block.insert(block.end(), s.begin(), s.end());
    block.push_back(0);
    return at;
}

int64_t Civil(int y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

uint16_t CalDay(int year, int month, int day) {
    const int64_t n = Civil(year, month, day) - Civil(1900, 1, 1) + 1;
    return static_cast<uint16_t>(n >= 60 ? n + 1 : n);
}

std::vector<uint8_t> BuildVKST(const TourData& d) {
    std::vector<uint8_t> v;
    for (const Golfer& g : d.golfers) {
        Fixed(v, g.name, 24);
        for (float f : g.stats) BeF(v, f);
    }
    return v;
}

std::vector<uint8_t> BuildVKAt(const TourData& d) {
    std::vector<uint8_t> v;
    for (const Tournament& t : d.tournaments) {
        for (int16_t x : {t.rounds, t.mode, t.rotation, t.cutRank, t.minField, t.maxField})
            Be16(v, static_cast<uint16_t>(x));
        for (int r = 0; r < 4; ++r) {
            v.push_back(t.pin[r]);
            v.push_back(static_cast<uint8_t>(t.tee[r]));
            v.push_back(0);
            v.push_back(0);
        }
        Be16(v, static_cast<uint16_t>(t.defaultLowScore));
        Be16(v, static_cast<uint16_t>(t.anyRoundLowScore));
    }
    return v;
}

std::vector<uint8_t> BuildVKAp(const TourData& d) {
    std::vector<uint8_t> v;
    for (const Sponsor& s : d.sponsors)
        for (int32_t x : {s.completionBonus, s.startCashBonus, s.roundBonus}) Be32(v, static_cast<uint32_t>(x));
    return v;
}

std::vector<uint8_t> BuildVKAy(const TourData& d) {
    std::vector<uint8_t> v;
    for (const Rotation& r : d.rotations) {
        Be32(v, static_cast<uint32_t>(r.count));
        Be32(v, static_cast<uint32_t>(r.period));
        for (const Rotation::Choice& c : r.choices) {
            Be32(v, c.course.empty() ? 0 : Code(c.course));
            Be32(v, static_cast<uint32_t>(c.perRound));
        }
    }
    return v;
}

std::vector<uint8_t> BuildVKAr(const TourData& d) {
    std::vector<uint8_t> v;
    for (const auto& p : d.perRound)
        for (const std::string& c : p) Be32(v, c.empty() ? 0 : Code(c));
    return v;
}

std::vector<uint8_t> BuildVKrp(const TourData& d) {
    std::vector<uint8_t> v;
    for (const auto& r : d.rankPoints)
        for (int16_t x : r) Be16(v, static_cast<uint16_t>(x));
    return v;
}

void BuildLanguage(const TourData& d, int language, std::vector<uint8_t>* vkac, std::vector<uint8_t>* vkan,
                   std::vector<uint8_t>* vkae, std::vector<uint8_t>* vkas, std::vector<uint8_t>* vknl,
                   std::vector<uint8_t>* vkn2) {
    vkac->clear();
    vkan->clear();
    vkae->clear();
    vkas->clear();
    vknl->clear();
    vkn2->clear();
    for (const Event& e : d.events) {
        Be32(*vkac, AddText(*vkan, e.name[language]));
        for (int32_t x : {e.altName, e.tournament}) Be32(*vkac, static_cast<uint32_t>(x));
        vkac->insert(vkac->end(), 8, 0);
        for (int32_t x : {e.major, e.level, e.rankClass, e.criteria, e.logo}) Be32(*vkac, static_cast<uint32_t>(x));
        Fixed(*vkac, e.champ, 16);
        for (int32_t x : {e.champScore, e.purse, e.firstPrize, e.devAttribute, e.devFirstPrize})
            Be32(*vkac, static_cast<uint32_t>(x));
        vkac->insert(vkac->end(), 24, 0);
        for (uint16_t s : e.startDay) Be16(*vkac, s);
    }
    for (const Criteria& c : d.criteria) {
        Be32(*vkae, AddText(*vkas, c.text[language]));
        for (int32_t x : {c.first, c.firstValue, c.combination, c.second, c.secondValue})
            Be32(*vkae, static_cast<uint32_t>(x));
    }
    for (const AltName& a : d.altNames) {
        Be32(*vknl, static_cast<uint32_t>(a.period));
        Be32(*vknl, AddText(*vkn2, a.text[language]));
    }
}

std::vector<gcb::ClientChunk> BuildTourChunks(const TourData& d) {
    std::vector<gcb::ClientChunk> out;
    auto add = [&out](const char (&id)[5], std::vector<uint8_t> data) {
        gcb::ClientChunk c;
        c.id = (uint32_t(uint8_t(id[0])) << 24) | (uint32_t(uint8_t(id[1])) << 16) | (uint32_t(uint8_t(id[2])) << 8) |
               uint8_t(id[3]);
        c.data = std::move(data);
        out.push_back(std::move(c));
    };
    add("VKST", BuildVKST(d));
    add("VKAt", BuildVKAt(d));
    add("VKLC", std::vector<uint8_t>(d.legendCoins.begin(), d.legendCoins.end()));
    add("VKAp", BuildVKAp(d));
    add("VKAy", BuildVKAy(d));
    add("VKAr", BuildVKAr(d));
    add("VKrp", BuildVKrp(d));
    for (int lang = 0; lang < 4; ++lang) {
        std::vector<uint8_t> c, n, e, s, l, n2;
        BuildLanguage(d, lang, &c, &n, &e, &s, &l, &n2);
        add("VKAc", std::move(c));
        add("VKAn", std::move(n));
        add("VKAe", std::move(e));
        add("VKAs", std::move(s));
        add("VKnl", std::move(l));
        add("VKn2", std::move(n2));
    }
    return out;
}

// ---- the text source -------------------------------------------------------------------------------------

namespace {

bool Tokens(const std::string& line, std::vector<std::string>* out, std::string* why) {
    out->clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        std::string tok;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t' && line[i] != '\r'))) {
            if (line[i] == '"') {
                quoted = !quoted;
                ++i;
                continue;
            }
            tok += line[i++];
        }
        if (quoted) {
            *why = "unterminated quote";
            return false;
        }
        out->push_back(tok);
    }
    return true;
}

bool Int(const std::string& s, int32_t* v) {
    char* end = nullptr;
    const long x = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end) return false;
    *v = static_cast<int32_t>(x);
    return true;
}

template <typename T>
T& At(std::vector<T>& v, size_t i) {
    if (v.size() <= i) v.resize(i + 1);
    return v[i];
}

}  // namespace

bool ReadTourSource(const std::string& path, TourData* d, std::string* error) {
    std::ifstream f(path);
    if (!f) {
        *error = path + ": cannot open";
        return false;
    }
    std::string line;
    int n = 0;
    std::vector<std::string> w;
    auto fail = [&](const std::string& why) {
        *error = path + ":" + std::to_string(n) + ": " + why;
        return false;
    };
    auto ints = [&](size_t from, size_t count, int32_t* out) {
        if (w.size() < from + count) return false;
        for (size_t i = 0; i < count; ++i)
            if (!Int(w[from + i], &out[i])) return false;
        return true;
    };
    std::string latin1;
    while (std::getline(f, line)) {
        ++n;
        // The texts (names, entry conditions) go to the game in the Latin-1 of its bitmap fonts, as the
        // string tables do.
        if (!writers::ToLatin1(line, &latin1)) return fail("a character beyond Latin-1");
        std::string why;
        if (!Tokens(latin1, &w, &why)) return fail(why);
        if (w.empty()) continue;
        const std::string& k = w[0];
        int32_t v[16] = {};
        if (k == "golfer") {
            if (w.size() != 22) return fail("a golfer takes a name and 20 values");
            Golfer g;
            g.name = w[1];
            for (int i = 0; i < 20; ++i) g.stats[i] = std::strtof(w[2 + i].c_str(), nullptr);
            d->golfers.push_back(g);
        } else if (k == "tournament") {
            if (!ints(1, 9, v) || v[0] < 1) return fail("tournament T ROUNDS MODE ROTATION CUT MIN MAX LOW ANYLOW");
            Tournament& t = At(d->tournaments, size_t(v[0] - 1));
            t.rounds = int16_t(v[1]), t.mode = int16_t(v[2]), t.rotation = int16_t(v[3]), t.cutRank = int16_t(v[4]);
            t.minField = int16_t(v[5]), t.maxField = int16_t(v[6]);
            t.defaultLowScore = int16_t(v[7]), t.anyRoundLowScore = int16_t(v[8]);
            for (int r = 0; r < 4 && w.size() >= size_t(12 + 2 * r); ++r) {
                int32_t pt[2];
                if (!ints(size_t(10 + 2 * r), 2, pt)) return fail("bad pin or tee");
                t.pin[r] = uint8_t(pt[0]);
                t.tee[r] = int8_t(pt[1]);
            }
        } else if (k == "rotation") {
            if (!ints(1, 3, v) || v[0] < 1 || w.size() < 6 || w.size() > 14 || w.size() % 2)
                return fail("rotation R COUNT PERIOD (CODE SET)...");
            Rotation& r = At(d->rotations, size_t(v[0] - 1));
            r.count = v[1], r.period = v[2];
            for (size_t c = 0; 4 + 2 * c + 1 < w.size(); ++c) {
                r.choices[c].course = w[4 + 2 * c];
                if (!Int(w[5 + 2 * c], &r.choices[c].perRound)) return fail("bad course set");
            }
        } else if (k == "perround") {
            if (!ints(1, 1, v) || v[0] < 1 || w.size() != 6) return fail("perround P CODE CODE CODE CODE");
            auto& p = At(d->perRound, size_t(v[0] - 1));
            for (int r = 0; r < 4; ++r) p[r] = w[2 + r];
        } else if (k == "event") {
            if (!ints(1, 1, v) || v[0] < 0 || v[0] > 66) return fail("event E key=value...");
            Event& e = At(d->events, size_t(v[0]));
            for (size_t i = 2; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                if (eq == std::string::npos) return fail("expected key=value: " + w[i]);
                const std::string key = w[i].substr(0, eq), val = w[i].substr(eq + 1);
                int32_t x = 0;
                if (key == "champ") {
                    e.champ = val;
                    continue;
                }
                if (key.rfind("start", 0) == 0) {
                    int mm = 0, dd = 0;
                    if (std::sscanf(val.c_str(), "%d-%d", &mm, &dd) != 2) return fail("start=MM-DD");
                    if (key == "start") {
                        for (int s = 0; s < 30; ++s) e.startDay[s] = CalDay(2008 + s, mm, dd);
                    } else {
                        const int year = std::atoi(key.c_str() + 5);
                        if (year < 2008 || year > 2037) return fail("season year outside 2008-2037");
                        e.startDay[year - 2008] = CalDay(year, mm, dd);
                    }
                    continue;
                }
                if (!Int(val, &x)) return fail("bad number: " + w[i]);
                if (key == "tournament") e.tournament = x;
                else if (key == "major") e.major = x;
                else if (key == "level") e.level = x;
                else if (key == "class") e.rankClass = x;
                else if (key == "criteria") e.criteria = x;
                else if (key == "alt") e.altName = x;
                else if (key == "purse") e.purse = x;
                else if (key == "first") e.firstPrize = x;
                else if (key == "devattr") e.devAttribute = x;
                else if (key == "devfirst") e.devFirstPrize = x;
                else if (key == "champscore") e.champScore = x;
                else if (key == "logo") e.logo = x;
                else return fail("unknown key " + key);
            }
        } else if (k == "name") {
            if (!ints(1, 1, v) || v[0] < 0 || v[0] > 66 || w.size() != 6) return fail("name E L0 L1 L2 L3");
            Event& e = At(d->events, size_t(v[0]));
            for (int l = 0; l < 4; ++l) e.name[l] = w[2 + l];
        } else if (k == "altname") {
            if (!ints(1, 2, v) || v[0] < 1 || w.size() != 7) return fail("altname A PERIOD L0 L1 L2 L3");
            AltName& a = At(d->altNames, size_t(v[0] - 1));
            a.period = v[1];
            for (int l = 0; l < 4; ++l) a.text[l] = w[3 + l];
        } else if (k == "criteria") {
            if (!ints(1, 6, v) || v[0] < 1 || w.size() != 11) return fail("criteria K FIRST VALUE COMB SECOND VALUE2 L0-L3");
            Criteria& c = At(d->criteria, size_t(v[0] - 1));
            c.first = v[1], c.firstValue = v[2], c.combination = v[3], c.second = v[4], c.secondValue = v[5];
            for (int l = 0; l < 4; ++l) c.text[l] = w[7 + l];
        } else if (k == "sponsor") {
            if (!ints(1, 4, v) || v[0] < 0 || v[0] > 24) return fail("sponsor S COMPLETION STARTCASH PERROUND");
            At(d->sponsors, size_t(v[0])) = {v[1], v[2], v[3]};
        } else if (k == "rank") {
            if (!ints(1, 5, v) || v[0] < 1 || v[0] > 144) return fail("rank R P0 P1 P2 P3");
            At(d->rankPoints, size_t(v[0] - 1)) = {int16_t(v[1]), int16_t(v[2]), int16_t(v[3]), int16_t(v[4])};
        } else {
            return fail("unknown record " + k);
        }
    }
    if (d->golfers.size() > 174 || d->events.size() > 67 || d->tournaments.size() > 65 || d->rotations.size() > 67 ||
        d->perRound.size() > 67 || d->altNames.size() > 67 || d->criteria.size() > 67 || d->sponsors.size() > 25 ||
        d->rankPoints.size() > 144)
        return fail("a table holds more records than its chunk");
    return true;
}

}  // namespace tour

// The sample disc: made twice it is the same byte for byte; korvo-tool's check passes it and names a
// broken file; korvo boots from it into the attract demo the same way twice, and a copy with a file
// removed ends with a message naming the file instead of a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/Png.h"
#include "tools/writers/SampleDisc.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(KORVO_SOURCE_DIR) + "/data";

// Runs a command; returns its exit status and its standard output and error in `out`.
int Shell(const std::string& cmd, std::string* out) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, std::vector<uint8_t>> ReadTree(const fs::path& root) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[fs::relative(e.path(), root).generic_string()] =
            std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return files;
}

class SampleDisc : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("korvo_disc_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(SampleDisc, BuildsTheSameBytesTwiceAndChecksClean) {
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, (root / "a").string(), &error)) << error;
    ASSERT_TRUE(SampleDisc_Build(kData, (root / "b").string(), &error)) << error;
    const auto a = ReadTree(root / "a"), b = ReadTree(root / "b");
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [path, bytes] : a) {
        ASSERT_TRUE(b.count(path)) << path;
        EXPECT_TRUE(bytes == b.at(path)) << path << " differs between two builds";
    }
    // What the boot and the demo read is there: a strap picture per language and shape, the 18 hole
    // slots, the speaker sounds and the stream files of every phase and language.
    for (const char* path : {"data/strap_j_wide.tpl", "data/hbttn2/chargement.tpl", "data/hbttn2/homeBtn_ENG.arc",
                             "data/ctlAud/iron_tee_hard_bad.dsp", "data/StmFiles/LoadOnce.gcb",
                             "data/StmFiles/GlbDataG.gcb", "data/StmFiles/Crac_SW.gcb", "data/Char/Chars/25char.gcb",
                             "data/Char/FanSal/21sal.gcb", "data/_ASHB/HOLE_01/hole.hog", "data/_ASHB/HOLE_18/hole.hog",
                             "data/_ZOZI/HOLE_03/hole.hog", "data/_PUTT/HOLE_18/hole.hog"})
        EXPECT_TRUE(a.count(path)) << path;

    std::string out;
    EXPECT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool disc check " + (root / "a").string(), &out), 0) << out;
    EXPECT_NE(out.find("data/_ASHB/HOLE_18/hole.hog " + std::to_string(a.at("data/_ASHB/HOLE_18/hole.hog").size()) + " ok"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(std::to_string(a.size()) + " files, 0 refused"), std::string::npos) << out;
}

// A golfer streams one animation file by its model (ChrSal) or, for the fantasy golfers 40 to 60, by
// its number (FanSal); a file without a character library leaves the golfer with no clip to play, so
// its swing never strikes at a tag.
TEST_F(SampleDisc, EveryGolfersAnimationFileHoldsItsCharacterLibrary) {
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, root.string(), &error)) << error;
    std::vector<std::string> files;
    char path[64];
    for (int model = 1; model <= 25; ++model) {
        std::snprintf(path, sizeof path, "data/Char/ChrSal/%02dsal.gcb", model);
        files.push_back(path);
    }
    for (int fan = 1; fan <= 21; ++fan) {
        std::snprintf(path, sizeof path, "data/Char/FanSal/%02dsal.gcb", fan);
        files.push_back(path);
    }
    for (const std::string& file : files) {
        std::string out;
        ASSERT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool gcb list " + (root / file).string(), &out), 0)
            << file << "\n" << out;
        EXPECT_NE(out.find("'CSAL'"), std::string::npos) << file << "\n" << out;
    }
}

TEST_F(SampleDisc, TheCourseTableAndCardAreThoseOfTheGame) {
    // One ordinary course, a par-72 card of four par 3s, ten par 4s and four par 5s; after it the skill
    // zone and the putting course, which are no ordinary courses (the ordinary one keeps index 0).
    int32_t pars[18];
    std::string error;
    ASSERT_TRUE(SampleDisc_ReadCard(kData, pars, &error)) << error;
    int count[6] = {}, total = 0;
    for (int32_t p : pars) ++count[p], total += p;
    EXPECT_EQ(total, 72);
    EXPECT_EQ(count[3], 4);
    EXPECT_EQ(count[4], 10);
    EXPECT_EQ(count[5], 4);

    ASSERT_TRUE(SampleDisc_Build(kData, root.string(), &error)) << error;
    std::string out;
    ASSERT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool course list " + (root / "data/StmFiles/LoadOnce.gcb").string(),
                  &out),
              0)
        << out;
    EXPECT_NE(out.find("course 0 'ASHB'"), std::string::npos) << out;
    EXPECT_NE(out.find("par=72"), std::string::npos) << out;
    EXPECT_NE(out.find("course 1 'ZOZI'"), std::string::npos) << out;
    EXPECT_NE(out.find("course 2 'PUTT'"), std::string::npos) << out;
    // The tutorial's training ground, which its lessons name, is no ordinary course either.
    EXPECT_NE(out.find("course 3 'TRAI'"), std::string::npos) << out;
    EXPECT_NE(out.find("4 courses 1 ordinary 0 locked"), std::string::npos) << out;
}

// Each course's holes carry the course-times records of all three courses, so the skill zone and the
// putting course find skies of their own by the hour instead of falling back to the first course's.
TEST_F(SampleDisc, EveryCourseHasItsOwnSkyTimes) {
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, (root / "disc").string(), &error)) << error;
    std::map<std::string, std::vector<int>> skies;  // course id: the sky of each hour slot
    for (const char* course : {"ASHB", "ZOZI", "PUTT"}) {
        SCOPED_TRACE(course);
        const fs::path out = root / "chunks" / course;
        fs::create_directories(out);
        std::string log;
        ASSERT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool gcb extract " +
                            (root / "disc/data" / (std::string("_") + course) / "HOLE_01/hole.hog").string() + " " +
                            out.string(),
                        &log),
                  0)
            << log;
        std::vector<uint8_t> ctod;
        for (const auto& e : fs::directory_iterator(out))
            if (e.path().filename().string().find("_CTOD_") != std::string::npos) {
                std::ifstream in(e.path(), std::ios::binary);
                ctod.assign(std::istreambuf_iterator<char>(in), {});
            }
        ASSERT_EQ(ctod.size() % 32, 0u);
        std::map<std::string, std::vector<int>> here;
        for (size_t r = 0; r + 32 <= ctod.size(); r += 32)
            here[std::string(ctod.begin() + std::ptrdiff_t(r), ctod.begin() + std::ptrdiff_t(r) + 4)] =
                std::vector<int>(ctod.begin() + std::ptrdiff_t(r) + 8, ctod.begin() + std::ptrdiff_t(r) + 18);
        ASSERT_EQ(here.count(course), 1u) << "no sky times of its own";
        if (skies.empty()) skies = here;
        EXPECT_EQ(here, skies) << "every hole carries the same records";
    }
    // The courses are played at 14, 14 and 12 o'clock: hour slots 5, 5 and 4.
    EXPECT_NE(skies["ZOZI"][5], skies["ASHB"][5]);
    EXPECT_NE(skies["PUTT"][4], skies["ASHB"][4]);
}

TEST_F(SampleDisc, ABadSourceIsRefusedWithItsFileAndLine) {
    struct Case {
        const char* file;
        const char* append;
        const char* want;
    } cases[] = {
        {"cameras.txt", "link lost script=nowhere\n", "cameras.txt: line"},
        {"cameras.txt", "link lost script=address next=nowhere\n", "names a next link that is not there: nowhere"},
        {"cameras.txt", "sequence odd state=300\n", "cameras.txt: line"},
        {"cameras.txt", "script loose dynamic track=2,1\n", "a dynamic script wants points=START,END"},
        {"cameras.txt", "script odd dynamic track=2,1 points=1,300\n", "a tracking kind is a whole number"},
        {"course/world.txt", "sky 11 FFFFFF 000000\n", "world.txt: line"},
        {"course/world.txt", "hours 1 2 3\n", "world.txt: line"},
        {"course/par3.txt", "camera 1 2 3\n", "par3.txt: line"},
        {"course/card.txt", "hole 18 par4 8 90 4\n", "the wind direction is an eighth of a turn, 0 to 7"},
        {"fonts.txt", "outline /nonexistent/font.ttf\n", "fonts.txt: line 13: cannot read /nonexistent/font.ttf"},
        {"fonts.txt", "outline /etc/passwd\n", "/etc/passwd: not a TrueType font"},
        {"fonts.txt", "outline\n", "want: outline OUTLINE-FONT"},
        {"roster.txt", "golfer 0 \"A\" \"B\" \"C\" 70 0 1 50 50 50 50 50 50 50 50 50 50 50 50\n",
         "roster.txt: line 19: a golfer's rating is 0 to 36"},
        {"roster.txt", "computer 9 10 0 1 1 1\n", "roster.txt: line 19: a mishit kind is 0 to 8"},
    };
    for (const Case& c : cases) {
        const fs::path data = root / "data";
        fs::remove_all(data);
        fs::copy(kData, data, fs::copy_options::recursive);
        std::ofstream(data / c.file, std::ios::app) << c.append;
        std::vector<SampleDiscFile> files;
        std::string error;
        EXPECT_FALSE(SampleDisc_Make(data.string(), &files, &error)) << c.append;
        EXPECT_NE(error.find(c.want), std::string::npos) << c.append << ": " << error;
    }
}

TEST_F(SampleDisc, TheRoundStreamsCarryTheCameraTables) {
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, root.string(), &error)) << error;
    std::string out;
    ASSERT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool cam list " + (root / "data/StmFiles/GlbDataF.gcb").string(),
                    &out),
              0)
        << out;
    // Every sequence's triggers reach a link with a script.
    EXPECT_NE(out.find("6 scripts 7 links 18 sequences 20 triggers 1 pairs"), std::string::npos) << out;
    EXPECT_EQ(out.find("link=-"), std::string::npos) << out;
}

TEST_F(SampleDisc, TheRoundStreamsCarryTheRosterPresetsAndTheFrontEndItsMovies) {
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, root.string(), &error)) << error;
    std::string out;
    ASSERT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool crap presets " +
                        (root / "data/StmFiles/GlbData.gcb").string() + " --golfer 60",
                    &out),
              0)
        << out;
    // Golfer 60 (female) wears a headwear, a top and a bottom of the sample catalogue.
    EXPECT_EQ(out.rfind("golfer 60 female 1 left 0", 0), 0u) << out;
    EXPECT_NE(out.find("worn 0 4 8 -1"), std::string::npos) << out;
    for (const char* movie : {"credits", "credits_fr", "legend/KPIntro", "legend/BJINTRO_fr", "bios/bio01",
                              "bios/bio34_fr"})
        EXPECT_TRUE(fs::exists(root / "data/moviesp" / (std::string(movie) + ".NGC"))) << movie;
}

TEST_F(SampleDisc, EveryHoleCarriesTheBallEffectsAndTheirTextures) {
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, root.string(), &error)) << error;
    const std::string tool = std::string(KORVO_BINARY_DIR) + "/korvo-tool ";
    for (const char* hole : {"HOLE_01", "HOLE_18"}) {
        const std::string file = (root / "data/_ASHB" / hole / "hole.hog").string();
        std::string out;
        ASSERT_EQ(Shell(tool + "sfx list " + file, &out), 0) << out;
        for (const char* name : {"sandspray", "sandsplash", "watersplash", "ballexplosion1", "balltrailspecial"})
            EXPECT_NE(out.find(std::string("sfx \"") + name + "\""), std::string::npos) << hole << " " << name << "\n" << out;
    }
    // A splash played from a hole's file is drawn with the file's own particle texture: the picture
    // round the point is not the cleared view alone.
    const std::string png = (root / "splash.png").string();
    std::string out;
    ASSERT_EQ(Shell(tool + "sfx play --frames 10 --png " + png + " " + (root / "data/_ASHB/HOLE_01/hole.hog").string() +
                        " WaterSplash",
                    &out),
              0)
        << out;
    EXPECT_NE(out.find("\n10 1 1 36\n"), std::string::npos) << out;
    PngImage img;
    ASSERT_TRUE(PngRead(png, &img, &error)) << error;
    int changed = 0;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
        changed += img.rgba[i] != 0x59 || img.rgba[i + 1] != 0x72 || img.rgba[i + 2] != 0x99;
    EXPECT_GT(changed, 100);
}

TEST_F(SampleDisc, AHoleInAnotherHolesSlotIsRefusedForItsComputerGolferNetworks) {
    // Each hole's networks name their hole: the file of hole 1 in slot 2 leaves the computer golfer
    // without target nodes, green or route.
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, root.string(), &error)) << error;
    fs::copy_file(root / "data/_ASHB/HOLE_01/hole.hog", root / "data/_ASHB/HOLE_02/hole.hog",
                  fs::copy_options::overwrite_existing);
    std::string out;
    EXPECT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool disc check " + root.string(), &out), 1) << out;
    EXPECT_NE(out.find("data/_ASHB/HOLE_02/hole.hog " + std::to_string(fs::file_size(root / "data/_ASHB/HOLE_02/hole.hog")) +
                       " the computer golfer's target nodes, green or route of hole 2 were not kept"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(", 1 refused"), std::string::npos) << out;
}

TEST_F(SampleDisc, TheStartUpFileCarriesTheFrontEndStreamsTableOfContents) {
    // The table of contents rides in the start-up file; read from the disc root it lists the movies of
    // the front-end stream in order, the icons in name order (the trophy room's balls, the club bag's and
    // the skill screen's, the pro shop's stand-in item icon and head-start presets, the star-challenge
    // board's 32, the calendar's 55, the trophy room's plaques and cups) and the pictures last (the courses'
    // and the roster golfers').
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, root.string(), &error)) << error;
    fs::create_directories(root / "extract");
    std::string out;
    ASSERT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool gcb extract " +
                        (root / "data/StmFiles/startup.gcb").string() + " " + (root / "extract").string(),
                    &out),
              0)
        << out;
    fs::copy_file(root / "extract/0000_zfxf_0.bin", root / "fetoc.zfx");
    out.clear();
    ASSERT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool zfx toc " + (root / "fetoc.zfx").string(), &out), 0)
        << out;
    EXPECT_NE(out.find("1 1 2 \"calendar\"\n2 2 3 \"facemold\"\n3 3 4 \"fe_loading\"\n"
                       "4 4 5 \"fe_title\"\n5 5 6 \"iProfile\"\n6 6 7 \"icbio\"\n"
                       "7 7 8 \"iCharSel\"\n8 8 9 \"icrac\"\n9 9 10 \"icred\"\n"
                       "10 10 11 \"iCSel\"\n11 11 12 \"ielts\"\n12 12 13 \"ihsel\"\n"
                       "13 13 14 \"imtar\"\n14 14 15 \"imtpr\"\n15 15 16 \"imtsi\"\n16 16 17 \"imtss\"\n"
                       "17 17 18 \"imtur\"\n18 18 19 \"inthebag\"\n19 19 20 \"inumG\"\n"
                       "20 20 21 \"iPlayerDev\"\n21 21 22 \"itrne\"\n22 22 23 \"iTrophy\"\n"
                       "23 23 24 \"itunz\"\n24 24 25 \"ivkaa\"\n25 25 26 \"ivkao\"\n26 26 27 \"ivktw\"\n"
                       "27 27 28 \"ivtlb\"\n28 28 29 \"ivtsc\"\n29 29 30 \"ivtsp\"\n30 30 31 \"iwtei\"\n"
                       "31 31 32 \"kcboard\"\n32 32 33 \"mainmenu\"\n33 33 34 \"menuc\"\n"
                       "34 34 35 \"options\"\n35 35 36 \"proshop\"\n36 36 37 \"skills\"\n"
                       "37 37 38 \"sponsor\"\n38 38 39 \"title\"\n39 39 40 \"virtualkeyboard\"\n"
                       "40 40 41 \"wager\"\n41 41 42 \"welcome\"\n42 42 43 \"ball01\"\n43 43 44 \"ball02\"\n"
                       "44 44 45 \"ball03\"\n45 45 46 \"bi_00\"\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\"bi_none\"\n58 58 59 \"crap_xxxx\"\n59 59 60 \"hs_f_0_00_00_0\"\n"
                       "60 60 61 \"hs_m_0_00_00_0\"\n61 61 62 \"hs_m_0_01_00_0\"\n62 62 63 \"i_fm_myappearance\"\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\"i_tu_pitchshot\"\n94 94 95 \"icon_rte001\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\"icon_rte105\"\n149 149 150 \"plaque_2006_01\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\"trophy_kc_13\"\n203 203 204 \"vantutrophy\"\n"), std::string::npos) << out;
    // The course pictures follow the icons.
    EXPECT_NE(out.find("\"vantutrophy\"\n204 204 205 \"cclogo0\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\"cclogo3\"\n208 208 209 \"golfer_000_00\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\"golfer_068_00\"\n277 277 278 \"logo_ashb\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\"logo_ashb\"\n278 278 279 \"logo_putt\"\n279 279 280 \"logo_random18\"\n"
                       "280 280 281 \"logo_zozi\"\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\"shot_ashb\"\n282 282 283 \"shot_ashb_credits\"\n283 283 284 \"shot_putt\"\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\"shot_random18\"\n285 285 285 \"shot_zozi\"\n285 movies"), std::string::npos) << out;
}

// The star challenge's introduction, which the board's first visit queues, is on the disc in both language
// forms where the movie path points, and plays its 50 frames: a first frame with the board's cells still
// unlit and a last one with every cell lit.
TEST_F(SampleDisc, TheStarChallengeIntroductionIsOnTheDiscAndPlays) {
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, root.string(), &error)) << error;
    for (const char* name : {"kcintro", "kcintro_fr"}) {
        const fs::path file = root / "data/moviesp" / (std::string(name) + ".NGC");
        ASSERT_TRUE(fs::is_regular_file(file)) << name;
        std::string out;
        ASSERT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool movie play " + file.string() + " --dump-frames " +
                            (root / name).string(),
                        &out),
                  0)
            << out;
        EXPECT_NE(out.find("50 frames"), std::string::npos) << out;
        // The top-left cell: unlit at first, gold (much red, little blue) at the end.
        PngImage first, last;
        ASSERT_TRUE(PngRead((root / name / "00000.png").string(), &first, &error)) << error;
        ASSERT_TRUE(PngRead((root / name / "00049.png").string(), &last, &error)) << error;
        const size_t at = (size_t(8) * first.width + 8) * 4;
        EXPECT_LT(int(first.rgba[at]), 120) << name;
        EXPECT_GT(int(last.rgba[at]), 180) << name;
        EXPECT_LT(int(last.rgba[at + 2]), 100) << name;
    }
}

// Every full-screen video the main menu and its first-entry step can ask for (the logo narrow and wide, the
// trailer, the 18 lessons, each with its French form) is on the disc where the video path points, and plays.
TEST_F(SampleDisc, TheFrontEndsVideosAreWhereTheMainMenuLooksAndPlay) {
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, root.string(), &error)) << error;
    for (const char* name : {"qvs", "QVS_16x9AN_ntsc", "trailer", "confidnc", "classwng", "mdrnswng", "100prcnt",
                             "50prcnt", "flopshot", "punch", "pichshot", "chipshot", "balnstnc", "pwrboost",
                             "spinshot", "mdrnputt", "clasputt", "skills18", "elimintn", "grenblod", "oneball"})
        for (const std::string suffix : {"", "_fr"})
            EXPECT_TRUE(fs::is_regular_file(root / "data/moviesp" / (name + suffix + ".NGC"))) << name << suffix;
    std::string out;
    ASSERT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool movie play " +
                        (root / "data/moviesp/QVS_16x9AN_ntsc_fr.NGC").string() + " --dump-frames " +
                        (root / "video").string(),
                    &out),
              0)
        << out;
    EXPECT_NE(out.find("25 frames"), std::string::npos) << out;
}

// The circular menu's movie streams on demand from the front end's movie stream into the clip a movie
// loads it into, as the front end's root movie holds it.
TEST_F(SampleDisc, TheCircularMenuStreamsIntoItsPlace) {
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, root.string(), &error)) << error;
    // zfx run takes the folder of a stream file as the disc root: the start-up file (the stream's table
    // of contents) beside the disc's folders.
    fs::copy_file(root / "data/StmFiles/startup.gcb", root / "startup.gcb");
    const fs::path source = root / "place.zfx";
    std::ofstream(source) << "movie \"place\"\nsprite 1\n  frame\n    actions\n      stop\n    end\nend\n"
                             "root\n  frame\n    place 1 1 name \"iCMenu\"\n    actions\n"
                             "      geturl \"FSCommand:game_loadMovie\" \"iCMenu,menuc.swf\"\n      stop\n    end\nend\n";
    const std::string tool = std::string(KORVO_BINARY_DIR) + "/korvo-tool ";
    std::string out;
    ASSERT_EQ(Shell(tool + "zfx build " + source.string() + " " + (root / "place.bin").string(), &out), 0) << out;
    out.clear();
    ASSERT_EQ(Shell(tool + "zfx run --frames 40 --var iCMenu.level1 --var iCMenu.level5.menu.m9 " +
                        (root / "place.bin").string() + " " + (root / "startup.gcb").string(),
                    &out),
              0)
        << out;
    EXPECT_NE(out.find("40 var iCMenu.level1 clip \"/iCMenu/level1\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("40 var iCMenu.level5.menu.m9 clip \"/iCMenu/level5/menu/m9\"\n"), std::string::npos) << out;
}

TEST_F(SampleDisc, TheCheckNamesABrokenFile) {
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, root.string(), &error)) << error;
    struct Case {
        const char* path;
        size_t keep;  // bytes kept of the file
    } cases[] = {{"data/_ASHB/HOLE_03/hole.hog", 3000}, {"data/StmFiles/LoadOnce.gcb", 100},
                 {"data/strap_e.tpl", 20}, {"data/ctlAud/putt_good.dsp", 60}};
    for (const Case& c : cases) fs::resize_file(root / c.path, c.keep);
    std::string out;
    EXPECT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool disc check " + root.string(), &out), 1) << out;
    for (const Case& c : cases) {
        const std::string head = std::string(c.path) + " " + std::to_string(c.keep) + " ";
        const size_t at = out.find(head);
        ASSERT_NE(at, std::string::npos) << c.path << "\n" << out;
        EXPECT_NE(out.compare(at + head.size(), 3, "ok\n"), 0) << c.path << "\n" << out;
    }
    EXPECT_NE(out.find("data/strap_d_wide.tpl 205504 ok"), std::string::npos) << out;  // the rest still pass
    EXPECT_NE(out.find(", 4 refused"), std::string::npos) << out;
}

// korvo headless on the sample disc: A held in the first second ends the strap notice, then no input;
// with the idle time lowered to a second the demo starts, loads its hole and plays.
std::string BootCommand(const fs::path& disc, const fs::path& dir, int frames, bool dump, int idleSeconds = 1) {
    fs::create_directories(dir / "frames");
    std::ofstream(dir / "input.txt") << "frame 5\nsample 0 buttons=a\nframe 100\nsample 0 buttons=none\n";
    std::string cmd = "KORVO_DEMO_IDLE_SECONDS=" + std::to_string(idleSeconds) + " " + std::string(KORVO_BINARY_DIR) + "/korvo --headless --verbose --disc " +
                      disc.string() + " --save " + (dir / "save").string() + " --input " + (dir / "input.txt").string() +
                      " --frames " + std::to_string(frames);
    if (dump) cmd += " --dump-fields " + (dir / "frames").string();
    return cmd;
}

int Boot(const fs::path& disc, const fs::path& dir, int frames, bool dump, std::string* out) {
    return Shell(BootCommand(disc, dir, frames, dump), out);
}

// The start-up loads its files while the strap screen counts fields, so where in that time a start-up
// step logs can differ by a few milliseconds between runs; from the front end on, two runs' logs match.
std::string FromTheFrontEnd(const std::string& log) {
    const size_t at = log.find("top-level mode 3 ");
    return at == std::string::npos ? log : log.substr(at);
}

// The run's own folders are named in a line or two; the rest of two runs' logs must match.
void NameFoldersDir(std::string* log, const fs::path& dir, const fs::path& disc) {
    for (const std::string& folder : {dir.string(), disc.string()})
        for (size_t at; (at = log->find(folder)) != std::string::npos;) log->replace(at, folder.size(), "DIR");
}

// The dumped field from which two runs draw the same: the strap screen's fade follows the start-up's
// loading as its log lines do, so fields are compared from the front end on.
unsigned FrontEndField(const std::string& log) {
    const size_t at = log.find("top-level mode 3 at ");
    const size_t field = at == std::string::npos ? at : log.find(", field ", at);
    return field == std::string::npos ? 0u : static_cast<unsigned>(std::stoul(log.substr(field + 8)));
}

// The run ends at the retrace after its last frame, while the frame dump may still be writing that
// field: the last file is there or not. Every field from FROM on that both runs wrote must match.
void ExpectSameFrames(const fs::path& a, const fs::path& b, size_t atLeast, unsigned from) {
    const auto first = ReadTree(a), second = ReadTree(b);
    ASSERT_GT(first.size(), atLeast);
    EXPECT_LE(std::max(first.size(), second.size()) - std::min(first.size(), second.size()), 1u);
    for (const auto& [name, bytes] : first) {
        if (!second.count(name)) continue;
        unsigned field = 0;
        if (std::sscanf(fs::path(name).filename().string().c_str(), "field-%u.png", &field) == 1 && field < from)
            continue;
        EXPECT_TRUE(bytes == second.at(name)) << name << " differs";
    }
}

// A frame of the round as drawn: sky above the course. Many colours (not a cleared or faded-out screen),
// the top fifth mostly blue-dominated (sky) and the bottom fifth mostly green-dominated (terrain).
bool ShowsSkyAboveTheCourse(const fs::path& png, std::string* why) {
    PngImage img;
    std::string error;
    if (!PngRead(png.string(), &img, &error)) {
        *why = error;
        return false;
    }
    const uint32_t w = img.width, h = img.height;
    std::vector<uint32_t> colours;
    size_t sky = 0, ground = 0;
    const uint32_t band = h / 5;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            colours.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            if (y < band && p[2] > p[1] && p[2] > p[0]) ++sky;
            if (y >= h - band && p[1] > p[0] && p[1] > p[2]) ++ground;
        }
    std::sort(colours.begin(), colours.end());
    const size_t distinct = size_t(std::unique(colours.begin(), colours.end()) - colours.begin());
    const size_t area = size_t(band) * w;
    *why = png.filename().string() + ": " + std::to_string(distinct) + " colours, sky " + std::to_string(sky) +
           " and ground " + std::to_string(ground) + " of " + std::to_string(area) + " pixels in the bands";
    return distinct >= 16 && sky * 10 >= area * 6 && ground * 10 >= area * 6;
}

TEST_F(SampleDisc, BootsIntoTheAttractDemoTheSameWayTwice) {
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, (root / "disc").string(), &error)) << error;
    std::string logs[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path dir = root / ("run" + std::to_string(run));
        ASSERT_EQ(Boot(root / "disc", dir, 320, true, &logs[run]), 0) << logs[run];
        NameFoldersDir(&logs[run], dir, root / "disc");
    }
    const std::string& log = logs[0];
    const size_t fe = log.find("top-level mode 3 ");
    const size_t setup = log.find("top-level mode 4 ", fe);
    const size_t load = log.find("top-level mode 5 ", setup);
    const size_t play = log.find("top-level mode 6 ", load);
    EXPECT_TRUE(fe != std::string::npos && setup != std::string::npos && load != std::string::npos &&
                play != std::string::npos)
        << log;
    EXPECT_EQ(log.find("disc: no file"), std::string::npos) << log;  // nothing the boot and demo read is missing
    EXPECT_EQ(FromTheFrontEnd(logs[0]), FromTheFrontEnd(logs[1]));
    ExpectSameFrames(root / "run0/frames", root / "run1/frames", 200, FrontEndField(logs[0]));
    // Once the hole has loaded, the round is drawn: some frame shows the sky above the course.
    std::vector<fs::path> frames;
    for (const auto& e : fs::directory_iterator(root / "run0/frames")) frames.push_back(e.path());
    std::sort(frames.begin(), frames.end());
    std::string why, last;
    bool drawn = false;
    for (size_t i = 100; i < frames.size() && !drawn; i += 10) {
        drawn = ShowsSkyAboveTheCourse(frames[i], &why);
        last += why + "\n";
    }
    EXPECT_TRUE(drawn) << last;
}

// The attract demo end to end: after the boot the demo plays its hole with computer golfers until every
// ball is holed, each stroke counted in the round log, and the game returns to the front end; the same
// run twice gives the same log and the same frames. Thousands of fields take minutes even optimised, so
// only an optimised build runs it (scripts/demo-check); the two runs go side by side.
TEST_F(SampleDisc, TheAttractDemoPlaysItsHoleToTheEndTheSameWayTwice) {
#ifndef NDEBUG
    GTEST_SKIP() << "too slow unoptimised: scripts/demo-check runs it on the release build";
#endif
    // The demo's hole, golfers and pin are drawn from the game's random stream, whose state depends on the
    // field the demo starts in: after eight idle seconds on the title (near field 520) the draw is a par
    // 4 that the computer golfer finishes in three shots, back in the front end at field 3,835 (each shot's
    // turn ends once the HUD's post-shot layer has timed out); the rest is a margin.
    constexpr int kFrames = 6000;
    constexpr int kIdleSeconds = 8;
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, (root / "disc").string(), &error)) << error;
    std::string both;
    for (int run = 0; run < 2; ++run) {
        const fs::path dir = root / ("run" + std::to_string(run));
        both += "(" + BootCommand(root / "disc", dir, kFrames, true, kIdleSeconds) + " > " + (dir / "log.txt").string() +
                " 2>&1; echo $? > " + (dir / "status.txt").string() + ") & ";
    }
    std::string out;
    ASSERT_EQ(Shell(both + "wait", &out), 0) << out;
    std::string logs[2];
    for (int run = 0; run < 2; ++run) {
        const fs::path dir = root / ("run" + std::to_string(run));
        std::ifstream status(dir / "status.txt");
        int code = -1;
        status >> code;
        std::ifstream in(dir / "log.txt");
        logs[run].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_EQ(code, 0) << logs[run];
        NameFoldersDir(&logs[run], dir, root / "disc");
    }
    const std::string& log = logs[0];
    const size_t play = log.find("top-level mode 6 ");
    ASSERT_NE(play, std::string::npos) << log;
    EXPECT_NE(log.find("top-level mode 3 ", play), std::string::npos) << "the demo does not return to the front end\n" << log;
    // Each golfer's strokes rise with every shot line, and the last line has the ball in the cup (lie 12)
    // within the stroke limit (a ball picked up at the limit is also put in lie 12, with 11 strokes).
    std::map<int, std::vector<std::pair<int, int>>> shots;  // player: (strokes, lie) per shot
    std::istringstream in(log.substr(play, log.find("top-level mode 3 ", play) - play));
    for (std::string line; std::getline(in, line);) {
        int player, hole, strokes, lie;
        const size_t at = line.find("shot player ");
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, "shot player %d hole %d strokes %d lie %d", &player, &hole, &strokes, &lie) == 4)
            shots[player].push_back({strokes, lie});
    }
    ASSERT_FALSE(shots.empty()) << "no shot was played\n" << log;
    for (const auto& [player, list] : shots) {
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_GT(list[i].first, list[i - 1].first) << "player " << player << "'s shot " << i + 1 << " was not counted";
        EXPECT_GE(list.back().first, int(list.size())) << "player " << player;
        EXPECT_EQ(list.back().second, 12) << "player " << player << "'s ball is not holed";
        EXPECT_LE(list.back().first, 10) << "player " << player << "'s ball was picked up at the stroke limit";
    }
    EXPECT_EQ(FromTheFrontEnd(logs[0]), FromTheFrontEnd(logs[1]));
    ExpectSameFrames(root / "run0/frames", root / "run1/frames", 5000, FrontEndField(logs[0]));
}

TEST_F(SampleDisc, ABootWithAFileRemovedNamesIt) {
    std::string error;
    ASSERT_TRUE(SampleDisc_Build(kData, (root / "disc").string(), &error)) << error;
    fs::remove(root / "disc/data/StmFiles/LoadOnce.gcb");
    std::string out;
    EXPECT_EQ(Boot(root / "disc", root / "run", 60, false, &out), 0) << out;
    EXPECT_NE(out.find("data/StmFiles/LoadOnce.gcb"), std::string::npos) << out;
    EXPECT_NE(out.find("--frames 60 reached"), std::string::npos) << out;
}

}  // namespace

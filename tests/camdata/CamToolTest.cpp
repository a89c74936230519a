// korvo-tool cam list over writer-made data-stream files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/FourCC.h"
#include "tools/writers/CameraDataWriter.h"
#include "tools/writers/GcbWriter.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string out, err;
};

class CamTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-cam-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string WriteGcb(const std::string& name, const std::vector<std::pair<const char*, std::vector<uint8_t>>>& chunks) {
        gcb::GcbWriter w;
        for (const auto& [id, data] : chunks) {
            gcb::ClientChunk c;
            c.id = uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 | uint32_t(uint8_t(id[2])) << 8 | uint8_t(id[3]);
            c.data = data;
            w.AddChunk(c);
        }
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(w.Write(&bytes, &error)) << error;
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p.string();
    }
    ToolRun Run(const std::string& args) {
        const std::string cmd = "'" + tool_ + "' " + args + " >'" + (dir_ / "out.txt").string() + "' 2>'" +
                                (dir_ / "err.txt").string() + "'";
        const int status = std::system(cmd.c_str());
        ToolRun r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream o(dir_ / "out.txt"), e(dir_ / "err.txt");
        r.out.assign(std::istreambuf_iterator<char>(o), {});
        r.err.assign(std::istreambuf_iterator<char>(e), {});
        return r;
    }

    const std::string tool_ = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    fs::path dir_;
};

TEST_F(CamTool, ListPrintsEveryTableInItsOrder) {
    using namespace camwriter;
    std::vector<Script> scripts(1);
    scripts[0].position[0] = 1.5f;
    scripts[0].minHeight = 0.1f;  // raised to 0.2 by the in-game loader
    scripts[0].posTracking = 3;
    scripts[0].lookTracking = 13;
    scripts[0].flags = 0x400002;
    std::vector<Link> links(2);
    links[0].next = 1;
    links[0].shotState = 4;
    links[1].interpType = 5;
    links[1].duration = 2.5f;
    std::vector<Sequence> seqs(1);
    seqs[0].courseMask = 0x80000003u;
    seqs[0].weight = 2.0f;
    seqs[0].shotState = 4;
    seqs[0].triggers.resize(1);
    seqs[0].triggers[0].event = 3;
    seqs[0].triggers[0].nextEventTime = 1.25f;
    Curve curve;
    curve.route = 2;
    curve.segments.resize(1);
    // Out of the required order: the links and sequences before the scripts.
    const std::string file = WriteGcb("cams.gcb", {{"CAML", WriteCaml(links)},
                                                   {"CAMS", WriteCams(seqs)},
                                                   {"CAMV", WriteCamv(scripts)},
                                                   {"CAMA", WriteCama({{"Swing", 1, {0, -1, -1}, -1, 14}})},
                                                   {"CAMC", WriteCamc({curve})}});
    const ToolRun r = Run("cam list '" + file + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string want =
        "script 0 pos=1.5,0,0 look=0,0,1 height=0.2,50 fov=0.8,0.8 blur=0,0 track=3,0,0,13 flags=0x00400002\n"
        "link 0 next=1 prev=- script=0 param=0 duration=1 interp=0 rate=1 shot=4 name=\"Dynamic Cam\"\n"
        "link 1 next=- prev=0 script=0 param=0 duration=2.5 interp=5 rate=1 shot=0 name=\"Dynamic Cam\"\n"
        "sequence 0 alt=0 shot=4 courses=0x80000000 weight=2 triggers=1 name=\"Sequence\"\n"
        "trigger 0 link=0 event=3 interp=0 next=25 at=1.25\n"
        "pair 0 name=\"Swing\" kind=14 link=1 sequences=0,-,- preferred=-\n"
        "curve 0 route=2 duration=4 segments=1\n"
        "1 scripts 2 links 1 sequences 1 triggers 1 pairs 1 curves\n";
    EXPECT_EQ(r.out, want);
}

TEST_F(CamTool, FrontEndSetAndRefusalsSetTheExitStatus) {
    using namespace camwriter;
    std::vector<Link> links(1);
    links[0].script = 3;  // no such script
    const std::string file = WriteGcb("fe.gcb", {{"CAMV", WriteCamv(std::vector<Script>(1))},
                                                 {"CAML", WriteCaml(links)},
                                                 {"CAMN", WriteCamn({"Orbit"})},
                                                 {"CAMS", WriteCams({Sequence{}})}});
    const ToolRun fe = Run("cam list --front-end '" + file + "'");
    EXPECT_EQ(fe.status, 1) << "the link's script index is refused";
    EXPECT_NE(fe.out.find("link 0 next=- prev=- script=- "), std::string::npos) << fe.out;
    EXPECT_NE(fe.out.find("name=\"Orbit\""), std::string::npos) << fe.out;
    EXPECT_NE(fe.out.find("1 scripts 1 links 0 sequences 0 triggers 0 pairs 0 curves"), std::string::npos)
        << "\"CAMS\" is not in the front-end set";

    std::vector<uint8_t> cams = WriteCams({Sequence{}});
    cams.pop_back();
    const std::string bad = WriteGcb("bad.gcb", {{"CAMS", cams}});
    const ToolRun r = Run("cam list '" + bad + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("CAMS"), std::string::npos) << r.err;
}

}  // namespace

// korvo-tool hoops over writer-made stream files: the ring slots it lists, the ring scale, and the exit
// status when a hoop record takes no slot.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/FourCC.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/HoopWriter.h"

namespace fs = std::filesystem;

namespace {

// Each test turns hoop records into a stream file in a scratch folder, runs the tool on it through
// the shell, and checks the captured standard output and exit status.
class HoopsTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "korvo-tool is not built";
        // The process id keeps test processes running at the same time out of each other's
        // folders; clearing first drops leftovers from an earlier process with the same id.
        dir_ = fs::temp_directory_path() / ("korvo-hoops-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Every call writes the same hoops.gcb, so a later call replaces the file an earlier one
    // returned.
    std::string Write(const std::vector<hoopwriter::Hoop>& hoops) {
        gcb::GcbWriter w;
        for (const hoopwriter::Hoop& h : hoops) {
            gcb::ClientChunk c;
            c.id = FourCC("Cact");
            c.subId = h.key;
            c.data = hoopwriter::HoopActorChunk(h);
            w.AddChunk(c);
        }
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(w.Write(&bytes, &error)) << error;
        const fs::path p = dir_ / "hoops.gcb";
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the tool opens it.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p.string();
    }
    // The arguments reach the shell unquoted, so paths in them must hold no spaces. A run that did
    // not exit normally gives -1, which no exit status equals.
    int Run(const std::string& args, std::string* out) {
        const fs::path o = dir_ / "out.txt";
        const int status = std::system(("'" + tool_ + "' " + args + " >'" + o.string() + "' 2>/dev/null").c_str());
        std::ifstream in(o);
        *out = std::string(std::istreambuf_iterator<char>(in), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string tool_ = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    fs::path dir_;
};

hoopwriter::Hoop Ring(uint32_t key, uint8_t shot, int32_t kind) {
    hoopwriter::Hoop h;
    h.key = key;
    h.shot = shot;
    h.kind = kind;
    h.centre[0] = -1.0f;
    h.centre[1] = 6.0f;
    h.centre[2] = 4.0f;
    h.radius = 2.0f;
    h.colour[1] = 0;
    return h;
}

TEST_F(HoopsTool, ListsTheSlotsInOrderAndTheRefusedRecords) {
    hoopwriter::Hoop turned = Ring(2, 1, 0);
    // The quarter turn moves the ring's axis from +z to +x. The listed d is minus the axis dotted
    // with the centre (-1, 6, 4): 1 for this ring, -4 for the unturned one.
    turned.angles[1] = 90.0f;
    const std::string file = Write({Ring(1, 2, 3), turned, Ring(3, 9, 2)});
    std::string out;
    EXPECT_EQ(Run("hoops " + file, &out), 1) << "the record naming shot 9 takes no slot";
    // Slot 0 prints first although its record was written second, and the total of 3 rings
    // includes the unplaced one.
    EXPECT_EQ(out,
              "slot 0 shot 1 points 50 spin 2.0000 radius 2.0000 scale 2.0000 1.0000 1.0000 centre -1.0000 6.0000 "
              "4.0000 axis 1.0000 0.0000 0.0000 d 1.0000 colour 255 0 255\n"
              "slot 3 shot 2 points 10 spin 1.0000 radius 2.0000 scale 2.0000 1.0000 1.0000 centre -1.0000 6.0000 "
              "4.0000 axis 0.0000 0.0000 1.0000 d -4.0000 colour 255 0 255\n"
              "rings 3 unplaced 1\n");
    const std::string clean = Write({Ring(1, 3, 2)});
    EXPECT_EQ(Run("hoops --scale 3 " + clean, &out), 0);
    EXPECT_NE(out.find("rings 1 unplaced 0"), std::string::npos) << out;
    EXPECT_EQ(Run("hoops --scale -1 " + clean, &out), 2);
}

}  // namespace

// korvo-tool disc check on sound content: each file's sound level goes to the audio driver's clients and
// the stream file is checked against its header; the check names what the driver would not use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/FourCC.h"
#include "tests/support/ToolRun.h"
#include "tools/writers/AudioSessionWriter.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/HoleManifestWriter.h"
#include "tools/writers/SampleDiscSound.h"
#include "tools/writers/SoundBankWriter.h"
#include "tools/writers/SoundStreamWriter.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One level: a template with a sample track keying instrument `keyed`, over a bank of instrument `held`.
std::vector<uint8_t> Level(uint32_t subId, uint32_t keyed, uint32_t held) {
    AudioSession s;
    s.subId = subId;
    AudioTemplate t;
    t.name = "SWING";
    AudioTrack tr;
    tr.instrument = keyed;
    tr.commands = {{0, 0, 0, 0, 2, 0, 100}};
    t.tracks = {tr};
    s.templates = {t};
    s.instruments = {{held, 0}};
    SoundTimbre timbre;
    timbre.channels.push_back(std::vector<int16_t>(160, 2000));
    std::string error;
    s.bank = SoundBankWrite({SoundPatch{{timbre}}}, &error);
    std::vector<uint8_t> out;
    EXPECT_TRUE(AudioSessionWriteGcb(s, &out, &error)) << error;
    return out;
}

// The line of one file in the check's output ("PATH SIZE REASON").
std::string LineOf(const std::string& out, const std::string& path) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(path + " ", 0) == 0) return line;
    return "(no line for " + path + ")";
}

TEST(DiscSoundCheck, NamesALevelTheDriverCannotUseAnActorWithoutItsTemplateAndAShortStreamFile) {
    const fs::path root = fs::temp_directory_path() / ("korvo_discsound_" + std::to_string(::getpid()));
    fs::remove_all(root);
    // The start-up file's stream-file header describes two streams; the stream file lacks its last bytes.
    std::vector<AudioPlaylist> lists(2);
    SoundStreamHeader h;
    lists[0].streams = {SoundStreamWrite(h, {std::vector<int16_t>(320, 100)}, 320)};
    lists[1].streams = {SoundStreamWrite(h, {std::vector<int16_t>(320, 100)}, 320)};
    std::vector<uint8_t> header, file;
    AudioStmWrite(lists, &header, &file);
    gcb::GcbWriter startup;
    gcb::ClientChunk astm;
    astm.id = FourCC("astm");
    astm.data = header;
    startup.AddChunk(astm);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(startup.Write(&bytes, &error)) << error;
    WriteFile(root / "data/StmFiles/LoadOnce.gcb", bytes);
    file.resize(file.size() - 100);
    WriteFile(root / "data/Misc/AudioStm.ast", file);

    WriteFile(root / "data/StmFiles/FEnd.gcb", Level(0, 0x55, 0x55));
    WriteFile(root / "data/StmFiles/GlbData.gcb", Level(0, 0x77, 0x55));
    // A hole whose sound actor names a template its level does not hold.
    gcb::GcbWriter hole;
    hole.AddStreamName("HOLE_01", false);
    std::istringstream manifest("grid 1 1 0 0 1\nheights 0 0 0 0\n" + sampledisc::SoundActorStatements({1.0f, 2.0f, 3.0f}));
    gcb::GcbWriter actors;
    ASSERT_TRUE(HoleManifest_Build(manifest, &actors, &error)) << error;
    for (const gcb::ClientChunk& c : actors.Chunks())
        if (c.id == FourCC("Cact")) hole.AddChunk(c);
    ASSERT_TRUE(hole.Write(&bytes, &error)) << error;
    WriteFile(root / "data/_ASHB/HOLE_01/hole.hog", bytes);

    const ToolRun r = RunTool("disc check '" + root.string() + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(LineOf(r.out, "data/StmFiles/FEnd.gcb").find(" ok"), std::string::npos) << r.out;
    struct Case {
        const char* path;
        const char* reason;
    } cases[] = {
        {"data/StmFiles/GlbData.gcb", "no bank holds instrument 0x00000077"},
        {"data/StmFiles/LoadOnce.gcb", "the stream file is shorter than its header says"},
        {"data/_ASHB/HOLE_01/hole.hog", "which no level holds"},
    };
    for (const Case& c : cases) EXPECT_NE(LineOf(r.out, c.path).find(c.reason), std::string::npos) << c.path << "\n" << r.out;
    fs::remove_all(root);
}

}  // namespace

// korvo-tool disc: builds the sample disc from data/ and checks a disc folder by loading every file
// through the game's own loaders.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/AICore.h"
#include "ai/AIFeatureNetworkMgr.h"
#include "audio/ControllerAudio.h"
#include "camera/CameraTuning.h"
#include "camera/DynamicCam.h"
#include "camera/StaticCam.h"
#include "anim/SKA.h"
#include "core/GLOBALS.h"
#include "createplayer/FEAnimManager.h"
#include "platform/dvd/DVD.h"
#include "core/GolfAllocator.h"
#include "core/HashedString.h"
#include "core/Locale.h"
#include "core/Resources.h"
#include "core/UNetwork.h"
#include "core/UStream.h"
#include "core/UKernel.h"
#include "course/Actors.h"
#include "course/EnvironmentEffectManager.h"
#include "course/SFX.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRenderer.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "graphics/Font.h"
#include "graphics/Object3D.h"
#include "graphics/ObjectLib.h"
#include "graphics/TextureGroup.h"
#include "game/GolferStats.h"
#include "frontend/SwapDisc.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Lighting.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "platform/tpl/TplFile.h"
#include "shot/MaterialTypes.h"
#include "anim/SKALib.h"
#include "tools/cli/AnimLoad.h"
#include "tools/cli/DiscAudioCheck.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Quote.h"
#include "tools/cli/Subcommand.h"
#include "tools/writers/HomeButtonWriter.h"
#include "tools/writers/SampleDisc.h"
#include "uiruntime/ZifFontFusion.h"

namespace {

namespace fs = std::filesystem;


// The first diagnostic line written while a file is checked: the refusal the check reports.
struct FirstLine {
    std::string line;
    static void Hook(const char* text, void* ctx) {
        auto* self = static_cast<FirstLine*>(ctx);
        if (self->line.empty()) self->line = text;
    }
};

// The load callback the game registers for a table chunk (null: none here).
TStreamLoadCallback TableClientFor(uint32_t id) {
    if (id == FourCC("LANG") || id == FourCC("LNGF") || id == FourCC("LNGS") || id == FourCC("LNGG"))
        return &Locale_vStringTableCallback;
    if (id == FourCC("COUR")) return &CourseTable::LoadCOURFromStream;
    if (id == FourCC("COUS")) return &CourseTable::LoadCOUSFromStream;
    if (id == FourCC("COUI")) return &CourseTable::LoadCOUIFromStream;
    if (id == FourCC("WEAT")) return &CourseTable::LoadWEATFromStream;
    if (id == FourCC("CRI ")) return &GM_CourseInfo_LoadCRIfromStream;
    if (id == FourCC("CMPS")) return &Locale_vCourseInfo_Callback;
    if (id == FourCC("stat")) return &GolferStats::StreamCallback;
    if (id == FourCC("COMA")) return &LoadCourseMaterialsfromStream;
    return nullptr;
}

std::string FourCCText(uint32_t id) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s += char((id >> shift) & 0xFF);
    return s;
}

// The camera loader of a chunk of an in-game or front-end file (null: not a camera chunk).
TStreamLoadCallback CameraClientFor(uint32_t id, bool frontEnd) {
    if (id == FourCC("CAML")) return &DynamicCam_LoadCAMLfromStream;
    if (frontEnd) {
        if (id == FourCC("CAMV")) return &DynamicCam_LoadCAMVfromStreamFE;
        if (id == FourCC("CAMN")) return &DynamicCam_LoadCAMNfromStreamFE;
        return nullptr;
    }
    if (id == FourCC("CAMS")) return &DynamicCam_LoadCAMSfromStream;
    if (id == FourCC("CAMV")) return &DynamicCam_LoadCAMVfromStream;
    if (id == FourCC("CAMA")) return &DynamicCam_LoadCAMAfromStream;
    if (id == FourCC("CAMT")) return &StaticCam_LoadCAMTfromStream;
    return nullptr;
}

// The hole's own clients beyond the ground, cups and tees: the environment, course times and skies, the
// static cameras, the fly-by route and its timing curve. True when the chunk was one of them.
bool HandHoleWorldChunk(const gcbload::LoadedChunk& c) {
    constexpr uint32_t kIdTact = 0x74414354;  // 'tACT'
    TStreamLoadCallback load = nullptr;
    if (c.id == FourCC("ENV ")) load = &EnvironmentEffectManager::StreamCallback;
    else if (c.id == FourCC("CTOD")) load = &EnvironmentEffectManager::CourseTimesStreamCallback;
    else if (c.id == FourCC("SKYD")) load = &EnvironmentEffectManager::SkyDataStreamCallback;
    else if (c.id == FourCC("CAMC")) load = &StaticCam_LoadCAMCfromStream;
    if (c.id == FourCC("Cact")) {
        const char* sub = Resources_GetChunkInBuffer(reinterpret_cast<char*>(const_cast<uint8_t*>(c.data.data())),
                                                     uint32_t(c.data.size()), kIdTact, c.subId);
        const uint8_t kind = sub && LoadBig<uint32_t>(sub + 4) > 12 ? uint8_t(sub[12]) : 0;
        if (kind == 200) load = &StaticCam_ParseFlybyCameraActor;
        // A static camera and an animal are made through the actor kernel, which looks up the region, model
        // and path their records name among the resources.
        if (kind == 201 || kind == 11) load = &Kernel_DownloadInstance;
    }
    if (!load) return false;
    if (TStreamData* r = gcbload::ChunkRecord(c)) load(r);
    return true;
}

bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && std::equal(s.end() - long(n), s.end(), tail, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Runs a file's effect definitions through the effect module as a hole load does: each 'sfx ' chunk is
// handed to the module's client, then the module post-loads them. Returns the first definition the
// module refused (it writes why), or an empty string.
std::string CheckEffects(const std::vector<gcbload::LoadedChunk>& chunks) {
    std::vector<const gcbload::LoadedChunk*> effects;
    for (const gcbload::LoadedChunk& c : chunks)
        if (c.id == FourCC("sfx ")) effects.push_back(&c);
    if (effects.empty()) return {};
    const int32_t mode = gg.mode;
    gg.mode = 6;  // in a round, as a hole's effects are loaded
    SH_vInitModule();
    Stream_InitModule();
    Resources_InitModule();
    SX_vInitModule();
    std::string why;
    for (size_t i = 0; i < effects.size() && why.empty(); ++i) {
        TStreamData* r = gcbload::ChunkRecord(*effects[i]);
        if (!r) {
            why = "out of game memory";
            break;
        }
        const int32_t before = gsSFXMgr.iCount;
        Golf_DownloadSFXInstanceCallback(r);
        if (gsSFXMgr.iCount == before) why = "the effect definition of 'sfx ' chunk " + std::to_string(i) + " was refused";
    }
    if (why.empty()) SX_vPostLoad();
    SX_vCloseModule();
    Resources_CloseModule();
    Stream_CloseModule();
    gg.mode = mode;
    return why;
}

// Checks one data-stream file: the loader reads it whole, then each table and hole chunk goes to its
// client. Returns the first refusal, or an empty string.
std::string CheckStream(const std::string& path, bool hole) {
    // A hole slot's folder is HOLE_NN: the computer golfer keeps the networks of hole NN only.
    int32_t holeIndex = 0;
    if (hole) {
        const std::string folder = fs::path(path).parent_path().filename().string();
        if (folder.size() == 7 && folder.compare(0, 5, "HOLE_") == 0) holeIndex = std::atoi(folder.c_str() + 5) - 1;
        GameMgr()->GetGameData()->currentHoleIndex = holeIndex;
    }
    std::vector<gcbload::LoadedChunk> chunks;
    if (!gcbload::LoadFiles({path}, &chunks)) return "the loader refused the file";
    // The file's sound level goes to the audio driver's clients.
    if (std::string why = discaudio::CheckLevel(chunks, hole); !why.empty()) return why;
    if (std::string why = CheckEffects(chunks); !why.empty()) return why;
    if (hole) {
        Stream_InitModule();
        Resources_InitModule();
        Network_InitModule();
        Ter_Init();
        AICore_Init();
        Kernel_InitModule();
        // The hole's resources are filed as a hole load files them, so actors find their models and paths.
        Resources_vSetCurrentResourceClass(kResourceClassHole);
    }
    // A hole's environment manager lives while the hole is checked.
    struct Environment {
        explicit Environment(bool on) {
            if (on) envEffInstance = new (QV::golf) EnvironmentEffectManager();
        }
        ~Environment() { delete envEffInstance; }
    } environment(hole);
    bool sawTgd = false;
    const bool frontEnd = fs::path(path).filename().string().rfind("FEnd", 0) == 0;
    // Each file's camera tables and static cameras are checked on their own.
    CameraTuning_Init();
    StaticCam_Init();
    DynamicCam_Init();
    DynamicCam_ResetProblems();
    struct CameraClose {
        ~CameraClose() {
            DynamicCam_DeInit();
            StaticCam_DeInit();
        }
    } cameraClose;
    // The animation chunks go to the animation library's own callbacks, as a hole or the front end
    // streams them.
    std::vector<gcbload::LoadedChunk> animChunks;
    for (const gcbload::LoadedChunk& c : chunks)
        if (animload::IsAnimChunk(c.id)) animChunks.push_back(c);
    if (!animChunks.empty()) {
        animload::Loaded anim;
        animload::HandAnimChunks(animChunks, &anim);
        if (anim.frontEnd) SKALIB_Free(anim.frontEnd);
        if (anim.refused) return "the animation library refused a chunk";
    }
    for (const gcbload::LoadedChunk& c : chunks) {
        if (TStreamLoadCallback load = CameraClientFor(c.id, frontEnd); load && !hole) {
            TStreamData* r = gcbload::ChunkRecord(c);
            if (!r) return "out of game memory";
            load(r);
            if (DynamicCam_Problems() > 0) return "the camera chunk \"" + FourCCText(c.id) + "\" was refused";
            continue;
        }
        if (hole) {
            if (HandHoleWorldChunk(c)) {
                if (DynamicCam_Problems() > 0) return "a static camera or the fly-by timing was refused";
                continue;
            }
            gcbload::HandHoleChunk(c);
            sawTgd |= c.id == kTerrainGameDataChunkId;
            continue;
        }
        if (c.id == kFOChunkId) {
            // A font goes to its slot as the font module's client puts it there.
            static const bool fontsUp = [] {
                Stream_InitModule();
                FO_vInitModule();
                return true;
            }();
            (void)fontsUp;
            const int32_t slot = int32_t(c.subId & ~0x80u);
            std::vector<uint8_t> data = c.data;
            FO_SFont* before = FO_spGetFont(slot);
            FO_vParseFontFromStream(slot, data.data(), uint32_t(data.size()));
            if (FO_spGetFont(slot) == before || !FO_spGetFont(slot)) return "the font of slot " + std::to_string(slot) + " was refused";
            continue;
        }
        if (c.id == kFontFusionChunkId) {
            // An outline font is added to a text renderer of its own, as the UI's client adds it, and must
            // name its family and draw a text.
            CFontFusion fonts;
            const int32_t index = fonts.addFont(c.data.data(), uint32_t(c.data.size()));
            if (index < 0) return "the outline font was refused";
            uint16_t name[65];
            fonts.getName(index, name, 1033);
            const uint16_t text[] = {'K', 'o', 'r', 'v', 'o', 0};
            int32_t width = 256, height = 64;
            if (name[0] == 0 || fonts.renderString(index, text, 18, width, height, nullptr, false, 256, 0, 0) != 1 ||
                width <= 0)
                return "the outline font names no family or draws no text";
            continue;
        }
        if (c.id == FourCC("TEO ")) {
            // The object is parsed as the dynamic objects' client parses it (and then let go: the check
            // keeps nothing).
            TStreamData* r = gcbload::ChunkRecord(c);
            if (!r) return "out of game memory";
            TObject3DS* o3d = Object3D_CreateFromStream(Allocator::tempAlloc, r->data.get(), nullptr, r->dataSize);
            if (!o3d) return "\"TEO \" " + std::to_string(c.subId) + " is not a 3-D object";
            OL_vFreeObject(o3d->spOLObject);
            gGolfAllocator.Free(o3d, 0);
            continue;
        }
        if (c.id == FourCC("txfg") || c.id == FourCC("BALL")) {
            TStreamData* r = gcbload::ChunkRecord(c);
            if (!r) return "out of game memory";
            if (!TX_spDownloadData(Allocator::tempAlloc, r, nullptr, 0)) return "the texture group was refused";
            continue;
        }
        TStreamLoadCallback load = TableClientFor(c.id);
        if (!load) continue;
        if (c.id == FourCC("stat") && c.data.size() != kRosterSize) return "the roster chunk is not 69 records";
        if (c.id == FourCC("COUR")) CourseTable::Reset();
        TStreamData* r = gcbload::ChunkRecord(c);
        if (!r) return "out of game memory";
        const TGD_MaterialInfo* before = materials;
        load(r);
        if (c.id == FourCC("COMA") && materials == before) return "the material list was refused";
        if (c.id == FourCC("COUR") && CourseTable::numCourses() <= 0) return "the course table is empty";
    }
    if (hole) {
        // The computer golfer needs the hole's target nodes, its green and its route to the pin.
        const bool aiNetworks = AICore::ms_Singleton && AICore::ms_Singleton->m_aiNetworks &&
                                AIFeatureNetworkMgr::GetNetworkList(13) && AIFeatureNetworkMgr::GetNetworkList(22);
        AICore_Close();
        // Every animal found the path its record names.
        bool lostAnimal = false;
        for (TBasicActorS* a = Kernel_ReturnActorList(); a; a = a->spNext)
            if (a->iID >= 1 && a->pExeCmd == &ActAnimal_AnimalExeCmd && !reinterpret_cast<TAnimalActorS*>(a)->path)
                lostAnimal = true;
        Kernel_CloseModule();
        // Every static camera has the region it watches (a camera without one is never chosen).
        for (int32_t i = 0; gStaticCamManager && i < gStaticCamManager->m_NumStaticCams; ++i)
            if (!gStaticCamManager->m_pRegion[i]) {
                Ter_CloseHole();
                return "static camera " + std::to_string(i) + " has no region";
            }
        if (lostAnimal) {
            Ter_CloseHole();
            return "an animal's path network is missing";
        }
        const bool installed = sawTgd && Ter_gTerrainGameDataMgr.GetTGD();
        // The next hole is checked as the game loads it: after this one has been closed.
        Ter_CloseHole();
        if (!installed) return "no terrain game data was installed";
        if (!aiNetworks)
            return "the computer golfer's target nodes, green or route of hole " + std::to_string(holeIndex + 1) +
                   " were not kept";
    }
    if (CourseTable::Problems() > 0) return "the course table refused a record";
    return {};
}

// The front-end viewer's clip banks: the header as the viewer reads it, then every clip made from its
// bytes (three buffers at a time).
std::string CheckBank(const fs::path& root, const std::string& rel) {
    if (!DVDHostSetRoot(root.string().c_str())) return "the disc folder cannot be used";
    auto* s = new (QV::golf) FEAnimStreamer();
    if (!s) return "no memory for the bank's streamer";
    s->LoadStreamableFilesHeader(FEAnimStreamer::kMale, rel.c_str());
    std::string why;
    const int32_t n = s->groups[0].count;
    if (n == 0) why = "the bank lists no clip";
    for (int32_t i = 0; i < n && why.empty(); ++i) {
        TSkeletonAnimation* clip = s->LoadSKA(FEAnimStreamer::kMale, i);
        if (!clip) why = "clip " + std::to_string(i) + " was refused";
        else if (std::strncmp(clip->name, s->groups[0].entries[i].name, 16) != 0)
            why = "clip " + std::to_string(i) + " is not named as the table names it";
        s->FreeAllBuffers();
    }
    s->FreeGroups();
    s->~FEAnimStreamer();
    gGolfAllocator.Free(s, 0);
    return why;
}

std::string CheckFile(const fs::path& root, const std::string& rel) {
    const std::string path = (root / rel).string();
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (EndsWith(rel, kFEMaleBankPath) || EndsWith(rel, kFEFemaleBankPath)) return CheckBank(root, rel);
    if (EndsWith(rel, ".gcb") || EndsWith(rel, ".hog")) {
        std::string why = CheckStream(path, EndsWith(rel, ".hog"));
        // A stream-file header that arrived with the file is checked against the stream file.
        return why.empty() ? discaudio::CheckStreamFile(root.string()) : why;
    }
    if (EndsWith(rel, "d_layout.bin")) {
        static SwapDiscLayout layout;
        return SwapDisc_ParseLayout(bytes.data(), uint32_t(bytes.size()), &layout) ? std::string()
                                                                                    : "the disc layout is short";
    }
    if (EndsWith(rel, ".tpl")) {
        std::vector<TplImageInfo> images;
        std::string error;
        if (!TplParse(bytes.data(), bytes.size(), &images, &error)) return error;
        if (images.empty()) return "the texture palette holds no image";
        return {};
    }
    if (EndsWith(rel, ".dsp")) {
        if (!ControllerAudio_CheckDsp(bytes.data(), uint32_t(bytes.size()), rel.c_str())) return "the sound file was refused";
        return {};
    }
    // The home-button menu's resources: the menu checks them by size when it starts.
    for (const HomeButtonResource& r : HomeButtonResources())
        if (fs::path(r.path).lexically_normal() == fs::path(rel).lexically_normal())
            return bytes.size() == r.bytes.size() ? std::string() : "not the size the menu expects";
    if (bytes.empty()) return "the file is empty";
    return {};
}

// `disc layout FILE`: every entry of a layout file, disc one first, as the game keeps it.
int RunLayout(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "korvo-tool disc layout: %s cannot be read\n", file.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static SwapDiscLayout layout;
    // The reader's own diagnostic is kept quiet: the tool says what is wrong itself.
    FirstLine diag;
    Diag_SetCapture(&FirstLine::Hook, &diag);
    const bool whole = SwapDisc_ParseLayout(bytes.data(), uint32_t(bytes.size()), &layout);
    Diag_SetCapture(nullptr, nullptr);
    for (int disc = 0; disc < 2; ++disc) {
        const int32_t n = disc == 0 ? layout.discOneItems : layout.discTwoItems;
        for (int32_t i = 0; i < n; ++i)
            std::printf("%d %d %s\n", disc + 1, i, quote::Name(disc == 0 ? layout.discOne[i] : layout.discTwo[i]).c_str());
    }
    std::printf("%d %d entries\n", layout.discOneItems, layout.discTwoItems);
    if (!whole) {
        std::fprintf(stderr, "korvo-tool disc layout: %s is shorter than its header or its counts\n", file.c_str());
        return 1;
    }
    return 0;
}

int RunDisc(int argc, char** argv) {
    CLI::App app{"The sample disc: build it from data sources, check a disc folder", "korvo-tool disc"};
    app.require_subcommand(1);
    std::string dataDir, outDir, discDir;
    CLI::App* build = app.add_subcommand("build", "write the sample disc from the sources of DATA_DIR into OUT_DIR");
    build->add_option("DATA_DIR", dataDir, "the folder of the disc's sources (data/)")->required();
    build->add_option("OUT_DIR", outDir, "the disc folder to write")->required();
    CLI::App* check = app.add_subcommand(
        "check", "load every file of a disc through the game's loaders: a line per file with its size and ok or the refusal");
    check->add_option("DIR", discDir, "the disc folder")->required();
    std::string layoutFile;
    CLI::App* layout = app.add_subcommand(
        "layout", "print a disc layout file's entries (D I \"PATH\", disc one first) and the count of each disc");
    layout->add_option("FILE", layoutFile, "the layout file (data/stmfiles/d_layout.bin)")->required();
    // A missing, unknown or bad argument is answered with the reason and the usage, and nothing is written.
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }

    if (app.got_subcommand("layout")) return RunLayout(layoutFile);
    if (app.got_subcommand("build")) {
        std::string error;
        if (!SampleDisc_Build(dataDir, outDir, &error)) {
            std::fprintf(stderr, "korvo-tool disc: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }

    std::error_code ec;
    if (!fs::is_directory(discDir, ec)) {
        std::fprintf(stderr, "korvo-tool disc: %s is not a folder\n", discDir.c_str());
        return 1;
    }
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(discDir, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) files.push_back(fs::relative(it->path(), discDir).generic_string());
    std::sort(files.begin(), files.end());
    gcbload::StartUp();
    LI_vInitModule();
    LF_vInitModule();
    Locale_Reset();
    Locale_SetLanguage(LOCALE_LANGUAGE_0);
    CourseTable::Reset();
    // The audio driver runs, so the stream-file header finds the driver's memory when it arrives.
    discaudio::Start();
    int failed = 0;
    for (const std::string& rel : files) {
        FirstLine first;
        Diag_SetCapture(&FirstLine::Hook, &first);
        std::string why = CheckFile(discDir, rel);
        Diag_SetCapture(nullptr, nullptr);
        if (why.empty() && !first.line.empty()) why = first.line;
        else if (!first.line.empty()) why += " (" + first.line + ")";
        const uintmax_t size = fs::file_size(fs::path(discDir) / rel, ec);
        std::printf("%s %ju %s\n", rel.c_str(), size, why.empty() ? "ok" : why.c_str());
        if (!why.empty()) ++failed;
    }
    std::printf("%zu files, %d refused\n", files.size(), failed);
    return failed ? 1 : 0;
}

const SubcommandRegistration kReg{"disc", "the sample disc: build, check, layout", &RunDisc};

}  // namespace

// korvo-tool tgd: the terrain game data of data-stream files, loaded as the game loads a hole, and its
// queries; korvo-tool hole build: a hole's data-stream file from a manifest.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Resources.h"
#include "core/UNetwork.h"
#include "core/UStream.h"
#include "course/TerrainLinks.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "core/UKernel.h"
#include "course/DynObj.h"
#include "game/GamePlayer.h"
#include "course/CrACSliderMgr.h"
#include "course/SunFlare.h"
#include "course/Grass.h"
#include "course/TerTexComp.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/IGameData.h"
#include "platform/dvd/DVD.h"
#include "game/GameState.h"
#include "course/TerrainRenderer.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObject.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Object3D.h"
#include "graphics/ObjectLib.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/ScreenMask.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/Viewport.h"
#include "platform/gx/GX.h"
#include "platform/host/Png.h"
#include "graphics/Lighting.h"
#include "platform/base/FourCC.h"
#include "shot/MaterialTypes.h"
#include "tools/cli/ComaLoad.h"
#include "tools/cli/GcbLoad.h"
#include "tools/writers/HoleManifestWriter.h"
#include "tools/cli/Subcommand.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/TerWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace {


std::string F(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.4f", double(v));
    if (std::strcmp(buf, "-0.0000") == 0) return "0.0000";
    return buf;
}

// The course's material table, as the game loads it from the disc's start-up stream: the list FILE
// names, or the project's own list (data/materials.txt). False, with the reason, when it is refused.
bool LoadMaterials(const std::string& file, const char* command) {
    std::vector<uint8_t> list;
    std::string error;
    if (!(file.empty() ? comaload::DefaultList(&list, &error) : comaload::ReadFile(file, &list, &error))) {
        std::fprintf(stderr, "korvo-tool %s: %s\n", command, error.c_str());
        return false;
    }
    if (!comaload::Load(list)) {
        std::fprintf(stderr, "korvo-tool %s: the material list %s was refused\n", command,
                     file.empty() ? "data/materials.txt" : file.c_str());
        return false;
    }
    return true;
}

int32_t MaterialIndex(const TGD_MaterialInfo* m) { return m && materials ? int32_t(m - materials) : -1; }

std::string TriangleLine(TGD_TerrainInfo* tgd, float h, TGD_PolygonReference* ref, TGD_VertexRef* verts) {
    if (h == Ter_kNoGround || !ref) return "none";
    float n[4];
    Ter_TriangleNormal(verts, n);
    const TGD_TerrainDataExtraInfo* info = ref->Info();
    (void)tgd;
    return F(h) + " " + std::to_string(info->ucMaterial) + " " + std::to_string(info->usObject.get()) + " " +
           F(n[0]) + " " + F(n[1]) + " " + F(n[2]);
}

// One query line; "error" when it is not understood.
std::string Query(TGD_TerrainInfo* tgd, const std::string& line) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    std::vector<float> v;
    std::string kind;
    if (cmd == "seg") in >> kind;
    float x;
    while (in >> x) v.push_back(x);
    if (!in.eof()) return "error";
    TGD_PolygonReference* ref = nullptr;
    TGD_VertexRef* verts = nullptr;
    if ((cmd == "sup" || cmd == "cov" || cmd == "world") && v.size() == 3) {
        const float p[4] = {v[0], v[1], v[2], 1.0f};
        float h;
        if (cmd == "sup")
            h = Ter_GetSupportingGroundTriangle(tgd, p, nullptr, &ref, &verts, nullptr);
        else if (cmd == "cov")
            h = Ter_GetCoveringGroundTriangle(tgd, p, nullptr, &ref, &verts, nullptr);
        else
            h = Ter_GetSupportingWorldTriangle(tgd, p, nullptr, &ref, &verts);
        return TriangleLine(tgd, h, ref, verts);
    }
    if ((cmd == "high" || cmd == "low") && v.size() == 2) {
        const float p[4] = {v[0], 0.0f, v[1], 1.0f};
        const float h = cmd == "high" ? Ter_GetHighestGroundTriangle(tgd, p, nullptr, &ref, &verts, nullptr)
                                      : Ter_GetLowestGroundTriangle(tgd, p, nullptr, &ref, &verts, nullptr);
        return TriangleLine(tgd, h, ref, verts);
    }
    if (cmd == "seg" && v.size() == 6) {
        const float a[4] = {v[0], v[1], v[2], 1.0f}, b[4] = {v[3], v[4], v[5], 1.0f};
        float hit[4] = {0, 0, 0, 0}, n[4] = {0, 0, 0, 0};
        TGD_MaterialInfo* m = nullptr;
        TGD_ObjectInstanceInfo* o = nullptr;
        bool found;
        if (kind == "ground")
            found = Ter_CheckForGroundCollision(tgd, a, b, hit, n, &m, &o);
        else if (kind == "object")
            found = Ter_CheckForObjectCollision(tgd, a, b, hit, n, &m, &o);
        else if (kind == "solid")
            found = Ter_CheckForSolidWorldCollision(tgd, 0, a, b, hit, n, &m, &o);
        else if (kind == "world")
            found = Ter_CheckForWorldCollision(tgd, 0, a, b, hit, n, &m, &o, nullptr);
        else
            return "error";
        if (!found) return "miss";
        const long object = o ? long(o - tgd->spObjects.get()) : 0;
        return "hit " + F(hit[0]) + " " + F(hit[1]) + " " + F(hit[2]) + " " + F(n[0]) + " " + F(n[1]) + " " +
               F(n[2]) + " " + std::to_string(MaterialIndex(m)) + " " + std::to_string(object);
    }
    if (cmd == "area" && v.size() == 2) {
        const float p[4] = {v[0], 0.0f, v[1], 1.0f};
        return std::to_string(int(Ter_PointInOOBNetwork(p))) + " " + std::to_string(int(Ter_PointInFreeDropNetwork(p))) +
               " " + std::to_string(int(Ter_PointInHazardNetwork(p)));
    }
    return "error";
}

int RunTgd(int argc, char** argv) {
    CLI::App app{"Terrain game data of data-stream files", "korvo-tool tgd"};
    app.require_subcommand(1);
    int pin = 0;
    bool tee3 = false;
    std::vector<std::string> widths, files;
    std::string materialsFile;
    for (const char* name : {"info", "query"}) {
        CLI::App* s = app.add_subcommand(
            name, std::strcmp(name, "info") == 0 ? "Print the grid, lowest height, cups, tees, sun and flare set"
                                                 : "Answer query lines from standard input");
        s->add_option("--pin", pin, "the hole's pin placement 0 to 3 (default 0)")->check(CLI::Range(0, 3));
        s->add_flag("--tee3", tee3, "viewing player 0 stands on tee 3");
        s->add_option("--width", widths, "width level of a width type, T:L (repeatable)");
        s->add_option("--materials", materialsFile, "course material list ('COMA' data; default data/materials.txt)");
        s->add_option("FILE", files, "data-stream (.gcb) files, in loading order")->required();
    }
    // A missing, unknown or bad argument is answered with the reason and the usage, and nothing is written.
    app.failure_message(CLI::FailureMessage::help);
    CLI11_PARSE(app, argc, argv);
    const bool query = app.got_subcommand("query");

    std::vector<gcbload::LoadedChunk> chunks;
    const bool loaded = gcbload::LoadFiles(files, &chunks);
    if (!loaded) std::fprintf(stderr, "korvo-tool tgd: the files did not load cleanly (see above)\n");
    if (!LoadMaterials(materialsFile, "tgd")) return 2;
    // The clients as a hole load has them: lighting environments, the filed resources and the networks.
    LI_vInitModule();
    LF_vInitModule();
    Stream_InitModule();
    Resources_InitModule();
    Network_InitModule();
    Ter_Init();
    Ter_SetRoundFlagPosition(pin);
    std::memset(gg.teeColour, 0, sizeof gg.teeColour);
    if (tee3) gg.teeColour[0] = 3;
    Ter_gTerrainRendererMgr.iCurrentView = 0;
    for (const std::string& w : widths) {
        int t = -1, l = 0;
        if (std::sscanf(w.c_str(), "%d:%d", &t, &l) != 2 || t < 0 || t > 1) {
            std::fprintf(stderr, "korvo-tool tgd: --width %s: want T:L with T 0 or 1\n", w.c_str());
            return 2;
        }
        Ter_gTerrainRendererMgr.aiWidthLevel[t] = l;
    }
    for (const auto& c : chunks) gcbload::HandHoleChunk(c);
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    int status = 0;
    if (!tgd) {
        std::fprintf(stderr, "korvo-tool tgd: no 'tgd ' chunk was installed\n");
        status = 1;
    } else if (!query) {
        std::printf("grid %u %u %s %s %s %s\n", tgd->uiColumns.get(), tgd->uiRows.get(), F(tgd->fOriginX.get()).c_str(),
                    F(tgd->fOriginZ.get()).c_str(), F(tgd->fSizeX.get()).c_str(), F(tgd->fSizeZ.get()).c_str());
        std::printf("lowest %s\n", F(Ter_LowestPlayableWorldHeight(tgd)).c_str());
        for (int p = 0; p < 4; ++p) {
            const float* c = Ter_GetCupLocation(p);
            std::printf("cup %d %s %s %s %s\n", p, F(c[0]).c_str(), F(c[1]).c_str(), F(c[2]).c_str(), F(c[3]).c_str());
        }
        for (int t = 0; t < 4; ++t) {
            const float* c = Ter_GetTeeLocation(t);
            std::printf("tee %d %s %s %s %s\n", t, F(c[0]).c_str(), F(c[1]).c_str(), F(c[2]).c_str(), F(c[3]).c_str());
        }
        const float* s = gg.sunPosition;
        std::printf("sun %s %s %s %s\n", F(s[0]).c_str(), F(s[1]).c_str(), F(s[2]).c_str(), F(s[3]).c_str());
        // The flare set the hole's sun asks for, as the loader left it in the sun-flare manager.
        std::printf("flare %d\n", SF_spCurrentSunFlareMgr_g ? int(SF_spCurrentSunFlareMgr_g->iListSet) : -1);
    } else {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            const std::string answer = Query(tgd, line);
            if (answer == "error") status = 1;
            std::printf("%s\n", answer.c_str());
        }
    }
    Ter_Close();
    Ter_CloseHole();
    Network_CloseModule();
    Resources_CloseModule();
    Stream_CloseModule();
    LF_vCloseModule();
    LI_vCloseModule();
    return status;
}

const SubcommandRegistration kTgd{"tgd", "terrain game data: info, query", &RunTgd};

// ---- hole render ----

alignas(32) uint8_t gRenderFifo[256 * 1024];
// The display copy that ends the drawn frame (so that a frame capture, KORVO_GX_CAPTURE=0:FILE, ends).
alignas(32) uint8_t gRenderXfb[512 * 496 * 2];

bool ParseVec(const std::string& text, float* out, int n) {
    std::istringstream s(text);
    for (int i = 0; i < n; ++i) {
        if (!(s >> out[i])) return false;
        if (i + 1 < n && s.get() != ',') return false;
    }
    return s.peek() == EOF;
}

struct RenderOptions {
    std::string eye, at, ball, disc, course, materials;
    float fov = 60.0f;
    int pin = 0, tee = 0, season = 0;
    std::vector<std::string> widths, probes, sliders;
};

int RenderHole(const std::vector<std::string>& files, const RenderOptions& o, const std::string& output) {
    const std::string &eyeText = o.eye, &atText = o.at, &ballText = o.ball;
    const float fov = o.fov;
    const int pin = o.pin, tee = o.tee, season = o.season;
    const std::vector<std::string>&widths = o.widths, &probes = o.probes;
    std::vector<std::pair<int, int>> sliders;
    for (const std::string& text : o.sliders) {
        int slider = -1, value = 0;
        char end = 0;
        if (std::sscanf(text.c_str(), "%d:%d%c", &slider, &value, &end) != 2) {
            std::fprintf(stderr, "korvo-tool hole: --slider %s: want S:V\n", text.c_str());
            return 2;
        }
        sliders.push_back({slider, value});
    }
    if (!o.course.empty() && o.course.size() != 4) {
        std::fprintf(stderr, "korvo-tool hole: --course %s: want a four-character course code\n", o.course.c_str());
        return 2;
    }
    float eye[3] = {0, 10, -20}, at[3] = {0, 0, 0}, ball[3] = {0, 0, 0};
    if ((!eyeText.empty() && !ParseVec(eyeText, eye, 3)) || (!atText.empty() && !ParseVec(atText, at, 3)) ||
        (!ballText.empty() && !ParseVec(ballText, ball, 3))) {
        std::fprintf(stderr, "korvo-tool hole: --eye, --at and --ball take X,Y,Z\n");
        return 2;
    }
    std::vector<std::pair<int, int>> points;
    for (const std::string& p : probes) {
        float xy[2];
        if (!ParseVec(p, xy, 2) || xy[0] < 0 || xy[0] >= 512 || xy[1] < 0 || xy[1] >= 496) {
            std::fprintf(stderr, "korvo-tool hole: --probe %s: want X,Y inside 512 x 496\n", p.c_str());
            return 2;
        }
        points.push_back({int(xy[0]), int(xy[1])});
    }
    std::vector<gcbload::LoadedChunk> chunks;
    if (!gcbload::LoadFiles(files, &chunks))
        std::fprintf(stderr, "korvo-tool hole: the files did not load cleanly (see above)\n");
    // The course texture file is read as the game reads it: data\_CODE\course.fxg on the disc, here the
    // folder given (by default the first file's), CODE the course's code (by default none: "____").
    const std::string disc = !o.disc.empty() ? o.disc : std::filesystem::absolute(files.front()).parent_path().string();
    DVDHostSetRoot(disc.c_str());
    CourseTableRecord_t courseRow{};
    if (!o.course.empty()) {
        courseRow.id = FourCC(o.course[0], o.course[1], o.course[2], o.course[3]);
        gCourseTable = &courseRow;
        gNumTableRows = 1;
        GameMgr()->GetGameData()->SetCurrentCourse(0);
    }
    if (!LoadMaterials(o.materials, "hole")) return 2;
    GXInit(gRenderFifo, sizeof gRenderFifo);
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    gg.mode = 5;
    gg.numberOfPlayers = 1;
    gg.frameTime = 0.02f;
    gg.framesPerSec = 50.0f;
    gg.options.season = season;
    std::memset(gg.teeColour, 0, sizeof gg.teeColour);
    gg.teeColour[0] = tee;
    DS_vInitModule();
    PR_vInitModule();
    RC_vInitModule();
    MS_vInitModule();
    SD_vInitModule();
    OL_vInitModule();
    Object3D_InitModule();
    LI_vInitModule();
    LF_vInitModule();
    Stream_InitModule();
    Resources_InitModule();
    Network_InitModule();
    Kernel_InitModule();
    Ter_Init();
    Ter_vInitModule();
    DynObj_InitModule();
    Grass_vInitModule();
    GS_AllocPerHoleBuffers();  // the grass texture
    TG_vInitModule();
    Ter_SetRoundFlagPosition(pin);
    for (const std::string& w : widths) {
        int t = -1, l = 0;
        if (std::sscanf(w.c_str(), "%d:%d", &t, &l) != 2 || t < 0 || t > 1) {
            std::fprintf(stderr, "korvo-tool hole: --width %s: want T:L with T 0 or 1\n", w.c_str());
            return 2;
        }
        Ter_SetTerrainWidthLevel(Ter_EWidthType(t), l);
    }
    // As a hole's start does, the composition begins from the season's texture state.
    GoTerrainTexComp_SetInitTextureStateCallback(
        [](void*) { GoTerrainTexComp_SetTexState(CrAC_gSeasonTexStateNames[GLOBALS_GetSeason() & 3], 1); }, nullptr);
    for (const auto& c : chunks) {
        if (c.id == FourCC("tLOD")) {
            if (TStreamData* r = gcbload::ChunkRecord(c)) Ter_LoadTLODFromStream(r);
        } else if (c.id == kTEOChunkId || c.id == kTEOhChunkId) {
            Kesto3DChunkHdrS h{};
            h.chunkId = c.id;
            h.subId = c.subId;
            if (c.id == kTEOhChunkId || DynObj_CheckStreamCallback(&h)) {
                gcbload::LoadedChunk filed = c;
                filed.id = h.chunkId.get();
                if (TStreamData* r = gcbload::ChunkRecord(filed)) TEO_LoadDatfromStream(r);
            }
        } else if (c.id == FourCC("fhfh") || c.id == FourCC("txrh") || c.id == FourCC("sync")) {
            // The ground textures' composition: the header is kept until the rules arrive, whose callback
            // composes the targets in place. The files are already read, so the pause marker is dropped.
            if (TStreamData* r = gcbload::ChunkRecord(c)) {
                if (c.id == FourCC("fhfh"))
                    TerTexComp_vLoad_FHF_fromStream(r);
                else if (c.id == FourCC("txrh"))
                    TerTexComp_vLoadDatafromStream(r);
                else
                    TerTexComp_vSyncStream(r);
            }
        } else if (c.id == FourCC("txfg")) {
            // Texture groups (the grass blades) go to the registry.
            if (TStreamData* r = gcbload::ChunkRecord(c)) TG_vStreamCallback(r);
        } else if (c.id == FourCC("gras") || c.id == FourCC("gmcd") || c.id == FourCC("grkb")) {
            // The grass chunks, as a one-player hole load registers their clients.
            if (TStreamData* r = gcbload::ChunkRecord(c)) {
                if (c.id == FourCC("gras"))
                    GrassStream_vLoadDatafromStream(r);
                else if (c.id == FourCC("gmcd"))
                    GrassStream_vLoadMatChangeDataFromStream(r);
                else
                    GrassStream_vLoadRowDrawKickDataFromStream(r);
            }
        } else {
            gcbload::HandHoleChunk(c);
        }
    }
    TerTexComp_vDeInitForHole();
    GoTerrainTexComp_SetInitTextureStateCallback(nullptr, nullptr);
    // The course customisation's sliders, each set and applied in the order given.
    CrACSliderMgr* sliderMgr = sliders.empty() ? nullptr : new (QV::golf) CrACSliderMgr();
    if (sliderMgr) sliderMgr->active = 1;
    for (const auto& [slider, value] : sliders) {
        CrACSliderMgr::SetSliderValue(slider, value, 0);
        CrACSliderMgr::UpdateSlider(slider);
    }
    int status = 0;
    if (!Ter_gTerrainRendererMgr.spTerrainObject) {
        std::fprintf(stderr, "korvo-tool hole: no terrain object was loaded\n");
        status = 1;
    }
    DynObj_InitForHole();
    // The ball is player 0's: its shot record's ball, restored afterwards.
    PhysicsBall_t& b = GetGamePlayerCoreShotInfo(0)->ball;
    const PhysicsBall_t savedBall = b;
    const int32_t savedPlayers = gg.numberOfPlayers;
    if (!ballText.empty()) {
        gg.numberOfPlayers = std::max(gg.numberOfPlayers, 1);
        b.position[0] = ball[0], b.position[1] = ball[1], b.position[2] = ball[2], b.position[3] = 1.0f;
        b.flags = 0;
        b.motionState = 0;
        b.currentMaterial = -1;
        TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
        b.groundHeight = tgd ? Ter_GetSupportingGroundTriangle(tgd, b.position, nullptr, nullptr, nullptr, nullptr) : Ter_kNoGround;
    }
    CA_SCamera* cam = CA_spCreateCamera();
    FB_SFrameBuffer* fb = FB_spCreateFrameBuffer();
    VM_SViewport* vp = VM_spCreateViewport();
    RC_SRenderCtx* ctx = nullptr;
    if (cam && fb && vp) {
        cam->fFieldOfView = fov * 0.017453292f;
        CA_vUpdateInternalFieldOfViewData(cam);
        Camera_SetCameraPositionAndTarget(cam, eye, at);
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
    }
    if (ctx && status == 0) {
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
        Ter_Update();
        GXSetNumChans(1);
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
        GXSetNumTexGens(0);
        GXSetCullMode(GX_CULL_NONE);
        GXSetColorUpdate(GX_TRUE);
        DS_vInitModule();
        gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
        RC_vPrepareRenderCtx(ctx);
        // The first grass update after a load only arms it; the second builds the patches in view and
        // draws the grass texture from above (into the frame, before the frame is cleared).
        Grass_vUpdate();
        Grass_vUpdate();
        PR_vSetCurrentViewport(vp->fX, vp->fY, vp->fWidth, vp->fHeight);
        ctx->ClearColour[0] = 1, ctx->ClearColour[1] = 0, ctx->ClearColour[2] = 1, ctx->ClearColour[3] = 1;
        RC_vClearRenderCtx(ctx, RC_CLEAR_DEPTH | RC_CLEAR_COLOUR);
        DS_vFlushStateChanges();
        DynObj_RenderDynamicObjectsPreTerrain(0);
        Ter_RenderHole(0);
        DynObj_RenderDynamicObjectsPostTerrain(0);
        if (!ballText.empty()) DynObj_RenderBalls(0);
        Grass_vRender();
        Ter_AddPostDrawTerrainToDisplayList();
        Ter_AddNearbyObjectsToDisplayList();
        GXSetDispCopySrc(0, 0, 512, 496);
        GXSetDispCopyDst(512, 496);
        GXCopyDisp(gRenderXfb, GX_FALSE);
        GXDrawDone();
        std::vector<uint8_t> rgb(512 * 496 * 3);
        for (uint32_t y = 0; y < 496; ++y)
            for (uint32_t x = 0; x < 512; ++x) {
                uint32_t c = 0;
                GXPeekARGB(uint16_t(x), uint16_t(y), &c);
                uint8_t* d = &rgb[(size_t(y) * 512 + x) * 3];
                d[0] = uint8_t(c >> 16), d[1] = uint8_t(c >> 8), d[2] = uint8_t(c);
            }
        std::string error;
        if (!PngWriteRgb(output, rgb.data(), 512, 496, &error)) {
            std::fprintf(stderr, "korvo-tool hole: %s\n", error.c_str());
            status = 1;
        }
        for (const auto& [x, y] : points) {
            const uint8_t* d = &rgb[(size_t(y) * 512 + size_t(x)) * 3];
            std::printf("%d %d %02x%02x%02x\n", x, y, d[0], d[1], d[2]);
        }
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
    }
    b = savedBall;
    gg.numberOfPlayers = savedPlayers;
    if (sliderMgr) CrACSliderMgr::Close();
    if (gCourseTable == &courseRow) {
        gCourseTable = nullptr;
        gNumTableRows = 0;
    }
    Grass_vDeInitForHole();
    Grass_vCloseModule();
    GS_FreePerHoleBuffers();
    TG_vFreeAllTextureGroups();
    TG_vCloseModule();
    if (ctx) RC_vReleaseRenderCtx(ctx);
    if (vp) VM_vReleaseViewport(vp);
    if (fb) FB_vReleaseFrameBuffer(fb);
    if (cam) CA_vReleaseCamera(cam);
    DynObj_DeInitForHole();
    DynObj_CloseModule();
    Ter_CloseHole();
    Ter_vCloseModule();
    Ter_Close();
    Kernel_CloseModule();
    Network_CloseModule();
    Resources_CloseModule();
    Stream_CloseModule();
    LF_vCloseModule();
    LI_vCloseModule();
    Object3D_CloseModule();
    SD_vFreeOverflowBuffers();
    SD_vCloseModule();
    return status;
}

int RunHole(int argc, char** argv) {
    CLI::App app{"Hole data-stream files", "korvo-tool hole"};
    app.require_subcommand(1);
    std::string manifest, output, fxg;
    CLI::App* build = app.add_subcommand("build", "Write a hole's .gcb (terrain, cups, tees, networks) from a manifest");
    build->add_option("--fxg", fxg, "where the course texture file of composed ground textures goes (default: course.fxg beside OUT)");
    build->add_option("MANIFEST", manifest, "the hole manifest")->required();
    build->add_option("OUT", output, "the .gcb file to write")->required();
    CLI::App* render = app.add_subcommand("render", "Draw view 0 of a hole's files into a 512 x 496 PNG");
    std::vector<std::string> files;
    std::string png;
    RenderOptions ro;
    render->add_option("--eye", ro.eye, "camera position X,Y,Z");
    render->add_option("--at", ro.at, "camera target X,Y,Z");
    render->add_option("--fov", ro.fov, "field of view in degrees (default 60)")->check(CLI::Range(1.0f, 170.0f));
    render->add_option("--pin", ro.pin, "pin placement 0 to 3")->check(CLI::Range(0, 3));
    render->add_option("--tee", ro.tee, "the viewing player's tee 0 to 3")->check(CLI::Range(0, 3));
    render->add_option("--season", ro.season, "season 0 to 3")->check(CLI::Range(0, 3));
    render->add_option("--width", ro.widths, "width level of a width type, T:L (repeatable)");
    render->add_option("--slider", ro.sliders, "course customisation slider S (0-11) at value V, S:V (repeatable)");
    render->add_option("--ball", ro.ball, "player 0's ball at rest at X,Y,Z");
    render->add_option("--probe", ro.probes, "print the colour at X,Y (repeatable)");
    render->add_option("--disc", ro.disc, "the disc folder the course texture file is read from (default: the first file's)");
    render->add_option("--materials", ro.materials, "course material list ('COMA' data; default data/materials.txt)");
    render->add_option("--course", ro.course, "the course code that names the course texture file's folder");
    render->add_option("FILES", files, "data-stream (.gcb) files, then the PNG to write")->required()->expected(2, -1);
    // A missing, unknown or bad argument is answered with the reason and the usage, and nothing is written.
    app.failure_message(CLI::FailureMessage::help);
    CLI11_PARSE(app, argc, argv);
    if (app.got_subcommand("render")) {
        png = files.back();
        files.pop_back();
        return RenderHole(files, ro, png);
    }
    std::ifstream in(manifest);
    if (!in) {
        std::fprintf(stderr, "korvo-tool hole: cannot read %s\n", manifest.c_str());
        return 1;
    }
    gcb::GcbWriter writer;
    std::string why;
    std::vector<uint8_t> courseTextures;
    if (!HoleManifest_Build(in, &writer, &why, &courseTextures)) {
        std::fprintf(stderr, "korvo-tool hole: %s\n", why.c_str());
        return 1;
    }
    if (!courseTextures.empty()) {
        const std::string path = !fxg.empty() ? fxg : (std::filesystem::path(output).parent_path() / "course.fxg").string();
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(courseTextures.data()), std::streamsize(courseTextures.size()));
        if (!file) {
            std::fprintf(stderr, "korvo-tool hole: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!writer.Write(&bytes, &error)) {
        std::fprintf(stderr, "korvo-tool hole: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "korvo-tool hole: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

const SubcommandRegistration kHole{"hole", "hole data-stream files: build, render", &RunHole};

}  // namespace

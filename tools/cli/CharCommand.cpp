// korvo-tool char: loading data-stream files through the game's loader and building every character,
// club set, mouth table and time-of-day table they hold with the character module's own loaders.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "anim/SKA.h"
#include "anim/Skeleton.h"
#include "character/CharLighting.h"
#include "character/Character.h"
#include "character/CharacterLight.h"
#include "character/CharSlider.h"
#include "character/CharacterRender.h"
#include "character/SkinRender.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/FrameBuffer.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Primitives.h"
#include "graphics/Lighting.h"
#include "graphics/RenderCtx.h"
#include "graphics/Viewport.h"
#include "platform/gx/GX.h"
#include "platform/host/Png.h"
#include "character/Skin.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "platform/base/FourCC.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Quote.h"
#include "tools/cli/Subcommand.h"

namespace {

// Runs characters from data-stream files through the game's character module in three ways: List
// builds and prints them, Render draws one posed golfer into a PNG, and Sliders prints what the
// body-slider pass changed. RunChar parses the arguments and picks one. Each way calls
// gcbload::StartUp, loads the chunks, sets gg.mode and prepares the animation pools and the module
// before it builds anything. A character's stream record is freed only after the character itself.
// Render also fills the game's player and character globals, and clears them again before freeing
// the character.
uint32_t Le32(const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Missing parts print as 0 or "none" and do not drop their line, so the output keeps its shape for
// incomplete characters. The %.9g format has enough digits to give back the exact float when the
// text is read again.
void PrintCharacter(const gcbload::LoadedChunk& k, const TCharacter* c) {
    // Null without a skeleton, in which case the five measures print as 0. Entries 0, 1, 3, 4 and
    // 5 are shown; entry 2 is left out.
    const float* m = c->skeleton ? c->skeleton->chainSettings : nullptr;
    const float z = 0.0f;
    std::printf("chr %s %u gender %d value %.9g scale %.9g measures %.9g %.9g %.9g %.9g %.9g distances %.9g %.9g\n",
                quote::Id(k.id).c_str(), k.subId, c->gender, double(c->skinValue), double(c->globalScale),
                double(m ? m[0] : z), double(m ? m[1] : z), double(m ? m[3] : z), double(m ? m[4] : z),
                double(m ? m[5] : z), double(c->drawDistance), double(c->shadowDistance));
    // The pointer is tested along with the count, so a count without an array prints no lights.
    for (int32_t i = 0; i < c->lightCount && c->lights; ++i) {
        const TCharacterLightS& l = c->lights[i];
        std::printf("light %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", i, double(l.Tint[0]),
                    double(l.Tint[1]), double(l.Tint[2]), double(l.fUnused), double(l.fAmbientScale),
                    double(l.fIntensity3), double(l.fIntensity2), double(l.fIntensity1), double(l.fIntensity0),
                    double(l.fFactor0));
    }
    std::printf("skeleton %d\n", c->skeleton ? c->skeleton->numBones : 0);
    for (int32_t s = 0; s < kCharacterSkins; ++s) {
        const TSkin* skin = c->skins[s];
        if (!skin || !skin->header) {
            std::printf("skin %d none\n", s);
            continue;
        }
        // A skin can have a header and still no model; its part count then prints as 0.
        const HWDataHeaderT* model = SKN_Model(skin);
        std::printf("skin %d %u %u %d\n", s, skin->header->numBones, skin->header->numMatrices, model ? model->numParts : 0);
    }
    std::printf("sliders %d %d\n", c->sliders ? c->sliders->numSliders : 0, c->sliders ? c->sliders->numMorphNames : 0);
    std::printf("rules %d %d\n", c->txuCount, c->txrCount);
    // The texture data starts with two 32-bit sizes, followed by the two blocks they measure, and
    // the face data comes after both. With sizes 256 and 64 the face data starts at 8 + 256 + 64 =
    // 328. Le32 builds each number from single bytes, so neither alignment nor the host's byte
    // order matters.
    const char* t = static_cast<const char*>(c->textureData[0]);
    const char* face = t ? t + 8 + Le32(t) + Le32(t + 4) : nullptr;
    std::printf("textures %u %u face %u\n", t ? Le32(t) : 0, t ? Le32(t + 4) : 0, face ? Le32(face) : 0);
}

int List(const std::vector<std::string>& files) {
    gcbload::StartUp();
    std::vector<gcbload::LoadedChunk> chunks;
    // A failed load is remembered for the exit code, but the chunks that did arrive are still
    // built and listed.
    bool ok = gcbload::LoadFiles(files, &chunks);
    gg.mode = 6;
    Character_MakeAnimPools();
    Character_InitOnce();
    int32_t characters = 0;
    for (const gcbload::LoadedChunk& k : chunks) {
        // These three chunk kinds go through the same loader and are printed and counted alike.
        const bool character = k.id == FourCC("CHR ") || k.id == FourCC("SKLO") || k.id == FourCC("PROP");
        if (character) {
            TStreamData* r = gcbload::ChunkRecord(k);
            if (!r) {
                ok = false;
                continue;
            }
            TCharacter* c = Character_LoadFromMemory(reinterpret_cast<char*>(r->data.get()), r->dataSize, 0,
                                                     static_cast<int32_t>(k.subId), 0, 0, nullptr);
            if (c) {
                PrintCharacter(k, c);
                ++characters;
                // The character goes first and its record after it, since the loader was given the
                // record's own bytes.
                Character_Free(c, 0);
            } else {
                // A refused character makes the exit code 1 but does not end the listing.
                ok = false;
            }
            gGolfAllocator.Free(r, 0);
        } else if (k.id == FourCC("CLB ")) {
            TStreamData* r = gcbload::ChunkRecord(k);
            if (!r) {
                ok = false;
                continue;
            }
            TClubsS* set = Character_LoadClubsFromMemory(reinterpret_cast<char*>(r->data.get()), r->dataSize);
            if (!set) ok = false;
            gpClubs[0] = set;
            // The test of set inside the loop condition covers a refused club set, which prints no
            // slots.
            for (int32_t s = 0; set && s < kClubSlots; ++s)
                if (set->skins[s])
                    std::printf("club %d %u %.9g %.9g %.9g\n", s, set->clubWords[s], double(set->tips[s][0]),
                                double(set->tips[s][1]), double(set->tips[s][2]));
            // Counts the slots that really hold a skin and compares that with the set's own count.
            // A mismatch fails the command after the clubs have been printed.
            if (set && set->count != [&] {
                    int32_t n = 0;
                    for (TSkin* sk : set->skins) n += sk != nullptr;
                    return n;
                }())
                ok = false;
            Character_FreeClubs(set);
            gGolfAllocator.Free(r, 0);
        } else if (k.id == FourCC("CrMA")) {
            // A record takes 28 bytes, an id and six floats, and 896 bytes are 32 records. A chunk
            // of 56 bytes passes as two records; one of 60 leaves 4 bytes over and makes the exit
            // code 1. The chunk is still handed to the loader and the table printed either way.
            if (k.data.size() % 28 != 0 || k.data.size() > 896) ok = false;
            TStreamData* r = gcbload::ChunkRecord(k);
            if (!r) {
                ok = false;
                continue;
            }
            Character_LoadCrMAFromStream(r);
            for (int32_t i = 0; i < MouthAdjustmentTable.count; ++i) {
                const MouthAdjustment_t& m = MouthAdjustmentTable.records[i];
                std::printf("mouth %d %.9g %.9g %.9g %.9g %.9g %.9g\n", m.id, double(m.first[0]), double(m.first[1]),
                            double(m.first[2]), double(m.second[0]), double(m.second[1]), double(m.second[2]));
            }
        } else if (k.id == FourCC("CHTI")) {
            TStreamData* r = gcbload::ChunkRecord(k);
            if (!r) {
                ok = false;
                continue;
            }
            LoadCharTimeOfDayTablefromStream(r);
            std::printf("times %d\n", numTimesOfDay);
        }
    }
    std::printf("%d characters\n", characters);
    return ok ? 0 : 1;
}

// ---- char render ----

alignas(32) uint8_t gCharFifo[256 * 1024];
// Target of the display copy, at two bytes a pixel for the largest picture Render accepts. A
// larger size limit there needs a larger buffer here.
alignas(32) uint8_t gCharXfb[512 * 496 * 2];

// The defaults mean "not asked for": club -1 leaves the club unselected and an empty clip name
// skips clip loading. The chunk number counts 'CHR ' chunks only, from 0.
struct RenderOptions {
    uint32_t chunk = 0;
    std::string clip;
    float time = 0.0f;
    int32_t club = -1;
    std::vector<std::string> parts;
    std::string size = "256x256";
};

// Builds the chosen golfer, installs it as player 0, poses it, draws a single frame and reads the
// pixels back for the PNG. Returns 2 for a bad size and 1 when a step fails, though a refused clip
// still yields a picture.
int Render(const std::string& file, const RenderOptions& o, const std::string& output) {
    int w = 0, h = 0;
    // Checked before the game is started. The upper limits match gCharXfb, and the lower ones keep
    // the pixel buffer from being empty.
    if (std::sscanf(o.size.c_str(), "%dx%d", &w, &h) != 2 || w < 1 || h < 1 || w > 512 || h > 496) {
        std::fprintf(stderr, "char render: --size takes WxH up to 512x496\n");
        return 2;
    }
    gcbload::StartUp();
    std::vector<gcbload::LoadedChunk> chunks;
    gcbload::LoadFiles({file}, &chunks);
    gg.mode = 6;
    Character_MakeAnimPools();
    Character_InitOnce();
    const gcbload::LoadedChunk* body = nullptr;
    uint32_t seen = 0;
    for (const gcbload::LoadedChunk& k : chunks) {
        // Takes the first club chunk that loads. A refused one leaves gpClubs[0] null, so the next
        // club chunk gets its turn.
        if (k.id == FourCC("CLB ") && !gpClubs[0]) {
            if (TStreamData* r = gcbload::ChunkRecord(k)) {
                gpClubs[0] = Character_LoadClubsFromMemory(reinterpret_cast<char*>(r->data.get()), r->dataSize);
                gGolfAllocator.Free(r, 0);
            }
        }
        // The && makes seen count 'CHR ' chunks only, so chunk 2 picks the third of them. The loop
        // does not stop there, because a club chunk may come later in the file.
        if (k.id == FourCC("CHR ") && seen++ == o.chunk) body = &k;
    }
    if (!body) {
        std::fprintf(stderr, "char render: %s holds no 'CHR ' chunk %u\n", file.c_str(), o.chunk);
        return 1;
    }
    // Kept until the end of the function and freed after the character built from it.
    TStreamData* record = gcbload::ChunkRecord(*body);
    TCharacter* c = record ? Character_LoadFromMemory(reinterpret_cast<char*>(record->data.get()), record->dataSize, 0,
                                                      static_cast<int32_t>(body->subId), 0, 0, nullptr)
                           : nullptr;
    if (!c) {
        std::fprintf(stderr, "char render: the character was refused\n");
        if (record) gGolfAllocator.Free(record, 0);
        return 1;
    }
    // Player 0's golfer in a round.
    c->playerNumber = 0;
    // Put in place before Character_SelectClub is called below. It is null when no club chunk was
    // loaded.
    c->clubSet = gpClubs[0];
    gspCharacter[0] = c;
    gsiNumCharacters = 1;
    gsCharacterSelection[0] = {0, c};
    GetGamePlayer(0)->character = c;
    Character_PrepareForRendering(0, 0);
    if (o.club >= 0) Character_SelectClub(c, o.club);
    for (const std::string& p : o.parts) {
        // Splits at the first '=', so "A=B=C" names part A and state "B=C". An argument without
        // '=' is reported and skipped and leaves the exit code alone.
        const size_t eq = p.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "char render: --part %s: not NAME=STATE\n", p.c_str());
            continue;
        }
        CharacterPart_SetPartStateByName(c, p.substr(0, eq).c_str(), p.substr(eq + 1).c_str());
    }
    int status = 0;
    TSkeletonAnimation* clip = nullptr;
    void* clipBytes = nullptr;
    if (!o.clip.empty()) {
        std::ifstream in(o.clip, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration. A file that cannot be opened gives an empty vector, which ends in the
        // refusal message below.
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The clip is loaded from a copy in game memory aligned to 32 bytes. That copy has to
        // outlive the character that plays the clip, so it is freed at the very end.
        clipBytes = bytes.empty() ? nullptr : gGolfAllocator.Alloc(bytes.size(), QV::TagValuePair(QV::kTagAlignment, 32));
        if (clipBytes) {
            std::memcpy(clipBytes, bytes.data(), bytes.size());
            int32_t used = 0;
            clip = SKA_LoadFromMem(static_cast<char*>(clipBytes), uint32_t(bytes.size()), &used, 32);
        }
        if (!clip) {
            std::fprintf(stderr, "char render: the clip %s was refused\n", o.clip.c_str());
            // The golfer is still drawn, only without the clip, and the command ends with 1.
            status = 1;
        } else {
            Character_LoadSKA(c, clip, 1, 0.0f);
        }
    }
    // Runs with or without a clip, and before the camera is set up, because the camera aims at the
    // hips matrix of the posed skeleton.
    Character_UpdateAnimation(c, o.time, 1);
    Character_CalculateClipPoints(c);

    // GX must be initialised before the other GX calls and before the graphics modules that draw
    // through it.
    GXInit(gCharFifo, sizeof gCharFifo);
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    DS_vInitModule();
    PR_vInitModule();  // the background clear draws through the primitive drawer
    RC_vInitModule();
    LI_vInitModule();
    LF_vInitModule();
    // No course is loaded: the scene lights are the game's standard lighting environment, which the
    // character's light record then modifies as a course's lights would be.
    LI_vBuildStandardLightingEnvironment(&LF_sCurrentLightFogEnvMgr_g->spCurrent->sLighting);
    HW_GC_AllocRenderBuffer(1);
    CA_SCamera* cam = CA_spCreateCamera();
    FB_SFrameBuffer* fb = FB_spCreateFrameBuffer();
    VM_SViewport* vp = VM_spCreateViewport();
    RC_SRenderCtx* ctx = nullptr;
    // The render context needs all three objects. If one is missing, ctx stays null, the drawing
    // is skipped and the status becomes 1.
    if (cam && fb && vp) {
        fb->fWidth = float(w);
        fb->fHeight = float(h);
        FB_vUpdateInternalFrameBufferData(fb);
        // 45 degrees in radians, about 0.785. The update call after it recomputes what the camera
        // derives from the angle.
        cam->fFieldOfView = 45.0f * 0.017453292f;
        CA_vUpdateInternalFieldOfViewData(cam);
        // The eye stays four units along z and one unit up. The target is a fallback for a
        // skeleton without usable hips.
        float eye[4] = {0.0f, 1.0f, 4.0f, 1.0f}, at[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        const int32_t hips = c->skeleton ? SKEL_BoneIndex(c->skeleton, IG_Hips) : -1;
        // Row 3 of the bone matrix holds its position. The 12 bytes are x, y and z, so the
        // target's fourth value stays 1.
        if (hips >= 0 && hips < c->skeleton->numBones && c->skeleton->matrices)
            std::memcpy(at, c->skeleton->matrices[hips][3], 12);
        Camera_SetCameraPositionAndTarget(cam, eye, at);
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
        if (ctx) {
            RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
            RC_vUpdateRenderCtxTransformationMatrices(ctx);
        }
    }
    if (ctx) {
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
        GXSetNumChans(1);
        GXSetCullMode(GX_CULL_NONE);
        GXSetColorUpdate(GX_TRUE);
        // Marks every display state except the surface as changed, so the later flush does not
        // rely on what an earlier draw left behind.
        gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
        RC_vPrepareRenderCtx(ctx);
        // The clear is a quad of the primitive drawer, which draws into its own viewport.
        PR_vSetCurrentViewport(vp->fX, vp->fY, vp->fWidth, vp->fHeight);
        // Opaque mid grey, the picture's background.
        for (int k = 0; k < 3; ++k) ctx->ClearColour[k] = 0.5f;
        ctx->ClearColour[3] = 1.0f;
        RC_vClearRenderCtx(ctx, RC_CLEAR_DEPTH | RC_CLEAR_COLOUR);
        // Flushed after the clear, which draws a quad and so uses display states of its own, and
        // before the character is drawn.
        DS_vFlushStateChanges();
        CharacterRender_PreRender(c, 0);
        CharacterRender_Render(c, 0);
        GXSetDispCopySrc(0, 0, uint16_t(w), uint16_t(h));
        GXSetDispCopyDst(uint16_t(w), uint16_t(h));
        // GX_FALSE keeps the embedded frame buffer from being cleared by the copy, so its pixels
        // are still there for GXPeekARGB.
        GXCopyDisp(gCharXfb, GX_FALSE);
        // Waits until the graphics processor has finished, so the loop below reads a complete
        // picture.
        GXDrawDone();
        std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t px = 0;
                GXPeekARGB(uint16_t(x), uint16_t(y), &px);
                // Rows are packed with no padding, three bytes a pixel. In a picture 256 wide, the
                // pixel at x = 2, y = 1 starts at (256 + 2) * 3 = 774.
                uint8_t* d = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
                // The peeked value is laid out as alpha, red, green, blue from the top byte down.
                // 0xFF804020 gives 128, 64, 32, and alpha is dropped.
                d[0] = uint8_t(px >> 16), d[1] = uint8_t(px >> 8), d[2] = uint8_t(px);
            }
        std::string error;
        if (!PngWriteRgb(output, rgb.data(), uint32_t(w), uint32_t(h), &error)) {
            std::fprintf(stderr, "char render: %s\n", error.c_str());
            status = 1;
        }
        // Cleared before the context is released below, so the manager is not left with a pointer
        // to it.
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
    } else {
        status = 1;
    }
    // Released in the reverse order of creation. Each has its own test because any of the create
    // calls may have failed.
    if (ctx) RC_vReleaseRenderCtx(ctx);
    if (vp) VM_vReleaseViewport(vp);
    if (fb) FB_vReleaseFrameBuffer(fb);
    if (cam) CA_vReleaseCamera(cam);
    HW_GC_FreeRenderBuffer();
    LF_vCloseModule();
    LI_vCloseModule();
    // The globals let go of the character before it is freed, so none of them is left pointing at
    // freed memory.
    GetGamePlayer(0)->character = nullptr;
    gsCharacterSelection[0] = {0, nullptr};
    gspCharacter[0] = nullptr;
    gsiNumCharacters = 0;
    Character_Free(c, 0);
    gGolfAllocator.Free(record, 0);
    if (clipBytes) gGolfAllocator.Free(clipBytes, 0);
    Character_FreeClubs(nullptr);
    return status;
}

// The slider pass on the first 'CHR ' chunk with the given values (id=value, unlisted ones 0): the
// sliders, the bones whose modifiers left their rest values, the animation modifiers and the body skin's
// morph weights the pass changed.
int Sliders(const std::string& file, const std::vector<std::string>& assignments) {
    // Indexed by slider id. When an id is given twice, the later value wins.
    int8_t values[72] = {};
    for (const std::string& a : assignments) {
        int id = -1, value = 0;
        char end = 0;
        // The trailing %c catches leftover text: "5=10" fills two fields and passes, "5=10x" fills
        // three and is refused. The value range is that of int8_t, so the cast below loses
        // nothing.
        if (std::sscanf(a.c_str(), "%d=%d%c", &id, &value, &end) != 2 || id < 0 || id >= 72 || value < -128 ||
            value > 127) {
            std::fprintf(stderr, "korvo-tool char sliders: '%s' is not ID=VALUE (ID 0 to 71, VALUE -128 to 127)\n",
                         a.c_str());
            return 2;
        }
        values[id] = static_cast<int8_t>(value);
    }
    gcbload::StartUp();
    std::vector<gcbload::LoadedChunk> chunks;
    if (!gcbload::LoadFiles({file}, &chunks)) return 1;
    gg.mode = 6;
    Character_MakeAnimPools();
    Character_InitOnce();
    for (const gcbload::LoadedChunk& k : chunks) {
        // Every path below this line returns, so only the first 'CHR ' chunk is used.
        if (k.id != FourCC("CHR ")) continue;
        TStreamData* r = gcbload::ChunkRecord(k);
        if (!r) return 1;
        TCharacter* c = Character_LoadFromMemory(reinterpret_cast<char*>(r->data.get()), r->dataSize, 0,
                                                 static_cast<int32_t>(k.subId), 0, 0, nullptr);
        if (!c) {
            gGolfAllocator.Free(r, 0);
            return 1;
        }
        TSkin* body = c->skins[0];
        TSkinMorphWeights* morph = body ? body->morph.get() : nullptr;
        std::vector<float> before;
        // The weights are copied first because the comparison at the end needs their values from
        // before the pass.
        if (morph && morph->weights) before.assign(morph->weights.get(), morph->weights.get() + morph->count);
        CharSlider_UpdateCharacterBasedOnSliderValues(c->sliders, c->skeleton, c->skins, 72, values, &c->faceBlender);
        if (CharSlider_SliderDefinitions_t* d = c->sliders)
            for (int32_t i = 0; i < d->numSliders; ++i)
                std::printf("slider %d %.9g %.9g %.9g\n", d->sliders[i].id, double(d->states[i].minimum),
                            double(d->states[i].maximum), double(d->states[i].value));
        if (TSkeleton* s = c->skeleton) {
            // Held to both limits, because the modifier arrays cover kModifierBones bones and a
            // skeleton may have more.
            for (int32_t b = 0; b < s->numBones && b < kModifierBones; ++b) {
                const float* sc = s->boneScale[b];
                const float* o = s->boneOffset[b];
                const float* q = s->boneRotMod[b];
                // Rest means scale 1, length scale 1, offset 0 and the identity rotation 0, 0, 0,
                // 1. The comparison is exact, so even a tiny change prints the bone, while one
                // with all its rest values is skipped.
                if (sc[0] == 1.0f && sc[1] == 1.0f && sc[2] == 1.0f && s->boneLengthScale[b] == 1.0f && o[0] == 0.0f &&
                    o[1] == 0.0f && o[2] == 0.0f && q[0] == 0.0f && q[1] == 0.0f && q[2] == 0.0f && q[3] == 1.0f)
                    continue;
                // One byte more than the hash string's size, for the terminator.
                char name[HashString::kSize + 1];
                s->bones[b].name.ToString(name, sizeof name);
                std::printf("bone %s %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", quote::Name(name).c_str(),
                            double(sc[0]), double(sc[1]), double(sc[2]), double(s->boneLengthScale[b]), double(o[0]),
                            double(o[1]), double(o[2]), double(q[0]), double(q[1]), double(q[2]), double(q[3]));
            }
            // Printed for every skeleton, changed or not, unlike the bones above.
            std::printf("hunch %.9g\nelbows %.9g\n", double(s->hunchTarget), double(s->elbowsOut));
        }
        // If there were no weights before the pass, the snapshot is empty and every weight prints.
        // Otherwise only those that differ do.
        for (int32_t i = 0; morph && morph->weights && i < morph->count; ++i)
            if (static_cast<size_t>(i) >= before.size() || before[i] != morph->weights.get()[i])
                std::printf("morph %d %.9g\n", i, double(morph->weights.get()[i]));
        Character_Free(c, 0);
        gGolfAllocator.Free(r, 0);
        return 0;
    }
    // Reached only when the loop found no 'CHR ' chunk.
    std::fprintf(stderr, "korvo-tool char sliders: %s holds no 'CHR ' chunk\n", file.c_str());
    return 1;
}

// All three subcommands are declared before parsing, and each option writes straight into the
// local variable bound to it. Those variables must therefore live until the chosen command has
// run.
int RunChar(int argc, char** argv) {
    CLI::App app{"Characters", "korvo-tool char"};
    app.require_subcommand(1);
    std::vector<std::string> files;
    CLI::App* list = app.add_subcommand("list", "Build every character, club set and table of .gcb files and list them");
    list->add_option("FILE", files, "data-stream files")->required();
    RenderOptions o;
    std::vector<std::string> renderFiles;
    CLI::App* render = app.add_subcommand("render", "Draw a file's golfer, posed by a clip, into a PNG");
    render->add_option("--chunk", o.chunk, "the 'CHR ' chunk to draw (default 0)");
    render->add_option("--clip", o.clip, "a clip file that poses the golfer");
    render->add_option("--time", o.time, "the clip time in seconds (default 0)");
    // The range check applies to a given value only, so the default -1 still reaches Render and
    // means no club.
    render->add_option("--club", o.club, "the club slot 0-5 to hold")->check(CLI::Range(0, 5));
    render->add_option("--part", o.parts, "a part's state: NAME=STATE (repeatable)");
    render->add_option("--size", o.size, "the picture's size WxH (default 256x256, at most 512x496)");
    // Exactly two values are required, which is why renderFiles[0] and renderFiles[1] can be read
    // below without a size check.
    render->add_option("FILES", renderFiles, "the data-stream file, then the PNG to write")->required()->expected(2);
    std::string sliderFile;
    std::vector<std::string> assignments;
    CLI::App* sliders = app.add_subcommand("sliders", "Run the body-slider pass on the first character of a .gcb file");
    sliders->add_option("FILE", sliderFile, "data-stream file")->required();
    sliders->add_option("VALUES", assignments, "slider values as ID=VALUE (hundredths; unlisted ones 0)");
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A help request also arrives here as a ParseError. app.exit prints the text and gives 0
        // for help; its other codes are folded into 2, the usage error code that Render and
        // Sliders also return.
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (render->parsed()) return Render(renderFiles[0], o, renderFiles[1]);
    if (sliders->parsed()) return Sliders(sliderFile, assignments);
    // Exactly one subcommand is required, so list is the only one left at this point.
    return List(files);
}

const SubcommandRegistration kReg{"char", "characters: list, render, sliders", &RunChar};

}  // namespace

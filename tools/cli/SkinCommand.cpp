// korvo-tool skin: loading a skin image and listing it, drawing it posed on a skeleton into a PNG, and
// writing the writers' golfer, clubs and flag.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "anim/Skeleton.h"
#include "character/Character.h"
#include "character/Skin.h"
#include "character/SkinBurn.h"
#include "character/SkinMorph.h"
#include "character/SkinPart.h"
#include "character/SkinRender.h"
#include "core/Quat.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "platform/base/Endian.h"
#include "platform/gx/GX.h"
#include "platform/host/Png.h"
#include "platform/mtx/MTX.h"
#include "platform/os/OS.h"
#include "platform/base/FourCC.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Quote.h"
#include "tools/cli/Subcommand.h"
#include "core/UStream.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/SkinWriter.h"

namespace {

// Each subcommand builds on the game's own loaders, so the platform and memory managers have to be
// running before a skin or skeleton is loaded. RunSkin parses the arguments and hands them to
// Show, Render or Golfer, whose return value becomes its own: 0 for success, 1 for a failed run, 2
// for arguments not understood. Render is the long path: options change the loaded skin and
// skeleton, burning and texture binding follow, the bones are posed into the skin's matrices, and
// the drawn frame is read back pixel by pixel. Golfer only writes generated bytes and needs no
// game memory started here.
void StartMemory() {
    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
}

// The length is bounded at 16 because a name that fills the whole field has no terminator to stop
// at.
std::string Name16(const HashString& h) { return std::string(h.Data(), strnlen(h.Data(), 16)); }

// An image with a wrong version is still listed if it loads; only the exit status of 1 tells the
// caller.
int Show(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "skin: cannot read %s\n", file.c_str());
        return 1;
    }
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    StartMemory();
    // The stored versions, before the load replaces a wrong one.
    const uint32_t major = b.size() >= 4 ? LoadLittle<uint32_t>(b.data()) : 0;
    // This default stands when the image is shorter than 76 bytes, or when the offset stored at
    // byte 72 is zero or leaves no room for four bytes.
    uint32_t imageVersion = 10;
    if (b.size() >= 76) {
        const uint32_t at = LoadLittle<uint32_t>(b.data() + 72);
        // The sum is made in 64 bits: an offset of 0xFFFFFFFE plus 4 would wrap to 2 in 32 bits
        // and pass the test.
        if (at != 0 && uint64_t(at) + 4 <= b.size()) imageVersion = LoadLittle<uint32_t>(b.data() + at);
    }
    TSkin* skin = SKN_LoadFromMem(reinterpret_cast<char*>(b.data()), uint32_t(b.size()), 0, 0);
    if (!skin) return 1;
    const TSKNHeaderS* h = skin->header;
    std::printf("skin %u %u %u %u\n", h->major, h->numBones, h->numMatrices, h->numBindings);
    const HWDataHeaderT* m = SKN_Model(skin);
    if (!m) {
        std::printf("model none\n");
    } else {
        std::printf("model %u.%u %d %d %d %d %d %d %d\n", m->version, m->minor, m->numMaterials, m->numChannels,
                    m->numGeoms, m->numParts, m->numTexParts, m->numTextures, HWMorphGetNumTargets(m));
        for (int32_t p = 0; p < m->numParts; ++p) {
            const HWSwapPartT& part = m->parts[p];
            std::printf("part %d %s %d\n", p, quote::Name(Name16(part.name)).c_str(), part.numStates);
            for (int32_t s = 0; s < part.numStates; ++s) {
                // All parts share one flat state array, so a part's state number is relative: with
                // firstState 5, its state 2 is states[7].
                const HWPartStateT& st = m->states[part.firstState + s];
                std::printf("state %d %d %s %d %d\n", p, s, quote::Name(Name16(st.name)).c_str(), st.numSubStates,
                            st.numSelectors);
            }
        }
        for (int32_t i = 0; i < m->numMaterials; ++i) {
            const HWDataMaterialT& mat = m->materials[i];
            std::printf("material %d %s %d 0x%x\n", i, quote::Name(Name16(mat.name)).c_str(), mat.texture, mat.flags);
        }
    }
    SKN_Release(skin);
    return (major != kSkinMajorVersion || imageVersion != kModelVersion) ? 1 : 0;
}

// Stops at the first file that fails, leaving those already written in place.
int Golfer(const std::string& dir) {
    std::error_code ec;
    // The error code is not examined here; a folder that could not be made shows up as the first
    // write failing.
    std::filesystem::create_directories(dir, ec);
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // A stream that failed to open stays failed through the write, so this one test reports
        // that case too.
        if (!out) std::fprintf(stderr, "skin: cannot write %s\n", name.c_str());
        return bool(out);
    };
    if (!write("golfer.skn", skinw::WriteSkin(skinw::GolferSkin()))) return 1;
    for (int32_t c = 0; c < 6; ++c)
        if (!write("club" + std::to_string(c) + ".skn", skinw::WriteSkin(skinw::ClubSkin(c)))) return 1;
    if (!write("flag.skn", skinw::WriteSkin(skinw::FlagSkin()))) return 1;
    // The golfer's textures as a data-stream file of one texture group, for `skin render --textures`.
    gcb::GcbWriter writer;
    gcb::ClientChunk chunk;
    // The id must be one that IsTextureChunk accepts, or LoadTextureGroups would pass over the
    // chunk.
    chunk.id = FourCC("txfc");
    chunk.names[0] = "golfer_textures";
    chunk.data = skinw::GolferTextures().block;
    writer.AddChunk(chunk);
    std::vector<uint8_t> file;
    std::string error;
    if (!writer.Write(&file, &error)) {
        std::fprintf(stderr, "skin: %s\n", error.c_str());
        return 1;
    }
    if (!write("golfer_textures.gcb", file)) return 1;
    return 0;
}

// ---- skin render ----

alignas(32) uint8_t gSkinFifo[256 * 1024];
// Holds two bytes per pixel for the largest picture, 640 by 528. Render's limit on --size keeps
// display copies inside it, so the two have to change together.
alignas(32) uint8_t gSkinXfb[640 * 528 * 2];

// Replaces whatever the vector held. An empty file counts as read and gives an empty vector,
// leaving the loaders to judge it.
bool ReadBytes(const std::string& file, std::vector<uint8_t>* out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "skin: cannot read %s\n", file.c_str());
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A part or state named by its number or its name.
int32_t PartOf(const TSkin* skin, const std::string& text) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // Only text that is a number to its last character is an index: "3" is part 3, while "3a" is
    // looked up as a name. Empty text needs its own test because strtol also stops at the
    // terminator there. A part whose name is all digits can be reached only by its index.
    if (!text.empty() && *end == 0) return n >= 0 && n < SkinPart_GetNumParts(skin) ? int32_t(n) : -1;
    HashString h;
    h.Set(text.c_str());
    return SkinPart_GetPartByHash(skin, h);
}
// Reads numbers and names as PartOf does, within one part. The part index must already be valid
// and the skin must have a model, since both are used unchecked.
int32_t StateOf(const TSkin* skin, int32_t part, const std::string& text) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    const HWDataHeaderT* m = SKN_Model(skin);
    if (!text.empty() && *end == 0) return n >= 0 && n < m->parts[part].numStates ? int32_t(n) : -1;
    HashString h;
    h.Set(text.c_str());
    return SkinPart_GetStateByHash(skin, part, h);
}

bool IsTextureChunk(uint32_t id) {
    return id == FourCC("txfh") || id == FourCC("txfu") || id == FourCC("txfc") || id == FourCC("txfg") ||
           id == FourCC("txfd") || id == FourCC("txf2");
}

// The texture groups of a data-stream file, parsed in game memory (their data copied there, where the
// graphics processor reads it). False, with a diagnostic, when the file or a group is refused.
bool LoadTextureGroups(const std::vector<gcbload::LoadedChunk>& chunks, std::vector<TX_STextureGroup*>* groups) {
    // A refused group does not end the loop, so later groups are still collected. A file without
    // texture chunks returns true with an empty list, which is why Render tests for that as well.
    bool ok = true;
    for (const gcbload::LoadedChunk& c : chunks) {
        if (!IsTextureChunk(c.id)) continue;
        TStreamData* record = gcbload::ChunkRecord(c);
        TX_STextureGroup* g =
            record ? TX_spDownloadDirectData(Allocator::currentAlloc, record->data.get(), record->dataSize, nullptr, 0)
                   : nullptr;
        if (g)
            groups->push_back(g);
        else
            ok = false;
    }
    return ok;
}

// Binds each material, as its texture states resolve it, to the first group holding its texture.
void BindMaterials(TSkin* skin, const std::vector<TX_STextureGroup*>& groups) {
    HWDataHeaderT* m = SKN_Model(skin);
    hwsMaterialBuildList(m);
    if (!m || !m->bindings) return;
    for (int32_t i = 0; i < m->numMaterials; ++i) {
        // The texture swap is applied to a copy, so the model's own material keeps its stored
        // texture.
        HWDataMaterialT copy = m->materials[i];
        SkinPart_SwapTexture(skin, &copy, nullptr, nullptr, 0);
        for (TX_STextureGroup* g : groups) {
            hwsMaterialGetInfo(&copy, &m->bindings[i], g, 1);
            // Group order decides: the binding is looked up again for each group until one
            // supplies a texture, and later groups holding the same texture are not consulted.
            if (m->bindings[i].texture) break;
        }
    }
}

// The order of stages matters. States and weights are set before burning because the burn bakes
// them in, and textures are bound after it so that the bindings belong to the model that gets
// drawn.
int Render(const std::string& file, const std::string& skeletonFile, const std::vector<std::string>& rotations,
           const std::vector<std::string>& states, const std::vector<std::string>& weights, bool burn,
           const std::string& size, const std::string& textures, const std::string& output) {
    int w = 256, h = 256;
    if (!size.empty() && (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 1 || h < 1 || w > 640 || h > 528)) {
        std::fprintf(stderr, "skin render: --size takes WxH up to 640x528\n");
        return 2;
    }
    std::vector<uint8_t> skinBytes, skelBytes;
    if (!ReadBytes(file, &skinBytes) || !ReadBytes(skeletonFile, &skelBytes)) return 1;
    std::vector<gcbload::LoadedChunk> chunks;
    if (!textures.empty()) {
        // The loader starts the platform and the memory itself.
        if (!gcbload::LoadFiles({textures}, &chunks)) {
            std::fprintf(stderr, "skin render: %s was refused\n", textures.c_str());
            return 1;
        }
    } else {
        StartMemory();
    }
    Character_MakeAnimPools();
    TSkin* skin = SKN_LoadFromMem(reinterpret_cast<char*>(skinBytes.data()), uint32_t(skinBytes.size()), 0, 0);
    TSkeleton* skel = SKEL_LoadFromMem(reinterpret_cast<const char*>(skelBytes.data()), uint32_t(skelBytes.size()), 0,
                                       nullptr, 0, 1);
    HWDataHeaderT* m = SKN_Model(skin);
    if (!skin || !skel || !m) {
        std::fprintf(stderr, "skin render: the skin or the skeleton was refused\n");
        SKN_Release(skin);
        SKEL_Free(skel);
        return 1;
    }
    int status = 0;
    // Records the error without stopping, so one run reports every bad --state, --weight and
    // --rotate before the status test further down ends it.
    auto bad = [&](const char* option, const std::string& text) {
        std::fprintf(stderr, "skin render: %s %s: not understood\n", option, text.c_str());
        status = 2;
    };
    // Part states, then morph weights.
    for (const std::string& t : states) {
        // Splits at the first equals sign, then at the first dot after it: "2=1.3" means part 2,
        // state 1, substate 3. Without a dot the substate is 0. A state name that contains a dot
        // is cut there, so such a state has to be given by number.
        const size_t eq = t.find('=');
        const int32_t part = eq == std::string::npos ? -1 : PartOf(skin, t.substr(0, eq));
        if (part < 0) {
            bad("--state", t);
            continue;
        }
        std::string value = t.substr(eq + 1), sub = "0";
        const size_t dot = value.find('.');
        if (dot != std::string::npos) {
            sub = value.substr(dot + 1);
            value = value.substr(0, dot);
        }
        const int32_t state = StateOf(skin, part, value);
        char* end = nullptr;
        const long subState = std::strtol(sub.c_str(), &end, 10);
        // The state is checked first because the substate limit is read through it; a negative
        // state would index outside the part's range.
        if (state < 0 || *end != 0 || subState < 0 ||
            subState >= m->states[m->parts[part].firstState + state].numSubStates) {
            bad("--state", t);
            continue;
        }
        SkinPart_SetPartState(skin, part, state);
        SkinPart_SetPartSubState(skin, part, int32_t(subState));
    }
    for (const std::string& t : weights) {
        int target = -1;
        float value = 0.0f;
        // A skin without morph data refuses every weight. The value itself is not limited to a
        // range.
        if (std::sscanf(t.c_str(), "%d=%f", &target, &value) != 2 || !skin->morph || target < 0 ||
            target >= skin->morph->count) {
            bad("--weight", t);
            continue;
        }
        skin->morph->weights[target] = value;
    }
    // The pose: each named bone turned by X, Y, Z degrees after its rest rotation.
    for (const std::string& t : rotations) {
        char name[64] = {};
        float x = 0, y = 0, z = 0;
        int32_t bone = -1;
        // The width of 63 leaves room for the terminator in name. The first matching bone wins,
        // and at most 16 characters are compared, so anything typed beyond the sixteenth is
        // ignored when the bone's name fills its field.
        if (std::sscanf(t.c_str(), "%63[^=]=%f,%f,%f", name, &x, &y, &z) == 4)
            for (int32_t i = 0; i < skel->numBones && bone < 0; ++i)
                if (std::strncmp(skel->bones[i].name.Data(), name, 16) == 0) bone = i;
        if (bone < 0) {
            bad("--rotate", t);
            continue;
        }
        const float r = 3.14159265f / 180.0f;
        float q[4], out[4];
        // The angles are passed as Y, X, Z, not in the option's X, Y, Z order, after conversion to
        // radians: 90 degrees becomes about 1.5708.
        Quat_EulerAngles(y * r, x * r, z * r, q);
        // The product goes to a separate array because localRot is also an input. Since the result
        // replaces localRot, a second --rotate for the same bone adds to the first.
        Quat_Multiply(skel->bones[bone].localRot, q, out);
        std::memcpy(skel->bones[bone].localRot, out, sizeof out);
    }
    if (status == 0 && burn) {
        const int32_t none[] = {-1};
        if (!SkinBurn_BurnModel(skin, none, nullptr, none, 0)) status = 1;
        // Fetched again after the burn, so that everything below works on the model the skin holds
        // now.
        m = SKN_Model(skin);
    }
    std::vector<TX_STextureGroup*> groups;
    if (status == 0 && !textures.empty()) {
        if (!LoadTextureGroups(chunks, &groups) || groups.empty()) {
            std::fprintf(stderr, "skin render: %s holds no usable texture group\n", textures.c_str());
            status = 1;
        }
        BindMaterials(skin, groups);
    }
    // Nothing has been drawn and the skeleton does not yet point into the skin's arrays, so both
    // can be released directly here, unlike at the end of the function.
    if (status != 0) {
        SKN_Release(skin);
        SKEL_Free(skel);
        return status;
    }
    // The frame: the bind-pose box of every position stream, seen from +z.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int32_t c = 0; c < m->numChannels; ++c) {
        const HWChannelT& ch = m->channels[c];
        // Only vertex position channels whose data is present count; the kChannelNotArrived marker
        // stands in the pointer's place and must not be dereferenced.
        if (!(ch.flags & kChanVertex) || !(ch.flags & kChanPosition) || !ch.data || ch.data.raw() == kChannelNotArrived)
            continue;
        for (uint32_t v = 0; v < ch.count; ++v)
            for (int k = 0; k < 3; ++k) {
                int16_t p;
                // Each vertex takes 8 bytes, with X, Y and Z as 16-bit values in the first six: Y
                // of vertex 2 is at byte 18.
                std::memcpy(&p, ch.data.get() + v * 8 + k * 2, 2);
                // 16384 stands for 1.0 before scaling, so a stored 8192 with a positionScale of 2
                // gives 1.0.
                const float f = p / 16384.0f * m->positionScale;
                lo[k] = std::min(lo[k], f);
                hi[k] = std::max(hi[k], f);
            }
    }
    // The box is still inside out if no position was read. Testing X is enough, as the three axes
    // are filled together; a box from -1 to 1 then takes its place.
    if (lo[0] > hi[0]) lo[0] = lo[1] = lo[2] = -1.0f, hi[0] = hi[1] = hi[2] = 1.0f;
    const float cx = 0.5f * (lo[0] + hi[0]), cy = 0.5f * (lo[1] + hi[1]);
    // Half the larger side plus a tenth as margin: a box 2 wide and 1 high gives 1.1. The lower
    // bound keeps a box without width or height from producing an empty projection.
    float half = 0.55f * std::max({hi[0] - lo[0], hi[1] - lo[1], 1e-3f});
    const float aspect = float(w) / float(h);
    // The picture's shorter side gets half and the longer one is widened to keep pixels square:
    // with half at 1.1, 640x320 gives 2.2 by 1.1. The box is the bind pose's, so a limb rotated
    // far outwards can leave the frame.
    const float halfX = aspect >= 1.0f ? half * aspect : half, halfY = aspect >= 1.0f ? half : half / aspect;

    // Skin and skeleton share the palette: the skeleton's transform writes the skin's matrices.
    SKN_InitDefaultPose(skin, skel, 0, int32_t(skin->header->numBones));
    skel->skinModelWord = 1;
    // The skeleton only borrows these arrays; the skin still owns them, and the pointers are
    // cleared before the skeleton is freed.
    skel->invBindMatrices = skin->invPose.get();
    skel->skinMatrices = skin->matrices.get();
    // The smaller count is used because skin and skeleton may differ: 20 skin bones on a 24-bone
    // skeleton make 20 skinned bones.
    skel->numSkinnedBones = std::min<int32_t>(int32_t(skin->header->numBones), skel->numBones);
    uint32_t dirty[kMaskWords];
    // Marks every bone as changed, so the whole pose is computed and not just part of it.
    std::memset(dirty, 0xFF, sizeof dirty);
    SKEL_TransformBones(skel, dirty, nullptr, 0);
    skin->flags |= kSkinRebuildUsed;
    SKN_UpdateMatrices(skin, skel, 0, 0, 0);
    if (skin->morph) {
        // One bit per target, rounded up to whole 32-bit words: 33 targets need 2 words, or 8
        // bytes. All are set because the weights were written straight into their array, without
        // marking any change.
        std::memset(skin->morph->changed[0].get(), 0xFF, size_t(skin->morph->count + 31) / 32 * 4);
        SkinMorph_PreRender(skin, 0);
    }
    // Comes last because the channels depend on both the matrices and the morph results prepared
    // above.
    SKN_UpdateChannels(skin, 0);

    GXInit(gSkinFifo, sizeof gSkinFifo);
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXSetViewport(0, 0, float(w), float(h), 0, 1);
    GXSetScissor(0, 0, uint32_t(w), uint32_t(h));
    float proj[4][4];
    // The view puts the front of the box at -1 and its back at -(extent + 1), between the planes
    // at 0.5 and extent + 3. For Z from -1 to 1 the box spans -1 to -3 and the far plane is at 5.
    const float depth = hi[2] - lo[2] + 2.0f;
    C_MTXOrtho(proj, cy + halfY, cy - halfY, cx - halfX, cx + halfX, 0.5f, depth + 1.0f);
    GXSetProjection(proj, GX_ORTHOGRAPHIC);
    const float view[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -(hi[2] + 1.0f)}};
    const float normals[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(view, GX_PNMTX0);
    GXLoadNrmMtxImm(normals, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXLightObj light;
    GXInitLightPos(&light, 0.0f, 0.0f, 1000.0f);
    GXInitLightColor(&light, GXColor{255, 255, 255, 255});
    // Constant terms of 1 and zeros elsewhere mean the light does not weaken with angle or
    // distance.
    GXInitLightAttn(&light, 1, 0, 0, 1, 0, 0);
    GXLoadLightObjImm(&light, GX_LIGHT0);
    GXSetNumChans(1);
    // With black ambient, white material and one white light on the camera's side, the channel
    // carries plain diffuse shading: surfaces facing the viewer are bright, those turned away
    // black.
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{0, 0, 0, 255});
    GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});
    GXSetCullMode(GX_CULL_NONE);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetColorUpdate(GX_TRUE);
    GXSetCopyClear(GXColor{0, 0, 0, 255}, 0xFFFFFF);
    GXSetDispCopySrc(0, 0, uint16_t(w), uint16_t(h));
    GXSetDispCopyDst(uint16_t(w), uint16_t(h));
    // Copied before anything is drawn, purely for its clear: it sets the frame buffer to black and
    // to the farthest 24-bit depth, so the first surface drawn passes the depth test.
    GXCopyDisp(gSkinXfb, GX_TRUE);
    HW_GC_AllocRenderBuffer(1);
    HWSRenderBegin(0);
    HWSRenderBindModel(m);
    // Makes the draw take the channels updated for this pose in place of the model's stored ones.
    HWSRenderBindOverrideChannelList(skin->channelList[0]);
    HWSRenderSetGender(0);
    SkinPart_FillInMaterialExclusionArray(skin, 0);
    for (int32_t p = 0; p < m->numParts; ++p) {
        const SkinPart_StatePair sel = skin->partStates[0][p];
        HWSRenderPart(p, sel.state, sel.sub);
    }
    HWSRenderEnd();
    // This copy must not clear, since the pixels are read from the frame buffer afterwards.
    // GXDrawDone then waits until drawing has finished; reading earlier could catch an incomplete
    // picture.
    GXCopyDisp(gSkinXfb, GX_FALSE);
    GXDrawDone();
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = 0;
            GXPeekARGB(uint16_t(x), uint16_t(y), &c);
            uint8_t* d = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // The peeked colour is packed as alpha, red, green, blue from the top byte down, so
            // 0xFF804020 is stored as 80 40 20 and the alpha is dropped.
            d[0] = uint8_t(c >> 16), d[1] = uint8_t(c >> 8), d[2] = uint8_t(c);
        }
    HW_GC_FreeRenderBuffer();
    std::string error;
    if (!PngWriteRgb(output, rgb.data(), uint32_t(w), uint32_t(h), &error)) {
        std::fprintf(stderr, "skin render: %s\n", error.c_str());
        // A failed write only sets the status, so the cleanup below still runs.
        status = 1;
    }
    // Detach the skin's arrays before SKEL_Free, so the skeleton no longer refers to memory that
    // SKN_Release is responsible for.
    skel->skinModelWord = 0;
    skel->invBindMatrices = nullptr;
    skel->skinMatrices = nullptr;
    SKEL_Free(skel);
    SKN_Release(skin);
    return status;
}

int RunSkin(int argc, char** argv) {
    CLI::App app{"Skin images", "korvo-tool skin"};
    app.require_subcommand(1);
    std::string file, dir;
    CLI::App* show = app.add_subcommand("show", "Load a skin image and list its parts, states and materials");
    show->add_option("FILE", file, "a skin image")->required();
    CLI::App* render = app.add_subcommand("render", "Draw a skin posed on a skeleton into a PNG");
    std::string skeleton, size, textures;
    std::vector<std::string> files, rotations, states, weights;
    bool burn = false;
    render->add_option("--skeleton", skeleton, "a skeleton image")->required();
    // No delimiter is set, so the commas stay in the text and Render receives each BONE=X,Y,Z as
    // one string.
    render->add_option("--rotate", rotations, "turn a bone by X,Y,Z degrees: BONE=X,Y,Z (repeatable)");
    render->add_option("--state", states, "show a part's state: PART=STATE[.SUB] (repeatable)");
    render->add_option("--weight", weights, "a morph target's weight: T=W (repeatable)");
    render->add_flag("--burn", burn, "burn the skin (current states, every target baked, textures frozen) first");
    render->add_option("--textures", textures, "draw with the textures of a data-stream file's texture groups");
    render->add_option("--size", size, "the picture's size WxH (default 256x256, at most 640x528)");
    // Exactly two values are demanded, which is what lets the dispatch below index files[0] and
    // files[1] unchecked.
    render->add_option("FILES", files, "the skin image, then the PNG to write")->required()->expected(2);
    CLI::App* golfer = app.add_subcommand("golfer", "Write the writers' golfer, six clubs and a flag as skin images");
    golfer->add_option("DIR", dir, "the output folder")->required();
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help or the error. A help request gives 0, and every other parser code
        // is folded into 2, matching Render's status for bad options.
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (show->parsed()) return Show(file);
    if (render->parsed()) return Render(files[0], skeleton, rotations, states, weights, burn, size, textures, files[1]);
    // Exactly one subcommand is required, so golfer is the only one left here. A new subcommand
    // needs its own test above this line.
    return Golfer(dir);
}

// RunSkin is not called by name in this code; it is reached through the pointer registered here
// under "skin".
const SubcommandRegistration kReg{"skin", "skin images: show, render, golfer", &RunSkin};

}  // namespace

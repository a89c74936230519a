// korvo-tool cam list: the camera data of data-stream files, loaded through the game's own loaders.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "camera/CameraScript.h"
#include "camera/DynamicCam.h"
#include "camera/StaticCam.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Quote.h"
#include "tools/cli/Subcommand.h"

namespace {

// The client of a chunk id in the in-game or front-end set (with "CAMC" in both); null for others.
TStreamLoadCallback ClientOf(uint32_t id, bool frontEnd) {
    // These two ids are tested before the set is looked at because both sets use the same loader
    // for them.
    if (id == FourCC("CAMC")) return &StaticCam_LoadCAMCfromStream;
    if (id == FourCC("CAML")) return &DynamicCam_LoadCAMLfromStream;
    if (frontEnd) {
        // "CAMV" has a different loader in each set, and "CAMN" is taken in the front-end set
        // alone. The in-game ids "CAMS", "CAMA" and "CAMT" give null here, which makes RunCam skip
        // those chunks.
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

// Turns a pointer into a table into its element number, so the output shows links between records
// without printing addresses. With a count of 10, base + 3 gives "3", while base + 10, a null
// pointer or a null table gives "-".
template <typename T>
std::string Index(const T* p, const T* base, int32_t count) {
    if (!p || !base || p < base || p >= base + count) return "-";
    return std::to_string(p - base);
}

std::string Name(const char* name) { return quote::Name(name ? name : ""); }

// Prints in table order, so the number on each line is the one that PrintLinks shows in its script
// field.
void PrintScripts(const DynamicCamManager_t& m) {
    for (int32_t i = 0; i < m.m_NumScripts; ++i) {
        const CameraScript_t& s = m.m_pScripts[i];
        std::printf("script %d pos=%g,%g,%g look=%g,%g,%g height=%g,%g fov=%g,%g blur=%g,%g track=%u,%u,%u,%u "
                    "flags=0x%08x\n",
                    i, double(s.m_Position[0]), double(s.m_Position[1]), double(s.m_Position[2]),
                    double(s.m_LookAt[0]), double(s.m_LookAt[1]), double(s.m_LookAt[2]), double(s.m_MinHeight),
                    double(s.m_MaxHeight), double(s.m_FovStart), double(s.m_FovEnd), double(s.m_BlurA),
                    double(s.m_BlurB), s.m_PosTracking, s.m_StartTracking, s.m_EndTracking, s.m_LookTracking,
                    s.m_Flags);
    }
}

void PrintLinks(const DynamicCamManager_t& m) {
    for (int32_t i = 0; i < m.m_NumLinks; ++i) {
        const CameraChainLink& l = m.m_pLinks[i];
        std::printf("link %d next=%s prev=%s script=%s param=%g duration=%g interp=%u rate=%u shot=%u name=%s\n", i,
                    Index<CameraChainLink>(l.m_pNext, m.m_pLinks, m.m_NumLinks).c_str(),
                    Index<CameraChainLink>(l.m_pPrev, m.m_pLinks, m.m_NumLinks).c_str(),
                    Index<CameraScript_t>(l.m_pScript, m.m_pScripts, m.m_NumScripts).c_str(), double(l.m_Param),
                    double(l.m_Duration), l.m_InterpType, l.m_TimeRate, l.m_ShotState, Name(l.m_pName).c_str());
    }
}

void PrintSequences(const DynamicCamManager_t& m) {
    for (int32_t i = 0; i < m.m_NumSequences; ++i) {
        const CameraSequence_t& q = m.m_pSequences[i];
        std::printf("sequence %d alt=%s shot=%u courses=0x%08x weight=%g triggers=%d name=%s\n", i,
                    Index<CameraSequence_t>(q.m_pAltSequence, m.m_pSequences, m.m_NumSequences).c_str(),
                    q.m_ShotState, q.m_CourseMask, double(q.m_Weight), q.m_NumTriggers, Name(q.m_pName).c_str());
        // Triggers are reached through their sequence, but the printed number is the position in
        // the whole trigger table. If m_pTriggers points at table entry 4, the trigger with k = 1
        // prints as 5. The summary line counts the table, so it can be higher than the number of
        // trigger lines.
        for (int32_t k = 0; k < q.m_NumTriggers; ++k) {
            const CameraEventTrigger_t& t = q.m_pTriggers[k];
            std::printf("trigger %d link=%s event=%u interp=%u next=%u at=%g\n", int32_t(&t - m.m_pTriggers),
                        Index<CameraChainLink>(t.m_pLink, m.m_pLinks, m.m_NumLinks).c_str(), t.m_Event,
                        t.m_InterpType, t.m_NextEvent, double(t.m_NextEventTime));
        }
    }
}

void PrintPairs(const DynamicCamManager_t& m) {
    for (int32_t i = 0; i < m.m_NumAnimPairs; ++i) {
        const CameraAnimPair_t& a = m.m_pAnimPairs[i];
        // The name is a fixed-size array that may fill all its bytes with no terminator, so
        // strnlen keeps the read inside it.
        const std::string name(a.m_Name, strnlen(a.m_Name, sizeof a.m_Name));
        // An unset sequence slot prints as "-", like the other links.
        auto seq = [&m](const CameraSequence_t* s) {
            return Index<CameraSequence_t>(s, m.m_pSequences, m.m_NumSequences);
        };
        std::printf("pair %d name=%s kind=%u link=%s sequences=%s,%s,%s preferred=%s\n", i,
                    quote::Name(name).c_str(), a.m_Kind,
                    Index<CameraChainLink>(a.m_pLink, m.m_pLinks, m.m_NumLinks).c_str(),
                    seq(a.m_pSequence[0]).c_str(), seq(a.m_pSequence[1]).c_str(), seq(a.m_pSequence[2]).c_str(),
                    seq(a.m_pPreferredSequence).c_str());
    }
}

int RunCam(int argc, char** argv) {
    CLI::App app{"Camera data of data-stream files", "korvo-tool cam"};
    app.require_subcommand(1);
    bool frontEnd = false;
    std::vector<std::string> files;
    CLI::App* list = app.add_subcommand("list", "Load the camera chunks and print the tables");
    list->add_flag("--front-end", frontEnd, "load with the front-end set (scripts, links, names)");
    list->add_option("FILE", files, "data-stream (.gcb) files, in loading order")->required();
    app.failure_message(CLI::FailureMessage::help);
    // On a parse error or a help request this macro returns from RunCam, before any camera module
    // is started.
    CLI11_PARSE(app, argc, argv);

    std::vector<gcbload::LoadedChunk> chunks;
    // A failed load does not stop the command: the chunks that were read are still printed, and
    // the flag turns the exit code into 1 at the end.
    const bool loaded = gcbload::LoadFiles(files, &chunks);
    if (!loaded) std::fprintf(stderr, "korvo-tool cam: the files did not load cleanly (see above)\n");
    // Both managers are started before the first chunk reaches a client. The problem count is
    // reset after that, so the exit code reflects the chunks alone.
    DynamicCam_Init();
    StaticCam_Init();
    DynamicCam_ResetProblems();
    for (const gcbload::LoadedChunk& c : chunks) {
        const TStreamLoadCallback client = ClientOf(c.id, frontEnd);
        if (!client) continue;
        TStreamData* r = gcbload::ChunkRecord(c.id, c.subId, c.data, 1);
        if (!r) {
            Diag_Printf("korvo-tool cam: no memory for chunk %s of %u bytes", quote::Id(c.id).c_str(), c.dataSize);
            // Counted as a problem so that the command ends with 1 even though the loop carries on
            // with the remaining chunks.
            DynamicCam_NoteProblem();
            continue;
        }
        client(r);
    }
    int32_t curves = 0;
    // Without a manager the tables are left out, and the summary line below prints zeros for its
    // counts.
    if (gDynamicCamManager) {
        const DynamicCamManager_t& m = *gDynamicCamManager;
        PrintScripts(m);
        PrintLinks(m);
        PrintSequences(m);
        PrintPairs(m);
    }
    if (gStaticCamManager) {
        curves = gStaticCamManager->m_NumCurves;
        for (int32_t i = 0; i < curves; ++i) {
            const Curve& c = gStaticCamManager->m_pCurves[i];
            std::printf("curve %d route=%d duration=%g segments=%d\n", i, c.m_RouteId, double(c.m_Duration),
                        c.m_NumSegments);
        }
    }
    // Taken again as a pointer because the reference above exists only inside its block, and the
    // summary must also print when there is no manager.
    const DynamicCamManager_t* m = gDynamicCamManager;
    std::printf("%d scripts %d links %d sequences %d triggers %d pairs %d curves\n", m ? m->m_NumScripts : 0,
                m ? m->m_NumLinks : 0, m ? m->m_NumSequences : 0, m ? m->m_NumTriggers : 0,
                m ? m->m_NumAnimPairs : 0, curves);
    // Read before the shutdown calls, so the result does not depend on what they do to the count.
    // The modules are then closed in the reverse order of their start.
    const bool problems = DynamicCam_Problems() > 0;
    StaticCam_DeInit();
    DynamicCam_DeInit();
    // Reads as (loaded && !problems) ? 0 : 1, so either kind of failure gives 1.
    return loaded && !problems ? 0 : 1;
}

const SubcommandRegistration kReg{"cam", "camera data: list", &RunCam};

}  // namespace

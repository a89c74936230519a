// korvo-tool crap headstart: the create-a-golfer editor's head-start presets.
//
//   crap headstart rows --gender m|f [--preset N FILE...]
//     builds the editor's eleven preset lists for a fresh golfer of that gender and prints one line per
//     preset byte: its position, the list, the row in the list, the row's label key in double quotes and
//     its binding (asset:C[:unlocked], slider:N, tint:L, tint:L/B, blend:L[/L2], feature:S:L[/R], voice,
//     pitch); with --preset also the byte of record N of the files' 'CR_H' chunk, and `skip` where a
//     preset leaves the row alone. Last line "N bytes". Exit 1 when the files cannot be loaded or do not
//     hold record N, 2 on a usage error.
//   crap headstart build SOURCE OUT
//     writes OUT, a data-stream file with one 'CR_H' chunk of 120 records from the text source (format:
//     tools/writers/CrAPHeadStartWriter.h); a refused line is reported as SOURCE:LINE: reason and nothing
//     is written (exit 1); 2 on a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/UStream.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldPresets.h"
#include "platform/base/FourCC.h"
#include "platform/base/Ptr32.h"
#include "tools/cli/CrapCommand.h"
#include "tools/cli/Quote.h"
#include "tools/writers/CrAPHeadStartWriter.h"
#include "tools/writers/CrAPWriter.h"
#include "tools/writers/GcbWriter.h"

namespace {

int Usage(const char* what = nullptr) {
    if (what != nullptr) std::fprintf(stderr, "korvo-tool crap headstart: %s\n", what);
    std::fprintf(stderr,
                 "usage: korvo-tool crap headstart rows --gender m|f [--preset N FILE...]\n"
                 "       korvo-tool crap headstart build SOURCE OUT\n");
    return 2;
}

const char* Text(uint32_t address) {
    const char* s = PtrOf<const char>(address);
    return s != nullptr ? s : "";
}

// The binding of row r of the list the editor holds, as the listing writes it.
std::string Binding(const UIFaceMold& e, int32_t r) {
    const UIOptionRow& row = e.mToggleItems[r];
    if (row.change.get() == &FM_ChangeVoice) return "voice";
    if (row.change.get() == &FM_ChangeVoicePitch) return "pitch";
    const FMToggleBinding& b = e.mToggleBindings[r];
    switch (b.kind) {
        case kBindAssetText:
        case kBindAssetColor: {
            std::string s = "asset:" + std::to_string(UIFaceMold::AssetBindingCategory(b.key));
            return UIFaceMold::AssetBindingFiltered(b.key) != 0 ? s + ":unlocked" : s;
        }
        case kBindBodySlider:
            return "slider:" + std::to_string(b.key);
        case kBindTint:
            return std::string("tint:") + Text(b.key);
        case kBindTintBlend:
            return std::string("tint:") + Text(b.key) + "/" + Text(b.secondKey);
        case kBindBlend:
            return b.secondKey != 0 ? std::string("blend:") + Text(b.key) + "/" + Text(b.secondKey)
                                    : std::string("blend:") + Text(b.key);
        case kBindFeatureState: {
            std::string s = "feature:" + std::to_string(b.key) + ":" + (b.firstFeature.get() ? b.firstFeature.get() : "");
            return b.secondFeature.get() != nullptr ? s + "/" + b.secondFeature.get() : s;
        }
    }
    return "?";
}

int RunRows(int argc, char** argv) {
    int gender = -1;
    long preset = -1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--gender" && i + 1 < argc) {
            const std::string g = argv[++i];
            if (g != "m" && g != "f") return Usage("--gender takes m or f");
            gender = g == "f" ? 1 : 0;
        } else if (a == "--preset" && i + 1 < argc) {
            char* end = nullptr;
            preset = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || preset < 0) return Usage("--preset takes a record number");
        } else if (!a.empty() && a[0] == '-') {
            return Usage(("unknown option " + a).c_str());
        } else {
            files.push_back(a);
        }
    }
    if (gender < 0) return Usage("--gender is needed");
    if (preset < 0 && !files.empty()) return Usage("files are read only with --preset");
    if (preset >= 0 && files.empty()) return Usage("--preset needs the files that hold the records");

    const bool loaded = crapcli::LoadCatalogue(files);
    const FE_CrAP_Head_Start_Asset_t* record = nullptr;
    if (preset >= 0) {
        const TStreamData* chunk = gFE_CrAP_HeadStart_StreamData;
        const uint64_t need = (static_cast<uint64_t>(preset) + 1) * sizeof(FE_CrAP_Head_Start_Asset_t);
        if (!loaded) {
            std::fprintf(stderr, "korvo-tool crap headstart: the files could not be loaded\n");
            FE_CrAPDBMgr()->CloseModule();
            return 1;
        }
        if (chunk == nullptr || gpFE_CrAP_HeadStart_Data == nullptr || chunk->dataSize < need) {
            std::fprintf(stderr, "korvo-tool crap headstart: the files hold no head-start record %ld (%u records)\n",
                         preset, chunk != nullptr ? static_cast<unsigned>(chunk->dataSize / 100) : 0u);
            FE_CrAPDBMgr()->CloseModule();
            return 1;
        }
        record = gpFE_CrAP_HeadStart_Data + preset;
    }

    UserManager* users = USERMgr();
    users->OpenOnce();
    for (int32_t s = 0; s < 4; ++s) users->mSlotPlayerNumber[s] = s;
    users->SetCurrentPlayer(0);
    UserInfo* profile = users->GetUserInfoSlot(0, 0);
    profile->ResetUserInfo(0, 1);
    profile->InitCrAPItemBitArrays();
    profile->GetCrAPInfo()->gender = static_cast<uint8_t>(gender);
    FE_CrAPDBMgr()->SetCurrentGender(static_cast<signed char>(gender));

    const bool female = gender == 1;
    UIFaceMold& e = gUIFaceMold;
    e.mNewUser = 0;
    int32_t pos = 0;
    for (int32_t list = 0; list < kFMPresetLists; ++list) {
        (e.*UIFaceMold::PresetListBuilder(list))();
        const FMPresetList& l = gFMPresetLists[list];
        int32_t tableRow = 0;
        for (int32_t r = 0; r < e.mNumToggleItems; ++r, ++pos) {
            while (tableRow < l.count && !FMPresetRowFor(l.rows[tableRow], female)) ++tableRow;
            const char* key = tableRow < l.count ? l.rows[tableRow++].label : "";
            std::printf("%d %s %d %s %s", static_cast<int>(pos), l.name, static_cast<int>(r), quote::Name(key).c_str(),
                        Binding(e, r).c_str());
            if (record != nullptr) {
                std::printf(" %u", static_cast<unsigned>(pos < kFMPresetBytes ? record->rows[pos] : 0));
                if (FMPresetSkips(list, r, female)) std::printf(" skip");
            }
            std::printf("\n");
        }
    }
    std::printf("%d bytes\n", static_cast<int>(pos));
    FE_CrAPDBMgr()->CloseModule();
    return 0;
}

int RunBuild(int argc, char** argv) {
    if (argc != 3) return Usage();
    std::vector<crapw::HeadStartRecord> records;
    std::string error;
    if (!crapw::ReadHeadStartSource(argv[1], &records, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    crapw::Source source;
    for (size_t i = 0; i < records.size() && i < source.headStart.size(); ++i) source.headStart[i] = records[i];
    gcb::GcbWriter writer;
    for (gcb::ClientChunk& c : crapw::StreamChunks(crapw::Build(source, 0)))
        if (c.id == FourCC("CR_H")) writer.AddChunk(std::move(c));
    std::vector<uint8_t> bytes;
    if (!writer.Write(&bytes, &error)) {
        std::fprintf(stderr, "korvo-tool crap headstart: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "korvo-tool crap headstart: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

int RunHeadStart(int argc, char** argv) {
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], "rows") == 0) return RunRows(argc - 1, argv + 1);
    if (std::strcmp(argv[1], "build") == 0) return RunBuild(argc - 1, argv + 1);
    return Usage((std::string("no such step ") + argv[1]).c_str());
}

const CrapActionRegistration kReg{"headstart",
                                  "rows --gender m|f [--preset N FILE...] | build SOURCE OUT: the editor's head-start presets",
                                  &RunHeadStart};

}  // namespace

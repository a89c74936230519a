// The viewer's created golfer beside a small catalogue: the front-end viewer with both clip banks (the
// male one holds "wave" with its lead-in and lead-out forms and "swingonly", which the female bank holds
// as "fwingonly"), a writer-made golfer of model 23 in its slot with an idle for every look-up, the
// current profile (slot 0) and catalogue records made by the catalogue writer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "anim/SKALib.h"
#include "career/UserManager.h"
#include "core/LLQuibFileIO.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEStream.h"
#include "platform/base/FourCC.h"
#include "platform/dvd/DVD.h"
#include "tests/character/CharacterFixture.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/support/ScratchDir.h"
#include "tools/writers/AnimLibraryWriter.h"
#include "tools/writers/AnimWriter.h"
#include "tools/writers/CrAPWriter.h"
#include "tools/writers/FEViewerWriter.h"

class CrAPViewerTest : public CharacterTest {
protected:
    using Q = FEAnimManager;

    void SetUp() override {
        CharacterTest::SetUp();
        WriteBanksOnce();
        DVDHostSetRoot(DiscRoot().c_str());
        File_InitOnce();
        gg.mode = 3;
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        profile = GetUserInfo(0);
        info = profile->GetCrAPInfo();
        ASSERT_NE(info, nullptr);
        FE_manager = &gTestFEManager;
        FE_CrAPDBMgr()->InitModule();
        m = FE_CharRenderMgr_Create();
        ASSERT_NE(m, nullptr);
        m->animManager.streamer.LoadStreamableFilesHeader(FEAnimStreamer::kMale, kFEMaleBankPath);
        m->animManager.streamer.LoadStreamableFilesHeader(FEAnimStreamer::kFemale, kFEFemaleBankPath);
        ASSERT_GT(m->animManager.streamer.groups[0].count, 0);
    }
    void TearDown() override {
        if (m) {
            m->slot.character = nullptr;  // the fixture frees its golfer
            m->animManager.golfer = nullptr;
        }
        FE_CharRenderMgr_Delete();
        if (golfer) Character_Free(golfer, 0);
        golfer = nullptr;
        if (lib) SKALIB_Free(lib);
        lib = nullptr;
        FE_CrAPDBMgr()->CloseModule();
        FE_manager = nullptr;
        displayFEGolfer = 1;
        CharacterTest::TearDown();
    }

    // Puts a golfer made from the character bytes into the viewer's slot, ready, with the idle as every
    // clip kind's default in its library.
    void PlaceGolfer(const Bytes& character, int32_t model = 23) {
        golfer = Load(character, model);
        ASSERT_NE(golfer, nullptr);
        SKALIB_InitModuleTables();
        animlib::Library desc;
        desc.lists = {{-1, 0, 0, 0, {"idle"}}};
        desc.embedded["idle"] = anim::WriteClip(anim::GolferClips().back().second);
        const Bytes image = animlib::WriteSAL(desc);
        auto* block = static_cast<char*>(Anim_Alloc(uint32_t(image.size())));
        std::memcpy(block, image.data(), image.size());
        lib = SKALIB_LoadSALFromMem(block, nullptr, uint32_t(image.size()));
        ASSERT_NE(lib, nullptr);
        golfer->animLibrary = lib;
        golfer->club = 0;
        m->slot.character = golfer;
        m->slot.requestedModel = model;
        m->slot.ready = 1;
        m->animManager.golfer = golfer;
        displayFEGolfer = 1;
    }
    void PlaceGolfer() { PlaceGolfer(charw::WriteCharacter(charw::Golfer(0))); }

    // Loads the records (every item its own group) with the change flag set.
    void LoadCatalogue(const std::vector<crapw::Asset>& assets) {
        crapw::Source source;
        source.assets = assets;
        for (size_t i = 0; i < source.assets.size(); ++i) source.assets[i].groupId = int32_t(i);
        const crapw::Chunks chunks = crapw::Build(source, 0);
        FE_CrAPDB::LoadSymbolsfromStream(CrAPTestChunk(FourCC("CR_S"), chunks.symbols));
        FE_CrAPDB::LoadDBfromStream(CrAPTestChunk(FourCC("CR_A"), chunks.records));
        FE_CrAPDBMgr()->SetCurrentGender(0);
        profile->InitCrAPItemBitArrays();
        FE_CrAPDB::gFE_CrAPDB->changeFlag = 1;
    }
    FE_CrAP_Asset_t* Rec(long index) { return FE_CrAPDBMgr()->GetAsset(index); }

    Q& q() { return m->animManager; }
    // The queued entries from the head on.
    std::vector<Q::Entry> Ring() {
        std::vector<Q::Entry> out;
        for (int32_t i = 0; i < q().count; ++i) out.push_back(q().queue[(q().head + i) % kFEQueueEntries]);
        return out;
    }
    // Starts the head entry as the viewer's update would (the golfer's clip at time t of 2 seconds).
    void Play(float t = 0.0f) {
        golfer->bodyTime.start = 0.0f;
        golfer->bodyTime.end = 2.0f;
        golfer->bodyTime.current = t;
        q().Update();
    }

    static const std::filesystem::path& DiscRoot() {
        static const std::filesystem::path root = [] {
            static const ScratchDir scratch("korvo_crap_viewer_", ScratchDir::Make::Nothing);
            auto r = scratch.path();
            std::filesystem::create_directories(r / "data" / "StmFiles");
            std::filesystem::create_directories(r / "data" / "char" / "charstrm" / "charcsd");
            return r;
        }();
        return root;
    }

    FE_sCharRenderMgr* m = nullptr;
    TCharacter* golfer = nullptr;
    TSKALibrary* lib = nullptr;
    UserInfo* profile = nullptr;
    CrAPInfo_t* info = nullptr;

    // Writes a file of the test disc (path relative to its root).
    static void WriteDiscFile(const std::filesystem::path& path, const Bytes& bytes) {
        std::ofstream(DiscRoot() / path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

private:
    static void WriteFile(const char* name, const Bytes& bytes) { WriteDiscFile(std::filesystem::path("data") / "StmFiles" / name, bytes); }
    static void WriteBanksOnce() {
        static bool done = [] {
            std::vector<fev::BankClip> male;
            anim::Clip base = anim::GolferClips().back().second;
            for (const char* n : {"wave", "wave_i", "wave_o", "swingonly", "taunt"}) {
                base.name = n;
                male.push_back({n, anim::WriteClip(base)});
            }
            WriteFile("FEStMBnk.gcb", fev::WriteBank(male));
            base.name = "fwingonly";
            WriteFile("FFStMBnk.gcb", fev::WriteBank({{"fwingonly", anim::WriteClip(base)}}));
            return true;
        }();
        (void)done;
    }
};

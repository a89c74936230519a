// A created golfer's profile (slot 0, the current user) beside a small catalogue made by the catalogue
// writer and delivered through the database's own chunk clients, with the vitals tables when a test
// gives them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "createplayer/FEManager.h"
#include "career/PasswordManager.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FECharRenderMgr.h"
#include "character/Character.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/CrAPSale.h"
#include "createplayer/CrAPVitals.h"
#include "platform/base/FourCC.h"
#include "tests/support/ProfileSetup.h"
#include "tools/writers/CrAPVitalsWriter.h"
#include "tools/writers/CrAPWriter.h"

// A chunk record in game memory, as the stream loader hands it over (the client owns and frees it).
inline TStreamData* CrAPTestChunk(uint32_t id, const std::vector<uint8_t>& data) {
    const unsigned long size = 64 + data.size() + 1;
    auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(size, QV::TagValuePair(QV::kTagAlignment, 32)));
    std::memset(block, 0, size);
    auto* r = reinterpret_cast<TStreamData*>(block);
    r->data = block + 64;
    if (!data.empty()) std::memcpy(block + 64, data.data(), data.size());
    r->chunkId = id;
    r->dataSize = uint32_t(data.size());
    r->memoryClass = 1;
    return r;
}

// One catalogue record made quickly: category, subcategory name, wear slot, level, gender, lock.
inline crapw::Asset CrAPItem(const char* name, int32_t category, const char* sub, int32_t slot, int32_t level = 0,
                             int32_t gender = 0, int32_t lockMode = 4, int32_t lockValue = 0) {
    crapw::Asset a;
    a.name = name;
    a.category = category;
    a.subCategory = sub;
    a.wearSlot = slot;
    a.level = level;
    a.gender = gender;
    a.lockMode = lockMode;
    a.lockValue = lockValue;
    return a;
}

// The front-end manager's block the catalogue tests work with (the sale and the set-up flag).
inline FE_Manager_t gTestFEManager{};

class CrAPProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        profile = GetUserInfo(0);
        info = profile->GetCrAPInfo();
        ASSERT_NE(info, nullptr);
        PasswordManager::SetDefaults();
        FE_manager = &gTestFEManager;
        FE_CrAPDBMgr()->InitModule();
        FECrAPLoader::GetInstance()->Reset();
    }
    void TearDown() override {
        if (FE_gCharRenderMgr && FE_gCharRenderMgr->currentSlot->character == &sBareGolfer) {
            FE_gCharRenderMgr->currentSlot->character = nullptr;
            FE_CharRenderMgr_Delete();
        }
        FE_CrAPDBMgr()->CloseModule();
        PasswordManager::SetDefaults();
        FE_manager = nullptr;
    }

    // Loads the records (gender 0 current afterwards) and gives the profile its fresh item bits.
    void Load(const std::vector<crapw::Asset>& assets) {
        crapw::Source source;
        source.assets = assets;
        // Every item its own group (the writer's records default to group 0).
        for (size_t i = 0; i < source.assets.size(); ++i) source.assets[i].groupId = int32_t(i);
        const crapw::Chunks chunks = crapw::Build(source, 0);
        FE_CrAPDB::LoadSymbolsfromStream(CrAPTestChunk(FourCC("CR_S"), chunks.symbols));
        FE_CrAPDB::LoadDBfromStream(CrAPTestChunk(FourCC("CR_A"), chunks.records));
        FE_CrAPDBMgr()->SetCurrentGender(0);
        profile->InitCrAPItemBitArrays();
    }
    void LoadVitals(const crapvw::Source& source) {
        if (!source.settings.empty())
            FE_CrAP_LoadVitalsSettingsfromStream(CrAPTestChunk(FourCC("CR_V"), crapvw::SettingsChunk(source)));
        if (!source.builds.empty())
            FE_CrAP_LoadVitalsBuildfromStream(CrAPTestChunk(FourCC("CR_B"), crapvw::BuildChunk(source)));
    }
    void SetOwned(long index, bool on) { FE_CrAP_SetItemBit(info->ownedBits, index, on); }
    bool Owned(long index) const { return FE_CrAP_TestItemBit(info->ownedBits, index); }

    // Gives the viewer a golfer without skins, so items go on (the profile changes, no skin does).
    void ShowBareViewerGolfer() {
        FE_CharRenderMgr_Create()->currentSlot->character = &sBareGolfer;
    }
    inline static TCharacter sBareGolfer;

    // The items the part loader's request group holds, as (category, entry) pairs of subcategory 0, in
    // the order they were added.
    static std::vector<std::array<int32_t, 2>> Group() {
        const FECrAPLoader& loader = *FECrAPLoader::GetInstance();
        std::vector<std::array<int32_t, 2>> out;
        for (int32_t i = 0; i < loader.groupCount; ++i) {
            const FE_CrAP_Asset_t* r = FE_CrAPDBMgr()->GetAsset(long(loader.group[i]));
            if (!r) {
                out.push_back({-1, -1});
                continue;
            }
            int32_t entry = -1;
            for (int32_t e = 0; e < 64 && entry < 0; ++e)
                if (FE_CrAP_GetLinkedAssetID(short(r->category), 0, e) == loader.group[i]) entry = e;
            out.push_back({int32_t(r->category), entry});
        }
        return out;
    }

    UserInfo* profile = nullptr;
    CrAPInfo_t* info = nullptr;
};

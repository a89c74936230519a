// The asset application and the catalogue's look-ups over arbitrary records: the first four bytes
// (little-endian) split the rest into a 'CR_A' chunk (item records) and a 'CR_S' chunk (their names),
// loaded into the catalogue; a viewer golfer is made of the writer's golfer and club skins, and every
// record (up to 32) is put on and taken off, by record and by its triple, with its group look-ups; then
// every logo location and shape, the club-statistics look-up of every kind, the sponsor list and a
// restore run. Shared by the libFuzzer target and the corpus replay of the normal test suite.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "career/UserManager.h"
#include "character/Character.h"
#include "character/Skin.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "game/GolferStats.h"
#include "platform/base/Endian.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tools/writers/SkinWriter.h"

namespace fuzz_crap_apply {

inline void Run(const uint8_t* in, size_t size) {
    static const bool once = [] {
        fuzz::SetUpOnce();
        if (!USERMgr()->GetTempUserInfoSlot(0)) USERMgr()->OpenOnce();
        USERMgr()->SetCurrentPlayer(0);
        return true;
    }();
    (void)once;
    static const std::vector<uint8_t> kBody = skinw::WriteSkin(skinw::GolferSkin());
    static const std::vector<std::vector<uint8_t>> kClubs = [] {
        std::vector<std::vector<uint8_t>> c;
        for (int32_t k = 0; k < kClubSlots; ++k) c.push_back(skinw::WriteSkin(skinw::ClubSkin(k)));
        return c;
    }();
    if (size < 4) return;
    const size_t body = size - 4;
    const size_t split = LoadLittle<uint32_t>(in) < body ? LoadLittle<uint32_t>(in) : body;
    fuzz::Run run;
    FE_CrAPDBMgr()->InitModule();
    if (TStreamData* c = fuzz::Chunk(FourCC("CR_S"), 0, in + 4 + split, body - split)) FE_CrAPDB::LoadSymbolsfromStream(c);
    if (TStreamData* c = fuzz::Chunk(FourCC("CR_A"), 0, in + 4, split)) FE_CrAPDB::LoadDBfromStream(c);
    FE_CrAPDBMgr()->SetCurrentGender(0);
    UserInfo* profile = GetCurrentUserInfo();
    CrAPInfo_t* info = profile ? profile->GetCrAPInfo() : nullptr;
    if (info)
        for (int32_t s = 0; s < CrAPInfo_t::kNumWearSlots; ++s) info->equipped[s] = -1;

    std::vector<uint8_t> images[2 + kClubSlots];
    TSkin* skins[2 + kClubSlots] = {};
    for (int32_t k = 0; k < 2 + kClubSlots; ++k) {
        images[k] = k < 2 ? kBody : kClubs[size_t(k - 2)];
        skins[k] = SKN_LoadFromMem(reinterpret_cast<char*>(images[k].data()), uint32_t(images[k].size()), 0, 0);
    }
    static TClubsS clubs;
    clubs = TClubsS{};
    for (int32_t k = 0; k < kClubSlots; ++k) clubs.skins[k] = skins[2 + k];
    auto* golfer = static_cast<TCharacter*>(std::aligned_alloc(64, (sizeof(TCharacter) + 63) / 64 * 64));
    std::memset(static_cast<void*>(golfer), 0, sizeof(TCharacter));
    Character_InitRecord(golfer);
    golfer->skins[0] = skins[0];
    golfer->skins[1] = skins[1];
    golfer->clubSet = &clubs;
    FE_sCharRenderMgr* viewer = FE_CharRenderMgr_Create();
    viewer->currentSlot->character = golfer;
    gpClubs[0] = &clubs;

    FE_CrAPDB& db = *FE_CrAPDBMgr();
    const long count = std::min<long>(FE_CrAP_GetNumEntriesInCrAPDB(), 32);
    for (long i = 0; i < count; ++i) {
        FE_CrAP_Asset_t* r = db.GetAsset(i);
        FE_CrAP_TurnOnAsset(r);
        short category = 0;
        long subIndex = -1, entry = -1;
        db.GetCategorySubcategoryAndEntryNumFromAssetID(i, &category, &subIndex, &entry, true);
        long members[64];
        long position = 0;
        FE_CrAP_GetAllAssetsInGroup(i, members, 64, category, subIndex, 0);
        FE_CrAP_GetNumberOfAssetsInGroup(i, &position, category, subIndex, 1);
        FE_CrAP_TurnOnPart(category, subIndex, entry, 1);
        FE_CrAP_TurnOffPart(category, subIndex, entry);
        FE_CrAP_TurnOffAsset(r);
        char name[8];
        FE_CrAP_GetSubCategoryNameForCategoryAndSubcategoryIndex(category, subIndex, name, sizeof name);
    }
    for (long location = -1; location <= 11; ++location)
        for (long logo = 0; logo <= 6; ++logo) sTurnOnLogo(17, location, logo);
    static GolferData_t stats;
    for (long kind = -1; kind <= 6; ++kind) FE_AssetIDFromClubStats(kind, &stats);
    char a[8], b[8], c[8];
    FE_CrAP_GetFirstThreeItemsWithLockModeAndVal(17, 0, a, 8, b, 8, c, 8);
    FE_CrAP_GetNumSponsorshipItems();
    FE_CrAP_RestoreLastRemovedAsset();

    gpClubs[0] = nullptr;
    viewer->currentSlot->character = nullptr;
    FE_CharRenderMgr_Delete();
    std::free(golfer);
    for (TSkin* s : skins) SKN_Release(s);
    gSavedAssetID = gPreviewAssetID = sForcedAssetID = -1;
    FE_CrAPDBMgr()->CloseModule();
}

}  // namespace fuzz_crap_apply

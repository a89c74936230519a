// "tunz": the soundtrack screen. It lists the 23 music tracks and lets the player switch each one on or
// off in each of the three playlists of the options block; a title row above the list picks the playlist.
// Leaving saves the options when a track was switched and restarts the front-end music when the player
// touched it (a preview, a stop, or a last switch in the front end's own playlist 0).
#pragma once

#include <cstdint>

#include "ui/UIMenuVert.h"

class UIQVSportsTunz : public UIMenuVertBase {
public:
    static constexpr int32_t kRows = 23;
    static constexpr int32_t kPlaylists = 3;
    static constexpr int32_t kSaveOptionsAction = 0x10004;

    struct DstMenuItem_tunz {
        const char* label;  // "pl": the row's label, or "ia" while the playlist row is selected
        const char* name;   // "pn"
        int32_t on;         // "on"
        static constexpr const char* DstMenuItem_tunz::*kStateLabel = &DstMenuItem_tunz::label;
    };

    UIQVSportsTunz();
    uint32_t GetSignature() override { return ZifSignature("tunz"); }
    void Init() override;
    void Show() override;
    void Hide() override;
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float x, float y) override;
    int32_t LocalCurrentMenuItemHandleMouseInput(float x, float y) override;
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return sizeof(UIMenuItemBaseSrc); }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;

    // The completion of the options save: a failure reopens the screen with the change still pending.
    static void QVSportsTunzMemcardCB(int32_t result);
    int32_t CurrentRow();
    void SelectPlaylistRow();
    void UnselectPlaylistRow();

    uint8_t mPlaylistRowSelected = 1;
    uint8_t mMusicTouched = 0;
    uint8_t mChanged = 0;
    int32_t mPlaylist = 0;  // "mo"
    uint8_t mSaveOnAccept = 0;  // the options screen's flag, taken when it opens this screen
    TExternArray<DstMenuItem_tunz> mItems;
};
extern UIQVSportsTunz gUIQVSportsTunz;
extern ValueType gFlashAccessibleVariables_UIQVSportsTunz[7];

// Storage condition checks and their messages, the storage check task and its two repairs.
// Messages and labels are cut to their fixed fields on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
#include <cstdio>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "savegame/AutoSaveInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "platform/base/Diag.h"
#include "savegame/MemCard.h"
#include "savegame/MemCardActions.h"
#include "savegame/MemCardDialogs.h"
#include "savegame/QVGameList.h"
#include "savegame/SavedGameTask.h"
#include "ui/UICheckedFormat.h"

uint8_t sFoundPrevQZSave = 0;
uint8_t sFoundQZ07Save = 0;

namespace {

MemCardMgr* M() { return gMemCardMgr; }

// Copies src into dst (size bytes with the terminator), cut at a UTF-8 character boundary.
void Locale_CopyCut(char* dst, const char* src, size_t size) {
    size_t n = strnlen(src, size);
    if (n >= size) {
        n = size - 1;
        while (n > 0 && (static_cast<uint8_t>(src[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(dst, src, n);
    dst[n] = 0;
}
int32_t Act() { return M()->m_eAction; }
bool IsSave(int32_t a) {
    return a == MCA_SAVE_USER || a == MCA_SAVE_USER_MRS || a == MCA_SAVE_OPTIONS || a == MCA_SAVE_REPLAY;
}
bool IsLoad(int32_t a) { return a == MCA_LOAD_USER || a == MCA_LOAD_REPLAY || a == MCA_STARTUP_LOAD; }
// The device index of the record, 0 to 9, or -1 when it names none.
int32_t Dev() {
    const int32_t d = M()->m_nDevice;
    return d >= 0 && d < MemCardMgr::kDevices ? d : -1;
}

// Mount, act on the code, unmount (a scan's or builder's look at the device).
void TouchDevice() {
    sCardIsDead[0] = 0;
    const int32_t r = MC_MountCard(0, 0);
    MC_ActOnErrorCode(0, 0, r);
    MC_UnmountCard(0, 0);
}

// Whether every save file on the device passes its check word (reading each in turn).
bool SaveFilesReadWhole() {
    struct File {
        const char* pattern;
        int32_t count;
        uint32_t size;
        uint32_t check;
        uint8_t* buffer;
    } files[] = {
        {kMCSettingsName, 1, kMCSettingsSize, kMCSettingsCheckOffset, pTempSaveFileSettingsData},
        {"User%d", kMCNumUsers, kMCUserSize, kMCUserCheckOffset, pTempSaveFileUserData},
        {"Replay%d", kMCNumReplays, kMCReplaySize, kMCReplayCheckOffset, pTempSaveFileReplayData},
    };
    for (const File& f : files) {
        if (f.buffer == nullptr) continue;
        for (int32_t n = 1; n <= f.count; ++n) {
            char name[24];
            if (f.count == 1) std::snprintf(name, sizeof name, "%s", f.pattern);
            else std::snprintf(name, sizeof name, f.pattern == files[1].pattern ? "User%d" : "Replay%d", n);
            if (MC_FileExists(0, 0, name) != MC_RESULT_OK) continue;
            const int32_t r = MC_LoadFile(0, 0, name, f.buffer, f.size, 0);
            if (r == MC_RESULT_DAMAGED) return false;
            if (r == MC_RESULT_OK && !MC_IsCheckBlockValid(f.buffer, f.check)) return false;
        }
    }
    return true;
}

}  // namespace

bool UIMemCard_NeedToTestForLoadFiles() { return IsLoad(Act()); }
bool UIMemCard_NeedToLookForLoadFiles() { return IsSave(Act()) || IsLoad(Act()); }
bool UIMemCard_NeedToTestMemorySize() { return IsSave(Act()) || Act() == MCA_STARTUP_LOAD; }

void GetRequiredMemAndFiles() {
    if (!UIMemCard_NeedToTestMemorySize()) return;
    TouchDevice();
    M()->m_nFilesNeeded = MC_FilesNeededForSave(0, 0);
    M()->m_nBytesNeeded = MC_MemoryNeededForSave(0, 0, 0, 0);
}

// The storage file type of the record for the action table.
static int32_t FileCountOfType() {
    MC_ArgsNumFilesOnCardT args{0, 0};
    const int32_t type = M()->m_eFileType;
    if (type < 0 || type > 3 || MC_gActionFns[type].GetNum == nullptr) return 0;
    return MC_gActionFns[type].GetNum(&args);
}

static void NameTest() {
    MemCardMgr* m = M();
    const int32_t d = Dev();
    if (d < 0 || IsLoad(Act())) return;
    m->m_bNameExists[d] = 0;
    if (m->m_eFileType == MC_FILE_USER) {
        for (int32_t i = 0; i < kMCNumUsers; ++i)
            if (card.userNames[i][0] != 0 &&
                std::strncmp(card.userNames[i], m->m_szUserName, sizeof card.userNames[i]) == 0)
                m->m_bNameExists[d] = 1;
    } else if (m->m_eFileType == MC_FILE_REPLAY) {
        m->m_bNameExists[d] = m->m_nFileCount[d] > 4 ? 1 : 0;
    }
}

void UI_Memcard_CheckCardState() {
    MemCardMgr* m = M();
    const int8_t kept = m->m_nDevice;
    m->m_nDevicesPresent = 0;
    m->m_nDevice = 0;
    TouchDevice();
    const int32_t d = 0;
    if (card.status & MC_STATUS_PRESENT) {
        ++m->m_nDevicesPresent;
        m->m_bPresent[d] = 1;
        m->m_bCorruptFile[d] = 0;
        m->m_bWrongDevice[d] = (card.status & MC_STATUS_QUERY_FAILED) ? 1 : 0;
        m->m_bFormatted[d] = (card.status & MC_STATUS_READY) ? 1 : 0;
        if (UIMemCard_NeedToTestMemorySize()) {
            MC_geCurrentFileType = static_cast<MC_FileTypeE>(m->m_eFileType);
            m->m_nFreeBlocks[d] = card.freeBlocks;
            m->m_nFreeFiles[d] = card.freeFiles;
            m->m_nSpaceCheck[d] = card.spaceCheck;
        }
        int32_t count = 0;
        bool counted = false;
        if (UIMemCard_NeedToLookForLoadFiles()) {
            const int32_t mr = MC_MountCard(0, 0);
            if (MC_GetNumberOfSaveFiles() >= 1) {
                if (MC_AreSaveFilesMissing(0, 0) || !SaveFilesReadWhole()) {
                    count = MC_RESULT_DAMAGED;
                    counted = true;
                }
            }
            if (mr == MC_RESULT_OK) MC_UnmountCard(0, 0);
        }
        if (!counted) count = FileCountOfType();
        m->m_nFileCount[d] = static_cast<int8_t>(count);
        if (count == MC_RESULT_DAMAGED) m->m_bCorruptFile[d] = 1;
    } else {
        m->m_bPresent[d] = 0;
        m->m_bFormatted[d] = 0;
        m->m_nFreeBlocks[d] = 0;
        m->m_nFreeFiles[d] = 0;
        m->m_nSpaceCheck[d] = 0;
        m->m_nFileCount[d] = 0;
        m->m_bCorruptFile[d] = 0;
        m->m_bWrongDevice[d] = 0;
    }
    m->m_nDevice = kept;
    NameTest();
    UIMemCard_CheckForQVGamesAndOldKorvoSaves();
    m->m_nDevice = kept;
}

void UIMemCard_MissingMC() {
    MemCardMgr* m = M();
    m->m_eCondition = MCC_NO_DEVICE;
    MC_StopPoll();
    m->m_bSucceeded = 0;
    std::snprintf(m->m_szMessage, sizeof m->m_szMessage, "%s_%s.", Locale_GetString("LOC_MC_WARN_NOMC_INSLOT_RVL"),
                  m->m_szDeviceName);
    MC_SetChoices(0, 1, "LOC_MC_CONTNOSAV", SGR_CANCEL);
    m->m_ePopupKind = 2;
}

void ZeroCards() {
    MemCardMgr* m = M();
    bool any = false;
    for (int32_t i = 0; i < MemCardMgr::kDevices; ++i) any = any || m->m_bPresent[i];
    if (any) MC_SetMessage("LOC_MC_NOMC_INSLOT", "ss", "", m->m_szDeviceName);
    else std::snprintf(m->m_szMessage, sizeof m->m_szMessage, "%s", Locale_GetString("LOC_MC_NOMC_RVL"));
    m->m_eCondition = MCC_NO_DEVICE;
    if (Act() == MCA_STARTUP_LOAD) MC_SetChoices(0, 1, "LOC_MC_CONTNOSAV", SGR_OK);
    else MC_SetChoices(0, 2, "LOC_MC_CONTNOSAV", SGR_OK, "LOC_CANCEL", SGR_CANCEL);
    m->m_ePopupKind = 2;
}

static void DamagedMessage() {
    MemCardMgr* m = M();
    m->m_eCondition = MCC_DAMAGED;
    MC_SetMessage("LOC_MC_MCDAMAGED_RVL", "s", m->m_szDeviceName);
    MC_SetChoices(0, 1, "LOC_MC_CONTNOSAV", SGR_OK);
}

static void CorruptMessage() {
    MemCardMgr* m = M();
    m->m_eCondition = MCC_CORRUPT;
    MC_SetMessage("LOC_MC_CORRUPT2_RVL", "ss", m->m_szTitle, m->m_szDeviceName);
    MC_SetChoices(0, 2, "LOC_MC_CONTNOSAV", SGR_OK, "LOC_MC_DELFILE", SGR_DELETE_FILE);
}

static void NoRoomMessage() {
    MemCardMgr* m = M();
    m->m_eCondition = MCC_NO_ROOM;
    const int32_t d = Dev() < 0 ? 0 : Dev();
    const uint32_t space = m->m_nSpaceCheck[d];
    if ((space & 0xA) != 0 && (space & 0x4) == 0) MC_SetMessage("LOC_MC_NOSYSINODES_RVL", "s", m->m_szDeviceName);
    else MC_SetMessage("LOC_MC_NOSPACE_RVL", "si", m->m_szDeviceName, 15);
    MC_SetChoices(0, 2, "LOC_MC_CONTNOSAV", SGR_OK, "LOC_MC_MANAGE_MEMCARD_RVL", SGR_MANAGE_STORAGE);
}

void UIMemCard_NoLoadFilesFound() {
    MemCardMgr* m = M();
    if (sCardIsDead[0]) {
        DamagedMessage();
    } else if (Act() == MCA_LOAD_USER) {
        MC_SetMessage("LOC_MC_NOVALID_RVL", "s", m->m_szDeviceName);
        MC_SetChoices(0, 1, "LOC_CANCEL", SGR_CANCEL);
    } else if (Act() == MCA_LOAD_REPLAY) {
        MC_SetMessage("LOC_MC_NOREPLAYS_RVL", "s", m->m_szDeviceName);
        MC_SetChoices(0, 1, "LOC_CANCEL", SGR_CANCEL);
    }
    m->m_ePopupKind = 3;
}

bool UIMemCard_AlwaysCheck() {
    MemCardMgr* m = M();
    const int32_t a = Act();
    const int32_t d = Dev() < 0 ? 0 : Dev();
    bool blocked = true;
    GetRequiredMemAndFiles();
    MC_UnmountCard(0, 0);
    if (m->m_bWrongDevice[d]) {
        m->m_eCondition = MCC_DAMAGED;
        if (IsSave(a) || IsLoad(a)) {
            char first[416];
            if (static_cast<int32_t>(Locale_GetLanguage()) == 3) {
                UICheckedFormatLocalised(first, sizeof first, "LOC_MC_WRONGDEVICE_GC", "ss", m->m_szDeviceName,
                                         m->m_szDeviceName);
                std::snprintf(m->m_szMessage, sizeof m->m_szMessage, "%s\n%s", first,
                              Locale_GetString("LOC_MC_PLEASEINSERT"));
            } else {
                std::snprintf(m->m_szMessage, sizeof m->m_szMessage, "%s %s.\n%s",
                              Locale_GetString("LOC_MC_WRONGDEVICE_GC"), m->m_szDeviceName,
                              Locale_GetString("LOC_MC_PLEASEINSERT"));
            }
            MC_SetChoices(0, 1, "LOC_MC_CONTNOSAV", IsSave(a) ? SGR_OK : SGR_CANCEL);
        }
    } else if (!m->m_bPresent[d]) {
        m->m_eCondition = MCC_NONE;
        if (a == MCA_STARTUP_LOAD) ZeroCards();
        else UIMemCard_MissingMC();
    } else if (!m->m_bFormatted[d]) {
        m->m_eCondition = MCC_UNUSABLE;
        MC_SetMessage("LOC_MC_CORRUPT1_GC", "s", m->m_szDeviceName);
        MC_SetChoices(0, 2, "LOC_MC_CONTNOSAV", SGR_NO, "LOC_MC_FORMAT", SGR_FORMAT);
        m->m_ePopupKind = 2;
    } else if (sCardIsDead[0]) {
        DamagedMessage();
    } else if (UIMemCard_NeedToLookForLoadFiles() && m->m_bCorruptFile[d]) {
        CorruptMessage();
    } else if (UIMemCard_NeedToTestMemorySize() &&
               (m->m_nBytesNeeded > m->m_nFreeBlocks[d] || m->m_nFilesNeeded > m->m_nFreeFiles[d])) {
        NoRoomMessage();
    } else if (UIMemCard_NeedToTestForLoadFiles() && m->m_nFileCount[d] == 0) {
        m->m_eCondition = MCC_NO_FILES;
        UIMemCard_NoLoadFilesFound();
    } else {
        blocked = false;
    }
    if (blocked && m->m_bSilent) m->m_nLoadOutcome = 3;
    return !blocked;
}

void UIMemCard_SetUserNames() {
    MemCardMgr* m = M();
    TouchDevice();
    MC_RefreshMCUserInfo(0, 0);
    for (int32_t i = 0; i < kMCNumUsers; ++i) {
        // The item keeps the stored name whole for matching; only the label is cut to fit.
        std::snprintf(m->m_szItemName[i], sizeof m->m_szItemName[i], "%s", "");
        const char* stored = card.userNames[i];
        if (stored[0] == 0) {
            std::snprintf(m->m_szChoiceLabel[i], sizeof m->m_szChoiceLabel[i], "%s", Locale_GetString("LOC_EMPTY"));
            m->m_bItemUsed[i] = 0;
            m->m_nChoiceResult[i] = SGR_NONE;
        } else {
            Locale_CopyCut(m->m_szItemName[i], stored, sizeof m->m_szItemName[i]);
            Locale_CopyCut(m->m_szChoiceLabel[i], stored, sizeof m->m_szItemName[i]);
            m->m_bItemUsed[i] = 1;
            m->m_nChoiceResult[i] = SGR_PICKED;
        }
    }
    std::snprintf(m->m_szChoiceLabel[4], sizeof m->m_szChoiceLabel[4], "%s", Locale_GetString("LOC_CANCEL"));
    m->m_nChoiceResult[4] = SGR_CANCEL;
    m->m_nNumChoices = 5;
    m->m_nDefaultChoice = 0;
    m->m_ePopupKind = 4;
}

void UIMemCard_SetReplays() {
    MemCardMgr* m = M();
    TouchDevice();
    MC_RefreshMCReplayInfo(0, 0);
    for (int32_t i = 0; i < kMCNumReplays; ++i) {
        if (card.replayMask & (1u << i)) {
            UICheckedFormatLocalised(m->m_szChoiceLabel[i], sizeof m->m_szChoiceLabel[i], "LOC_MC_REPLAY_N", "i", i + 1);
            m->m_bItemUsed[i] = 1;
            m->m_nChoiceResult[i] = SGR_PICKED;
        } else {
            std::snprintf(m->m_szChoiceLabel[i], sizeof m->m_szChoiceLabel[i], "%s", Locale_GetString("LOC_EMPTY"));
            m->m_bItemUsed[i] = 0;
            m->m_nChoiceResult[i] = SGR_NONE;
        }
    }
    std::snprintf(m->m_szChoiceLabel[5], sizeof m->m_szChoiceLabel[5], "%s", Locale_GetString("LOC_CANCEL"));
    m->m_nChoiceResult[5] = SGR_CANCEL;
    m->m_nNumChoices = 6;
    m->m_nDefaultChoice = 0;
    m->m_ePopupKind = 6;
}

void UIMemCard_SetCardText() {
    MemCardMgr* m = M();
    m->m_eCondition = MCC_PROMPT;
    MC_SetDeviceName();
    UIMemCard_AlwaysCheck();
    if (m->m_eCondition != MCC_PROMPT) return;
    switch (Act()) {
    case MCA_LOAD_USER:
    case MCA_STARTUP_LOAD:
        MC_SetMessage("LOC_MC_REPLACE_RVL", "ss", " ", m->m_szDeviceName);
        UIMemCard_SetUserNames();
        break;
    case MCA_SAVE_USER:
    case MCA_SAVE_USER_MRS:
    case MCA_SAVE_OPTIONS:
        MC_SetMessage("LOC_MC_MCSLOT_RVL", "ss", " ", m->m_szDeviceName);
        MC_SetChoices(0, 3, "LOC_SAVE", SGR_YES, "LOC_DONTSAVE", SGR_NO, "LOC_CANCEL", SGR_CANCEL);
        m->m_ePopupKind = 4;
        break;
    case MCA_SAVE_REPLAY:
        MC_SetMessage("LOC_MC_MCSLOT_RVL", "ss", " ", m->m_szDeviceName);
        MC_SetChoices(0, 2, "LOC_SAVE", SGR_YES, "LOC_CANCEL", SGR_CANCEL);
        m->m_ePopupKind = 4;
        break;
    case MCA_LOAD_REPLAY:
        MC_SetMessage("LOC_MC_MCSLOT_RVL", "ss", " ", m->m_szDeviceName);
        UIMemCard_SetReplays();
        break;
    default: break;
    }
}

void UI_Memcard_CheckOverwrite() {
    MC_RefreshMCUserInfo(0, 0);
    NameTest();
}

void UI_RefreshMCStatus() {
    MemCardMgr* m = gMemCardMgr;
    if (m == nullptr) return;
    ++m->m_nPollFrames;
    if (!m->m_bPollDevice || m->m_nPollFrames < m->m_nPollInterval) return;
    const int32_t d = Dev();
    if (d < 0) return;
    m->m_nPollFrames = 0;
    const bool room = UIMemCard_NeedToTestMemorySize();
    const uint8_t present = m->m_bPresent[d], usable = m->m_bFormatted[d];
    const int32_t freeBlocks = room ? m->m_nFreeBlocks[d] : 0, freeFiles = room ? m->m_nFreeFiles[d] : 0;
    if (m->m_nDevicesPresent > 0) {
        TouchDevice();
        m->m_bPresent[d] = (card.status & MC_STATUS_PRESENT) ? 1 : 0;
        m->m_bFormatted[d] = (card.status & MC_STATUS_READY) ? 1 : 0;
        m->m_nFreeBlocks[d] = room ? card.freeBlocks : 0;
        m->m_nFreeFiles[d] = room ? card.freeFiles : 0;
        m->m_nSpaceCheck[d] = room ? card.spaceCheck : 0;
        if (present != m->m_bPresent[d] || usable != m->m_bFormatted[d] || freeFiles != m->m_nFreeFiles[d] ||
            freeBlocks != m->m_nFreeBlocks[d])
            m->m_bDeviceChanged = 1;
    }
    MC_StartPoll();
}

void UIMemCard_CheckForQVGamesAndOldKorvoSaves() {
    MemCardMgr* m = M();
    if (Act() != MCA_STARTUP_LOAD || m->m_nDevicesPresent == 0) return;
    const int32_t r = MC_MountCard(0, 0);
    bool exists = false;
    if ((r == MC_RESULT_OK || r == MC_RESULT_ALREADY_MOUNTED) && MC_ReadyTest(0, 0) == MC_RESULT_OK)
        exists = MC_FileExists(0, 0, kMCSettingsName) == MC_RESULT_OK;
    if (r == MC_RESULT_OK) MC_UnmountCard(0, 0);
    MC_NumQVSaveGames(0, 0);
    sFoundPrevQZSave = MC_QZPrevSaveGameExists(0, 0) == 0 ? 1 : 0;
    sFoundQZ07Save = exists ? 1 : 0;
}

// ---- The check task -----------------------------------------------------------------------------------------

bool SaveGameSM_Common_CheckMC_Initial(SavedGameTask*) {
    MemCardMgr* m = M();
    m->m_eCondition = MCC_NONE;
    UI_Memcard_CheckCardState();
    if (m->m_nDevice == -1) {
        m->m_nDevice = 0;
        if (m->m_nDevicesPresent == 0) {
            ZeroCards();
        } else if (!UIMemCard_AlwaysCheck()) {
            const int32_t c = m->m_eCondition;
            if (c >= MCC_UNUSABLE && c <= MCC_CORRUPT) UIMemCard_AlwaysCheck();
        }
    } else if (m->m_nDevicesPresent > 0) {
        UIMemCard_AlwaysCheck();
    }
    return true;
}

namespace {

bool End(SavedGameTask* t, int32_t result) {
    t->m_nResult = result;
    return false;
}

// Scan, evaluate and show the resulting message (a device change while a message waited).
void Rescan(SavedGameTask* t, int32_t resume) {
    SaveGameSM_Common_CheckMC_Initial(t);
    t->Push(&gSaveGameSM_ShowUI_SimplePopup, resume);
}

bool AutoSaveProfile() { return gAutoSaveInfo.bAutoSaveProfile; }

}  // namespace

bool SaveGameSM_Common_CheckMC(SavedGameTask* t) {
    MemCardMgr* m = M();
    const int32_t r = t->ChildResult();
    switch (t->m_nState) {
    case -1:
        SaveGameSM_Common_CheckMC_Initial(t);
        t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxOFF, 0);
        return true;
    case 0:
        switch (m->m_eCondition) {
        case MCC_UNUSABLE:
            MC_StartPoll();
            m->m_bRecheckOnChange = 1;
            t->Push(&gSaveGameSM_ShowUI_SimplePicMCPopup, 3);
            return true;
        case MCC_DAMAGED:
        case MCC_CORRUPT:
            MC_StartPoll();
            t->Push(&gSaveGameSM_ShowUI_SimplePicMCPopup, 2);
            return true;
        case MCC_NO_ROOM:
            MC_StartPoll();
            t->Push(&gSaveGameSM_ShowUI_SimplePicMCPopup, 4);
            return true;
        case MCC_NO_DEVICE:
        case MCC_DONE:
            if (Act() == MCA_STARTUP_LOAD) {
                t->Push(&gSaveGameSM_ShowUI_SimplePopup, 1);
            } else if (!AutoSaveProfile()) {
                t->Push(&gSaveGameSM_ShowUI_SimplePicMCPopup, 1);
            } else {
                MC_SetMessage("LOC_MC_AS_CARDREMOVED_PS2", "s", m->m_szDeviceName);
                GLOBALS_SetOptionFlag(OPTION_AUTO_SAVE, 0);
                gAutoSaveInfo.bDeviceRemovedDuringAutoSave = true;
                gAutoSaveInfo.bAutoSaveProfile = false;
                MC_SetChoices(0, 1, "LOC_OK", SGR_OK);
                t->Push(&gSaveGameSM_ShowUI_SimplePopup, 12);
            }
            return true;
        case MCC_NO_FILES: return End(t, SGR_OK);
        default: {
            const int32_t slot = m->m_nUserSlot;
            if (gAutoSaveInfo.bDeviceRemovedDuringAutoSave && slot >= 0 && slot < 4 &&
                m->m_nDevice == gAutoSaveInfo.entries[slot].nDevice) {
                MC_SetMessage("LOC_MC_AS_CARDREPLACED_PS2", "s", m->m_szDeviceName);
                MC_SetChoices(0, 2, "LOC_YES", SGR_YES, "LOC_NO", SGR_NO);
                t->Push(&gSaveGameSM_ShowUI_SimplePopup, 13);
                return true;
            }
            return End(t, SGR_OK);
        }
        }
    case 1:
        if (r == SGR_OK || r == SGR_CANCEL) return End(t, SGR_CANCEL);
        if (r == SGR_RECHECK || r == SGR_DEVICE_REMOVED) {
            m->m_nDevice = -1;
            t->m_nState = 9;
            return true;
        }
        return End(t, SGR_CANCEL);  // an answer this step lists no branch for takes the cancel branch
    case 2:
        if (r == SGR_RECHECK) {
            t->m_nState = 9;
            return true;
        }
        if (r == SGR_DELETE_FILE) {
            t->Push(&gSaveGameSM_Common_DeleteCorrupt, 5);
            return true;
        }
        if (r == SGR_DEVICE_REMOVED) {
            Rescan(t, 10);
            return true;
        }
        return End(t, SGR_CANCEL);
    case 3:
        if (r == SGR_OK) return End(t, SGR_OK);
        if (r == SGR_RECHECK) {
            t->m_nState = 9;
            return true;
        }
        if (r == SGR_FORMAT) {
            MC_SetMessage("LOC_MC_FORMAT_GC", "s", m->m_szDeviceName);
            MC_SetChoices(0, 2, "LOC_NO", SGR_CANCEL, "LOC_YES", SGR_OK);
            MC_StartPoll();
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 8);
            return true;
        }
        if (r == SGR_DEVICE_REMOVED) {
            MC_StartPoll();
            Rescan(t, 10);
            return true;
        }
        return End(t, SGR_CANCEL);
    case 4:
        if (r == SGR_RECHECK) {
            t->m_nState = 9;
            return true;
        }
        if (r == SGR_DEVICE_REMOVED) {
            Rescan(t, 10);
            return true;
        }
        if (r == SGR_MANAGE_STORAGE) {
            gg.resetRequest = 2;
            return End(t, SGR_CANCEL);
        }
        if (r == SGR_OK || r == SGR_NO || r == SGR_CANCEL) return End(t, SGR_NO);
        return End(t, SGR_CANCEL);
    case 5: return End(t, r == SGR_OK ? SGR_RECHECK : SGR_CANCEL);
    case 6:
        t->m_nState = 9;
        return true;
    case 8:
        if (r == SGR_YES || r == SGR_OK) {
            t->Push(&gSaveGameSM_Common_FormatCard, 6);
            return true;
        }
        if (r == SGR_DEVICE_REMOVED) {
            Rescan(t, 10);
            return true;
        }
        t->m_nState = 9;
        return true;
    case 9:
        MC_SetBusyMessage("LOC_MC_CHECKWAIT", 1);
        t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxON, -1);
        return true;
    case 10:
        if (r == SGR_RECHECK) return End(t, SGR_RECHECK);
        if (r == SGR_YES) return End(t, SGR_OK);
        if (r == SGR_OK) return End(t, Act() == MCA_STARTUP_LOAD ? SGR_CANCEL : SGR_OK);
        if (r == SGR_DEVICE_REMOVED) {
            Rescan(t, 10);
            return true;
        }
        return End(t, SGR_CANCEL);
    case 12: return End(t, SGR_ASK_USER);
    case 13:
        if (r == SGR_YES) GLOBALS_SetOptionFlag(OPTION_AUTO_SAVE, 1);
        gAutoSaveInfo.bDeviceRemovedDuringAutoSave = false;
        return End(t, SGR_OK);
    default: return End(t, SGR_CANCEL);
    }
}

void FormatCard() {
    MemCardMgr* m = M();
    sCardIsDead[0] = 0;
    int32_t r = MC_MountCard(0, 0);
    MC_ActOnErrorCode(0, 0, r);
    MC_UnmountCard(0, 0);
    const int32_t again = MC_MountCard(0, 0);
    int32_t code = again;
    if (again == 0 || again == -22 || again == -29 || again == -24) {
        code = MC_FormatCard_GC(0, 0);
        if (again == 0) MC_UnmountCard(0, 0);
    }
    m->m_bSucceeded = code == 0;
    if (code == 0) {
        m->m_eCondition = MCC_NONE;
    } else if (code == MC_RESULT_DEVICE_FAILED) {
        DamagedMessage();
    } else {
        m->m_eCondition = MCC_DONE;
        MC_StopPoll();
        if (static_cast<int32_t>(Locale_GetLanguage()) == 1) MC_SetMessage("LOC_MC_FORMATFAIL_GC", "s", m->m_szDeviceName);
        else std::snprintf(m->m_szMessage, sizeof m->m_szMessage, "%s", Locale_GetString("LOC_MC_FORMATFAIL_GC"));
        MC_SetChoices(0, 1, "LOC_CONTINUE", SGR_OK);
    }
}

bool SaveGameSM_Common_FormatCard(SavedGameTask* t) {
    const int32_t r = t->ChildResult();
    switch (t->m_nState) {
    case -1:
        MC_SetBusyMessage("LOC_MC_FORMATTING_GC", 1);
        t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxON, 0);
        return true;
    case 0:
        t->m_nState = 4;
        return true;
    case 4:
        FormatCard();
        t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxOFF, 2);
        return true;
    case 2:
        t->m_nState = 5;
        return true;
    case 5:
        if (M()->m_bSucceeded) return End(t, SGR_OK);
        t->m_nResult = SGR_CANCEL;
        t->Push(&gSaveGameSM_ShowUI_SimplePopup, 3);
        return true;
    case 3:
        if (r == SGR_OK || r == SGR_CANCEL) return End(t, SGR_CANCEL);
        return End(t, r);
    default: return End(t, SGR_CANCEL);
    }
}

void UI_DeleteCorruptSave() {
    MemCardMgr* m = M();
    m->m_nPickedItem = 0;
    MC_StopPoll();
    TouchDevice();
    MC_ArgsDeleteFileT args{0, 0, 0};
    const int32_t r = MC_DeleteFile(&args);
    if (r == MC_RESULT_OK) {
        m->m_bSucceeded = 1;
        m->m_eCondition = MCC_NONE;
        m->m_bCorruptFile[0] = 0;
        if (m->m_bSilent || Act() == MCA_STARTUP_LOAD) m->m_nLoadOutcome = 3;
    } else {
        m->m_bSucceeded = 0;
        m->m_eCondition = MCC_DONE;
        std::snprintf(m->m_szMessage, sizeof m->m_szMessage, "%s", Locale_GetString("LOC_MC_DELFAIL"));
        MC_SetChoices(0, 1, "LOC_CONTINUE", SGR_OK);
    }
}

bool SaveGameSM_Common_DeleteCorrupt(SavedGameTask* t) {
    switch (t->m_nState) {
    case -1:
        MC_SetBusyMessage("LOC_MC_DELETING_RVL", 1);
        t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxON, 0);
        return true;
    case 0:
        UI_DeleteCorruptSave();
        t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxOFF, 1);
        return true;
    case 1:
        if (M()->m_bSucceeded) return End(t, SGR_OK);
        t->m_nResult = SGR_CANCEL;
        t->Push(&gSaveGameSM_ShowUI_SimplePopup, 2);
        return true;
    default: return End(t, SGR_CANCEL);
    }
}

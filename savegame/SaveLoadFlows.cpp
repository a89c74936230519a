// The save and load flows of the save-game machine and the two stored-round questions.
// Messages and labels are cut to their fixed fields on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "savegame/AutoSaveInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/IGameData.h"
#include "golferstate/Replay.h"
#include "platform/base/Diag.h"
#include "platform/nand/NAND.h"
#include "savegame/MemCard.h"
#include "savegame/MemCardActions.h"
#include "savegame/MemCardDialogs.h"
#include "savegame/SavedGameTask.h"
#include "ui/UICheckedFormat.h"

namespace {

MemCardMgr* M() { return gMemCardMgr; }
int32_t Act() { return M()->m_eAction; }

// Ends the task and leaves a result that the parent reads with ChildResult. A step function
// returns false when it is done and true when it wants to be run again; End, Finish and Go are
// shorthands for these ways out.
bool End(SavedGameTask* t, int32_t result) {
    t->m_nResult = result;
    return false;
}
// Ends a flow by sending a value to whoever waits for the outcome; the task's own result is not
// set. After the write step of the save flow, for example, SGR_OK sends 1 and SGR_CANCEL sends -1.
bool Finish(SavedGameTask*, int32_t value) {
    SavedGameTask::Notify(value);
    return false;
}
// Changes the state without a child in between. The true keeps the task alive, so the new state is
// handled on its next step.
bool Go(SavedGameTask* t, int32_t state) {
    t->m_nState = state;
    return true;
}

MIDROUND_SAVE_t* StoredRound() { return USERMgr() != nullptr ? USERMgr()->GetMidRoundSave() : nullptr; }

// False also when there is no stored round, so a true answer proves that StoredRound() is not
// null. SaveStep relies on this when it clears the store flag without a test of its own.
bool RoundBelongsToUser() {
    const MIDROUND_SAVE_t* r = StoredRound();
    return r != nullptr && static_cast<int32_t>(r->userSlot) == M()->m_nUserSlot;
}

// Empties the round when it belongs to the slot in use, and leaves another slot's round alone.
// Hole 0 with mode -1 is the empty state that SaveGameSM_QueryUseMidRoundSave_Initial checks for.
void DropStoredRound() {
    if (MIDROUND_SAVE_t* r = StoredRound(); r != nullptr && RoundBelongsToUser()) {
        r->store = 0;
        r->hole = 0;
        r->gameModeId = -1;
    }
}

// Gives an empty string, not null, when the slot is outside 0 to 3 or when the manager, the user
// or the name is missing. Callers can therefore format and compare the result directly.
const char* NameOfSlot(int32_t slot) {
    UserManager* users = USERMgr();
    if (users == nullptr || slot < 0 || slot > 3) return "";
    UserInfo* u = users->GetUserInfoSlot(slot, 0);
    const char* n = u != nullptr ? u->GetUserName() : nullptr;
    return n != nullptr ? n : "";
}

// The overwrite question takes the name from m_szUserName. An automatic save skips
// SaveGameSM_Save_AskUser, which normally fills that field, so it has to call this itself.
void CopyUserName() {
    std::snprintf(M()->m_szUserName, sizeof M()->m_szUserName, "%s", NameOfSlot(M()->m_nUserSlot));
}

// Remembers the name and device of a profile after it was saved or loaded. SaveStep compares these
// names with the current user's to see whether it can save without asking.
void RecordAutoSaveEntry(int32_t slot, const char* name) {
    if (slot < 0 || slot > 3) return;
    AutoSaveEntry_t& e = gAutoSaveInfo.entries[slot];
    std::snprintf(e.szName, sizeof e.szName, "%s", name != nullptr ? name : "");
    e.nChannel = M()->m_nDevice;
    e.nSlot = 0;
    // A device of -1 is stored as 255 here; SaveStep casts it back through int8_t and gets -1
    // again.
    e.nDevice = static_cast<uint8_t>(M()->m_nDevice);
}

// Prepares a question but does not show it; the caller pushes the popup afterwards. Each text key
// is paired with the result its choice returns, so LOC_YES can mean SGR_OK in one question and
// SGR_LOSE_PROGRESS in another. Any count but 3 gives two choices.
void Ask(const char* key, int32_t defaultChoice, int32_t count, const char* k1, int32_t c1, const char* k2,
         int32_t c2, const char* k3 = nullptr, int32_t c3 = 0) {
    MC_SetMessage(key);
    if (count == 3) MC_SetChoices(defaultChoice, 3, k1, c1, k2, c2, k3, c3);
    else MC_SetChoices(defaultChoice, 2, k1, c1, k2, c2);
    M()->m_ePopupKind = 2;
}

// Probes the card with one mount just before the real work. On true, the message and the single
// choice are already set, so the caller only has to mark the operation as failed and return.
bool DeviceNowFailed() {
    // The verdict is read from this flag after MC_ActOnErrorCode has seen the mount result, so it
    // is cleared first; otherwise an earlier failure would still count.
    sCardIsDead[0] = 0;
    const int32_t r = MC_MountCard(0, 0);
    MC_ActOnErrorCode(0, 0, r);
    MC_UnmountCard(0, 0);
    if (!sCardIsDead[0]) return false;
    M()->m_eCondition = MCC_DAMAGED;
    MC_SetMessage("LOC_MC_MCDAMAGED_RVL", "s", M()->m_szDeviceName);
    MC_SetChoices(0, 1, "LOC_MC_CONTNOSAV", SGR_OK);
    return true;
}

}  // namespace

// ---- Save ---------------------------------------------------------------------------------------------------

void SaveFile() {
    // Runs one save and leaves its outcome in the manager: success, last error, condition, and the
    // message and choices that SaveGameSM_Save_WriteToCard shows afterwards.
    MemCardMgr* m = M();
    MC_ArgsSaveT args{};
    // A negative device falls back to device 0 for this call; the field itself is not changed.
    args.device = m->m_nDevice < 0 ? 0 : m->m_nDevice;
    args.slot = 0;
    // The index is a replay item for replays and the user's slot for the other file types.
    args.itemIndex = m->m_eFileType == MC_FILE_REPLAY ? m->m_nReplayItem : m->m_nUserSlot;
    args.keepMidRound = Act() == MCA_SAVE_USER_MRS ? 1 : 0;
    // The mode stays -1 for a save without a stored round, and also when there is no game manager
    // to ask.
    args.gameModeId = Act() == MCA_SAVE_USER_MRS && GameMgr() != nullptr ? GameMgr()->DEPRECATED_GetGameModeID() : -1;
    // This is 0 on the first attempt. It becomes 1 when the user answers yes to the question asked
    // after MC_RESULT_WRONG_FILE, and the save then runs again with it.
    args.overwriteConfirmed = m->m_bAllowMidRoundDelete;
    MC_StopPoll();
    // m_nLastError keeps its old value on this way out. SaveGameSM_Save_WriteToCard still picks
    // the right report, because the probe has set the condition to MCC_DAMAGED.
    if (DeviceNowFailed()) {
        m->m_bSucceeded = 0;
        return;
    }
    int32_t (*save)(MC_ArgsSaveT*) = m->m_eFileType == MC_FILE_OPTIONS  ? MC_SaveOptions
                                     : m->m_eFileType == MC_FILE_REPLAY ? MC_SaveReplay
                                                                        : MC_SaveUser;
    // The whole save lands at once: its files are staged and committed only when the save succeeded.
    const bool set = NANDHostBeginSet();
    int32_t code = save(&args);
    // When no set could be begun, the save has still run, and there is nothing to commit or to
    // abort.
    if (set) {
        if (code == MC_RESULT_OK) {
            // The commit can fail although the save itself reported success. The code is changed
            // so that the report below does not claim a success.
            if (NANDHostCommitSet() != NAND_RESULT_OK) {
                Diag_Printf("save: the save set could not be committed");
                code = MC_RESULT_NOT_ACCEPTED;
            }
        } else {
            NANDHostAbortSet();
        }
    }
    m->m_bSucceeded = code == MC_RESULT_OK;
    m->m_nLastError = code;
    if (code == MC_RESULT_OK) {
        m->m_eCondition = MCC_DONE;
        MC_SetMessage("LOC_MC_SAVESUCCESS");
        MC_SetChoices(0, 1, "LOC_CONTINUE", SGR_OK);
        if (m->m_eFileType == MC_FILE_USER) RecordAutoSaveEntry(m->m_nUserSlot, NameOfSlot(m->m_nUserSlot));
    } else if (code == MC_RESULT_DEVICE_FAILED || sCardIsDead[0]) {
        // A card marked dead is reported as damaged whatever the code says, unless the save
        // succeeded. This test stands before the other failures for that reason.
        m->m_eCondition = MCC_DAMAGED;
        MC_SetMessage("LOC_MC_MCDAMAGED_RVL", "s", m->m_szDeviceName);
        MC_SetChoices(0, 1, "LOC_MC_CONTNOSAV", SGR_OK);
    } else if (code == MC_RESULT_DAMAGED) {
        m->m_eCondition = MCC_CORRUPT;
        MC_SetMessage("LOC_MC_CORRUPT2_RVL", "ss", m->m_szTitle, m->m_szDeviceName);
        MC_SetChoices(0, 2, "LOC_MC_CONTNOSAV", SGR_OK, "LOC_MC_DELFILE", SGR_DELETE_FILE);
    } else if (code == MC_RESULT_NO_ROOM || code == -26) {
        m->m_eCondition = MCC_NO_ROOM;
        // Bit 0x4 decides between the two messages: a value of 0x2 gives LOC_MC_NOSYSINODES_RVL,
        // while 0x6 gives LOC_MC_NOSPACE_RVL. With none of these bits set it is also
        // LOC_MC_NOSPACE_RVL.
        const uint32_t space = m->m_nSpaceCheck[0];
        if ((space & 0xA) != 0 && (space & 0x4) == 0) MC_SetMessage("LOC_MC_NOSYSINODES_RVL", "s", m->m_szDeviceName);
        else MC_SetMessage("LOC_MC_NOSPACE_RVL", "si", m->m_szDeviceName, 15);
        MC_SetChoices(0, 2, "LOC_MC_CONTNOSAV", SGR_OK, "LOC_MC_MANAGE_MEMCARD_RVL", SGR_MANAGE_STORAGE);
    } else {
        // Failures without a condition of their own share MCC_DONE with success, so
        // SaveGameSM_Save_WriteToCard has to look at m_nLastError as well. MC_RESULT_WRONG_FILE
        // ends up here too, and its message is replaced there by a question.
        m->m_eCondition = MCC_DONE;
        MC_SetMessage("LOC_MC_SAVEFAIL_GC");
        MC_SetChoices(0, 1, "LOC_CONTINUE", SGR_OK);
    }
}

void SetReplace() {
    // Fills the list from which the user picks the file to overwrite, with a cancel entry at the
    // end. The caller shows the list, and the pick comes back in m_nPickedItem.
    MemCardMgr* m = M();
    int32_t items;
    if (m->m_eFileType == MC_FILE_REPLAY) {
        items = kMCNumReplays;
        for (int32_t i = 0; i < items; ++i) {
            UICheckedFormatLocalised(m->m_szChoiceLabel[i], sizeof m->m_szChoiceLabel[i], "LOC_MC_REPLAY_N", "i", i + 1);
            // The replay list is offered after SaveGameSM_Save_FinalPreFlight has found the five
            // replay bits set, so there is no empty entry to allow for, unlike in the user list.
            m->m_bItemUsed[i] = 1;
            m->m_nChoiceResult[i] = SGR_PICKED;
        }
        m->m_ePopupKind = 6;
        MC_SetMessage("LOC_MC_REPLAYOVERWRITE");
    } else {
        items = kMCNumUsers;
        sCardIsDead[0] = 0;
        MC_ActOnErrorCode(0, 0, MC_MountCard(0, 0));
        MC_UnmountCard(0, 0);
        for (int32_t i = 0; i < items; ++i) {
            const char* stored = card.userNames[i];
            // Cuts the name to its field without splitting a UTF-8 character. If the first dropped
            // byte is a continuation byte, the cut moves back. With a cut between the bytes C3 and
            // A9 of one character, stored[n] is A9, so n drops by one; stored[n] is then C3 and
            // the loop stops with the whole character left out. A name that fits is not shortened,
            // because n already equals its full length.
            size_t n = strnlen(stored, sizeof m->m_szItemName[i] - 1);
            while (n > 0 && n < strnlen(stored, sizeof card.userNames[i]) && (static_cast<uint8_t>(stored[n]) & 0xC0) == 0x80)
                --n;
            std::memcpy(m->m_szItemName[i], stored, n);
            m->m_szItemName[i][n] = 0;
            if (stored[0] == 0) {
                // An unused slot is shown as empty, and choosing it counts as a cancel, so it
                // cannot be picked as a file to replace.
                std::snprintf(m->m_szItemName[i], sizeof m->m_szItemName[i], "%s", Locale_GetString("LOC_EMPTY"));
                m->m_bItemUsed[i] = 0;
                m->m_nChoiceResult[i] = SGR_CANCEL;
            } else {
                m->m_bItemUsed[i] = 1;
                m->m_nChoiceResult[i] = SGR_PICKED;
            }
            std::snprintf(m->m_szChoiceLabel[i], sizeof m->m_szChoiceLabel[i], "%s", m->m_szItemName[i]);
        }
        m->m_ePopupKind = 5;
        MC_SetMessage("LOC_MC_WHICHOVERWRITE");
    }
    // The cancel entry sits at the index just past the last item, so the label and result arrays
    // need one place more than there are items.
    std::snprintf(m->m_szChoiceLabel[items], sizeof m->m_szChoiceLabel[items], "%s", Locale_GetString("LOC_CANCEL"));
    m->m_nChoiceResult[items] = SGR_CANCEL;
    m->m_nNumChoices = static_cast<int8_t>(items + 1);
    m->m_nDefaultChoice = 0;
}

// Makes the last checks before a write, then pushes either a question or the write itself. The
// state numbers are those of SaveStep, so it must be given the save task: 8 is a name already
// stored, 10 no free profile, 12 no free replay and 14 the finished write.
bool SaveGameSM_Save_FinalPreFlight(SavedGameTask* t) {
    MemCardMgr* m = M();
    // Cleared so that a pick from the replace list on an earlier pass does not carry over to this
    // one.
    m->m_bReplacing = 0;
    if (m->m_eFileType == MC_FILE_REPLAY) {
        // A replay saved without a pick from the replace list goes out with item -1; state 13 of
        // SaveStep fills in a picked one.
        m->m_nReplayItem = -1;
        // One bit stands for each of the five replays. A mask of 0x17 leaves one free and the
        // write goes ahead; 0x1F leads to the question whether to replace one.
        if ((card.replayMask & 0x1F) == 0x1F) {
            Ask("LOC_MC_ASKREPLACEREPLAY_RVL", 0, 2, "LOC_NO", SGR_CANCEL, "LOC_YES", SGR_OK);
            MC_StartPoll();
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 12);
            return true;
        }
    } else if (m->m_eFileType == MC_FILE_USER) {
        UI_Memcard_CheckOverwrite();
        const int32_t d = m->m_nDevice < 0 ? 0 : m->m_nDevice;
        if (m->m_bNameExists[d]) {
            char exists[128];
            std::snprintf(exists, sizeof exists, "%s", Locale_GetString("LOC_MC_EXISTS_RVL"));
            MC_SetMessage("LOC_MC_OVERWRITE_GC", "sss", m->m_szUserName, exists, m->m_szDeviceName);
            // The default index counts from 0, so 1 makes LOC_NO the default here. The questions
            // about a full card list LOC_NO first and pass 0 for the same effect.
            MC_SetChoices(1, 2, "LOC_YES", SGR_OK, "LOC_NO", SGR_CANCEL);
            MC_StartPoll();
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 8);
            return true;
        }
        // This comes after the name check: a profile that is already stored overwrites its own
        // file, so four taken profiles are no obstacle to it.
        if ((card.userMask & 0xF) == 0xF) {
            Ask("LOC_MC_MAXUSERS_RVL", 0, 2, "LOC_NO", SGR_CANCEL, "LOC_YES", SGR_OK);
            MC_StartPoll();
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 10);
            return true;
        }
    }
    t->Push(&gSaveGameSM_Save_WriteToCard, 14);
    return true;
}

// Exit hook that SaveStep installs for MCA_SAVE_USER_MRS. If nothing was written, the stored round
// is dropped, unless the pending value is -1, which the flow sends on a cancel. A cancelled save
// therefore leaves the round in place.
void SaveGameSM_Save_OnExitFromMRS(SavedGameTask*) {
    if (!SavedGameTask::s_bSaveOrLoadOperationCompleted && SavedGameTask::s_PendingNotification.value != -1)
        DropStoredRound();
}

namespace {

// Wraps the result of SaveStep so that the store flag is cleared whichever way the flow ends. Hole
// and mode are not touched here, so a round that was not dropped can still be offered later.
bool SaveEnds(SavedGameTask* t, bool goesOn) {
    if (!goesOn)
        if (MIDROUND_SAVE_t* r = StoredRound()) r->store = 0;
    (void)t;
    return goesOn;
}

// One step of the save flow. Each Push names the state in which the flow resumes, and that state
// reads the child's answer from r. An ordinary profile save runs through -1, 0, 1, 2, 3, 7 and 14.
// State 1 is the point to return to when the card must be checked again.
bool SaveStep(SavedGameTask* t) {
    MemCardMgr* m = M();
    int32_t r = t->ChildResult();
    switch (t->m_nState) {
    case -1: {
        // Reset before the flow has any way to end, because the exit hook reads it.
        SavedGameTask::s_bSaveOrLoadOperationCompleted = false;
        m->m_nPickedItem = -1;
        m->m_bAllowMidRoundDelete = 0;
        gAutoSaveInfo.bAutoSaveProfile = false;
        if (Act() == MCA_SAVE_REPLAY) return Go(t, 1);
        const char* name = NameOfSlot(m->m_nUserSlot);
        // The test for an empty name keeps a user without a name from matching an entry without
        // one.
        for (const AutoSaveEntry_t& e : gAutoSaveInfo.entries)
            if (name[0] != 0 && std::strncmp(e.szName, name, sizeof e.szName) == 0) gAutoSaveInfo.bAutoSaveProfile = true;
        // A known name is not enough for an automatic save: the option must be on, no
        // identical-name state may be pending, and the action must be a profile save. Otherwise
        // the flow asks its questions.
        if (!GLOBALS_GetOptionFlag(OPTION_AUTO_SAVE) || gAutoSaveInfo.nIdenticalNameState != 0 ||
            (Act() != MCA_SAVE_USER && Act() != MCA_SAVE_USER_MRS))
            gAutoSaveInfo.bAutoSaveProfile = false;
        if (Act() == MCA_SAVE_USER_MRS) t->m_pfnOnExit = SaveGameSM_Save_OnExitFromMRS;
        if (gAutoSaveInfo.bAutoSaveProfile) {
            const int32_t slot = m->m_nUserSlot >= 0 && m->m_nUserSlot < 4 ? m->m_nUserSlot : 0;
            m->m_nDevice = static_cast<int8_t>(gAutoSaveInfo.entries[slot].nDevice);
            CopyUserName();
            // Skipping state 0 is what leaves out the question whether to save.
            return Go(t, 1);
        }
        if (gAutoSaveInfo.nIdenticalNameState == 1 && GLOBALS_GetOptionFlag(OPTION_AUTO_SAVE) && Act() == MCA_SAVE_USER) {
            MC_SetDeviceName();
            MC_SetMessage("LOC_MC_AS_IDENTICALSAVEWARNING", "s", m->m_szDeviceName);
            // Moving from 1 to 2 makes the warning appear once. Both values keep the automatic
            // save off, since the test above wants 0.
            gAutoSaveInfo.nIdenticalNameState = 2;
            MC_SetChoices(0, 1, "LOC_OK", SGR_OK);
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 4);
            return true;
        }
        t->Push(&gSaveGameSM_Save_AskUser, 0);
        return true;
    }
    case 0:
        if (r == SGR_YES) return Go(t, 1);
        // Declining to save a round means losing it, so this answer is confirmed first. State 9
        // then either drops the round or starts the flow over.
        if (r == SGR_NO && Act() == MCA_SAVE_USER_MRS) {
            Ask("UI_MRS_ConfirmNoSave", 1, 2, "LOC_YES", SGR_YES, "LOC_NO", SGR_NO);
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 9);
            return true;
        }
        // A cancel is kept apart from a no: the value -1 makes the exit hook spare the stored
        // round, while 0 lets it drop the round.
        if (r == SGR_CANCEL) {
            if (Act() == MCA_SAVE_USER_MRS && RoundBelongsToUser()) StoredRound()->store = 0;
            return Finish(t, -1);
        }
        return Finish(t, 0);
    case 1:
        MC_SetBusyMessage("LOC_MC_CHECKWAIT", 1);
        t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxON, 2);
        return true;
    case 2: t->Push(&gSaveGameSM_Common_CheckMC, 3); return true;
    case 3:
        t->m_nResult = r;
        if (r == SGR_RECHECK) return Go(t, 1);
        if (r == SGR_NO) return Finish(t, 0);
        if (r == SGR_CANCEL) return Go(t, 5);
        if (r == SGR_ASK_USER) {
            t->Push(&gSaveGameSM_Save_AskUser, 0);
            return true;
        }
        if (r == SGR_OK) {
            if (!gAutoSaveInfo.bAutoSaveProfile) {
                t->Push(&gSaveGameSM_Common_PickTargetItem, 7);
                return true;
            }
            const int32_t d = m->m_nDevice < 0 ? 0 : m->m_nDevice;
            UI_Memcard_CheckOverwrite();
            // An automatic save whose name is not on the device still needs the checks for a free
            // profile. If the name is there, the write follows at once, because the pre-flight
            // would stop to ask about overwriting.
            if (!m->m_bNameExists[d]) return SaveGameSM_Save_FinalPreFlight(t);
            t->Push(&gSaveGameSM_Save_WriteToCard, 14);
            return true;
        }
        return Go(t, 5);
    case 4: t->Push(&gSaveGameSM_Save_AskUser, 0); return true;
    // Takes down the warning box that state 1 put up before the flow ends as a cancel in state 6.
    case 5: t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxOFF, 6); return true;
    case 6: t->m_nResult = SGR_CANCEL; return Finish(t, -1);
    case 7:
        if (r == SGR_CANCEL) return Finish(t, -1);
        if (r == SGR_NO) return Finish(t, 0);
        if (r == SGR_YES || r == SGR_OK) return SaveGameSM_Save_FinalPreFlight(t);
        if (r == SGR_RECHECK) return Go(t, 1);
        return Finish(t, 0);
    case 8:
        // Refusing to overwrite does not end the flow; the card is checked again and the target is
        // asked for again.
        if (r == SGR_NO || r == SGR_CANCEL) return Go(t, 1);
        if (r == SGR_YES || r == SGR_OK) {
            t->Push(&gSaveGameSM_Save_WriteToCard, 14);
            return true;
        }
        if (r == SGR_DEVICE_REMOVED) {
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 16);
            return true;
        }
        return Finish(t, 0);
    case 9:
        if (r == SGR_YES) {
            DropStoredRound();
            return Finish(t, 0);
        }
        // The loss was not confirmed, so the flow starts from the beginning, which also resets the
        // flags of state -1.
        return Go(t, -1);
    case 10:
    case 12:
        if (r == SGR_NO || r == SGR_CANCEL) return Go(t, 1);
        if (r == SGR_YES || r == SGR_OK) {
            // The list has to be filled before its popup is pushed. The answer arrives one state
            // further on: 10 leads to 11 for profiles and 12 to 13 for replays.
            SetReplace();
            MC_StartPoll();
            t->Push(t->m_nState == 10 ? &gSaveGameSM_ShowUI_UserListNoArrows : &gSaveGameSM_ShowUI_ReplayListNoArrows,
                    t->m_nState == 10 ? 11 : 13);
            return true;
        }
        if (r == SGR_DEVICE_REMOVED) {
            if (t->m_nState == 10 && MC_ScreenUp(gUIMemCardMenuPopup)) gUIMemCardMenuPopup.Hide();
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 16);
            return true;
        }
        return Finish(t, 0);
    case 11:
    case 13:
        if (r == SGR_DEVICE_REMOVED) {
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 16);
            return true;
        }
        if (r == SGR_NO || r == SGR_CANCEL) return Go(t, 1);
        if (r == SGR_PICKED) {
            const int32_t item = m->m_nPickedItem;
            if (t->m_nState == 11) {
                m->m_nReplaceUser = static_cast<int8_t>(item);
                m->m_bReplacing = 1;
                m->m_nReplaceItem = static_cast<int8_t>(item);
                // The name lookup falls back to entry 0 for a pick outside 0 to 4, which keeps it
                // within the list.
                const int32_t i = item >= 0 && item < 5 ? item : 0;
                MC_SetMessage("LOC_MC_REPLACE_PS2", "s", m->m_szItemName[i]);
            } else {
                m->m_nReplayItem = static_cast<int8_t>(item);
                m->m_bReplacing = 1;
                m->m_nReplaceItem = static_cast<int8_t>(item);
                MC_SetMessage("LOC_MC_REPLAYCONFIRM");
            }
            MC_SetChoices(1, 3, "LOC_YES", SGR_YES, "LOC_NO", SGR_NO, "LOC_CANCEL", SGR_CANCEL);
            MC_StartPoll();
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, t->m_nState == 11 ? 20 : 19);
            return true;
        }
        return Finish(t, 0);
    case 14:
        // SGR_RECHECK is also what a failed write leaves behind after its report, so the flow then
        // returns to the card check instead of ending.
        if (r == SGR_CANCEL) return Finish(t, -1);
        if (r == SGR_OK) return Finish(t, 1);
        if (r == SGR_RECHECK) return Go(t, 1);
        return Finish(t, 0);
    case 16:
        // Stores the popup's answer and lets state 15 judge it. A further SGR_DEVICE_REMOVED shows
        // the popup again, so the flow stays between these two states until another answer comes.
        t->m_nResult = r;
        t->m_nState = 15;
        [[fallthrough]];
    case 15:
        if (t->m_nResult == SGR_RECHECK) return Go(t, 1);
        if (t->m_nResult == SGR_DEVICE_REMOVED) {
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 16);
            return true;
        }
        return Finish(t, 1);
    case 19:
    case 20:
        if (r == SGR_YES) {
            t->Push(&gSaveGameSM_Save_WriteToCard, 14);
            return true;
        }
        if (r == SGR_NO) return Finish(t, 1);
        if (r == SGR_DEVICE_REMOVED) {
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 16);
            return true;
        }
        t->m_nResult = SGR_YES;
        return Go(t, t->m_nState == 20 ? 10 : 12);
    default: return Finish(t, 0);
    }
}

}  // namespace

bool SaveGameSM_Save(SavedGameTask* t) { return SaveEnds(t, SaveStep(t)); }

// Asks whether to save, with a text that depends on the file type, and hands the answer to the
// parent unchanged. After a removed device it resumes in state -1, so the name, message and
// choices are built afresh.
bool SaveGameSM_Save_AskUser(SavedGameTask* t) {
    MemCardMgr* m = M();
    if (t->m_nState == -1) {
        CopyUserName();
        if (m->m_eFileType == MC_FILE_USER) MC_SetMessage("LOC_MC_SAVEUSER", "s", m->m_szUserName);
        else if (m->m_eFileType == MC_FILE_OPTIONS) MC_SetMessage("LOC_MC_OPTIONCHANGED");
        else MC_SetMessage("LOC_MC_SAVEREPLAYQ");
        MC_SetChoices(1, 3, "LOC_YES", SGR_YES, "LOC_NO", SGR_NO, "LOC_CANCEL", SGR_CANCEL);
        t->Push(&gSaveGameSM_ShowUI_SimplePopup, 0);
        return true;
    }
    if (t->ChildResult() == SGR_DEVICE_REMOVED) {
        // An answer the question lists no branch for: show the device message, then ask again.
        t->Push(&gSaveGameSM_ShowUI_SimplePopup, -1);
        return true;
    }
    return End(t, t->ChildResult());
}

// Child task that does the write: busy box on, SaveFile, busy box off, then a report chosen by
// condition and last error. For SaveStep, SGR_OK means saved, SGR_RECHECK means check the card
// again and SGR_CANCEL means give up.
bool SaveGameSM_Save_WriteToCard(SavedGameTask* t) {
    MemCardMgr* m = M();
    const int32_t r = t->ChildResult();
    switch (t->m_nState) {
    case -1:
        // The box is pushed as a child, and SaveFile runs when the task resumes in state 0, so the
        // message is put up before the write begins.
        MC_SetBusyMessage("LOC_MC_SAVING_RVL", 0);
        t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxON, 0);
        return true;
    case 0:
        SaveFile();
        t->m_nResult = m->m_bSucceeded ? SGR_OK : SGR_RECHECK;
        // The exit hook keeps the stored round on the strength of this flag, so a failed save must
        // leave it false.
        if (m->m_bSucceeded) SavedGameTask::s_bSaveOrLoadOperationCompleted = true;
        t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxOFF, 2);
        return true;
    case 2:
        if (m->m_eCondition == MCC_DONE && m->m_nLastError == 0) {
            // An automatic save that succeeded ends without a report.
            if (gAutoSaveInfo.bAutoSaveProfile) return End(t, SGR_OK);
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 1);
            return true;
        }
        // This must be told apart from other MCC_DONE failures by its code. A yes in state 7 sets
        // the permission and starts this task over from -1, so the second save carries
        // overwriteConfirmed as 1.
        if (m->m_eCondition == MCC_DONE && m->m_nLastError == MC_RESULT_WRONG_FILE) {
            Ask("UI_MRS_TempMidRoundSaveWillBeDeleted", 1, 2, "LOC_YES", SGR_YES, "LOC_NO", SGR_NO);
            MC_StartPoll();
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 7);
            return true;
        }
        if (m->m_eCondition == MCC_DAMAGED || m->m_eCondition == MCC_CORRUPT) {
            MC_StartPoll();
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 3);
            return true;
        }
        t->Push(&gSaveGameSM_ShowUI_SimplePopup, 6);
        return true;
    case 1: return End(t, r);
    case 3:
    case 6:
        if (r == SGR_RECHECK) return End(t, SGR_RECHECK);
        if (r == SGR_DELETE_FILE) {
            t->Push(&gSaveGameSM_Common_DeleteCorrupt, 4);
            return true;
        }
        if (r == SGR_DEVICE_REMOVED) {
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 5);
            return true;
        }
        // In state 6 a cancel ends the task as cancelled for any action, but an OK does so only
        // for a round save. An OK after another failed save goes on to the return below and keeps
        // SGR_RECHECK.
        if (t->m_nState == 6 && (r == SGR_OK || r == SGR_CANCEL) && (Act() == MCA_SAVE_USER_MRS || r == SGR_CANCEL))
            return End(t, SGR_CANCEL);
        if (r == SGR_MANAGE_STORAGE) {
            gg.resetRequest = 2;
            return End(t, SGR_CANCEL);
        }
        // The result still standing is the SGR_RECHECK that state 0 set for a failed save, which
        // sends SaveStep back to its card check.
        return false;  // keeps the task's result
    // Once the corrupt file is deleted, SGR_RECHECK makes SaveStep check the card and go through
    // the save again.
    case 4: return End(t, r == SGR_OK ? SGR_RECHECK : SGR_CANCEL);
    case 5:
        if (r == SGR_RECHECK) return End(t, SGR_RECHECK);
        if (r == SGR_DEVICE_REMOVED) {
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 5);
            return true;
        }
        return End(t, SGR_CANCEL);
    case 7:
        if (r == SGR_YES) {
            m->m_bAllowMidRoundDelete = 1;
            return Go(t, -1);
        }
        if (r == SGR_DEVICE_REMOVED) {
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 5);
            return true;
        }
        // SaveStep clears this permission only in its state -1, but SGR_RECHECK returns it to
        // state 1, so the permission has to be withdrawn here.
        m->m_bAllowMidRoundDelete = 0;
        return End(t, SGR_RECHECK);
    default: return End(t, SGR_CANCEL);
    }
}

// ---- Load ----------------------------------------------------------------------------------------------------

void LoadFile() {
    // Loads the picked profile or the options and leaves the outcome in the manager in the same
    // way as SaveFile. A profile that is already in memory is not read again.
    MemCardMgr* m = M();
    // A pick outside 0 to 4, such as the -1 that SaveGameSM_Load starts with, is taken as item 0.
    const int32_t item = m->m_nPickedItem >= 0 && m->m_nPickedItem < 5 ? m->m_nPickedItem : 0;
    // The list item's name is cut to its field; the profile is matched by the whole stored name.
    char name[kMCUserNameSize + 1];
    // The precision stops the read after kMCUserNameSize bytes, so a name that fills its field
    // without a terminator does not run on. The cut list name is used when the card holds no name
    // for this item.
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(kMCUserNameSize),
                  item < kMCNumUsers && card.userNames[item][0] != 0 ? card.userNames[item] : m->m_szItemName[item]);
    bool already = false;
    int32_t target = 4;
    UserManager* users = USERMgr();
    if (m->m_eFileType == MC_FILE_USER && users != nullptr) {
        for (int32_t n = 0; n < 4; ++n) {
            UserInfo* u = users->GetUserInfoSlot(n, 0);
            // Only users marked present count, and the comparison ignores case, so "Ace" and "ACE"
            // are taken as the same profile.
            if (u != nullptr && u->mPresent && u->GetUserName() != nullptr && strcasecmp(u->GetUserName(), name) == 0) {
                already = true;
                target = n;
                break;
            }
        }
        if (!already) target = users->GetNextEmptyUserNumber();
    }
    MC_StopPoll();
    if (DeviceNowFailed()) {
        m->m_bSucceeded = 0;
        return;
    }
    int32_t code = 0;
    if (m->m_eFileType == MC_FILE_USER) {
        if (already) {
            m->m_bSucceeded = 1;
        } else {
            const MIDROUND_SAVE_t* round = StoredRound();
            // A valid round bound to a profile overrides the empty slot found above. The profile
            // goes into the slot that the round names, so the round's userSlot leads to it again.
            if (round != nullptr && round->IsValid() && round->profileBound) target = static_cast<int32_t>(round->userSlot);
            MC_ArgsLoadT args{m->m_nDevice < 0 ? 0 : m->m_nDevice, 0, 0, target, 0, 0, name, nullptr, 0};
            code = MC_LoadUser(&args);
            m->m_bSucceeded = code == 0;
            m->m_nLastError = code;
            if (code == 0 && users != nullptr) {
                if (UserInfo* u = users->GetUserInfoSlot(target, 0)) {
                    // Marks the slot as taken. The search above and
                    // SaveGameSM_QueryUseMidRoundSave_Initial both treat a user without this mark
                    // as absent.
                    u->mPresent = 1;
                    u->mValid = 0;
                }
                RecordAutoSaveEntry(target, name);
            }
        }
    } else {
        // Set before the load and whatever its outcome, as it records the attempt and not the
        // success.
        gAttemptedToLoadOptions = 1;
        MC_ArgsLoadT args{0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
        code = MC_LoadOptions(&args);
        m->m_bSucceeded = code == 0;
        m->m_nLastError = code;
    }
    // Set first as the general case; the branches for a dead card and a damaged file replace it
    // below.
    m->m_eCondition = MCC_DONE;
    if (m->m_bSucceeded && already) {
        MC_SetMessage("UI_ProfileAlreadyLoaded", "s", name);
        MC_SetChoices(0, 1, "LOC_CONTINUE", SGR_OK);
    } else if (m->m_bSucceeded) {
        MC_SetMessage("LOC_MC_LOADSUCCESS");
        MC_SetChoices(0, 1, "LOC_CONTINUE", SGR_OK);
    } else if (code == MC_RESULT_DEVICE_FAILED || sCardIsDead[0]) {
        m->m_eCondition = MCC_DAMAGED;
        MC_SetMessage("LOC_MC_MCDAMAGED_RVL", "s", m->m_szDeviceName);
        MC_SetChoices(0, 1, "LOC_MC_CONTNOSAV", SGR_OK);
    } else if (code == MC_RESULT_DAMAGED) {
        m->m_eCondition = MCC_CORRUPT;
        MC_SetMessage("LOC_MC_CORRUPT2_RVL", "ss", m->m_szTitle, m->m_szDeviceName);
        MC_SetChoices(0, 2, "LOC_MC_CONTNOSAV", SGR_OK, "LOC_MC_DELFILE", SGR_DELETE_FILE);
    } else {
        MC_SetMessage("LOC_MC_LOADFAIL");
        MC_SetChoices(0, 1, "LOC_CONTINUE", SGR_OK);
    }
}

namespace {
// The current course before a read replay switched to its own; -1 when no replay load switched it.
int32_t sCourseBeforeReplay = -1;
}  // namespace

void LoadReplay() {
    // Reads the picked replay, makes its course current and prepares a report with continue and
    // cancel. The course has already changed when the user sees the report, so the earlier one is
    // kept for SaveGameSM_Load to put back after a cancel.
    MemCardMgr* m = M();
    // Cleared at the start so that a load that fails cannot lead to a course from an earlier load
    // being restored.
    sCourseBeforeReplay = -1;
    MC_StopPoll();
    sCardIsDead[0] = 0;
    MC_ActOnErrorCode(0, 0, MC_MountCard(0, 0));
    MC_UnmountCard(0, 0);
    // The fourth field carries the picked replay here; in a profile load the same field carries
    // the target slot.
    MC_ArgsLoadT args{0, 0, 0, m->m_nPickedItem, 0, 0, nullptr, nullptr, 0};
    const int32_t code = MC_LoadReplay(&args);
    m->m_nLastError = code;
    m->m_bSucceeded = code == 0;
    m->m_eCondition = MCC_DONE;
    if (code == 0) {
        REPLAY_ChooseUser();
        if (GameMgr() != nullptr) {
            // The old course has to be read before SetCurrentCourse replaces it on the next line.
            sCourseBeforeReplay = static_cast<int32_t>(GameMgr()->GetGameData()->GetCurrentCourse());
            GameMgr()->GetGameData()->SetCurrentCourse(static_cast<GM_CourseType_t>(static_cast<int32_t>(currentReplayMoment.course)));
        }
        // The replay's name: the 32-character user name inside the moment's player image.
        char name[33];
        std::snprintf(name, sizeof name, "%.32s",
                      reinterpret_cast<const char*>(&currentReplayMoment) + kReplayUserNameOffset);
        const char* course = CourseTable::getCourseLongName(static_cast<int32_t>(currentReplayMoment.course));
        char courseName[33];
        std::snprintf(courseName, sizeof courseName, "%.32s", course != nullptr ? course : "");
        char loaded[128];
        std::snprintf(loaded, sizeof loaded, "%s", Locale_GetString("LOC_MC_LOADSUCCESS"));
        // The hole is counted from 0 in the replay and shown from 1, so a stored 17 appears as 18.
        MC_SetMessage("LOC_MC_REPLAYINFO", "sssi", loaded, name, courseName,
                      static_cast<int32_t>(currentReplayMoment.hole) + 1);
        MC_SetChoices(0, 2, "LOC_CONTINUE", SGR_OK, "LOC_CANCEL", SGR_CANCEL);
    } else {
        MC_SetMessage("LOC_MC_LOADFAIL");
        MC_SetChoices(0, 1, "LOC_CONTINUE", SGR_OK);
    }
}

namespace {

// Loads the options first and then a profile, if the card holds one. The outcome of the options
// load is not looked at, and a card without profiles counts as a success.
void StartupLoad() {
    MemCardMgr* m = M();
    MC_LoadOptionsFromFirstCardFound();
    m->m_bSucceeded = 1;
    // Comes before the test of card.userMask, which should reflect the profiles on the card at
    // this moment.
    MC_RefreshMCUserInfo(0, 0);
    if (card.userMask & 0xF) m->m_bSucceeded = MC_LoadInitialUser() ? 1 : 0;
    const int32_t r = MC_MountCard(0, 0);
    // A card without save files is not an error, but one that has some files while others are
    // missing is. The flag then makes SaveGameSM_Load_ReadFromCard show the message for corrupt
    // data and offer to delete it.
    if (MC_GetNumberOfSaveFiles() >= 1 && MC_AreSaveFilesMissing(0, 0)) {
        m->m_bSucceeded = 0;
        MC_AutoLoadCorrupt = 1;
    }
    if (r == MC_RESULT_OK) MC_UnmountCard(0, 0);
}

}  // namespace

// The load flow: busy box, card check, pick, read. A silent load leaves out the pick.
// m_nLoadOutcome becomes 1 when the pick was declined or the read did not end with SGR_OK, and 3
// when it did or when the check stopped a silent load.
bool SaveGameSM_Load(SavedGameTask* t) {
    MemCardMgr* m = M();
    const int32_t r = t->ChildResult();
    switch (t->m_nState) {
    case -1:
        SavedGameTask::s_bSaveOrLoadOperationCompleted = false;
        m->m_nPickedItem = -1;
        MC_SetBusyMessage("LOC_MC_CHECKWAIT", 1);
        t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxON, 0);
        return true;
    case 0:
        if (Act() == MCA_STARTUP_LOAD || m->m_nDevicesPresent == 0) m->m_nDevice = -1;
        t->Push(&gSaveGameSM_Common_CheckMC, 1);
        return true;
    case 1:
        // Kept in m_nResult because the box pushed below becomes the latest child; by state 2 its
        // answer, not that of the card check, would be the child result.
        t->m_nResult = r;
        // A silent load shows no list, so the box need not be taken down before the read.
        if (r == SGR_OK && m->m_bSilent) return Go(t, 2);
        t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxOFF, 2);
        return true;
    case 2: {
        const int32_t c = t->m_nResult;
        if (c == SGR_OK) {
            if (m->m_bSilent) t->Push(&gSaveGameSM_Load_ReadFromCard, 4);
            else t->Push(&gSaveGameSM_Common_PickTargetItem, 3);
            return true;
        }
        if (c == SGR_NO) return Finish(t, 0);
        if (c == SGR_RECHECK || c == SGR_ASK_USER) return Go(t, -1);
        t->m_nResult = SGR_CANCEL;
        // A silent load still sends a notification when the check stops it, unlike an ordinary
        // load, which just ends below.
        if (m->m_bSilent) {
            m->m_nLoadOutcome = 3;
            return Finish(t, 0);
        }
        return false;  // abandoned at the first storage message: no completion
    }
    case 3:
        if (r == SGR_PICKED) {
            // The pick travels up through the child's result data. It must be in m_nPickedItem
            // before the read starts, because LoadFile and LoadReplay take it from there.
            m->m_nPickedItem = static_cast<int8_t>(t->m_pChild->m_nResultData);
            t->Push(&gSaveGameSM_Load_ReadFromCard, 4);
            return true;
        }
        if (r == SGR_NO || r == SGR_CANCEL) {
            m->m_nLoadOutcome = 1;
            return Finish(t, 0);
        }
        return Go(t, -1);
    case 4:
        if (r == SGR_OK) {
            m->m_nLoadOutcome = 3;
            // SGR_OK alone does not prove a load: a failed startup load ends with it too, so
            // m_bSucceeded decides which value is sent.
            return Finish(t, m->m_bSucceeded ? 1 : 0);
        }
        // A replay cancelled at its report was already read and its course made current: the load ends
        // with nothing loaded, so the course goes back to the one before it.
        if (Act() == MCA_LOAD_REPLAY && m->m_bSucceeded && sCourseBeforeReplay >= 0 && GameMgr() != nullptr) {
            Diag_Printf("load: the replay was read but cancelled at its report; the course goes back to %d",
                        static_cast<int>(sCourseBeforeReplay));
            GameMgr()->GetGameData()->SetCurrentCourse(static_cast<GM_CourseType_t>(sCourseBeforeReplay));
        }
        sCourseBeforeReplay = -1;
        m->m_nLoadOutcome = 1;
        return Finish(t, 0);
    default: return Finish(t, 0);
    }
}

// Shows the screen that suits the action and the state of the card, and passes the answer up.
// State 1 answers for a card without files, 2 for a save, 3 and 4 for the lists and 5 for a
// damaged card or file, since they accept different answers.
bool SaveGameSM_Common_PickTargetItem(SavedGameTask* t) {
    MemCardMgr* m = M();
    const int32_t r = t->ChildResult();
    const bool save = Act() == MCA_SAVE_USER || Act() == MCA_SAVE_USER_MRS || Act() == MCA_SAVE_OPTIONS ||
                      Act() == MCA_SAVE_REPLAY;
    switch (t->m_nState) {
    case -1:
        UIMemCard_SetCardText();
        t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxOFF, 0);
        return true;
    case 0:
        MC_StartPoll();
        // The save test comes first, so a save gets the same popup whatever the condition is; the
        // condition matters only for loads.
        if (save) t->Push(&gSaveGameSM_ShowUI_SimplePicMCPopup, 2);
        else if (m->m_eCondition == MCC_NO_FILES) t->Push(&gSaveGameSM_ShowUI_SimplePicMCPopup, 1);
        else if (m->m_eCondition == MCC_DAMAGED || m->m_eCondition == MCC_CORRUPT)
            t->Push(&gSaveGameSM_ShowUI_SimplePicMCPopup, 5);
        else if (m->m_eFileType == MC_FILE_REPLAY) t->Push(&gSaveGameSM_ShowUI_ReplaysList, 4);
        else t->Push(&gSaveGameSM_ShowUI_UserList, 3);
        return true;
    case 1:
        if (r == SGR_YES || r == SGR_OK) return End(t, SGR_OK);
        if (r == SGR_RECHECK) return End(t, SGR_RECHECK);
        if (r == SGR_DEVICE_REMOVED) {
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 7);
            return true;
        }
        return End(t, SGR_CANCEL);
    case 2:
        // Relies on the order of the result values: whatever lies from SGR_YES to SGR_CANCEL goes
        // up unchanged. A value inserted between them would be passed on as well.
        if (r >= SGR_YES && r <= SGR_CANCEL) return End(t, r);
        if (r == SGR_RECHECK) return End(t, SGR_RECHECK);
        if (r == SGR_DELETE_FILE) {
            t->Push(&gSaveGameSM_Common_DeleteCorrupt, 6);
            return true;
        }
        if (r == SGR_DEVICE_REMOVED) {
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 7);
            return true;
        }
        return End(t, SGR_CANCEL);
    case 3:
    case 4:
        if (r == SGR_PICKED) {
            // The parent looks at this task and not at the list task under it, so the picked index
            // has to be copied up one level.
            t->m_nResultData = t->m_pChild->m_nResultData;
            return End(t, SGR_PICKED);
        }
        if (r == SGR_RECHECK) return End(t, SGR_RECHECK);
        if (r == SGR_DEVICE_REMOVED) {
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 7);
            return true;
        }
        return End(t, SGR_CANCEL);
    case 5:
        if (r == SGR_RECHECK) return End(t, SGR_RECHECK);
        if (r == SGR_DELETE_FILE) {
            t->Push(&gSaveGameSM_Common_DeleteCorrupt, 6);
            return true;
        }
        if (r == SGR_DEVICE_REMOVED) {
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 7);
            return true;
        }
        return End(t, SGR_CANCEL);
    case 6: return End(t, r);
    case 7:
        if (r == SGR_CANCEL || r == SGR_RECHECK) return End(t, r);
        if (r == SGR_DEVICE_REMOVED) {
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 7);
            return true;
        }
        return End(t, SGR_CANCEL);
    default: return End(t, SGR_CANCEL);
    }
}

// Child task that does the read: it calls the loader for the action and then shows the report the
// loader prepared. A silent load that ends well skips the report.
bool SaveGameSM_Load_ReadFromCard(SavedGameTask* t) {
    MemCardMgr* m = M();
    const int32_t r = t->ChildResult();
    switch (t->m_nState) {
    case -1: {
        const int32_t mr = MC_MountCard(0, 0);
        int32_t missing = 0;
        // The count is taken while the card is mounted. A count other than 0 does not stop the
        // load; it only skips the loading box and goes straight to state 0.
        MC_NAND_GetNumberOfFilesToWrite(&missing, nullptr);
        if (mr == MC_RESULT_OK) MC_UnmountCard(0, 0);
        if (missing == 0) {
            MC_SetBusyMessage("LOC_MC_LOADING_RVL", 0);
            t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxON, 0);
            return true;
        }
        t->m_nState = 0;
        return true;
    }
    case 0:
        if (Act() == MCA_STARTUP_LOAD) StartupLoad();
        else if (Act() == MCA_LOAD_REPLAY) LoadReplay();
        else LoadFile();
        if (m->m_bSucceeded) {
            SavedGameTask::s_bSaveOrLoadOperationCompleted = true;
            t->m_nResult = SGR_OK;
        } else if (Act() == MCA_STARTUP_LOAD) {
            if (MC_AutoLoadCorrupt) {
                m->m_eCondition = MCC_CORRUPT;
                MC_SetDeviceName();
                MC_SetMessage("LOC_MC_CORRUPT2_RVL", "ss", m->m_szTitle, m->m_szDeviceName);
                MC_SetChoices(0, 2, "LOC_MC_CONTNOSAV", SGR_OK, "LOC_MC_DELFILE", SGR_DELETE_FILE);
                // Without this, state 2 would end a silent startup load at once and the message
                // just prepared would not be shown.
                m->m_bSilent = 0;
            }
            // A failed startup load ends with SGR_OK all the same; SaveGameSM_Load learns of the
            // failure from m_bSucceeded.
            t->m_nResult = SGR_OK;
        } else {
            UIMemCard_AlwaysCheck();
            t->m_nResult = SGR_CANCEL;
        }
        t->Push(&gSaveGameSM_ShowUI_MemcardWarningBoxOFF, 2);
        return true;
    case 2:
        if (m->m_bSilent && t->m_nResult == SGR_OK) return false;
        t->Push(&gSaveGameSM_ShowUI_SimplePopup, 1);
        return true;
    case 1:
        if (r == SGR_DELETE_FILE) {
            t->Push(&gSaveGameSM_Common_DeleteCorrupt, 3);
            return true;
        }
        // Overrides the SGR_OK of a finished read. For a replay cancelled at its report, this is
        // what makes SaveGameSM_Load put the earlier course back.
        if (r == SGR_CANCEL) return End(t, SGR_CANCEL);
        // Any other answer keeps the result that state 0 stored: SGR_OK or SGR_CANCEL.
        return false;
    default: return End(t, SGR_CANCEL);
    }
}

// ---- Stored-round questions -------------------------------------------------------------------------------------

bool SaveGameSM_QueryStoreMidRoundSave(SavedGameTask* t) {
    // Sends 1 for quitting with a save and 0 for quitting without one. This task only asks; it
    // does not change the stored round.
    if (t->m_nState == -1) {
        Ask("UI_MRS_PromptToSave", 1, 2, "UI_MRS_QuitAndSave", SGR_QUIT_AND_SAVE, "UI_MRS_DoNotSave", SGR_NO);
        t->Push(&gSaveGameSM_ShowUI_SimplePopup, 0);
        return true;
    }
    const int32_t r = t->ChildResult();
    if (r == SGR_QUIT_AND_SAVE) return Finish(t, 1);
    if (r == SGR_NO) return Finish(t, 0);
    t->Push(&gSaveGameSM_ShowUI_SimplePopup, 0);  // a removed device: the question again
    return true;
}

// Checks whether a stored round stands in the way of a new one, and asks what to do with it if so.
// With no round waiting it sends 1 and ends. The answer is handled in resumeState, and the
// function runs again when the device was removed during the question.
bool SaveGameSM_QueryUseMidRoundSave_Initial(SavedGameTask* t, int32_t resumeState) {
    MemCardMgr* m = M();
    MIDROUND_SAVE_t* round = StoredRound();
    UserManager* users = USERMgr();
    // A round waits when it has a hole above 0 and a mode other than -1. This is evaluated twice,
    // because the check of the owner in between may empty the round.
    const auto waiting = [&] { return round != nullptr && round->hole > 0 && static_cast<int32_t>(round->gameModeId) != -1; };
    if (waiting()) {
        UserInfo* owner = users != nullptr ? users->GetUserInfoSlot(static_cast<int32_t>(round->userSlot), 1) : nullptr;
        if (owner == nullptr || !owner->mPresent) {
            // The user the round belongs to is no longer present, so the round is emptied and the
            // second test lets the new round go ahead.
            round->hole = 0;
            round->gameModeId = -1;
        }
    }
    if (!waiting()) return Finish(t, 1);
    int32_t kind = m->m_Param.word[1];
    int32_t mode = m->m_Param.word[2];
    // For these kinds the mode is not compared: it is set to the stored one, so the driver type
    // alone decides. Kind 1 against a stored driver type 1 is the same type whatever mode was
    // asked for, while kind 3 must match in both. Kind 8 copies both values and so always matches.
    if (kind == 0 || kind == 1 || kind == 2 || kind == 4) mode = static_cast<int32_t>(round->gameModeId);
    if (kind == 8) {
        kind = static_cast<int32_t>(round->driverType);
        mode = static_cast<int32_t>(round->gameModeId);
    }
    const bool same = kind == static_cast<int32_t>(round->driverType) && mode == static_cast<int32_t>(round->gameModeId);
    // The allow-anyway flag is the first byte of the big-endian fourth word: its top byte.
    const uint8_t allowAnyway = static_cast<uint8_t>(static_cast<uint32_t>(m->m_Param.word[3]) >> 24);
    // A round bound to a profile blocks the request unless the caller allows it, and cancel is
    // then the only choice.
    if (allowAnyway == 0 && round->profileBound) {
        m->m_eCondition = MCC_MRS_SAME;
        MC_SetMessage("UI_MRS_OptNotAvailable");
        MC_SetChoices(0, 1, "UI_MRS_CancelOp", SGR_CANCEL);
    } else {
        m->m_eCondition = same ? MCC_MRS_SAME : MCC_MRS_OTHER;
        const char* key = same ? "UI_MRS_YouHaveASaveThisType" : "UI_MRS_YouHaveASaveNotThisType";
        // The token is replaced inside the message buffer, so the text has to be copied there
        // first.
        std::snprintf(m->m_szMessage, sizeof m->m_szMessage, "%s", Locale_GetString(key));
        Locale_SubstToken(m->m_szMessage, sizeof m->m_szMessage, "@USERNAME", "%s", NameOfSlot(m->m_nUserSlot));
        MC_SetChoices(0, 3, "UI_MRS_PlayAnyway", SGR_PLAY_ANYWAY, "UI_MRS_LoseProgress", SGR_LOSE_PROGRESS,
                      "UI_MRS_CancelOp", SGR_CANCEL);
    }
    m->m_ePopupKind = 2;
    t->Push(&gSaveGameSM_ShowUI_SimplePopup, resumeState);
    return true;
}

// Handles the answers to the stored-round question. It sends 2 when the stored round is to be
// played, 1 when a new round may start and 0 when nothing is to happen.
bool SaveGameSM_QueryUseMidRoundSave(SavedGameTask* t) {
    MIDROUND_SAVE_t* round = StoredRound();
    UserManager* users = USERMgr();
    const int32_t r = t->ChildResult();
    switch (t->m_nState) {
    case -1: return SaveGameSM_QueryUseMidRoundSave_Initial(t, 0);
    case 0:
        if (r == SGR_LOSE_PROGRESS) {
            // The yes choice returns SGR_LOSE_PROGRESS again, so state 1 tests for that value and
            // not for SGR_YES.
            Ask("UI_MRS_ConfirmNoSave", 1, 2, "LOC_YES", SGR_LOSE_PROGRESS, "LOC_NO", SGR_CANCEL);
            t->Push(&gSaveGameSM_ShowUI_SimplePopup, 1);
            return true;
        }
        if (r == SGR_PLAY_ANYWAY && round != nullptr && users != nullptr) {
            // A redirection left from another round is undone first, because a new one is set up
            // for the stored round at the end of this branch.
            if (users->IsRoundRedirected()) users->RestoreUserInfoPointersForRound(1);
            SavedGameTask::Notify(2);
            users->SetCurrentUser(static_cast<int32_t>(round->userSlot));
            // The stored round goes on as a round with one player: its owner, not a guest. The
            // player data is complete before the user pointers are redirected for the round.
            RoundPlayers& players = users->GetRoundPlayers();
            players.SetNumPlayers(1);
            players.mPlayers[0].mIsGuest = 0;
            UserInfo* current = users->GetUserInfoSlot(static_cast<int32_t>(round->userSlot), 0);
            players.mPlayers[0].SetUserName(current != nullptr ? current->GetUserName() : "");
            players.mPlayers[0].SetPlayerIndex(0);
            users->RepointUserInfoPointersForRound(1);
            return false;
        }
        if (r == SGR_DEVICE_REMOVED) return SaveGameSM_QueryUseMidRoundSave_Initial(t, 0);
        return Finish(t, 0);
    case 1:
        if (r == SGR_LOSE_PROGRESS) {
            if (round != nullptr && RoundBelongsToUser()) {
                // Giving up a round that is bound to a profile affects the profile too: its owner
                // is reset with ResetUserInfo before the round is emptied.
                if (round->profileBound && users != nullptr)
                    if (UserInfo* owner = users->GetUserInfoSlot(static_cast<int32_t>(round->userSlot), 0))
                        owner->ResetUserInfo(static_cast<int32_t>(round->userSlot), 1);
                round->hole = 0;
                round->gameModeId = -1;
            }
            return Finish(t, 1);
        }
        return Finish(t, 0);
    default: return Finish(t, 0);
    }
}

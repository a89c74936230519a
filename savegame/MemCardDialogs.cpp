// The storage dialogs as the save-game machine opens and answers them.
// Messages and labels are cut to their fixed fields on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
#include "savegame/MemCardDialogs.h"

#include <cstdio>
#include <cstring>

#include "savegame/SavedGameTask.h"

MemCardDialogsInterim gMemCardDialogs;

namespace {

void Opened(MemCardDialogsInterim::Kind kind) {
    gMemCardDialogs.open = kind;
    if (gMemCardDialogs.onOpen != nullptr) gMemCardDialogs.onOpen();
}

// Writes the answer into the active task and closes the dialog.
void Answer(int32_t code, int32_t data) {
    SavedGameTask* task = SavedGameTask::s_pActiveTask;
    if (task != nullptr) {
        task->m_nResult = code;
        task->m_nResultData = data;
    }
}

void HandleChoice(int32_t index) {
    gMemCardDialogs.open = MemCardDialogsInterim::None;
    Answer(gMemCardMgr != nullptr ? gMemCardMgr->m_nChoiceResult[index] : SGR_CANCEL, 0);
}

// The list answers of the profile (4 items) and replay (5 items) lists.
void FileListAnswer(int32_t item, int32_t items) {
    MemCardMgr* m = gMemCardMgr;
    if (item < 0 || item >= items || m == nullptr) {
        Answer(SGR_CANCEL, 0);
    } else if (m->m_nChoiceResult[item] == SGR_CANCEL || m->m_nChoiceResult[item] == SGR_RECHECK) {
        Answer(m->m_nChoiceResult[item], 0);
    } else if (m->m_bItemUsed[item]) {
        Answer(SGR_PICKED, item);
    } else {
        return;  // an empty slot cannot be picked: the list stays up
    }
    MC_HideBrowsePopup();
}

}  // namespace

void UI_Memcard_ShowUI_SimplePopup() {
    MemCardMgr* m = gMemCardMgr;
    m->m_ePopupKind = 2;
    const int32_t n = m->m_nNumChoices;
    if (n >= 1 && n <= 4) {
        std::snprintf(gMemCardDialogs.message, sizeof gMemCardDialogs.message, "%s", m->m_szMessage);
        gMemCardDialogs.numChoices = n;
        gMemCardDialogs.defaultChoice = n == 1 ? 0 : m->m_nDefaultChoice;
        for (int32_t i = 0; i < 6; ++i) gMemCardDialogs.labels[i] = i < n ? m->m_szChoiceLabel[i] : "";
        Opened(n == 1 ? MemCardDialogsInterim::Confirm : MemCardDialogsInterim::Query);
    }
    m->m_nNumChoices = 0;
}

bool UI_Memcard_ShowUI_IsBusy() { return false; }

bool UI_Memcard_ShowUI_MessageBoxIsVisibleAndInteractive() {
    return gMemCardDialogs.busyUp && gMemCardMgr != nullptr && gMemCardMgr->m_nNumChoices > 0;
}

void sUIMemCard_HandleMCChoice01() { HandleChoice(0); }
void sUIMemCard_HandleMCChoice02() { HandleChoice(1); }
void sUIMemCard_HandleMCChoice03() { HandleChoice(2); }
void sUIMemCard_HandleMCChoice04() { HandleChoice(3); }

void UI_Memcard_UserList_ResponseHandler(int32_t item) { FileListAnswer(item, 4); }
void UI_Memcard_ReplaysList_ResponseHandler(int32_t item) { FileListAnswer(item, 5); }

void UI_Memcard_SimplePickMC_ResponseHandler(int32_t item) {
    if (item == -1 || item == -99 || item == -100) return;
    if (item < 0 || item >= 6 || gMemCardMgr == nullptr) Answer(SGR_CANCEL, 0);
    else Answer(gMemCardMgr->m_nChoiceResult[item], 0);
    MC_HideBrowsePopup();
}

void MC_ShowBusyPopup(const char* text) {
    std::snprintf(gMemCardDialogs.message, sizeof gMemCardDialogs.message, "%s", text != nullptr ? text : "");
    gMemCardDialogs.busyUp = 1;
    ++gMemCardDialogs.busyShows;
}
void MC_HideBusyPopup() { gMemCardDialogs.busyUp = 0; }
bool MC_BusyPopupOpening() { return false; }
bool MC_BusyPopupClosed() { return gMemCardDialogs.busyUp == 0; }

void MC_ShowBrowsePopup(const char* message, const char*, int32_t defaultItem, const char* const* options,
                        int32_t count, MC_ListHandler handler, int32_t listStyle) {
    std::snprintf(gMemCardDialogs.message, sizeof gMemCardDialogs.message, "%s", message != nullptr ? message : "");
    gMemCardDialogs.numChoices = count;
    gMemCardDialogs.defaultChoice = defaultItem;
    for (int32_t i = 0; i < 6; ++i) gMemCardDialogs.labels[i] = i < count && options != nullptr ? options[i] : "";
    gMemCardDialogs.listHandler = handler;
    gMemCardDialogs.listStyle = listStyle;
    Opened(MemCardDialogsInterim::List);
}

void MC_HideBrowsePopup() {
    if (gMemCardDialogs.open == MemCardDialogsInterim::List) gMemCardDialogs.open = MemCardDialogsInterim::None;
}

bool MC_MenuPopupUp() { return gMemCardDialogs.open == MemCardDialogsInterim::Query; }
bool MC_BrowsePopupUp() { return gMemCardDialogs.open == MemCardDialogsInterim::List; }
void MC_HideMenuPopup() {
    if (gMemCardDialogs.open == MemCardDialogsInterim::Query) gMemCardDialogs.open = MemCardDialogsInterim::None;
}

void MC_AnswerOpenDialog(int32_t index) {
    switch (gMemCardDialogs.open) {
    case MemCardDialogsInterim::Confirm:
    case MemCardDialogsInterim::Query:
        if (index >= 0 && index < gMemCardDialogs.numChoices && index < 4) HandleChoice(index);
        break;
    case MemCardDialogsInterim::List:
        if (gMemCardDialogs.listHandler != nullptr) gMemCardDialogs.listHandler(index);
        break;
    default: break;
    }
}

void MC_ShowActionScreen() { gMemCardDialogs.actionScreenUp = 1; }
void MC_HideActionScreen() { gMemCardDialogs.actionScreenUp = 0; }

// INTERIM: the viewer's item animations are not built (see CrAPApply.h): the hand-overs of the asset
// application record their calls and queue nothing.
#include "createplayer/CrAPApply.h"
#include "createplayer/CrAPDB.h"

std::vector<CrAPAnimInterimCall> gCrAPAnimInterimCalls;

namespace {
void Record(const char* function, FE_CrAP_Asset_t* record, int32_t customCategory, float fade, bool swing,
            bool ball) {
    gCrAPAnimInterimCalls.push_back(
        {function, static_cast<int32_t>(FE_CrAPDB::IndexOf(record)), customCategory, fade, swing, ball});
}
}  // namespace

void sTurnOnAnimation(FE_CrAP_Asset_t* record, int customCategory) {
    Record("TurnOnAnimation", record, customCategory, 0.0f, false, false);
}
void sApplySlider(FE_CrAP_Asset_t* record) { Record("ApplySlider", record, -1, 0.0f, false, false); }
void FE_CrAP_ShowAssetAnimation(FE_CrAP_Asset_t* record, float fadeTime, bool clubSwingQueued, bool ballShown) {
    Record("ShowAssetAnimation", record, -1, fadeTime, clubSwingQueued, ballShown);
}

// INTERIM: see anim/AnimInterim.h.
#include "anim/AnimInterim.h"

#include "character/Character.h"

bool CrAS_UsingCrAS(int32_t) { return false; }

int32_t Character_GameEmotion(const TCharacter*) { return 5; }

bool Character_InCustomSwingEditor() { return false; }

float Character_SwingTime(const TCharacter*) { return 0.0f; }

float Character_CustomSwingEnd(const TCharacter*) { return 0.0f; }

CutsceneDatabase* Cutscene_Database() { return nullptr; }

const CutsceneAnimRecord* Cutscene_CurrentRecord(CutsceneDatabase*) { return nullptr; }

int32_t Cutscene_OwnerPlayer(CutsceneDatabase*) { return -1; }

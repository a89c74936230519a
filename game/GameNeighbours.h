// What the game core's start-up, state machine, main loop, render dispatch and phase set-up call in the
// other subsystems, gathered by subsystem.
#pragma once

#include <cstdint>

#include "ai/Event.h"
#include "ai/ShotRiskCalculator.h"
#include "audio/Aud.h"
#include "audio/Gaud.h"
#include "audio/GaudMusic.h"
#include "core/GLOBALS.h"
#include "camera/CameraController.h"
#include "camera/CameraTuning.h"
#include "camera/GolfCamera.h"
#include "game/GameCoreLinks.h"
#include "golferstate/BallTraceLine.h"
#include "golferstate/BreakLine.h"
#include "golferstate/GreenGrid.h"
#include "golferstate/Replay.h"
#include "shot/FlickSwing.h"
#include "shot/Swing.h"
#include "career/GameModeDriver.h"
#include "career/UserManager.h"
#include "course/TerrainGameData.h"
#include "course/BallShadow.h"
#include "course/CrACSliderMgr.h"
#include "course/DynObj.h"
#include "course/EnvironmentEffectManager.h"
#include "course/Glows.h"
#include "course/PsBallFx.h"
#include "course/SoftFocus.h"
#include "course/SFX.h"
#include "course/TerrainRenderer.h"
#include "anim/SKALib.h"
#include "game/Singleton.h"
#include "savegame/MemCard.h"
#include "savegame/SaveBanner.h"
#include "savegame/StartupLegal.h"
#include "ui/UIModule.h"
#include "uiruntime/ZIF.h"

struct TStreamData;
class UserInfo;

// ---- game flow, attract demo, hole loader ------------------------------------------------------------
#include "course/HoleLoader.h"
#include "game/Demo.h"
#include "game/GameFlow.h"
#include "ai/Expert.h"

// ---- golfer state machine, swing, physics, aids (subsystems 5 and 6) --------------------------------
#include "shot/SwingOverlay.h"

// ---- characters, skeletons, animation (subsystems 7 and 8) -------------------------------------------
// The character module's life, loaders, stream clients and lighting probe: character/Character.h and
// character/CharLighting.h.
#include "character/CharLighting.h"
#include "character/Character.h"
#include "character/CharacterTex.h"
#include "character/FaceBlend.h"
// Loading a later hole's animations and waiting for the skin loader do nothing: the round's animations
// stay loaded and the skin loader has nothing in flight between holes.
void Character_LoadNewAnimations();
void CharacterSkin_WaitEndOfSkinLoader();
// Each frame of hole play: a local player holding PLUS, 2 and B together (pressed or held) gets the body
// clip's time scale back to 1.0.
void Character_ResetSKATimeScale();

// The character renderer: character/CharacterRender.h.
#include "character/CharacterRender.h"
// The cut-scene database: character/CutSceneDB.h.
#include "character/CutSceneDB.h"

// ---- cameras (subsystem 9) -------------------------------------------------------------------------
// The camera data's life and stream clients: camera/DynamicCam.h and camera/StaticCam.h.
#include "camera/DynamicCam.h"
#include "camera/StaticCam.h"

// ---- AI, events, reactions (subsystem 11) ----------------------------------------------------------
#include "ai/AICore.h"

// ---- effects, world (subsystems 2 and 4) -----------------------------------------------------------
// The in-round presentation effects: hud/GameEffects.h.
#include "hud/GameEffects.h"
// The course-customisation managers and the environment-effect manager, made per round and per
// club-house visit.

// ---- user interface, HUD, front end, save games (subsystems 13 to 20) -------------------------------
// The in-round UI glue: hud/GUI.h.
#include "hud/GUI.h"
// The UI's stream clients: hud/UI_Obj.h.
#include "hud/UI_Obj.h"
// The loading screens and balls: hud/UILoadingScreen.h.
#include "hud/UILoadingScreen.h"
// The battle game's club screens: hud/UIBattleGolf.h.
#include "hud/UIBattleGolf.h"

// The front-end golfer viewer, its animations, textures, objects and drawing.
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FEEraModeBall.h"
#include "createplayer/FEManager.h"
#include "createplayer/LogoDesign.h"
#include "createplayer/Preset.h"
#include "createplayer/FEObj.h"
#include "createplayer/FERender.h"
#include "createplayer/FEStream.h"
#include "createplayer/FETextureMgr.h"

// ---- careers, profiles, records (subsystem 17) -------------------------------------------------------
#include "career/MetaGameKorvoChallenge.h"

// ---- the run-long physics values ------------------------------------------------------------------------
// The green hardness and tree density the physics sets per course; built before main with the game
// core's statics (StaticObjects.cpp).
extern float gCurGreenHardness;
extern float gTreeDensityMin;
extern float gCurTreeDensity;
extern float gTreeDensityMax;



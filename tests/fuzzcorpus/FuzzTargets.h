// The fuzzing harnesses that the corpus replay and the writer-made seeds run, by target name (the name
// of the target's source file in tests/fuzz/ and of its corpus folder). The graphics processor's target
// resets the processor and is replayed by the graphics tests instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/AINetworkHarness.h"
#include "tests/fuzz/CrAPApplyHarness.h"
#include "tests/fuzz/ActorHarness.h"
#include "tests/fuzz/AnimHarness.h"
#include "tests/fuzz/AnimLibHarness.h"
#include "tests/fuzz/CamDataHarness.h"
#include "tests/fuzz/GolferBioHarness.h"
#include "tests/fuzz/CharacterHarness.h"
#include "tests/fuzz/AudioSessionHarness.h"
#include "tests/fuzz/ComaLoadHarness.h"
#include "tests/fuzz/CurveHarness.h"
#include "tests/fuzz/CutSceneHarness.h"
#include "tests/fuzz/CourseDisplayHarness.h"
#include "tests/fuzz/CourseWorldHarness.h"
#include "tests/fuzz/CrAPVitalsHarness.h"
#include "tests/fuzz/PresetHarness.h"
#include "tests/fuzz/TerTexCompHarness.h"
#include "tests/fuzz/GrassChunkHarness.h"
#include "tests/fuzz/DiscLayoutHarness.h"
#include "tests/fuzz/DynObjLoadHarness.h"
#include "tests/fuzz/DynTexHarness.h"
#include "tests/fuzz/FEViewerHarness.h"
#include "tests/fuzz/FontHarness.h"
#include "tests/fuzz/GameListHarness.h"
#include "tests/fuzz/GeoStreamHarness.h"
#include "tests/fuzz/GrassHarness.h"
#include "tests/fuzz/HomeButtonHarness.h"
#include "tests/fuzz/LocalisedFormatHarness.h"
#include "tests/fuzz/MovieHarness.h"
#include "tests/fuzz/NetworkHarness.h"
#include "tests/fuzz/ObjectHarness.h"
#include "tests/fuzz/RecordBookHarness.h"
#include "tests/fuzz/RecordsHarness.h"
#include "tests/fuzz/SaveFilesHarness.h"
#include "tests/fuzz/SaveJournalHarness.h"
#include "tests/fuzz/ShaderHarness.h"
#include "tests/fuzz/SkinHarness.h"
#include "tests/fuzz/SkinTexInfoHarness.h"
#include "tests/fuzz/SfxHarness.h"
#include "tests/fuzz/TerLoadHarness.h"
#include "tests/fuzz/TextHarness.h"
#include "tests/fuzz/TextureGroupHarness.h"
#include "tests/fuzz/TplHarness.h"
#include "tests/fuzz/TxrHarness.h"
#include "tests/fuzz/HoopHarness.h"
#include "tests/fuzz/Vp6Harness.h"

namespace fuzz_targets {

// Pairs a target's name with the function that runs one input through its harness, so that code
// walking the table needs no knowledge of the harness behind an entry. It must stay an aggregate
// with the name first and the function second, because the rows of kTargets are filled by
// position. Both members are plain pointers, which lets the whole table be a compile-time
// constant.
struct Target {
    // Points at a string literal, so it stays valid for the whole program and nobody frees it.
    // Compare the text, not the pointer, and compare all of it: "text" is also the start of
    // "text_tokens" and "texture_group", and "grass" of "grass_chunk", so a prefix match could
    // pick the wrong harness.
    const char* name;
    // Takes the input's bytes and their count. The count is the only bound passed along, as
    // nothing in the type promises a terminating zero. The bytes are read-only to the harness, and
    // with no return value or context argument, a result cannot come back through this call. A
    // harness function that returns int would not convert to this type.
    void (*run)(const uint8_t*, size_t);
};

// The array's length comes from its rows, so a new target needs just its harness header included
// above and a row here. Names are not derived from the functions and the compiler does not compare
// them, so a misspelt or repeated name still builds: "text" runs fuzz_text::Run, but "text_tokens"
// runs fuzz_curve::Text. One harness header can serve several targets, as fuzz_anim does for
// "skeleton", "anim_clip" and "morph_clip", each with its own entry point. Being inline, the table
// is one object shared by every source file that includes this header.
inline constexpr Target kTargets[] = {
    {"tpl", &fuzz_tpl::Run},       {"texture_group", &fuzz_txg::Run}, {"font", &fuzz_font::Run},
    {"object", &fuzz_object::Run}, {"shader", &fuzz_shader::Run},     {"actor", &fuzz_actor::Run},
    {"network", &fuzz_network::Run}, {"text", &fuzz_text::Run},       {"records", &fuzz_records::Run},
    {"txr", &fuzz_txr::Run},       {"grass", &fuzz_grass::Run},       {"hbm", &fuzz_hbm::Run},
    {"movie", &fuzz_movie::Run},   {"vp6", &fuzz_vp6::Run},           {"dyntex", &fuzz_dyntex::Run},
    {"save_files", &fuzz_save_files::Run}, {"save_journal", &fuzz_save_journal::Run},
    {"game_list", &fuzz_game_list::Run},
    {"ter_load", &fuzz_ter::Run},   {"dynobj_load", &fuzz_dynobj::Run},
    {"cam_data", &fuzz_camdata::Run},
    {"audio_session", &fuzz_audio_session::Run},
    {"coma_load", &fuzz_coma::Run},
    {"skeleton", &fuzz_anim::Skeleton}, {"anim_clip", &fuzz_anim::Clip}, {"morph_clip", &fuzz_anim::Morph},
    {"anim_sal", &fuzz_animlib::Sal}, {"anim_bnk", &fuzz_animlib::Bnk}, {"anim_sash", &fuzz_animlib::Sash},
    {"anim_merge", &fuzz_animlib::Merge},
    {"ai_networks", &fuzz_ai_networks::Run},
    {"course_world", &fuzz_course_world::Run},
    {"ter_tex_comp", &fuzz_ter_tex_comp::Run},
    {"grass_chunk", &fuzz_grass_chunk::Run},
    {"skin_load", &fuzz_skin::Run},
    {"sfx", &fuzz_sfx::Run},
    {"char_file", &fuzz_character::File}, {"char_clubs", &fuzz_character::Clubs},
    {"char_mouth", &fuzz_character::Mouth}, {"char_times", &fuzz_character::Times},
    {"char_sliders", &fuzz_character::Sliders}, {"char_sky", &fuzz_character::Sky},
    {"char_light_text", &fuzz_character::LightText}, {"char_image_text", &fuzz_character::ImageText},
    {"skin_texinfo", &fuzz_skin_texinfo::Run},
    {"hoop_actor", &fuzz_hoop::Run},
    {"curve_channel", &fuzz_curve::Channel}, {"text_tokens", &fuzz_curve::Text},
    {"cutscene_db", &fuzz_cutscene::Run},
    {"localised_format", &fuzz_localised_format::Run},
    {"fe_bank", &fuzz_fe::Bank}, {"fe_lite", &fuzz_fe::Lite}, {"fe_txf2", &fuzz_fe::Txf2}, {"fe_tunz", &fuzz_fe::Tunz},
    {"disc_layout", &fuzz_disc_layout::Run}, {"record_book", &fuzz_record_book::Run},
    {"crap_vitals", &fuzz_crap_vitals::Run},
    {"crap_preset_blnl", &fuzz_crap_presets::BlendL}, {"crap_preset_blnf", &fuzz_crap_presets::BlendF},
    {"crap_preset_bonf", &fuzz_crap_presets::BoneF}, {"crap_preset_bonl", &fuzz_crap_presets::BoneL},
    {"crap_preset_bspl", &fuzz_crap_presets::BodyL}, {"crap_preset_bspf", &fuzz_crap_presets::BodyF},
    {"crap_preset_cdsl", &fuzz_crap_presets::DesignL}, {"crap_preset_cdsf", &fuzz_crap_presets::DesignF},
    {"crap_preset_cdew", &fuzz_crap_presets::EraWeather}, {"crap_logo", &fuzz_crap_presets::Logo},
    {"course_display", &fuzz_course_display::Run},
    {"golfer_bio", &fuzz_golfer_bio::Run},
    {"crap_apply", &fuzz_crap_apply::Run},
    {"geo_stream", &fuzz_geo::Run},
};

}  // namespace fuzz_targets

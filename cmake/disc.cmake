# The sample disc: korvo-tool writes it from the sources of data/ into the build folder (korvo's default
# disc), then checks every file of it through the game's loaders; the check's lines go to disc-check.txt
# and are shown when a file fails.
set(KORVO_DISC_DIR ${CMAKE_BINARY_DIR}/disc)
set(KORVO_DISC_STAMP ${CMAKE_BINARY_DIR}/disc-check.txt)
file(GLOB_RECURSE KORVO_DISC_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
add_custom_command(
  OUTPUT ${KORVO_DISC_STAMP}
  COMMAND korvo-tool disc build ${CMAKE_SOURCE_DIR}/data ${KORVO_DISC_DIR}
  COMMAND sh -c "\"$1\" disc check \"$2\" > \"$3.new\" || { cat \"$3.new\"; exit 1; }; mv \"$3.new\" \"$3\""
          sh $<TARGET_FILE:korvo-tool> ${KORVO_DISC_DIR} ${KORVO_DISC_STAMP}
  DEPENDS korvo-tool ${KORVO_DISC_SOURCES}
  COMMENT "Making and checking the sample disc in ${KORVO_DISC_DIR}"
  VERBATIM)
add_custom_target(sample-disc ALL DEPENDS ${KORVO_DISC_STAMP})

# The README's picture: korvo boots headless from the sample disc into the attract demo (idle time
# lowered by its test hook) and the last field it shows, the one of game frame 300 (the opening fly-by over
# the demo's hole), is kept as sample-frame.png. Not part of the default build.
add_custom_target(sample-frame
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/sample-frame
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sample-frame/save
  COMMAND sh -c "printf 'frame 5\\nsample 0 buttons=a\\nframe 100\\nsample 0 buttons=none\\n' > \"$1/input.txt\" && KORVO_DEMO_IDLE_SECONDS=1 \"$2\" --headless --frames 300 --save \"$1/save\" --input \"$1/input.txt\" --dump-fields \"$1\" && cp \"$(ls \"$1\"/field-*.png | tail -n 1)\" \"$3\""
          sh ${CMAKE_BINARY_DIR}/sample-frame $<TARGET_FILE:korvo> ${CMAKE_BINARY_DIR}/sample-frame.png
  DEPENDS korvo sample-disc
  COMMENT "Writing a frame of the attract demo on the sample disc to ${CMAKE_BINARY_DIR}/sample-frame.png"
  VERBATIM)

# The README's three screenshots (title screen, a swing, the scorecard) into screenshots/, and the tour's
# pictures (scripts/tour/) into screenshots/tour/, made headless by scripts/screenshots. Not part of the
# default build.
add_custom_target(screenshots
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/screenshots $<TARGET_FILE:korvo> $<TARGET_FILE:korvo-tool> ${KORVO_DISC_DIR}
          ${CMAKE_BINARY_DIR}/screenshots
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/screenshots --tour ${CMAKE_BINARY_DIR}/screenshots/tour
          $<TARGET_FILE:korvo> $<TARGET_FILE:korvo-tool> ${KORVO_DISC_DIR}
  DEPENDS korvo korvo-tool sample-disc
  COMMENT "Writing the screenshots and the tour's pictures to ${CMAKE_BINARY_DIR}/screenshots"
  VERBATIM)

# The fields-a-second benchmark runs korvo on the sample disc.
if(TARGET bench_demo_fields)
  target_compile_definitions(bench_demo_fields PRIVATE KORVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(bench_demo_fields korvo sample-disc)
endif()

# The round benchmark runs korvo on the sample disc, headless and in a window.
if(TARGET bench_game_round)
  target_compile_definitions(bench_game_round PRIVATE KORVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(bench_game_round korvo sample-disc)
endif()

# The played 18-hole round benchmark runs korvo on the sample disc, its save folder written by korvo-tool.
if(TARGET bench_round18)
  target_compile_definitions(bench_round18 PRIVATE KORVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(bench_round18 korvo korvo-tool sample-disc)
endif()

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

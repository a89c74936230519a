# The course frame that bench_gx_course replays, made by the build from a generated hole (see
# bench/gx_course_capture.sh) rather than kept in the repository.
if(TARGET bench_gx_course AND TARGET korvo-tool)
  set(KORVO_GX_COURSE_FILE ${CMAKE_BINARY_DIR}/gx_course.kgxc)
  add_custom_command(OUTPUT ${KORVO_GX_COURSE_FILE}
                     COMMAND sh ${CMAKE_SOURCE_DIR}/bench/gx_course_capture.sh $<TARGET_FILE:korvo-tool>
                             ${KORVO_GX_COURSE_FILE}
                     DEPENDS korvo-tool ${CMAKE_SOURCE_DIR}/bench/gx_course_capture.sh
                     COMMENT "Capturing the course frame for bench_gx_course")
  add_custom_target(gx_course_capture DEPENDS ${KORVO_GX_COURSE_FILE})
  add_dependencies(bench_gx_course gx_course_capture)
  target_compile_definitions(bench_gx_course PRIVATE KORVO_GX_COURSE_CAPTURE="${KORVO_GX_COURSE_FILE}")
endif()

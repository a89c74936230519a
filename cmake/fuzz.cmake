# libFuzzer targets, one per tests/fuzz/*.cpp, built only when KORVO_FUZZ is ON (the `fuzz` preset, clang):
#   cmake --preset fuzz && cmake --build --preset fuzz --target fuzz_stream_decode
#   build/fuzz/fuzz_stream_decode -seed=1 -runs=200000 tests/fuzz/corpus/stream_decode
# The game and platform libraries are instrumented for coverage and AddressSanitizer so the fuzzer sees
# into the code under test; every program that links them then links AddressSanitizer too.
if(KORVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KORVO_FUZZ needs clang (use the fuzz preset)")
  endif()
  foreach(lib korvo_platform korvo_game korvo_writers)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,address)
    target_link_options(${lib} INTERFACE -fsanitize=address)
  endforeach()
  file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
  # Every fuzz target and nothing else of the preset (CI builds this one target).
  add_custom_target(fuzzers)
  foreach(src ${FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(fuzz_${name} ${src})
    korvo_target_flags(fuzz_${name})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(fuzz_${name} PRIVATE korvo_writers korvo_game)
    add_dependencies(fuzzers fuzz_${name})
  endforeach()
endif()

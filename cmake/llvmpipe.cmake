# Mesa's software rasteriser beside korvo's renderer in bench_gx_render: built only when the EGL and
# OpenGL ES development files are installed (Debian's libegl-dev and libgles-dev; llvmpipe itself comes
# with libegl-mesa0 and libgl1-mesa-dri). Without them the program runs korvo's side alone.
if(TARGET bench_gx_render)
  pkg_check_modules(KORVO_GLES QUIET IMPORTED_TARGET egl glesv2)
  if(KORVO_GLES_FOUND)
    target_sources(bench_gx_render PRIVATE ${CMAKE_SOURCE_DIR}/bench/llvmpipe/LlvmpipeScene.cpp)
    target_compile_definitions(bench_gx_render PRIVATE KORVO_BENCH_LLVMPIPE=1)
    target_link_libraries(bench_gx_render PRIVATE PkgConfig::KORVO_GLES)
  else()
    message(STATUS "EGL or OpenGL ES not found: bench_gx_render runs without its llvmpipe side")
  endif()
endif()

# The graphics tests once more with the rasteriser on one thread and on four, whatever the host has.
if(TARGET test_gx)
  foreach(threads 1 4)
    add_test(NAME gx_threads${threads} COMMAND test_gx --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(gx_threads${threads} PROPERTIES TIMEOUT 600 ENVIRONMENT KORVO_GX_THREADS=${threads})
  endforeach()
endif()

# And the tests that compare whole frames between paths once more with the four-wide span loops, and
# with the eight-wide ones, where the host would choose wider ones.
if(TARGET test_gx)
  foreach(simd sse2 avx2)
    add_test(NAME gx_${simd} COMMAND test_gx --gtest_brief=1 --gtest_filter=GXDifferential*:GXCourseFrame*:GXThreads*
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(gx_${simd} PROPERTIES TIMEOUT 600 ENVIRONMENT KORVO_GX_SIMD=${simd})
  endforeach()
endif()

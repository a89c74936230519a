# Sourced by .ci/run, scripts/ci-cost and the test scripts: CI's steps, one function each, each one
# configure, one build or one run, in the order .ci/run runs them. scripts/ci-cost times them one by one.
#
#   korvo_ci_setup           packages, the compiler cache's settings, a private temporary folder
#   korvo_step NAME [ARGS]   runs one step (ARGS go to the runs that take them)
KORVO_CI_STEPS=(
  configure-test build-test suite
  configure-release build-release demo runs
  configure-tsan build-tsan tsan
  configure-fuzz build-fuzz fuzz
)

source "$(dirname "${BASH_SOURCE[0]}")/deps.sh"

korvo_ci_setup() {
  korvo_install_deps
  korvo_ccache_env
  korvo_private_tmp
}

korvo_step() {
  local step=$1
  shift
  local jobs
  jobs=$(korvo_jobs)
  case $step in
    configure-test | configure-release | configure-tsan | configure-fuzz)
      cmake --preset "${step#configure-}" >/dev/null ;;
    build-test)
      cmake --build --preset test -j "$jobs" ;;
    suite)
      # Every test but the scripted game runs, which the `runs` step plays on the optimised build.
      ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
      UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        ctest --test-dir build/test --output-on-failure -j "$jobs" -E '^demorun_' "$@" ;;
    build-release)
      # The benchmarks' build, -O3 warnings included: every target must keep building.
      cmake --build --preset release -j "$jobs" ;;
    demo)
      # The attract demo end to end, twice side by side: the two runs' logs and frames must match.
      build/release/test_disc --gtest_brief=1 \
        --gtest_filter='SampleDisc.TheAttractDemoPlaysItsHoleToTheEndTheSameWayTwice' "$@" ;;
    runs)
      # The scripted game runs (tests/demorun), on the optimised build, each played once: a run's repeat
      # (which checks that the same script gives the same run) is left to scripts/run-check; the attract
      # demo and the headless repeat runs still check that here.
      # Runs that dump no field draw no pixel (KORVO_GX_NO_PIXELS): they check logs, saves and timing in
      # fields, which drawing does not change; the runs that check pictures dump them and draw. Runs whose
      # frames serve only to compare a run with its repeat dump none here, where the repeat is not played.
      KORVO_RUNS_ONCE=${KORVO_RUNS_ONCE:-1} KORVO_GX_NO_PIXELS=${KORVO_GX_NO_PIXELS:-1} \
        ctest --test-dir build/release --output-on-failure -j "$jobs" -R '^demorun_' "$@" ;;
    build-tsan)
      cmake --build --preset tsan -j "$jobs" --target test_gx test_vi test_display ;;
    tsan)
      # The graphics, video and display tests under ThreadSanitizer, the real-time frame hand-over among them.
      TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
        ctest --test-dir build/tsan --output-on-failure -j "$jobs" -R '^(gx|gx_threads[0-9]+|vi|display)$' "$@" ;;
    build-fuzz)
      # Only the fuzz targets: the preset's other programs would be the sanitized suite once more.
      cmake --build --preset fuzz -j "$jobs" --target fuzzers ;;
    fuzz)
      # Every fuzz target a few seconds from its saved corpus, no merge.
      scripts/fuzz --no-merge "${KORVO_CI_FUZZ_SECONDS:-5}" "$@" ;;
    *)
      echo "korvo_step: no step '$step' (steps: ${KORVO_CI_STEPS[*]})" >&2
      return 2 ;;
  esac
}

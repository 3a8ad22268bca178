# One function makes a fuzz target in both builds, from fuzz/<name>.cpp:
#  - the normal build (GCC, CI) links it with ReplayMain.cpp into fuzz_<name> and adds the CTest test
#    fuzz.<name>, which runs every input under fuzz/corpus/<name>/ and fuzz/regressions/<name>/;
#  - the libFuzzer build (OVD_LIBFUZZER set, clang, see build.sh) links it with libFuzzer and the
#    sanitizers against the same DEPENDS libraries, instrumented.
# The targets themselves are listed in Targets.cmake.

set(OVD_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

# The checkout's path is compiled into one generated object, not into every target's command line,
# so that another clone's fuzz objects come from the compiler cache; the replays' main is built once.
configure_file(${OVD_FUZZ_DIR}/FuzzPaths.cpp.in ${CMAKE_BINARY_DIR}/generated/FuzzPaths.cpp @ONLY)
add_library(ovd_fuzz_paths STATIC ${CMAKE_BINARY_DIR}/generated/FuzzPaths.cpp)
target_link_libraries(ovd_fuzz_paths PUBLIC Qt6::Core)
if(NOT OVD_LIBFUZZER)
  add_library(ovd_fuzz_replay_main STATIC ${OVD_FUZZ_DIR}/ReplayMain.cpp)
endif()

function(ovd_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  if(OVD_LIBFUZZER)
    add_executable(${name} ${OVD_FUZZ_DIR}/${name}.cpp)
    target_compile_options(${name} PRIVATE ${OVD_FUZZ_FLAGS})
    target_link_options(${name} PRIVATE ${OVD_FUZZ_FLAGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} ovd_fuzz_paths)
    target_include_directories(${name} PRIVATE ${OVD_FUZZ_DIR} ${OVD_FUZZ_DIR}/../tests)
    return()
  endif()
  add_executable(fuzz_${name} ${OVD_FUZZ_DIR}/${name}.cpp)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPENDS} ovd_fuzz_paths ovd_fuzz_replay_main)
  # Replays are tests: their own code is compiled as the suites' is (cmake/Ovidane.cmake).
  target_compile_options(fuzz_${name} PRIVATE ${OVD_TEST_COMPILE_OPTIONS})
  target_include_directories(fuzz_${name} PRIVATE ${OVD_FUZZ_DIR} ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME fuzz.${name}
           COMMAND fuzz_${name} ${OVD_FUZZ_DIR}/corpus/${name} ${OVD_FUZZ_DIR}/regressions/${name})
  set_tests_properties(fuzz.${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

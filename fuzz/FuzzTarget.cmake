# One function makes a fuzz target in both builds, from fuzz/<name>.cpp:
#  - the normal build (GCC, CI) links it with ReplayMain.cpp into fuzz_<name> and adds the CTest test
#    fuzz.<name>, which runs every input under fuzz/corpus/<name>/ and fuzz/regressions/<name>/;
#  - the libFuzzer build (OVD_LIBFUZZER set, clang, see build.sh) links it with libFuzzer and the
#    sanitizers against the same DEPENDS libraries, instrumented.
# The targets themselves are listed in Targets.cmake.

set(OVD_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

function(ovd_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  if(OVD_LIBFUZZER)
    add_executable(${name} ${OVD_FUZZ_DIR}/${name}.cpp)
    target_compile_options(${name} PRIVATE ${OVD_FUZZ_FLAGS})
    target_link_options(${name} PRIVATE ${OVD_FUZZ_FLAGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
    target_include_directories(${name} PRIVATE ${OVD_FUZZ_DIR} ${OVD_FUZZ_DIR}/../tests)
    target_compile_definitions(${name} PRIVATE OVD_FUZZ_SOURCE_DIR="${OVD_FUZZ_DIR}/..")
    return()
  endif()
  add_executable(fuzz_${name} ${OVD_FUZZ_DIR}/${name}.cpp ${OVD_FUZZ_DIR}/ReplayMain.cpp)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPENDS})
  target_include_directories(fuzz_${name} PRIVATE ${OVD_FUZZ_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(fuzz_${name} PRIVATE OVD_FUZZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME fuzz.${name}
           COMMAND fuzz_${name} ${OVD_FUZZ_DIR}/corpus/${name} ${OVD_FUZZ_DIR}/regressions/${name})
  set_tests_properties(fuzz.${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

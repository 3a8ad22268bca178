# One static library per folder under src/, one GoogleTest executable per library under tests/.
# Sources are found by glob so that a new unit needs no edit of a shared build file.

function(ovd_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    file(GLOB all CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
    add_library(${name} STATIC ${all})
    set(scope PUBLIC)
  else()
    # A folder whose library is not written yet: its dependents still link.
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} ${scope} ${ARG_DEPENDS})
endfunction()

# Test code runs once a case: it is compiled without optimisation, which took a third of a test
# object's time. The libraries under test keep the build type's flags.
set(OVD_TEST_COMPILE_OPTIONS -O0)

# GUI: the suite shows windows and gets a QApplication instead of a QCoreApplication.
# RECURSE: the suite takes the subfolders' tests too (one suite for a stack of layers whose fakes
# span them). PROPERTIES: further test properties of every case (a fixture the suite needs).
function(ovd_test name folder)
  cmake_parse_arguments(ARG "GUI;RECURSE" "" "DEPENDS;PROPERTIES" ${ARGN})
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  else()
    set(glob GLOB)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/tests/${folder}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(ARG_GUI)
    set(testmain ovd_testmain_gui)
  else()
    set(testmain ovd_testmain)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock ${testmain})
  target_compile_options(${name} PRIVATE ${OVD_TEST_COMPILE_OPTIONS})
  # A hung test fails on its own instead of holding the whole run.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120 ${ARG_PROPERTIES})
endfunction()

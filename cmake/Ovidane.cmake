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
    # The library's files are compiled in batches too (below), named from src/, its include folder.
    set(OVD_BATCH_SIZE ${OVD_LIBRARY_BATCH})
    ovd_batch_sources(${name} all ${CMAKE_SOURCE_DIR}/src ${all})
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
# object's time. The libraries under test keep the build type's flags. In a batch (below) a test file
# is an included file, where GCC takes a fixture of its anonymous namespace under a TEST_F class for a
# header's type of internal linkage; in a test file it is not one.
set(OVD_TEST_COMPILE_OPTIONS -O0 -Wno-subobject-linkage)

# A suite's or a library's files are compiled in batches: each batch is one generated source that
# includes its files, so the headers they share are parsed and their inline code is built once a batch
# (eight Fyrna test files: 70 s apart, 21 s as one batch). A suite's batches hold up to OVD_TEST_BATCH
# files; a library's (at -O2, where the headers are most of a batch's time) up to OVD_LIBRARY_BATCH.
# Larger batches cost more when one file changes: the whole batch is compiled again. The generated
# sources name the files by their path from `base` (the checkout, or src/ for a library), the same in
# every clone, for the compiler cache. A file with its own moc output is compiled alone, and so is a
# file in OVD_ALONE_SOURCES. The files of a batched target must not share names of internal linkage
# (the test batch_names checks it); a suite whose files still do is built file by file (ALONE).
set(OVD_TEST_BATCH 16)
set(OVD_LIBRARY_BATCH 32)
# Library files (and the device simulator's) that share names of internal linkage with a neighbour
# (by their path in the checkout).
set(OVD_ALONE_SOURCES
    src/alarms/forms/ABCmdLineDialogFrm.cpp
    src/alarms/forms/ABEmailDialogFrm.cpp
    src/alarms/forms/ABPagerDialogFrm.cpp
    src/alarms/forms/ABPrinterDialogFrm.cpp
    src/app/model/GroupNameList.cpp
    src/app/pages/CycleChart.cpp
    src/comms/CallBackServerList.cpp
    src/comms/lisko/LiskoAppLayer.cpp
    src/comms/transactions/AbrinTxStates.cpp
    src/comms/transactions/FyrnaStates.cpp
    src/comms/transactions/FyrnaTransaction.cpp
    src/core/AppConfig.cpp
    src/db/facade/DBQueuerEventLog.cpp
    src/db/forms/DataBackupFrm.cpp
    src/devices/framework/AlarmServices.cpp
    src/devices/framework/DeviceEventLog.cpp
    src/devices/framework/RegisteredSerialStore.cpp
    src/devices/belko/pages/BelkoSystemFrm.cpp
    src/devices/fyrna/FyrnaAlarmStateElement.cpp
    src/devices/fyrna/FyrnaBatteryTest.cpp
    src/devices/fyrna/FyrnaChannel.cpp
    src/devices/fyrna/FyrnaRectifierAlarmStates.cpp
    src/devices/fyrna/FyrnaSystemAlarmStates.cpp
    src/devices/fyrna/pages/FyrnaBatteryTestFrm.cpp
    src/devices/fyrna/pages/FyrnaControlSummaryFrm.cpp
    src/devices/fyrna/pages/FyrnaLogFrm.cpp
    src/devices/fyrna/pages/FyrnaNode.cpp
    src/devices/fyrna/pages/FyrnaPageRules.cpp
    src/devices/fyrna/pages/FyrnaRack.cpp
    src/devices/fyrna/pages/FyrnaSchematicFrm.cpp
    src/devices/fyrna/pages/FyrnaTempCompFrm.cpp
    src/devices/fyrna/pages/FyrnaTestPageRules.cpp
    src/mib/MibObjectText.cpp
    src/polling/OvdAlarmConnector.cpp
    src/polling/PendingChangeWriter.cpp
    src/views/MorraDataQuery.cpp
    src/views/PendingChangeQuery.cpp
    src/views/forms/DBRestrictionsFrm.cpp
    src/views/forms/DataFilterFrm.cpp
    src/views/forms/LogViewParts.cpp
    src/views/forms/PendingChangeFrm.cpp
    tests/fixtures/simulator/AbrinDevice.cpp
    tests/fixtures/simulator/RyndoChannels.cpp
)
function(ovd_batch_sources name out base)
  set(kept)
  set(batched)
  foreach(source ${ARGN})
    set(moc)
    if(source MATCHES "\\.cpp$")
      file(STRINGS ${source} moc REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|moc_|\\.moc\"")
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
      if(relative IN_LIST OVD_ALONE_SOURCES)
        set(moc alone)
      endif()
    endif()
    if(source MATCHES "\\.cpp$" AND NOT moc)
      list(APPEND batched ${source})
    else()
      list(APPEND kept ${source})
    endif()
  endforeach()
  list(SORT batched)
  # What scripts/check-batch-names.py reads: every batched file of the target and its folder's headers,
  # which may meet in one batch as files come and go.
  if(batched)
    set(listed ${batched})
    foreach(source ${ARGN})
      if(source MATCHES "\\.h$")
        list(APPEND listed ${source})
      endif()
    endforeach()
    list(JOIN listed "\n" listing)
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/batches/${name}.sources CONTENT "${listing}\n" @ONLY)
    set_property(GLOBAL APPEND PROPERTY OVD_BATCH_LISTS ${CMAKE_CURRENT_BINARY_DIR}/batches/${name}.sources)
  endif()
  # As few batches as the size allows, their files shared out evenly (17 files: 9 and 8, not 16 and 1).
  if(NOT OVD_BATCH_SIZE)
    set(OVD_BATCH_SIZE ${OVD_TEST_BATCH})
  endif()
  list(LENGTH batched total)
  math(EXPR batches "(${total} + ${OVD_BATCH_SIZE} - 1) / ${OVD_BATCH_SIZE}")
  set(content "")
  set(position 0)
  set(index 0)
  foreach(source ${batched})
    file(RELATIVE_PATH relative ${base} ${source})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR position "${position} + 1")
    math(EXPR last "(${index} + 1) * ${total} / ${batches}")
    if(position EQUAL last)
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/batches/${name}_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
      list(APPEND kept ${batch})
      set(content "")
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# The check that no two files of a batched target share a name of internal linkage, as a test.
function(ovd_batch_name_check)
  get_property(lists GLOBAL PROPERTY OVD_BATCH_LISTS)
  add_test(NAME batch_names COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/check-batch-names.py ${lists})
endfunction()

# GUI: the suite shows windows and gets a QApplication instead of a QCoreApplication. ALONE: its files
# are compiled one by one, not in batches.
# RECURSE: the suite takes the subfolders' tests too (one suite for a stack of layers whose fakes
# span them). PROPERTIES: further test properties of every case. FIXTURES: the test fixtures every
# case needs (tests/CMakeLists.txt sets them up), so that no case starts before what it uses is made.
function(ovd_test name folder)
  cmake_parse_arguments(ARG "GUI;RECURSE;ALONE" "" "DEPENDS;PROPERTIES;FIXTURES" ${ARGN})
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
  if(NOT ARG_ALONE)
    ovd_batch_sources(${name} sources ${CMAKE_SOURCE_DIR} ${sources})
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR})
  if(ARG_GUI)
    set(testmain ovd_testmain_gui)
  else()
    set(testmain ovd_testmain)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock ${testmain})
  target_compile_options(${name} PRIVATE ${OVD_TEST_COMPILE_OPTIONS})
  # The library every case preloads (OVD_TEST_PRELOAD, tests/CMakeLists.txt).
  set(preload)
  if(OVD_TEST_PRELOAD)
    add_dependencies(${name} ${OVD_TEST_PRELOAD_TARGET})
    set(preload ENVIRONMENT_MODIFICATION "${OVD_TEST_PRELOAD}")
  endif()
  # A hung test fails on its own instead of holding the whole run.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${preload} TIMEOUT 120 ${ARG_PROPERTIES})
  # Set once the cases are listed: a list does not pass through gtest_discover_tests' PROPERTIES.
  if(ARG_FIXTURES)
    set(fixtures ${CMAKE_CURRENT_BINARY_DIR}/${name}_fixtures.cmake)
    file(WRITE ${fixtures} "if(${name}_TESTS)\n"
         "  set_tests_properties(\${${name}_TESTS} PROPERTIES FIXTURES_REQUIRED \"${ARG_FIXTURES}\")\n"
         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${fixtures})
  endif()
endfunction()

# AUTOMOC's moc runs through cmake/moc.in, which leaves out the compiler's own include folders. A target
# none of whose files moc would read (no Q_OBJECT, Q_GADGET or Q_NAMESPACE, no moc output included)
# gets no AUTOMOC step at all: CMake's own scan of a target took most of such a step's time.
function(ovd_lean_moc)
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  if(NOT moc)
    return()
  endif()
  set(OVD_MOC ${moc})
  list(JOIN CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES "|" OVD_MOC_SKIPPED)
  set(OVD_MOC_SKIPPED "|${OVD_MOC_SKIPPED}|")
  set(wrapper ${CMAKE_BINARY_DIR}/moc)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/moc.in ${wrapper} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                 WORLD_READ WORLD_EXECUTE)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(automoc ${target} AUTOMOC)
      if(NOT automoc)
        continue()
      endif()
      ovd_needs_moc(${target} needed)
      if(needed)
        set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE ${wrapper})
      else()
        set_property(TARGET ${target} PROPERTY AUTOMOC OFF)
      endif()
    endforeach()
  endwhile()
endfunction()

# Whether AUTOMOC has work in a target: any of its files, or the header beside one of its sources
# (which AUTOMOC reads too), names something moc handles. A source CMake only knows at generation
# time (a generator expression) counts as one that does.
function(ovd_needs_moc target out)
  get_target_property(type ${target} TYPE)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(${out} FALSE PARENT_SCOPE)
  if(type STREQUAL "INTERFACE_LIBRARY" OR NOT sources)
    return()
  endif()
  foreach(source ${sources})
    if(source MATCHES "\\$<")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    set(files ${source})
    if(source MATCHES "^(.*)\\.cpp$")
      list(APPEND files ${CMAKE_MATCH_1}.h)
    endif()
    foreach(file ${files})
      if(file MATCHES "\\.(cpp|h)$" AND EXISTS ${file})
        file(STRINGS ${file} found REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|moc_|\\.moc\"")
        if(found)
          set(${out} TRUE PARENT_SCOPE)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# The longer cases' usual times (tests/case-times.txt: seconds and name a line, `scripts/test-times
# --write-times` makes it from a run) as their COST, so that a build that has not run its tests yet
# starts them first, as ctest does from its own record once it has: a long case started last holds
# the whole run. The file is read when ctest starts, after the suites' cases are listed; a case the
# file names that no suite has any more is passed over.
function(ovd_test_costs table)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/case_costs.cmake)
  file(CONFIGURE OUTPUT ${script} @ONLY CONTENT [=[
get_cmake_property(ovd_variables VARIABLES)
foreach(ovd_variable IN LISTS ovd_variables)
  if(ovd_variable MATCHES "_TESTS$")
    foreach(ovd_case IN LISTS ${ovd_variable})
      set("ovd_listed_${ovd_case}" 1)
    endforeach()
  endif()
endforeach()
file(STRINGS "@table@" ovd_lines REGEX "^[0-9]")
foreach(ovd_line IN LISTS ovd_lines)
  if(ovd_line MATCHES "^([0-9.]+) (.+)$")
    if(DEFINED "ovd_listed_${CMAKE_MATCH_2}")
      set_tests_properties("${CMAKE_MATCH_2}" PROPERTIES COST ${CMAKE_MATCH_1})
    endif()
  endif()
endforeach()
]=])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# Shared compile settings and helpers for the project's libraries and programs.

add_library(quarn_options INTERFACE)
target_compile_options(quarn_options INTERFACE -Wall -Wextra)
target_include_directories(quarn_options INTERFACE ${PROJECT_SOURCE_DIR})

if(QUARN_SANITIZE STREQUAL "address")
  target_compile_options(quarn_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quarn_options INTERFACE -fsanitize=address,undefined)
elseif(QUARN_SANITIZE STREQUAL "thread")
  target_compile_options(quarn_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quarn_options INTERFACE -fsanitize=thread)
elseif(NOT QUARN_SANITIZE STREQUAL "")
  message(FATAL_ERROR "QUARN_SANITIZE must be address, thread or empty")
endif()
# Line tables name file and line in every frame of a backtrace, a
# sanitizer's report and a profile, at two thirds of the compile time of full
# debug information; a build to be stepped through is a Debug one. Sanitizer
# builds exist to run tests: light optimisation too. Test programs keep
# their own -O0, which this would otherwise follow.
if(NOT QUARN_SANITIZE STREQUAL "")
  target_compile_options(quarn_options INTERFACE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:QUARN_TEST_PROGRAM>>>:-O1>)
endif()
target_compile_options(quarn_options INTERFACE $<$<OR:$<CONFIG:RelWithDebInfo>,$<BOOL:${QUARN_SANITIZE}>>:-g1>)

# Fuzzing builds instrument every library, so the fuzzer sees coverage of
# the code under test and not only of the target's own file.
if(QUARN_FUZZ)
  target_compile_options(quarn_options INTERFACE -fsanitize=fuzzer-no-link,address)
  target_link_options(quarn_options INTERFACE -fsanitize=address)
endif()

# quarn_library(name folder [DEPS ...]): a static library of a folder's sources.
# Sources are globbed so that adding a module needs no edit here.
function(quarn_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC quarn_options ${ARG_DEPS})
endfunction()

# quarn_test_compile_options(target): how test programs are compiled. They are
# built far more often than they are stepped through, and their time goes into
# parsing GoogleTest and optimising assertion code, which runs once: a
# precompiled header, no optimisation and line tables (a failing test's
# backtrace still names file and line) keep it to about a third. The code
# under test keeps its own flags.
function(quarn_test_compile_options target)
  # In a unity build each test file is an included file, where GCC warns of
  # every test fixture in an unnamed namespace.
  target_compile_options(${target} PRIVATE -O0 -g1 -Wno-subobject-linkage)
  # A unity build (the test script's) compiles a test program's files
  # several to a unit too: GoogleTest's code is then generated once per unit,
  # which more than halves the program's compile time.
  set_target_properties(${target} PROPERTIES QUARN_TEST_PROGRAM ON)
  # The header is given once every target is known (quarn_test_headers).
  set_property(GLOBAL APPEND PROPERTY QUARN_TEST_PROGRAMS ${target})
endfunction()

set(QUARN_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> <string> <vector>)

# True in ${out} when the target links Qt, directly or through the
# libraries it links.
function(quarn_links_qt target out)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending item)
    if(item MATCHES "Qt6::")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(type ${item} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${item} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      if(link AND NOT link MATCHES "-NOTFOUND$")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Every test program compiled the same way shares one precompiled header,
# built once in place of once per program (the header takes as long to build
# as a whole test file). Programs that link Qt are compiled as position
# independent code with Qt's macros, which the shared header was not: each
# builds its own.
function(quarn_test_headers)
  get_property(programs GLOBAL PROPERTY QUARN_TEST_PROGRAMS)
  if(NOT programs)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/quarn_test_headers.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The test programs' shared precompiled header is built here.\n")
  add_library(quarn_test_headers OBJECT ${source})
  target_link_libraries(quarn_test_headers PRIVATE quarn_options GTest::gmock)
  target_compile_definitions(quarn_test_headers PRIVATE QUARN_BUILD_DIR="${CMAKE_BINARY_DIR}")
  target_compile_options(quarn_test_headers PRIVATE -O0 -g1 -Wno-subobject-linkage)
  set_target_properties(quarn_test_headers PROPERTIES QUARN_TEST_PROGRAM ON)
  target_precompile_headers(quarn_test_headers PRIVATE ${QUARN_TEST_HEADERS})
  foreach(program ${programs})
    quarn_links_qt(${program} qt)
    if(qt)
      target_precompile_headers(${program} PRIVATE ${QUARN_TEST_HEADERS})
    else()
      target_precompile_headers(${program} REUSE_FROM quarn_test_headers)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL quarn_test_headers)

# quarn_test(name folder [DEPS ...] [SANITIZE] [CHECKED suite...] [THREADS]
# [JOURNEY]): one GoogleTest program per test folder. SANITIZE puts it into
# the AddressSanitizer pass of the test script (readers of untrusted files,
# and the game's journey), with only the CHECKED suites where the program's
# other suites add time and no path of their own; THREADS into the
# ThreadSanitizer pass, which runs its tests whose names hold "Concurrent";
# JOURNEY labels it a journey (a real program used as a person uses it) in
# place of a unit test.
find_package(GTest REQUIRED)
include(GoogleTest)
function(quarn_test name folder)
  cmake_parse_arguments(ARG "SANITIZE;THREADS;JOURNEY" "" "DEPS;CHECKED" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(QUARN_SANITIZE STREQUAL "thread" AND ARG_THREADS)
    # The thread pass runs only the tests named "Concurrent": the other test
    # files are left out of its build (files without tests, the fixtures
    # they share, stay in).
    foreach(source ${sources})
      file(READ ${source} text)
      if(text MATCHES "(^|\n)(TEST|TEST_F|TEST_P)\\(" AND NOT text MATCHES "Concurrent")
        list(REMOVE_ITEM sources ${source})
      endif()
    endforeach()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE quarn_test_support quarn_test_main GTest::gmock ${ARG_DEPS})
  quarn_test_compile_options(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE QUARN_BUILD_DIR="${CMAKE_BINARY_DIR}")
  set(labels unit)
  if(ARG_JOURNEY)
    set(labels journey)
  endif()
  if(ARG_SANITIZE)
    list(APPEND labels sanitize)
    set_property(GLOBAL APPEND PROPERTY QUARN_SANITIZE_TARGETS ${name})
  endif()
  if(ARG_THREADS)
    list(APPEND labels threads)
    set_property(GLOBAL APPEND PROPERTY QUARN_THREAD_TARGETS ${name})
  endif()
  # One label word per program (ctest -L matches it as a pattern), since
  # test discovery does not carry lists of labels through.
  list(JOIN labels "_" labels)
  set(properties "")
  if(ARG_JOURNEY)
    # A journey plays for minutes on software OpenGL: more than the test
    # script's default allows a unit test on a busy two-core machine. It
    # starts before the quick tests, which fill the other cores meanwhile,
    # so that no journey is left running alone at the end.
    set(properties TIMEOUT 900 COST 1000)
  endif()
  # Mesa's software rasteriser draws on the test's drawing thread. CTest
  # keeps every core busy with tests of its own, where the rasteriser's
  # threads, handing each frame's tiles between them, cost a fifth more
  # processor time for the same pictures; and the thread checker cannot
  # follow them (Mesa is not instrumented).
  list(APPEND properties ENVIRONMENT LP_NUM_THREADS=0)
  if(QUARN_SANITIZE STREQUAL "" OR ARG_JOURNEY)
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      PROPERTIES LABELS "${labels}" ${properties}
      DISCOVERY_TIMEOUT 60)
  else()
    quarn_test_suites(${name} "${labels}" "${properties}" "${ARG_CHECKED}" ${sources})
  endif()
endfunction()

# quarn_test_fixture_setup(name test fixture): the program's test (its
# GoogleTest name, Suite.Test) sets up the CTest fixture, so that the tests
# that require it run after it, and not at all when it fails. The program's
# tests are found when it is built, so the property is set by a script CTest
# reads after them; under a checker it is the process of the test's suite.
function(quarn_test_fixture_setup name test fixture)
  if(NOT QUARN_SANITIZE STREQUAL "")
    string(REGEX REPLACE "\\..*" "" suite "${test}")
    if(TEST ${name}.${suite})
      set_tests_properties(${name}.${suite} PROPERTIES FIXTURES_SETUP ${fixture})
    endif()
    return()
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_${fixture}_fixture.cmake)
  file(WRITE ${script}
    "list(FIND ${name}_TESTS \"${test}\" found)\n"
    "if(NOT found EQUAL -1)\n"
    "  set_tests_properties(\"${test}\" PROPERTIES FIXTURES_SETUP ${fixture})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# quarn_test_suites(name labels properties checked sources...): under a
# checker a test program's start costs more than most of its tests (over a
# second with a display under ASan), so each suite of tests, which share a
# fixture, runs in one process rather than each test in its own (only the
# checked suites when any are named), and a last process runs any test in
# none of the suites found. The thread pass runs only the tests named
# "Concurrent", in one process.
function(quarn_test_suites name labels properties checked)
  if(QUARN_SANITIZE STREQUAL "thread")
    quarn_test_process(${name} Concurrent "*Concurrent*" "${labels}" "${properties}")
    return()
  endif()
  set(suites "")
  foreach(source ${ARGN})
    file(STRINGS ${source} tests REGEX "^(TEST|TEST_F|TEST_P)\\([A-Za-z0-9_]+,")
    foreach(test ${tests})
      string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${test}")
      list(APPEND suites ${suite})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(found "")
  foreach(suite ${suites})
    # A parameterised suite's tests are named Prefix/Suite.Test/Parameter.
    if(NOT checked OR suite IN_LIST checked)
      quarn_test_process(${name} ${suite} "${suite}.*:*/${suite}.*" "${labels}" "${properties}")
    endif()
    string(APPEND found ":${suite}.*:*/${suite}.*")
  endforeach()
  quarn_test_process(${name} Others "*-${found}" "${labels}" "${properties}")
endfunction()

# quarn_test_process(name part filter labels properties): one CTest test
# that runs the program's tests the filter picks, in one process.
function(quarn_test_process name part filter labels properties)
  add_test(NAME ${name}.${part} COMMAND ${name} --gtest_filter=${filter} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_tests_properties(${name}.${part} PROPERTIES LABELS "${labels}" ${properties})
endfunction()

# quarn_sanitizer_targets(): the aggregate targets that the sanitizer passes
# of the test script build.
function(quarn_sanitizer_targets)
  get_property(sanitize GLOBAL PROPERTY QUARN_SANITIZE_TARGETS)
  get_property(threads GLOBAL PROPERTY QUARN_THREAD_TARGETS)
  add_custom_target(quarn_sanitize_targets DEPENDS ${sanitize})
  add_custom_target(quarn_thread_targets DEPENDS ${threads})
endfunction()

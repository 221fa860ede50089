# Lists the cases of one GoogleTest binary and writes a CTest file with one test per test suite
# ("<binary> --gtest_filter=<Suite>.*"), so that the cases of a suite share one process: window
# tests start Xvfb, OGRE and the render thread once per suite instead of once per case. A failing
# case still shows by name: GoogleTest prints "[  FAILED  ] Suite.Case" at the end of the output
# that --output-on-failure shows, and "[ RUN      ] Suite.Case" as the last line of a crash.
#
# Included by CTest before the tests (see game_test in Tests/CMakeLists.txt), which sets
#   TEST_EXECUTABLE, TEST_EXECUTOR (may be empty), TEST_WORKING_DIR, TEST_PROPERTIES (text added to
#   every set_tests_properties), CASE_SECONDS (timeout allowed per case), CASE_COST (relative cost
#   of one case, so that CTest starts the longest suites first) and CTEST_FILE, then calls
#   game_suite_tests().

function(game_suite_tests)
  if(NOT EXISTS "${TEST_EXECUTABLE}")
    message(FATAL_ERROR "Test binary ${TEST_EXECUTABLE} does not exist")
  endif()
  execute_process(
    COMMAND ${TEST_EXECUTOR} "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    TIMEOUT 120
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the cases of ${TEST_EXECUTABLE} failed (${result}):\n${output}\n${errors}")
  endif()

  # Suite lines start in column 0 ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."), case lines
  # with two spaces. Brackets and semicolons cannot occur in C++ identifiers, so names are safe.
  string(REPLACE ";" "," output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites)
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} 0)
    elseif(line MATCHES "^  [A-Za-z_]" AND NOT suite STREQUAL "")
      math(EXPR cases_${suite} "${cases_${suite}} + 1")
    endif()
  endforeach()

  set(script "")
  foreach(suite IN LISTS suites)
    set(cases ${cases_${suite}})
    if(suite MATCHES "^DISABLED_" OR cases EQUAL 0)
      continue()
    endif()
    math(EXPR timeout "120 + ${CASE_SECONDS} * ${cases}")
    math(EXPR cost "${CASE_COST} * ${cases}")
    string(APPEND script
      "add_test([==[${suite}]==] ${TEST_EXECUTOR} [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
      " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] TIMEOUT ${timeout} COST ${cost}"
      " ${TEST_PROPERTIES})\n")
  endforeach()
  file(WRITE "${CTEST_FILE}" "${script}")
endfunction()

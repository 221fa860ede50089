# Lists the cases of one GoogleTest binary and writes a CTest file with one test per test suite
# ("<binary> --gtest_filter=<Suite>.*"), so that the cases of a suite share one process: window
# tests start Xvfb, OGRE and the render thread once per suite instead of once per case. A failing
# case still shows by name: GoogleTest prints "[  FAILED  ] Suite.Case" at the end of the output
# that --output-on-failure shows, and "[ RUN      ] Suite.Case" as the last line of a crash.
#
# A long suite would be the last test still running while the other cores wait. Every suite that
# starts the game as a process of its own per case (its name holds "Process") runs as one test per
# case ("<Suite>.<Case>", "--gtest_filter=<Suite>.<Case>"); a suite that took twice SHARD_SECONDS
# or more (Support/SuiteSeconds.txt) runs in shards of about SHARD_SECONDS ("<Suite>.shard<i>",
# GoogleTest's own sharding: each shard starts the renderer once for its share of the cases).
# In a window binary (GROUP_SUITES) the other suites run in groups of about SHARD_SECONDS
# ("<Suite>+<Suite>+...", "--gtest_filter=<Suite>.*:<Suite>.*..."): a suite of a second or two
# would spend most of its time starting Xvfb and the renderer. Suites therefore leave no state
# behind for the next suite of their process (singletons, pools, the clock).
#
# CTest starts the tests in the order of their COST, the longest first. A suite's cost is its
# seconds in Support/SuiteSeconds.txt (measured, see there), else an estimate from its cases.
#
# A test's time limit (TIMEOUT) follows from its cost too (game_test_timeout): START_SECONDS for
# starting the X server and the renderer, plus BUSY_FACTOR times its seconds in the table, and
# never less than MINIMUM_SECONDS. The table's figures come from a run at load about 25 on 8
# cores; in a whole ./test.sh at load 70 to 80 (the plain tests beside both sanitizers' builds
# and tests and other work) the picture tests took up to nineteen times their figure (a
# readable-text shard of 13 s took 245 s, one of 17 s 220 s) and the long process cases two to
# three times theirs, so three minutes and 12 times the figure leave the worst of them 40 % more. A test the table does not list gets START_SECONDS twice plus
# CASE_SECONDS for each of its cases, up to four: its cases are short, or it would be measured. The limit is handed to the test in GAME_TEST_SECONDS: the
# watchdog every test binary carries (Support/Watchdog.h) reports where the test stood and ends
# it a little before CTest would.
#
# Included by CTest before the tests (see game_test in Tests/CMakeLists.txt), which sets
#   TEST_EXECUTABLE, TEST_EXECUTOR (may be empty), TEST_WORKING_DIR, TEST_PROPERTIES (text added to
#   every set_tests_properties), CASE_SECONDS (timeout allowed per case), CASE_COST (estimated
#   seconds of one case, for suites the table does not list), CTEST_FILE, SUITE_SECONDS_FILE (the
#   table: Support/SuiteSeconds.txt, or a sanitizer build's own SuiteSeconds-<sanitizer>.txt) and
#   SHARD_SECONDS (12, or 60 in a sanitizer build), GROUP_SUITES (ON for window binaries),
#   SKIPPED_CASES ("Suite.Case" names, or "Suite.*" for a whole suite, that this build does not
#   run) and MINIMUM_SECONDS (the shortest limit), then calls game_suite_tests(). START_SECONDS
#   and BUSY_FACTOR may be set too (the tool tests' stand-ins take limits of seconds).

if(NOT SUITE_SECONDS_FILE)
  set(SUITE_SECONDS_FILE "${CMAKE_CURRENT_LIST_DIR}/SuiteSeconds.txt")
endif()
if(NOT SHARD_SECONDS)
  set(SHARD_SECONDS 12)
endif()
if(NOT DEFINED MINIMUM_SECONDS)
  set(MINIMUM_SECONDS 120)
endif()
if(NOT DEFINED START_SECONDS)
  set(START_SECONDS 180)
endif()
if(NOT DEFINED BUSY_FACTOR)
  set(BUSY_FACTOR 12)
endif()
# The estimated seconds of one case of a game process suite that the table does not list.
set(PROCESS_CASE_COST 30)

# game_test_timeout(<variable> <cost> <measured> <cases>): the limit of a test of the given cost
# in seconds (measured: from the table; else estimated) that runs the given number of cases.
function(game_test_timeout variable cost measured cases)
  if(measured)
    string(REGEX REPLACE "\\..*" "" whole "${cost}")
    math(EXPR limit "${START_SECONDS} + ${BUSY_FACTOR} * (${whole} + 1)")
  else()
    if(cases GREATER 4)
      set(cases 4)
    endif()
    math(EXPR limit "2 * ${START_SECONDS} + ${CASE_SECONDS} * ${cases}")
  endif()
  if(limit LESS MINIMUM_SECONDS)
    set(limit ${MINIMUM_SECONDS})
  endif()
  set(${variable} ${limit} PARENT_SCOPE)
endfunction()
# A test is skipped only when every case it ran was skipped and none failed: GoogleTest's summary
# then ends with its list of skipped cases ("[  PASSED  ] 0 tests." and "[  SKIPPED ] ..." lines,
# at most a note of disabled cases after them). A failed case's "[  FAILED  ]" lines, or anything
# a sanitizer prints after the summary, stop the match, and the test's exit code tells.
set(skip_expression "[==[\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*[^[]*$]==]")

# The table: "<suite or Suite.Case> <seconds>" a line; "#" starts a comment. The rows of a
# suite's shards ("Suite.shard<i>", as a run's cost data names them) add up to the suite's.
function(game_suite_seconds)
  file(STRINGS "${SUITE_SECONDS_FILE}" rows REGEX "^[A-Za-z_]")
  set(sharded "")
  foreach(row IN LISTS rows)
    if(row MATCHES "^(([^ ]+)\\.shard[0-9]+) +([0-9]+)")
      set(shard_name "${CMAKE_MATCH_1}")
      set(suite_name "${CMAKE_MATCH_2}")
      set(shard_seconds "${CMAKE_MATCH_3}")
      # A shard's own row gives that shard its cost and limit: the cases do not share out evenly.
      string(MAKE_C_IDENTIFIER "${shard_name}" shard_key)
      set(seconds_${shard_key} "${shard_seconds}" PARENT_SCOPE)
      string(MAKE_C_IDENTIFIER "${suite_name}" key)
      if(NOT DEFINED shards_${key})
        set(shards_${key} 0)
        list(APPEND sharded ${key})
      endif()
      math(EXPR shards_${key} "${shards_${key}} + ${shard_seconds}")
    elseif(row MATCHES "^([^ ]+) +([0-9.]+)")
      string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" key)
      set(seconds_${key} "${CMAKE_MATCH_2}")
      set(seconds_${key} "${CMAKE_MATCH_2}" PARENT_SCOPE)
    endif()
  endforeach()
  foreach(key IN LISTS sharded)
    if(NOT DEFINED seconds_${key})
      set(seconds_${key} ${shards_${key}} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Adds the test of the suites gathered in group_suites (none when empty) and starts the next
# group. Its name joins the suites' names with "+", so "ctest -R <Suite>" still finds a suite.
# A group, as every test, is skipped only when all its cases were (skip_expression); a skipped
# case alone does not hide the other suites' results.
macro(game_suite_group)
  if(group_suites)
    list(LENGTH group_suites group_size)
    if(group_size EQUAL 1)
      set(group_name "${group_suites}")
    else()
      string(REPLACE ";" "+" group_name "${group_suites}")
    endif()
    string(REPLACE ";" ".*:" group_filter "${group_suites}")
    game_test_timeout(group_timeout ${group_seconds} ${group_measured} ${group_count})
    if(group_seconds LESS 1)
      set(group_seconds 1)
    endif()
    string(APPEND script
      "add_test([==[${group_name}]==] ${TEST_EXECUTOR} [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${group_filter}.*${skipped}]==])\n"
      "set_tests_properties([==[${group_name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
      " ENVIRONMENT [==[GAME_TEST_SECONDS=${group_timeout}]==]"
      " TIMEOUT ${group_timeout} COST ${group_seconds}"
      " SKIP_REGULAR_EXPRESSION ${skip_expression} ${TEST_PROPERTIES})\n")
    math(EXPR group_index "${group_index} + 1")
  endif()
  set(group_suites "")
  set(group_seconds 0)
  set(group_count 0)
  set(group_measured ON)
endmacro()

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

  game_suite_seconds()
  # Suite lines start in column 0 ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."), case lines
  # with two spaces ("  Case" or "  Case/0  # GetParam() = ..."). Brackets and semicolons cannot
  # occur in C++ identifiers, so names are safe.
  string(REPLACE ";" "," output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites)
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} "")
    elseif(line MATCHES "^  ([A-Za-z_][A-Za-z0-9_/]*)" AND NOT suite STREQUAL "")
      set(case "${CMAKE_MATCH_1}")
      # A case is left out by its own name, or with its whole suite ("Suite.*").
      list(FIND SKIPPED_CASES "${suite}.${case}" skipped_at)
      list(FIND SKIPPED_CASES "${suite}.*" suite_skipped_at)
      if(skipped_at EQUAL -1 AND suite_skipped_at EQUAL -1)
        list(APPEND cases_${suite} "${case}")
      endif()
    endif()
  endforeach()

  # The cases this build leaves out, as a negative filter after every test's own.
  set(skipped "")
  if(SKIPPED_CASES)
    string(REPLACE ";" ":" skipped "-${SKIPPED_CASES}")
  endif()
  set(script "")
  # The suites of a window binary that run whole in one process (neither a process suite nor
  # sharded) are grouped: a group's suites run one after another in one process, on one X server
  # with one renderer start, up to about SHARD_SECONDS together.
  set(group_suites "")
  set(group_seconds 0)
  set(group_count 0)
  set(group_measured ON)
  set(group_index 0)
  foreach(suite IN LISTS suites)
    set(cases ${cases_${suite}})
    list(LENGTH cases count)
    if(suite MATCHES "^DISABLED_" OR count EQUAL 0)
      continue()
    endif()
    # The suite's measured seconds: its own row, else the sum of its cases' rows.
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(seconds "${seconds_${key}}")
    set(measured_cases 0)
    if(seconds STREQUAL "")
      set(seconds 0)
      foreach(case IN LISTS cases)
        string(MAKE_C_IDENTIFIER "${suite}.${case}" case_key)
        if(NOT "${seconds_${case_key}}" STREQUAL "")
          math(EXPR measured_cases "${measured_cases} + 1")
          set(case_seconds "${seconds_${case_key}}")
          string(REGEX REPLACE "\\..*" "" case_seconds "${case_seconds}")
          math(EXPR seconds "${seconds} + ${case_seconds}")
        endif()
      endforeach()
      if(measured_cases EQUAL 0)
        set(seconds "")
      endif()
    endif()
    set(case_cost ${CASE_COST})
    if(suite MATCHES "Process")
      set(case_cost ${PROCESS_CASE_COST})
    endif()
    set(whole_seconds 0)
    set(measured ON)
    if(seconds STREQUAL "")
      math(EXPR seconds "${case_cost} * ${count}")
      set(measured OFF)
    else()
      string(REGEX REPLACE "\\..*" "" whole_seconds "${seconds}")
    endif()
    set(properties " SKIP_REGULAR_EXPRESSION ${skip_expression} ${TEST_PROPERTIES}")
    # The head-mounted display's process cases share the service's well-known port: one runs the
    # stand-in service on it, another checks that the game starts without any; never side by side.
    if(suite MATCHES "^HeadMountedDisplayProcess")
      string(APPEND properties " RESOURCE_LOCK head-mounted-display-service-port")
    endif()
    math(EXPR shards "${whole_seconds} / ${SHARD_SECONDS}")
    if(shards GREATER count)
      set(shards ${count})
    endif()
    if(count GREATER 1 AND suite MATCHES "Process")
      # One game process per case already: one test per case.
      foreach(case IN LISTS cases)
        string(MAKE_C_IDENTIFIER "${suite}.${case}" case_key)
        set(cost "${seconds_${case_key}}")
        set(case_measured ON)
        if(cost STREQUAL "")
          string(REGEX REPLACE "\\..*" "" cost "${seconds}")
          math(EXPR cost "${cost} / ${count} + 1")
          set(case_measured ${measured})
        endif()
        game_test_timeout(timeout ${cost} ${case_measured} 1)
        string(APPEND script
          "add_test([==[${suite}.${case}]==] ${TEST_EXECUTOR} [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.${case}]==])\n"
          "set_tests_properties([==[${suite}.${case}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
          " ENVIRONMENT [==[GAME_TEST_SECONDS=${timeout}]==]"
          " TIMEOUT ${timeout} COST ${cost}${properties})\n")
      endforeach()
    elseif(shards GREATER 1)
      # GoogleTest's own sharding: shard i of n runs every n-th case. A shard the table lists has
      # its own cost; the others share the suite's evenly.
      math(EXPR even_cost "${whole_seconds} / ${shards} + 1")
      math(EXPR last "${shards} - 1")
      foreach(shard RANGE ${last})
        set(name "${suite}.shard${shard}")
        string(MAKE_C_IDENTIFIER "${name}" shard_key)
        set(cost ${even_cost})
        if(NOT "${seconds_${shard_key}}" STREQUAL "")
          math(EXPR cost "${seconds_${shard_key}} + 1")
        endif()
        game_test_timeout(timeout ${cost} ON 1)
        string(APPEND script
          "add_test([==[${name}]==] ${TEST_EXECUTOR} [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*${skipped}]==])\n"
          "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
          " ENVIRONMENT [==[GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard};GAME_TEST_SECONDS=${timeout}]==]"
          " TIMEOUT ${timeout} COST ${cost}${properties})\n")
      endforeach()
    elseif(GROUP_SUITES)
      list(APPEND group_suites "${suite}")
      math(EXPR group_count "${group_count} + ${count}")
      string(REGEX REPLACE "\\..*" "" whole "${seconds}")
      math(EXPR group_seconds "${group_seconds} + ${whole}")
      if(NOT measured)
        set(group_measured OFF)
      endif()
      if(group_seconds GREATER_EQUAL SHARD_SECONDS)
        game_suite_group()
      endif()
    else()
      game_test_timeout(timeout ${seconds} ${measured} ${count})
      string(APPEND script
        "add_test([==[${suite}]==] ${TEST_EXECUTOR} [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*${skipped}]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
        " ENVIRONMENT [==[GAME_TEST_SECONDS=${timeout}]==]"
        " TIMEOUT ${timeout} COST ${seconds}${properties})\n")
    endif()
  endforeach()
  game_suite_group()
  file(WRITE "${CTEST_FILE}" "${script}")
endfunction()

# How the build seals the page (seal_page_test.cjs), and the page's checks
# in a browser: each case of page_test.cjs (as its --list
# gives them) is a CTest test, labelled with its browser, on a private X
# server of its own (Firefox finds WebGL only on an X display); a case that
# copies the canvas out is followed by page_frames_test.cpp on what it
# wrote. Where node cannot list the cases when this is configured, one test
# says so and fails.
# The page as it is downloaded: at most 64 KB, and 25 KB gzipped. Its size
# does not depend on the machine, only on what goes into it.
set(page_most_bytes 65536)
set(page_most_gzipped_bytes 25600)
add_test(NAME Page.IsSmallPlainAndGzipped COMMAND sh -c [=[
  bytes=$(wc -c < "$2") && gzipped=$(gzip -9c "$2" | wc -c) &&
  echo "$2: $bytes bytes (at most $0), $gzipped gzipped (at most $1)" &&
  [ "$bytes" -le "$0" ] && [ "$gzipped" -le "$1" ]]=] ${page_most_bytes} ${page_most_gzipped_bytes} ${MORVANE_WEB_PAGE})
set_tests_properties(Page.IsSmallPlainAndGzipped PROPERTIES LABELS page TIMEOUT 60)

find_program(NODE node)
if(NODE)
  add_test(NAME PageSeal.RefusesAndRemovesWhatItCannotSeal
    COMMAND ${NODE} ${CMAKE_CURRENT_SOURCE_DIR}/seal_page_test.cjs)
  set_tests_properties(PageSeal.RefusesAndRemovesWhatItCannotSeal PROPERTIES LABELS page TIMEOUT 60)
endif()

set(page_test ${CMAKE_CURRENT_SOURCE_DIR}/page_test.cjs)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page_test})
if(NODE)
  execute_process(COMMAND ${NODE} ${page_test} --list OUTPUT_VARIABLE page_cases RESULT_VARIABLE listed)
endif()
if(NOT NODE OR NOT listed EQUAL 0)
  add_test(NAME Page.CasesListed
    COMMAND sh -c "echo 'node did not list the cases of $0 when the build was configured'; exit 1" ${page_test})
  set_tests_properties(Page.CasesListed PROPERTIES LABELS chromium)
  return()
endif()

add_executable(morvane_page_frames_tests page_frames_test.cpp)
target_link_libraries(morvane_page_frames_tests PRIVATE morvane_checks GTest::gtest_main)
string(STRIP "${page_cases}" page_cases)
string(REPLACE "\n" ";" page_cases "${page_cases}")
foreach(page_case IN LISTS page_cases)
  string(REPLACE " " ";" fields "${page_case}")
  list(GET fields 0 name)
  list(GET fields 1 label)
  add_test(NAME ${name} COMMAND morvane_x_session ${NODE} ${page_test} --case ${name} --page ${MORVANE_WEB_PAGE}
    --layer-page ${MORVANE_WEB_LAYER_PAGE} --artifacts ${CMAKE_BINARY_DIR}/test-artifacts
    "--description=${MORVANE_DESCRIPTION}")
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT 300 FIXTURES_REQUIRED x_server)
  if("frames" IN_LIST fields)
    add_test(NAME ${name}.Frames COMMAND morvane_page_frames_tests)
    set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${name})
    set_tests_properties(${name}.Frames PROPERTIES LABELS ${label} TIMEOUT 120 FIXTURES_REQUIRED ${name}
      ENVIRONMENT MORVANE_PAGE_FRAMES=${CMAKE_BINARY_DIR}/test-artifacts/${name})
  endif()
  # The cases that picture the page come before the case that compares the
  # pictures, which CTest reports skipped where it has none to compare with.
  if("looks" IN_LIST fields)
    set_property(TEST ${name} APPEND PROPERTY FIXTURES_SETUP page_looks)
  elseif("compare" IN_LIST fields)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "x_server;page_looks"
      SKIP_REGULAR_EXPRESSION "no reference pictures for Debian")
  endif()
endforeach()

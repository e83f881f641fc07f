# The collection report: its data and writers as tables of cases, and the page in Debian's
# headless Chromium (skipped when no browser is installed). The page is made by corvane-tool report.
add_executable(report_test ${CMAKE_CURRENT_LIST_DIR}/report_test.cpp)
target_link_libraries(report_test PRIVATE tool_core GTest::gtest_main)
add_test(NAME report.core COMMAND report_test)
set_tests_properties(report.core PROPERTIES TIMEOUT 30)

if(NOT CMAKE_CROSSCOMPILING)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME report.page COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/report_test.py)
  set_tests_properties(report.page PROPERTIES
    ENVIRONMENT "CORVANE_TOOL=$<TARGET_FILE:corvane-tool>;IMAGEGEN=$<TARGET_FILE:imagegen>;KNOWN_CSV=${CMAKE_SOURCE_DIR}/data/known-dumps.csv"
    SKIP_REGULAR_EXPRESSION "no headless Chromium" TIMEOUT 120)
endif()

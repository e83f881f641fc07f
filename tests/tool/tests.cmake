# corvane-tool end to end, run as a user runs it. TOOL_CMD names the program to run: the native
# build here; the test script points it at corvane-tool.exe under Wine to check that both agree.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(ZLIB REQUIRED)
  add_executable(tool_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e_test.cpp)
  target_include_directories(tool_e2e PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
  target_include_directories(tool_e2e SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/tool/headers)
  target_link_libraries(tool_e2e PRIVATE imagegen_lib ZLIB::ZLIB GTest::gtest_main)
  add_test(NAME tool.e2e COMMAND tool_e2e)
  set_tests_properties(tool.e2e PROPERTIES ENVIRONMENT "TOOL_CMD=$<TARGET_FILE:corvane-tool>"
                       TIMEOUT 50)
  # Collections kept in zip archives; under Wine too, with the same TOOL_CMD.
  add_executable(tool_zip ${CMAKE_CURRENT_LIST_DIR}/zip_test.cpp)
  target_include_directories(tool_zip PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
  target_include_directories(tool_zip SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/tool/headers)
  target_link_libraries(tool_zip PRIVATE imagegen_lib zipgen_lib ZLIB::ZLIB GTest::gtest_main)
  add_test(NAME tool.zip COMMAND tool_zip)
  set_tests_properties(tool.zip PROPERTIES ENVIRONMENT "TOOL_CMD=$<TARGET_FILE:corvane-tool>"
                       TIMEOUT 50)
endif()

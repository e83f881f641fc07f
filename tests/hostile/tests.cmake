# Hostile inputs: images, names and folders that must get a clear message or outcome and lose
# nothing. The tarvex rows run the real program; the core's rows run in-process, natively and
# (those that reach the platform layer) under Wine in the Windows build.
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(hostile_tarvex ${CMAKE_CURRENT_LIST_DIR}/tarvex_test.cpp)
  target_include_directories(hostile_tarvex PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
  target_link_libraries(hostile_tarvex PRIVATE imagegen_lib GTest::gtest_main)
  add_test(NAME hostile.tarvex COMMAND hostile_tarvex)
  set_tests_properties(hostile.tarvex PROPERTIES ENVIRONMENT "TARVEX_CMD=$<TARGET_FILE:tarvex>")
endif()

# The portable core: the platform layer, image analysis and the shells' shared logic. The same
# tests run natively and, cross-built, under Wine against the real Windows calls.
# The stand-in extractor of one Decompose case.
add_executable(core_fake_extractor ${CMAKE_CURRENT_LIST_DIR}/fakeExtractor.cpp)

set(coreTests platform profileText hashes imageScan knownDumps datWriter knownWording image duplicates
  biosLog decompose settings biosList commands)
list(APPEND coreTests zipArchive)
# The parts of a dump set and their grouping.
list(APPEND coreTests parts dumpSets)
foreach(name IN LISTS coreTests)
  set(target core_${name}_test)
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${name}_test.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
  target_link_libraries(${target} PRIVATE ui_core imagegen_lib GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE CORVANE_TARVEX="$<TARGET_FILE:tarvex>"
    CORVANE_FAKE_EXTRACTOR="$<TARGET_FILE:core_fake_extractor>"
    CORVANE_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/../data")
  add_dependencies(${target} tarvex core_fake_extractor)
  # A folder per program: some cases write or place files beside their own executable, as
  # corvane does with its settings, its log and the extractor.
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/core/${name})
  add_test(NAME core.${name} COMMAND ${target})
endforeach()
target_link_libraries(core_zipArchive_test PRIVATE zipgen_lib)
# The scan, hash and known-dump cases run in seconds, under Wine too.
set_tests_properties(core.hashes core.imageScan core.knownDumps core.datWriter core.knownWording PROPERTIES
  TIMEOUT 45)
set_tests_properties(core.zipArchive PROPERTIES TIMEOUT 60)
# The CRC-32 cases compare with zlib's own.
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)
target_link_libraries(core_hashes_test PRIVATE ZLIB::ZLIB)

# The core: the duplicate finder against reading every listed file once, with its peak memory;
# identifying one image against a memchr pass over it. Nothing here is a ctest test.
if(benchmark_FOUND)
  add_executable(duplicates_bench ${CMAKE_CURRENT_LIST_DIR}/duplicates_bench.cpp)
  target_link_libraries(duplicates_bench PRIVATE analysis imagegen_lib)
  add_executable(identify_bench ${CMAKE_CURRENT_LIST_DIR}/identify_bench.cpp)
  target_link_libraries(identify_bench PRIVATE analysis imagegen_lib benchmark::benchmark)
endif()
# A list of 400,000 known dumps that share one record and one name, loaded and judged against.
add_executable(knownList_bench ${CMAKE_CURRENT_LIST_DIR}/knownList_bench.cpp)
target_link_libraries(knownList_bench PRIVATE analysis imagegen_lib)
if(benchmark_FOUND)
  # Hashing one image against one read plus its slowest hash, and against sha1sum and md5sum.
  add_executable(hashes_bench ${CMAKE_CURRENT_LIST_DIR}/hashes_bench.cpp)
  target_link_libraries(hashes_bench PRIVATE analysis imagegen_lib benchmark::benchmark)
endif()
if(benchmark_FOUND)
  # Streaming the members of a zip through the zip reader against zlib's own inflate of them.
  find_package(ZLIB REQUIRED)
  add_executable(zip_bench ${CMAKE_CURRENT_LIST_DIR}/zip_bench.cpp)
  target_link_libraries(zip_bench PRIVATE analysis imagegen_lib zipgen_lib ZLIB::ZLIB
    benchmark::benchmark)
endif()

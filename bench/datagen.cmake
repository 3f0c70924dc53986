# The data generator: registers of N rentals for the benchmark (bench/run makes them).
add_executable(prokat_datagen ${CMAKE_CURRENT_LIST_DIR}/DataGen.cpp)

# Its output read back with the program's own reader and conversions (part of the test suite;
# the benchmark itself is not).
if(PROKAT_TESTS AND TARGET prokat_core)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(test_datagen ${CMAKE_CURRENT_LIST_DIR}/DataGenTest.cpp
                              ${PROJECT_SOURCE_DIR}/tests/common/TestMain.cpp)
  target_include_directories(test_datagen PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_datagen PRIVATE prokat_core GTest::gtest)
  target_compile_definitions(test_datagen PRIVATE
    PROKAT_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    PROKAT_DATAGEN="$<TARGET_FILE:prokat_datagen>")
  add_dependencies(test_datagen prokat_datagen)
  # The test sets its regional settings itself and needs no environment of its own.
  gtest_discover_tests(test_datagen
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120
    DISCOVERY_MODE PRE_TEST)
endif()

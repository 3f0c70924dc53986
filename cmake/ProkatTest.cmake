# The test programs' shared build rules, for tests/ and bench/ alike (included by the top
# CMakeLists.txt when PROKAT_TESTS is on).
find_package(GTest REQUIRED)
include(GoogleTest)

# What every test program is built with, GoogleTest or not (the robustness helper and the
# fuzz targets too): tests/common/TestEnvironment.cpp, the headless environment, set by the
# program itself before anything else runs, and the leaks the sanitizer builds pass over.
set(PROKAT_TEST_SUPPORT ${PROJECT_SOURCE_DIR}/tests/common/TestEnvironment.cpp)

# prokat_test(NAME SOURCES... LIBRARIES...): a GoogleTest program whose tests CTest runs, each
# within two minutes, built with TestEnvironment.cpp, tests/common/TestMain.cpp (each test in a
# fresh temporary working folder, since the program opens its files by bare name) and
# tests/common/CodePageText.cpp (the tests' texts in the code page).
function(prokat_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  set(common ${PROJECT_SOURCE_DIR}/tests/common)
  add_executable(${name} ${arg_SOURCES}
    ${common}/CodePageText.cpp ${common}/CodePageText.h
    ${common}/TestMain.cpp ${common}/TestMain.h
    ${common}/SecondProcess.cpp ${common}/SecondProcess.h ${common}/StartProcess.h
    ${PROKAT_TEST_SUPPORT})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120
    DISCOVERY_MODE PRE_TEST)
endfunction()

# Every shell script of the sources (a file whose first line starts #! and names sh or bash)
# passes shellcheck without a finding. Run by CTest: cmake -DSOURCE_DIR=... -P ShellCheckTest.cmake;
# where shellcheck is not installed it says so, and CTest shows the test as skipped.
find_program(SHELLCHECK shellcheck)
if(NOT SHELLCHECK)
  message("shellcheck is not installed (scripts/setup installs it for the tests)")
  return()
endif()

file(GLOB_RECURSE candidates LIST_DIRECTORIES false
     ${SOURCE_DIR}/scripts/* ${SOURCE_DIR}/.ci/* ${SOURCE_DIR}/bench/* ${SOURCE_DIR}/tests/*
     ${SOURCE_DIR}/packaging/*)
set(scripts)
foreach(file ${candidates})
  file(STRINGS ${file} first LIMIT_COUNT 1 LIMIT_INPUT 200)
  if(first MATCHES "^#!.*[/ ](ba)?sh( |$)")
    list(APPEND scripts ${file})
  endif()
endforeach()
list(LENGTH scripts count)
if(count LESS 5)
  message(FATAL_ERROR "only ${count} shell scripts found under ${SOURCE_DIR}: ${scripts}")
endif()

execute_process(COMMAND ${SHELLCHECK} --external-sources ${scripts}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "shellcheck found the above in the ${count} shell scripts")
endif()
message("shellcheck: ${count} shell scripts, no finding")

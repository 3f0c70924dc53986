# What the install scripts share: the variables a script must be given, a fresh scratch folder,
# and fail(), which records a failed check and goes on, so that one run shows every failure;
# end_checks() then ends the script with an error when any check failed.
#
#   include(${CMAKE_CURRENT_LIST_DIR}/Checks.cmake)
#   begin_checks(BUILD_DIR WORK_DIR ...)   # WORK_DIR is emptied
set(failures "")
macro(fail text)
  list(APPEND failures "${text}")
  message(SEND_ERROR "${text}")
endmacro()

macro(begin_checks)
  foreach(var ${ARGN})
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "${var} not given")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
endmacro()

macro(end_checks)
  if(failures)
    list(LENGTH failures n)
    message(FATAL_ERROR "${n} check(s) failed")
  endif()
endmacro()

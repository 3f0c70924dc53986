# Makes the Debian package with CPack as the README does, and checks it as a distribution
# would: its name and control fields, the copyright and changelog files every package carries
# (the changelog compressed as Debian compresses it), the manual page; then, where lintian is
# installed, lintian over the package, which must find no error and no warning (its whole
# output is printed).
#
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DCPACK=<cpack> -DVERSION=<version>
#         -P DebianPackageTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Checks.cmake)
begin_checks(BUILD_DIR WORK_DIR CPACK VERSION)

execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack -G DEB failed (${rc}); it needs dpkg-dev and file, which "
                      "scripts/setup installs:\n${out}${err}")
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(deb ${WORK_DIR}/prokat_${VERSION}_${arch}.deb)
if(NOT EXISTS ${deb})
  file(GLOB made ${WORK_DIR}/*.deb)
  message(FATAL_ERROR "no ${deb}; CPack made: ${made}")
endif()

# The control fields: a maintainer with an address, and what the program loads at run time
# beside the libraries it links.
foreach(field Package Version Maintainer Depends)
  execute_process(COMMAND dpkg-deb --field ${deb} ${field} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${field} "${value}")
endforeach()
if(NOT Package STREQUAL "prokat" OR NOT Version STREQUAL "${VERSION}")
  fail("package ${Package} version ${Version}")
endif()
if(NOT Maintainer MATCHES "^[^<>]+ <[^@<> ]+@[^@<> ]+\\.[a-z]+>$")
  fail("maintainer without an address: ${Maintainer}")
endif()
foreach(dependency fonts-liberation2 qt6-translations-l10n libqt6svg6 libqt6widgets6)
  if(NOT Depends MATCHES "(^|, )${dependency}( |,|$)")
    fail("Depends lacks ${dependency}: ${Depends}")
  endif()
endforeach()

set(root ${WORK_DIR}/root)
execute_process(COMMAND dpkg-deb --extract ${deb} ${root} RESULT_VARIABLE rc)
set(doc ${root}/usr/share/doc/prokat)
foreach(path usr/bin/prokat usr/share/man/man1/prokat.1.gz usr/share/doc/prokat/copyright
             usr/share/doc/prokat/changelog.gz)
  if(NOT EXISTS ${root}/${path})
    fail("the package has no /${path}")
  endif()
endforeach()

# gzip -9n: no file name and no time stamp in the header, and the best compression.
foreach(compressed ${doc}/changelog.gz ${root}/usr/share/man/man1/prokat.1.gz)
  if(EXISTS ${compressed})
    file(READ ${compressed} header LIMIT 10 HEX)
    string(SUBSTRING "${header}" 6 2 flags)
    string(SUBSTRING "${header}" 8 8 mtime)
    string(SUBSTRING "${header}" 16 2 xfl)
    if(NOT header MATCHES "^1f8b08" OR NOT flags STREQUAL "00" OR NOT mtime STREQUAL "00000000"
       OR NOT xfl STREQUAL "02")
      fail("${compressed} is not compressed as gzip -9n does: header ${header}")
    endif()
  endif()
endforeach()

# The hardening, as the loader and the binary show it: read-only relocations, bound at start
# (BIND_NOW), a position-independent executable, the stack protector.
set(binary ${root}/usr/bin/prokat)
if(EXISTS ${binary})
  execute_process(COMMAND readelf --wide --program-headers --dynamic ${binary}
                  OUTPUT_VARIABLE elf RESULT_VARIABLE rc)
  execute_process(COMMAND nm --dynamic --undefined-only ${binary} OUTPUT_VARIABLE imports)
  if(NOT rc EQUAL 0 OR NOT elf MATCHES "GNU_RELRO" OR NOT elf MATCHES "\\(FLAGS\\)[^\n]*NOW"
     OR NOT elf MATCHES "\\(FLAGS_1\\)[^\n]*PIE" OR NOT imports MATCHES "__stack_chk_fail")
    fail("/usr/bin/prokat is not hardened:\n${elf}")
  endif()
endif()

# The copyright file in the machine-readable format, with the licence of the LICENSE file.
if(EXISTS ${doc}/copyright)
  file(STRINGS ${doc}/copyright copyright)
  list(GET copyright 0 format)
  if(NOT format STREQUAL
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
    fail("copyright: ${format}")
  endif()
  foreach(line "Files: *" "License: Expat")
    if(NOT line IN_LIST copyright)
      fail("copyright lacks \"${line}\"")
    endif()
  endforeach()
endif()

end_checks()

find_program(lintian_path lintian NO_CACHE)
if(NOT lintian_path)
  # CTest shows the test as skipped on this line (SKIP_REGULAR_EXPRESSION).
  message(STATUS "lintian is not installed: the package was not checked by it")
  return()
endif()
execute_process(COMMAND ${lintian_path} --display-info --pedantic ${deb}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "lintian ${deb}:\n${out}")
if(out MATCHES "(^|\n)[EW]: " OR NOT rc EQUAL 0)
  message(FATAL_ERROR "lintian finds errors or warnings (${rc}):\n${out}${err}")
endif()
# Of its notes on the hardening, only this one may stay: no call of the program has a buffer of
# a size known when compiling, so that no function can be fortified (its explanation names
# this case).
string(REGEX MATCHALL "hardening-[a-z-]+" hardening "${out}")
list(REMOVE_ITEM hardening hardening-no-fortify-functions)
if(hardening)
  message(FATAL_ERROR "lintian finds the hardening short: ${hardening}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "Debian package: all checks passed")

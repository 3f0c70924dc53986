# Installs the build into a fresh prefix with `cmake --install` and checks what a desktop and a
# distribution need: the program, its menu entry, icon, metainfo, manual page, copyright and
# changelog in their places and nothing else, the entry and the metainfo accepted by their
# validators, the manual page by man, the entry naming the installed program and icon, and
# the menu's start keeping the files in the user's data folder.
#
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DBINDIR=bin -DDATADIR=share
#         -DMANDIR=share/man -DDOCDIR=share/doc/prokat -P InstallTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Checks.cmake)
begin_checks(BUILD_DIR WORK_DIR BINDIR DATADIR MANDIR DOCDIR)

set(prefix ${WORK_DIR}/prefix)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}${err}")
endif()

set(id ru.prokat.Prokat)
set(program ${prefix}/${BINDIR}/prokat)
set(desktop ${prefix}/${DATADIR}/applications/${id}.desktop)
set(icon ${prefix}/${DATADIR}/icons/hicolor/scalable/apps/${id}.svg)
set(metainfo ${prefix}/${DATADIR}/metainfo/${id}.metainfo.xml)
set(manual ${prefix}/${MANDIR}/man1/prokat.1.gz)
set(copyright ${prefix}/${DOCDIR}/copyright)
set(changelog ${prefix}/${DOCDIR}/changelog.gz)

# Exactly these files.
file(GLOB_RECURSE installed LIST_DIRECTORIES false ${prefix}/*)
set(expected ${program} ${desktop} ${icon} ${metainfo} ${manual} ${copyright} ${changelog})
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  fail("installed files:\n  ${installed}\nexpected:\n  ${expected}")
endif()

# The validators, as a software centre and a menu would read the files.
foreach(check "desktop-file-validate;${desktop}" "appstreamcli;validate;--no-net;${metainfo}")
  list(GET check 0 tool)
  find_program(tool_path ${tool} NO_CACHE)
  if(NOT tool_path)
    fail("${tool} is missing (scripts/setup installs it)")
    continue()
  endif()
  list(POP_FRONT check)
  execute_process(COMMAND ${tool_path} ${check} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  # appstreamcli marks its findings "E:" and "W:"; desktop-file-validate says "error:" and
  # "warning:" after the file's name.
  set(finding "(^|\n)([EW]: |[^\n]*: (error|warning): )")
  if(NOT rc EQUAL 0 OR out MATCHES "${finding}" OR err MATCHES "${finding}")
    fail("${tool} rejects ${check}:\n${out}${err}")
  endif()
  unset(tool_path)
endforeach()

# The manual page renders without a complaint from man or groff, with the sections a reader
# looks for.
find_program(man_path man NO_CACHE)
if(NOT man_path)
  fail("man is missing (scripts/setup installs it)")
else()
  # In a plain ASCII terminal too: the page holds no character that one cannot show.
  foreach(locale C C.UTF-8)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=${locale} MANWIDTH=80
                            ${man_path} --warnings -l ${manual}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE page ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
      fail("man -l ${manual} under LC_ALL=${locale} (${rc}):\n${err}")
    endif()
  endforeach()
  foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS")
    if(NOT page MATCHES "(^|\n)${section}\n")
      fail("the manual page has no section ${section}:\n${page}")
    endif()
  endforeach()
  foreach(option --user-data --help --version)
    if(NOT page MATCHES "\n +(-[a-z], )?${option}\n")
      fail("the manual page does not describe ${option}")
    endif()
  endforeach()
endif()

# The entry starts the installed program with its one option and names the installed icon; the
# metainfo launches the entry by its file name.
file(STRINGS ${desktop} exec REGEX "^Exec=")
file(STRINGS ${desktop} icon_key REGEX "^Icon=")
if(NOT exec STREQUAL "Exec=prokat --user-data")
  fail("desktop entry: ${exec}")
endif()
if(NOT icon_key STREQUAL "Icon=${id}")
  fail("desktop entry: ${icon_key}")
endif()
file(READ ${metainfo} meta)
if(NOT meta MATCHES "<launchable type=\"desktop-id\">${id}.desktop</launchable>")
  fail("metainfo does not launch ${id}.desktop")
endif()
file(READ ${icon} svg)
if(NOT svg MATCHES "<svg[^>]*viewBox=")
  fail("${icon} is not a scalable SVG")
endif()

# Started plainly, the program works in the current folder and leaves the home alone; started
# as the entry starts it, it makes its folder in the user's data home, with the two files in it,
# empty. Either way it waits for the user (or, from the terminal, its error box about the
# missing data.txt), so it is stopped after a while.
set(home ${WORK_DIR}/home)
set(launcher ${WORK_DIR}/launcher)
set(data ${home}/.local/share/prokat)
file(MAKE_DIRECTORY ${home} ${launcher})
foreach(start "terminal" "menu;--user-data")
  list(POP_FRONT start kind)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env HOME=${home} --unset=XDG_DATA_HOME QT_QPA_PLATFORM=offscreen
            ${program} ${start}
    WORKING_DIRECTORY ${launcher} TIMEOUT 5 RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc MATCHES "^[0-9]+$")
    fail("the ${kind} start ended by itself (${rc})")
  endif()
  if(kind STREQUAL "terminal" AND EXISTS ${data})
    fail("the terminal start made ${data}")
  endif()
  if(kind STREQUAL "menu" AND NOT IS_DIRECTORY ${data})
    fail("the menu start did not make ${data}")
  endif()
  if(kind STREQUAL "menu")
    foreach(name data.txt types.txt)
      set(size -1)
      if(EXISTS ${data}/${name})
        file(SIZE ${data}/${name} size)
      endif()
      if(NOT size EQUAL 0)
        fail("the menu's first start did not make ${name} empty")
      endif()
    endforeach()
  endif()
endforeach()

end_checks()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "install into a temporary prefix: all checks passed")

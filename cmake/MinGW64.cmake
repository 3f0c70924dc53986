# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (the posix-threads variant, which
# std::thread needs), for the cross Qt (scripts/setup windows) and the program alike. The test
# programs run under Wine (scripts/test-windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-ranlib CACHE FILEPATH "")
# The target's own files come from the MinGW sysroot and the cross Qt (CMAKE_PREFIX_PATH);
# programs (the host Qt's moc, uic, rcc) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
find_program(PROKAT_WINE NAMES wine wine64)
if(PROKAT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROKAT_WINE})
endif()

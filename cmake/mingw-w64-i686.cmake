# Cross build for 32-bit Windows with Debian's mingw-w64 packages
# (g++-mingw-w64-i686, binutils-mingw-w64-i686). Tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(MINGW_TRIPLET i686-w64-mingw32)
# The POSIX thread model: its standard library has std::mutex, which
# GoogleTest needs. With -static the thread library is linked in too.
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)
set(CMAKE_AR ${MINGW_TRIPLET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained file: the compiler's own run-time libraries are linked
# in, so only system DLLs are imported.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest runs every Windows test program through Wine, in a prefix of the
# build's own (made on first use) so that nothing of the user's ~/.wine is
# touched. Mono and Gecko are not wanted: declining them keeps the first run
# free of install prompts. Without a session bus to reach, a library under
# Wine would start a bus daemon that outlives the test.
find_program(MEMORY_TYPES_WINE NAMES wine REQUIRED)
set(MEMORY_TYPES_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
    "Wine prefix in which the Windows tests run")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env "WINEPREFIX=${MEMORY_TYPES_WINEPREFIX}"
    WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=" DBUS_SESSION_BUS_ADDRESS=disabled:
    ${MEMORY_TYPES_WINE})

# Cross-building the 32-bit Windows program with MinGW-w64 on Debian.
# The posix thread model of the compiler, so std::thread and friends exist;
# the runtime libraries are linked statically, so the executables need only
# the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(KLIPPVY_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KLIPPVY_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KLIPPVY_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KLIPPVY_MINGW_TRIPLET}-windres)

# Headers and packages of the target only, programs of the build machine.
# The header-only libraries that Debian installs under /usr are used as they
# are, so /usr stays on the package search path.
set(CMAKE_FIND_ROOT_PATH /usr/${KLIPPVY_MINGW_TRIPLET} /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# -O2 as the Linux build has: at -O3 this compiler warns of string copies
# that cannot happen.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a release build")
# Unicode throughout: every Windows call is made in its wide form.
set(CMAKE_CXX_FLAGS_INIT "-DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0601 -DWINVER=0x0601")

# Tests run under Wine.
find_program(KLIPPVY_WINE wine)
if(KLIPPVY_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KLIPPVY_WINE})
endif()

# Cross build for 64-bit Windows with MinGW-w64 from Debian, posix thread model (the
# win32 model has no std::mutex or std::thread). Everything is linked statically, so the
# executables need no MinGW DLLs beside them and run as they are, on Windows or in Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUENLARK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUENLARK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUENLARK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUENLARK_MINGW_TRIPLET}-windres)

# Headers, libraries and CMake packages come only from the MinGW sysroot; the build
# machine's own (Linux) headers and libraries must never be picked up. Programs run
# on the build machine, so they are looked up there.
set(CMAKE_FIND_ROOT_PATH /usr/${QUENLARK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs (ctest, gtest discovery) run through Wine. The Wine environment
# (prefix, server) is the caller's: see script/lib/wine-env.sh.
find_program(QUENLARK_WINE_EXECUTABLE NAMES wine wine64 NO_CMAKE_FIND_ROOT_PATH)
if(QUENLARK_WINE_EXECUTABLE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUENLARK_WINE_EXECUTABLE})
endif()

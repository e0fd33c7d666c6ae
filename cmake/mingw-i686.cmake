# Cross build for the host's platform: 32-bit Windows (i686) with Debian's
# MinGW-w64 compilers. Their posix thread model has the std::mutex that
# GoogleTest needs; everything is linked statically, so no libwinpthread
# (or any other DLL beyond the system's) has to travel with a program.
# Tests run under Wine through cmake/wine-run, with a prefix of its own in the
# build tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ROKINA_MINGW i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ROKINA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ROKINA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ROKINA_MINGW}-windres)

# SSE2 arithmetic instead of x87; the host may call with a stack aligned to
# only 4 bytes, so functions that need more realign it themselves.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
# Only system DLLs at run time: the GCC runtime, libstdc++ and winpthread go inside.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${ROKINA_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)

# What both Windows cross builds share, for the MinGW-w64 triplet in
# ROKINA_MINGW: Debian's posix-thread compilers (their std::thread and
# std::mutex are what GoogleTest and the threads need), everything linked
# statically, so that no libstdc++, GCC runtime or winpthread DLL has to
# travel with a program, and the tests under Wine through cmake/wine-run with
# a prefix of the tree's own (WINE_ARCH_OPTION picks a 64-bit one).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${ROKINA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ROKINA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ROKINA_MINGW}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${ROKINA_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${ROKINA_WINE_ARCH_OPTION}
    ${CMAKE_BINARY_DIR}/wine-prefix)

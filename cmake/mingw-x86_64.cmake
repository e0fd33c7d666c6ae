# Cross build for 64-bit Windows (x86-64) with Debian's MinGW-w64 compilers
# (cmake/mingw-common.cmake): rokina.exe and the VapourSynth plugin DLL. Its
# programs run under Wine in a 64-bit prefix.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ROKINA_MINGW x86_64-w64-mingw32)
set(ROKINA_WINE_ARCH_OPTION --win64)

include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

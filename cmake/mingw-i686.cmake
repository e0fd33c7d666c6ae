# Cross build for the host's platform: 32-bit Windows (i686) with Debian's
# MinGW-w64 compilers (cmake/mingw-common.cmake).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ROKINA_MINGW i686-w64-mingw32)

# SSE2 arithmetic instead of x87; the host may call with a stack aligned to
# only 4 bytes, so functions that need more realign it themselves.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")

include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

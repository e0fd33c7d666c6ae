# Cross build for ARM64 Linux with Debian's aarch64-linux-gnu compilers.
# Tests run under qemu-user with the target's libraries from Debian's
# cross sysroot, so no binfmt_misc registration is needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(ROKINA_AARCH64 aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${ROKINA_AARCH64}-gcc)
set(CMAKE_CXX_COMPILER ${ROKINA_AARCH64}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${ROKINA_AARCH64})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${ROKINA_AARCH64})

# Provides GTest::gtest and GTest::gtest_main: the installed package in the
# native tree, or, when cross-compiling (no target build of GoogleTest is
# packaged), one built from the sources Debian ships in /usr/src/googletest.
if(TARGET GTest::gtest_main)
  return()
endif()
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  return()
endif()

set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Third-party code: not held to our warning flags.
set_property(TARGET gtest gtest_main PROPERTY COMPILE_OPTIONS -w)
if(NOT TARGET GTest::gtest_main)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
endif()

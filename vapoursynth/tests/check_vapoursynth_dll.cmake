# cmake -DOBJDUMP=... -DPLUGIN=rokina.dll -P check_vapoursynth_dll.cmake
# Checks the VapourSynth plugin DLL as Windows' loader and VapourSynth see
# it: a 64-bit DLL, relocatable, exporting VapourSynthPluginInit2 alone and
# importing nothing but Windows' own DLLs (no GCC, libstdc++ or winpthread
# DLL has to travel with it).
execute_process(COMMAND ${OBJDUMP} -p ${PLUGIN} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${PLUGIN} failed")
endif()

set(problems "")
foreach(check
    "file format pei-x86-64|a PE file for x86-64"
    "Magic[\t ]+020b[\t ]+\\(PE32\\+\\)|PE32+"
    "Characteristics 0x[0-9a-f]+[^\n]*\n([\t ]+[^\n]*\n)*[\t ]+DLL\n|a DLL"
    "Base Relocation Directory \\[\\.reloc\\]|carrying relocations")
  string(REPLACE "|" ";" parts "${check}")
  list(GET parts 0 pattern)
  list(GET parts 1 what)
  if(NOT headers MATCHES "${pattern}")
    string(APPEND problems "\n  not ${what}")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/pe_headers.cmake)
pe_exported_names("${headers}" names)
if(NOT names MATCHES "^\t\\[ +0\\] VapourSynthPluginInit2$")
  string(APPEND problems "\n  exporting other names than VapourSynthPluginInit2 alone: ${names}")
endif()
pe_check_imports("${headers}" "(KERNEL32|msvcrt|USER32|ADVAPI32)\\.dll" imports problems)

if(problems)
  message(FATAL_ERROR "${PLUGIN} is${problems}")
endif()
message(STATUS "${PLUGIN}: PE32+ x86-64 DLL, VapourSynthPluginInit2 alone, imports: ${imports}")

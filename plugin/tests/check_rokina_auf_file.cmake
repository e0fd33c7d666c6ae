# cmake -DOBJDUMP=... -DNM=... -DPLUGIN=rokina.auf [-DNAME=rokina_plus.auf] [-DSTRIPPED=ON]
#       [-DRUNTIME_INITIALISERS=ON] -P check_rokina_auf_file.cmake
# Checks the plug-in file as the Windows loader and the host will see it.
# NAME: the name in its export directory (default rokina.auf).
# STRIPPED: the file of a package, which must carry no symbol table; the
# initialisers are then checked on the unstripped file it was made from.
# RUNTIME_INITIALISERS: the C++ runtime linked in may prepare itself at load
# (its exception and error-category objects); no code of ours may.
if(NOT NAME)
  set(NAME rokina.auf)
endif()
string(REPLACE "." "\\." name_pattern "${NAME}")
# objdump shows the header's time in local time.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${OBJDUMP} -p ${PLUGIN} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${PLUGIN} failed")
endif()

set(problems "")
function(require pattern what)
  if(NOT headers MATCHES "${pattern}")
    set(problems "${problems}\n  not ${what}" PARENT_SCOPE)
  endif()
endfunction()

require("file format pei-i386" "an i386 PE file")
require("Magic[\t ]+010b[\t ]+\\(PE32\\)" "PE32")
require("Characteristics 0x[0-9a-f]+[^\n]*\n([\t ]+[^\n]*\n)*[\t ]+DLL\n" "a DLL")
require("DllCharacteristics[^\n]*\n([\t ]+[A-Z_]+\n)*[\t ]+DYNAMIC_BASE\n" "marked DYNAMIC_BASE")
require("Base Relocation Directory \\[\\.reloc\\]" "carrying relocations")
require("\nName[\t ]+[0-9a-f]+ ${name_pattern}\n" "named ${NAME} in its export directory")
require("Ordinal Base[\t ]+1\n" "numbering its exports from ordinal 1")
# The same sources give the same file: no link time in either header.
require("\nTime/Date[\t ]+Thu Jan  1 00:00:00 1970\n" "free of a time stamp in its PE header")
require("\nTime/Date stamp[\t ]+0\n" "free of a time stamp in its export directory")

# Exactly one export, GetFilterTable, at ordinal 1.
string(REGEX MATCH "Export Address Table -- Ordinal Base 1\n(\t[^\n]+\n)+" address_table "${headers}")
string(REGEX MATCHALL "\\+base\\[ *[0-9]+\\]" ordinals "${address_table}")
if(NOT ordinals MATCHES "^\\+base\\[ +1\\]$")
  string(APPEND problems "\n  exports other than ordinal 1: ${ordinals}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/pe_headers.cmake)
pe_exported_names("${headers}" names)
if(NOT names MATCHES "^\t\\[ +0\\] GetFilterTable$")
  string(APPEND problems "\n  exported names are not GetFilterTable alone: ${names}")
endif()

pe_check_imports("${headers}" "KERNEL32\\.dll|msvcrt\\.dll" imports problems)

# Loading must run no initialiser of ours: GCC names every dynamic
# initialiser of a translation unit _GLOBAL__sub_I_<file>.
execute_process(COMMAND ${NM} ${PLUGIN} OUTPUT_VARIABLE symbols ERROR_VARIABLE nm_errors RESULT_VARIABLE failed)
if(STRIPPED)
  if(symbols MATCHES "filter_table")
    string(APPEND problems "\n  not stripped: it still has its symbol table")
  endif()
else()
  if(failed)
    message(FATAL_ERROR "${NM} ${PLUGIN} failed: ${nm_errors}")
  endif()
  string(REGEX MATCHALL "_GLOBAL__sub_I_[^\n]*" initialisers "${symbols}")
  if(RUNTIME_INITIALISERS)
    # Those of libstdc++'s own sources, whose first symbols lie in std:: or __gnu_cxx::.
    list(FILTER initialisers EXCLUDE REGEX "^_GLOBAL__sub_I__Z(St|NSt|N9__gnu_cxx)")
  endif()
  if(initialisers)
    string(APPEND problems "\n  running initialisers at load: ${initialisers}")
  endif()
  if(NOT symbols MATCHES "filter_table")
    string(APPEND problems "\n  without a symbol table (stripped?), so initialisers cannot be checked")
  endif()
endif()

if(problems)
  message(FATAL_ERROR "${PLUGIN} is${problems}")
endif()
message(STATUS "${PLUGIN}: PE32 i386 DLL ${NAME}, GetFilterTable alone at ordinal 1, imports: ${imports}")

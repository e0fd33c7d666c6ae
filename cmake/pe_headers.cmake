# What the file checks read from `objdump -p` of a Windows DLL.

# The export name table's rows, e.g. "\t[   0] GetFilterTable", into VAR.
function(pe_exported_names headers var)
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(\t[^\n]+\n)+" name_table "${headers}")
  string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^\n]+" names "${name_table}")
  set(${var} "${names}" PARENT_SCOPE)
endfunction()

# The imported DLLs ("DLL Name: KERNEL32.dll", ...) into IMPORTS_VAR, and a
# problem line for each one whose name does not match ALLOWED (a regular
# expression of names) appended to PROBLEMS_VAR.
function(pe_check_imports headers allowed imports_var problems_var)
  set(problems "${${problems_var}}")
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
  foreach(import IN LISTS imports)
    if(NOT import MATCHES "^DLL Name: (${allowed})$")
      string(APPEND problems "\n  importing a DLL that not every Windows has: ${import}")
    endif()
  endforeach()
  if(NOT imports)
    string(APPEND problems "\n  without an import table")
  endif()
  set(${imports_var} "${imports}" PARENT_SCOPE)
  set(${problems_var} "${problems}" PARENT_SCOPE)
endfunction()

# cmake -DOBJDUMP=... -DPROGRAM=rokina.exe -P check_rokina_exe_file.cmake
# Checks the command-line program as the Windows loader sees it: a 32-bit
# program must be large-address-aware, so that 64-bit Windows gives it 4 GB
# of address space instead of 2 (a 64-bit one has it anyway).
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${PROGRAM} failed")
endif()
if(NOT headers MATCHES "Characteristics 0x[0-9a-f]+\n([\t ]+[^\n]*\n)*[\t ]+large address aware\n")
  message(FATAL_ERROR "${PROGRAM} is not marked large address aware")
endif()
if(NOT headers MATCHES "Characteristics 0x[0-9a-f]+\n([\t ]+[^\n]*\n)*[\t ]+executable\n")
  message(FATAL_ERROR "${PROGRAM} is not an executable")
endif()
message(STATUS "${PROGRAM}: a large-address-aware executable")

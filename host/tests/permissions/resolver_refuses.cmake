# Runs the resolver on a broken fixture: it must exit with its failure code, say why, and write nothing.
#   cmake -DRESOLVER=... -DFIXTURE=<folder> -DMESSAGE=<expected text> -DOUT=<file> -P resolver_refuses.cmake
file(REMOVE ${OUT})
execute_process(
  COMMAND ${RESOLVER} --capability ${FIXTURE}/capability.json --manifests ${FIXTURE}/manifests --out ${OUT}
  RESULT_VARIABLE code
  ERROR_VARIABLE message)
if(NOT code EQUAL 1)
  message(FATAL_ERROR "expected exit code 1, got '${code}': ${message}")
endif()
string(FIND "${message}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "expected '${MESSAGE}' in: ${message}")
endif()
if(EXISTS ${OUT})
  message(FATAL_ERROR "a table was written for a broken fixture")
endif()

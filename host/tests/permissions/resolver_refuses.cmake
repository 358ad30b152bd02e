# Runs the resolver on a broken fixture: it must exit with its failure code, say why, and write nothing.
#   cmake -DRESOLVER=... -DFIXTURE=<folder> -DMESSAGE=<expected text> -DOUT=<file> [-DNESTED=<levels>] -P resolver_refuses.cmake
# With NESTED, the fixture's one manifest is written here: its permissions nested that many arrays deep.
file(REMOVE ${OUT})
set(manifests ${FIXTURE}/manifests)
if(NESTED)
  set(manifests ${OUT}.manifests)
  string(REPEAT "[" ${NESTED} open)
  string(REPEAT "]" ${NESTED} close)
  file(WRITE ${manifests}/updater.json "{\"manifest\": \"updater\", \"permissions\": ${open}${close}}")
endif()
execute_process(
  COMMAND ${RESOLVER} --capability ${FIXTURE}/capability.json --manifests ${manifests} --out ${OUT}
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

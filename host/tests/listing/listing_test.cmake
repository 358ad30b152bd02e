# The wine listing step as ctest runs it, on two stand-in programs: one that lists a test, one whose
# listing fails (no ";" in them: the arguments pass as lists). Run with
# -DLISTING_SCRIPT=<the configured gtest-listing.cmake> -DOUT=<a scratch folder>.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(common TEST_EXECUTABLE /bin/true TEST_WORKING_DIR ${OUT} TEST_PREFIX p. TEST_LIST listed
           TEST_DISCOVERY_TIMEOUT 5)
file(WRITE ${OUT}/CTestTestfile.cmake "
include([==[${LISTING_SCRIPT}]==])
gtest_discover_tests_impl(${common} CTEST_FILE ${OUT}/lists.cmake
  TEST_EXECUTOR sh -c [==[printf 'Suite.\\n  Case\\n']==])
include(${OUT}/lists.cmake)
gtest_discover_tests_impl(${common} CTEST_FILE ${OUT}/fails.cmake
  TEST_EXECUTOR sh -c [==[echo 'the prefix is not ready' && exit 3]==])
include(${OUT}/fails.cmake)
")

execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N WORKING_DIRECTORY ${OUT} OUTPUT_VARIABLE listing ERROR_VARIABLE listing)
if(NOT listing MATCHES "p\\.Suite\\.Case" OR NOT listing MATCHES "p\\.true\\.listing" OR NOT listing MATCHES "Total Tests: 2")
  message(FATAL_ERROR "ctest does not list the listed test and the failed listing:\n${listing}")
endif()
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -R listing --output-on-failure WORKING_DIRECTORY ${OUT}
  OUTPUT_VARIABLE run ERROR_VARIABLE run RESULT_VARIABLE failed)
if(NOT failed OR NOT run MATCHES "the prefix is not ready" OR NOT run MATCHES "1 tests failed out of 1")
  message(FATAL_ERROR "the failed listing is no failing test that tells why:\n${run}")
endif()
if(EXISTS ${OUT}/fails.cmake)
  message(FATAL_ERROR "a failed listing is kept, so the next run would not list the program again")
endif()

# Cross build for 64-bit Windows with mingw-w64 (posix thread model); tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_ASM_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# The programs must start under wine without any mingw DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# The build machine's /usr/include must never be searched (its C library headers would win);
# the header-only libraries come through a folder of symlinks instead.
set(mingw_headers ${CMAKE_BINARY_DIR}/mingw-headers)
file(MAKE_DIRECTORY ${mingw_headers}/include ${mingw_headers}/lib/cmake/nlohmann_json)
foreach(library boost nlohmann)
  if(NOT EXISTS ${mingw_headers}/include/${library})
    file(CREATE_LINK /usr/include/${library} ${mingw_headers}/include/${library} SYMBOLIC)
  endif()
endforeach()
file(WRITE ${mingw_headers}/lib/cmake/nlohmann_json/nlohmann_jsonConfig.cmake [[
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
endif()
]])
set(json_version "")
foreach(part MAJOR MINOR PATCH)
  file(STRINGS /usr/include/nlohmann/detail/abi_macros.hpp line
       REGEX "#define NLOHMANN_JSON_VERSION_${part} [0-9]+")
  string(REGEX MATCH "${part} ([0-9]+)" line "${line}")
  list(APPEND json_version ${CMAKE_MATCH_1})
endforeach()
list(JOIN json_version "." json_version)
file(WRITE ${mingw_headers}/lib/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake
"set(PACKAGE_VERSION ${json_version})
" [[
set(PACKAGE_VERSION_COMPATIBLE FALSE)
if(PACKAGE_FIND_VERSION_MAJOR EQUAL 3 AND NOT PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
]])
set(Boost_NO_BOOST_CMAKE ON)
set(Boost_INCLUDE_DIR ${mingw_headers}/include CACHE PATH "Boost headers for the cross build")

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple} ${mingw_headers})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs are listed when ctest runs, not while building, so a slow wine start cannot fail the build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# lumor_resolve_acl(TARGET <library> CAPABILITY <file> MANIFESTS <folder>)
#
# Makes the static library <library> defining `lumor::fw::PermissionTable lumor::permission_table()`
# (declared in lib/permissions.hpp), resolved at build time from the capability against every
# *.json manifest of the folder. A capability or manifest that does not resolve fails the build.
function(lumor_resolve_acl)
  cmake_parse_arguments(PARSE_ARGV 0 ACL "" "TARGET;CAPABILITY;MANIFESTS" "")
  if(NOT ACL_TARGET OR NOT ACL_CAPABILITY OR NOT ACL_MANIFESTS)
    message(FATAL_ERROR "lumor_resolve_acl needs TARGET, CAPABILITY and MANIFESTS")
  endif()
  if(ACL_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "lumor_resolve_acl: unknown arguments ${ACL_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(capability ${ACL_CAPABILITY} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(manifests ${ACL_MANIFESTS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  # Re-configures when a manifest is added or removed, so the command's inputs stay complete.
  file(GLOB manifest_files CONFIGURE_DEPENDS ${manifests}/*.json)

  # A resolver built by a native sub-build (cross builds) is a file to the custom command, not a target.
  get_target_property(resolver_imported lumor_resolve_acl IMPORTED)
  if(resolver_imported)
    set(resolver_depends $<TARGET_FILE:lumor_resolve_acl>)
  else()
    set(resolver_depends lumor_resolve_acl)
  endif()

  set(source ${CMAKE_CURRENT_BINARY_DIR}/${ACL_TARGET}/permission_table.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${ACL_TARGET}
    COMMAND lumor_resolve_acl --capability ${capability} --manifests ${manifests} --out ${source}
    DEPENDS ${resolver_depends} ${capability} ${manifest_files}
    COMMENT "Resolving the permission table from ${capability}"
    VERBATIM)

  add_library(${ACL_TARGET} STATIC ${source})
  target_link_libraries(${ACL_TARGET} PUBLIC lumor_framework)
  if(TARGET lumor_resolve_acl_native)
    add_dependencies(${ACL_TARGET} lumor_resolve_acl_native)
  endif()
endfunction()

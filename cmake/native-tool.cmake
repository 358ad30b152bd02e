# lumor_native_tool(<name>): a cross build runs some of its own tools while it builds, so it builds
# the tool in the calling folder for the build machine, in a sub-build of that folder alone, and
# names it <name> as an imported program. The sub-build's target is <name>_native.
function(lumor_native_tool name)
  include(ExternalProject)
  set(native_dir ${CMAKE_CURRENT_BINARY_DIR}/native)
  ExternalProject_Add(${name}_native
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}
    BINARY_DIR ${native_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${native_dir}/${name})
  add_executable(${name} IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${native_dir}/${name})
endfunction()

# lumor_embed_web(TARGET <library> DIST <folder>
#                 [DEPENDS <target or file>...]
#                 [FUNCTION <qualified C++ name>]   default lumor::embedded_web_tree
#                 [HEADER <file name>])             default <library>.hpp
#
# Makes the static library <library> holding every file of <folder> as the embedded web tree and the
# function `std::unique_ptr<lumor::fw::Assets> FUNCTION()` declared in HEADER. The folder is scanned on
# every build; the tree is re-embedded only when a file in it was added, removed or rewritten. DEPENDS
# names what produces the folder (a target such as the web build, or a stamp file).
function(lumor_embed_web)
  cmake_parse_arguments(PARSE_ARGV 0 EMBED "" "TARGET;DIST;FUNCTION;HEADER" "DEPENDS")
  if(NOT EMBED_TARGET OR NOT EMBED_DIST)
    message(FATAL_ERROR "lumor_embed_web needs TARGET and DIST")
  endif()
  if(EMBED_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "lumor_embed_web: unknown arguments ${EMBED_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT EMBED_FUNCTION)
    set(EMBED_FUNCTION lumor::embedded_web_tree)
  endif()
  if(NOT EMBED_HEADER)
    set(EMBED_HEADER ${EMBED_TARGET}.hpp)
  endif()
  get_filename_component(dist ${EMBED_DIST} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})

  set(out ${CMAKE_CURRENT_BINARY_DIR}/${EMBED_TARGET}_tree)
  set(stamp ${out}/dist.stamp)
  set(outputs ${out}/${EMBED_TARGET}.bin ${out}/${EMBED_TARGET}.S ${out}/${EMBED_TARGET}.cpp
              ${out}/include/${EMBED_HEADER})

  set(file_depends)
  set(target_depends)
  foreach(item IN LISTS EMBED_DEPENDS)
    if(TARGET ${item})
      list(APPEND target_depends ${item})
    else()
      list(APPEND file_depends ${item})
    endif()
  endforeach()

  # Always runs, and rewrites the stamp only when the folder's listing (names, sizes, times) changed.
  add_custom_target(${EMBED_TARGET}_scan
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND lumor_embed_web scan --dist ${dist} --stamp ${stamp}
    BYPRODUCTS ${stamp}
    DEPENDS ${file_depends}
    VERBATIM)
  if(target_depends)
    add_dependencies(${EMBED_TARGET}_scan ${target_depends})
  endif()

  # A generator built by a native sub-build (cross builds) is a file to the custom command, not a target.
  get_target_property(generator_imported lumor_embed_web IMPORTED)
  if(generator_imported)
    set(generator_depends $<TARGET_FILE:lumor_embed_web>)
    add_dependencies(${EMBED_TARGET}_scan lumor_embed_web_native)
  else()
    set(generator_depends lumor_embed_web)
  endif()

  add_custom_command(OUTPUT ${outputs}
    COMMAND lumor_embed_web build --dist ${dist} --out ${out} --name ${EMBED_TARGET}
            --header ${EMBED_HEADER} --function ${EMBED_FUNCTION}
    DEPENDS ${stamp} ${generator_depends}
    COMMENT "Embedding the web tree ${dist}"
    VERBATIM)

  add_library(${EMBED_TARGET} STATIC ${out}/${EMBED_TARGET}.cpp ${out}/${EMBED_TARGET}.S)
  # The assembler file names the blob only by path, so say that its object depends on the blob's bytes.
  set_source_files_properties(${out}/${EMBED_TARGET}.S PROPERTIES OBJECT_DEPENDS ${out}/${EMBED_TARGET}.bin)
  add_dependencies(${EMBED_TARGET} ${EMBED_TARGET}_scan)
  target_include_directories(${EMBED_TARGET} PUBLIC ${out}/include)
  target_link_libraries(${EMBED_TARGET} PUBLIC lumor_assets)
endfunction()

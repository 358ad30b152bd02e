# Builds the web app into web/dist; the stamp changes whenever the dist is rebuilt.
set(LUMOR_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(LUMOR_WEB_DIST ${LUMOR_WEB_DIR}/dist)
set(LUMOR_WEB_STAMP ${CMAKE_BINARY_DIR}/web-dist.stamp)

if(LUMOR_BUILD_WEB)
  find_program(NPM npm REQUIRED)
  file(GLOB_RECURSE web_sources CONFIGURE_DEPENDS
    ${LUMOR_WEB_DIR}/src/*.ts ${LUMOR_WEB_DIR}/src/*.svelte ${LUMOR_WEB_DIR}/src/*.css
    ${LUMOR_WEB_DIR}/public/*)
  add_custom_command(
    OUTPUT ${LUMOR_WEB_STAMP}
    COMMAND ${CMAKE_COMMAND} -E chdir ${LUMOR_WEB_DIR} sh -c "[ -d node_modules ] || ${NPM} ci --no-audit --no-fund --loglevel=error"
    COMMAND ${CMAKE_COMMAND} -E chdir ${LUMOR_WEB_DIR} ${NPM} run --silent build
    COMMAND ${CMAKE_COMMAND} -E touch ${LUMOR_WEB_STAMP}
    DEPENDS ${web_sources} ${LUMOR_WEB_DIR}/index.html ${LUMOR_WEB_DIR}/vite.config.ts ${LUMOR_WEB_DIR}/package-lock.json
    COMMENT "Building the web app"
    VERBATIM)
else()
  # Embed whatever dist is there (an empty tree when none was built).
  add_custom_command(OUTPUT ${LUMOR_WEB_STAMP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMOR_WEB_DIST}
    COMMAND ${CMAKE_COMMAND} -E touch ${LUMOR_WEB_STAMP})
endif()
add_custom_target(lumor_web_build DEPENDS ${LUMOR_WEB_STAMP})

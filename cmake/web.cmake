# Builds the web app into web/dist; the stamp changes whenever the dist is rebuilt.
set(LUMOR_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(LUMOR_WEB_DIST ${LUMOR_WEB_DIR}/dist)
set(LUMOR_WEB_STAMP ${CMAKE_BINARY_DIR}/web-dist.stamp)

if(LUMOR_BUILD_WEB)
  find_program(NPM npm REQUIRED)
  file(GLOB_RECURSE web_sources CONFIGURE_DEPENDS
    ${LUMOR_WEB_DIR}/src/*.ts ${LUMOR_WEB_DIR}/src/*.svelte ${LUMOR_WEB_DIR}/src/*.css
    ${LUMOR_WEB_DIR}/public/*)
  # Rewritten only when a setting changes, so that a changed setting rebuilds the page.
  set(web_settings ${CMAKE_BINARY_DIR}/web-settings.txt)
  file(CONFIGURE OUTPUT ${web_settings}
    CONTENT "${LUMOR_API_ORIGIN}\n${LUMOR_SITE_ORIGIN}\n${LUMOR_DOWNLOAD_PAGE}\n")
  add_custom_command(
    OUTPUT ${LUMOR_WEB_STAMP}
    COMMAND ${CMAKE_COMMAND} -E chdir ${LUMOR_WEB_DIR} sh -c "[ -d node_modules ] || ${NPM} ci --no-audit --no-fund --loglevel=error"
    COMMAND ${CMAKE_COMMAND} -E chdir ${LUMOR_WEB_DIR} ${CMAKE_COMMAND} -E env
      VITE_LUMOR_API_ORIGIN=${LUMOR_API_ORIGIN} VITE_LUMOR_SITE_ORIGIN=${LUMOR_SITE_ORIGIN} VITE_LUMOR_DOWNLOAD_PAGE=${LUMOR_DOWNLOAD_PAGE}
      ${NPM} run --silent build
    COMMAND ${CMAKE_COMMAND} -E touch ${LUMOR_WEB_STAMP}
    DEPENDS ${web_sources} ${web_settings} ${LUMOR_WEB_DIR}/index.html ${LUMOR_WEB_DIR}/vite.config.ts ${LUMOR_WEB_DIR}/package-lock.json
    COMMENT "Building the web app"
    VERBATIM)
else()
  # Embed whatever dist is there (an empty tree when none was built).
  add_custom_command(OUTPUT ${LUMOR_WEB_STAMP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMOR_WEB_DIST}
    COMMAND ${CMAKE_COMMAND} -E touch ${LUMOR_WEB_STAMP})
endif()
add_custom_target(lumor_web_build DEPENDS ${LUMOR_WEB_STAMP})

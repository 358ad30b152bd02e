# The built app's files with the bench's loop page in place of the entry page, and files.json
# listing the app's files. Copies keep their times, so an unchanged tree is not embedded again.
file(GLOB_RECURSE app_files RELATIVE ${DIST} ${DIST}/*)
list(REMOVE_ITEM app_files index.html)
file(COPY ${DIST}/ DESTINATION ${TREE})
file(COPY ${PAGE}/ DESTINATION ${TREE})
set(paths "")
foreach(path IN LISTS app_files)
  string(APPEND paths "\"/${path}\",")
endforeach()
string(REGEX REPLACE ",$" "" paths "${paths}")
file(CONFIGURE OUTPUT ${TREE}/files.json CONTENT "[${paths}]\n" @ONLY)

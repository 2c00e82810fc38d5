# The page of the browser build: burrow.html with burrow.js, burrow.wasm and burrow.data (content/
# preloaded at /content). Included by app/CMakeLists.txt when building with Emscripten.
file(GLOB APP_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/*.cpp)
target_sources(burrow PRIVATE ${APP_WEB_SOURCES})
set_target_properties(burrow PROPERTIES SUFFIX ".html")
set(BURROW_WEB_DIR ${CMAKE_CURRENT_SOURCE_DIR}/web)
target_link_options(burrow PRIVATE
  -sMIN_WEBGL_VERSION=2
  -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=1
  # Emscripten's HTML minifier exits with an error after writing the page.
  -sMINIFY_HTML=0
  # Names with a $ go through a file: CMake would mangle them on the command line.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${BURROW_WEB_DIR}/library-funcs.json
  -sEXPORTED_RUNTIME_METHODS=@${BURROW_WEB_DIR}/runtime-methods.json
  -lidbfs.js
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--shell-file ${BURROW_WEB_DIR}/shell.html")
# The page is relinked when the shell or the content changes.
file(GLOB_RECURSE BURROW_CONTENT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_property(TARGET burrow APPEND PROPERTY LINK_DEPENDS
  ${BURROW_WEB_DIR}/shell.html ${BURROW_WEB_DIR}/library-funcs.json
  ${BURROW_WEB_DIR}/runtime-methods.json ${BURROW_CONTENT_FILES})

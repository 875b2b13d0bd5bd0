# The browser page, in build/web/site and nothing else there (tools/serve.sh serves that folder):
# carworks.js + carworks.wasm + carworks.data (assets and fonts), our own index.html, page modules,
# manifest, icons and service worker, and the navigation package's modules.
find_program(CW_PYFTSUBSET pyftsubset REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(CW_FONT_DIR "${CMAKE_BINARY_DIR}/fonts")
set(CW_DEJAVU "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
set(CW_DEJAVU_BOLD "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
set(CW_CJK_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")
file(GLOB_RECURSE CW_TEXT_ASSETS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*.json" "${CMAKE_SOURCE_DIR}/assets/*.txt"
  "${CMAKE_SOURCE_DIR}/src/ui/*pp" "${CMAKE_SOURCE_DIR}/src/views/*pp")

# The CJK face is cut down to the characters the shipped texts use (5 MB -> a few KB); the text
# file it writes also feeds the DejaVu subsets below.
add_custom_command(
  OUTPUT "${CW_FONT_DIR}/cjk-subset.ttf"
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/web-font-text.py" "${CMAKE_SOURCE_DIR}" "${CW_FONT_DIR}/cjk-text.txt"
  COMMAND "${CW_PYFTSUBSET}" "${CW_CJK_FONT}" --font-number=0 "--text-file=${CW_FONT_DIR}/cjk-text.txt"
          "--output-file=${CW_FONT_DIR}/cjk-subset.ttf" --no-hinting --desubroutinize
  DEPENDS ${CW_TEXT_ASSETS} "${CMAKE_SOURCE_DIR}/tools/web-font-text.py"
  COMMENT "Subsetting the CJK font to the shipped texts")
# DejaVu keeps Latin, punctuation, arrows and shapes (numbers, table texts, the missing-glyph box)
# plus whatever else the shipped texts use: the page needs a few hundred of its 6000 glyphs.
set(CW_LATIN_RANGES "U+0020-007E,U+00A0-017F,U+2000-206F,U+20AC,U+2190-21FF,U+2212,U+2460-24FF,U+25A0-25FF")
foreach(face regular bold)
  if(face STREQUAL regular)
    set(_src "${CW_DEJAVU}")
  else()
    set(_src "${CW_DEJAVU_BOLD}")
  endif()
  add_custom_command(
    OUTPUT "${CW_FONT_DIR}/dejavu-${face}.ttf"
    COMMAND "${CW_PYFTSUBSET}" "${_src}" "--unicodes=${CW_LATIN_RANGES}" "--text-file=${CW_FONT_DIR}/cjk-text.txt"
            "--output-file=${CW_FONT_DIR}/dejavu-${face}.ttf" --no-hinting --desubroutinize
    DEPENDS "${CW_FONT_DIR}/cjk-subset.ttf"
    COMMENT "Subsetting DejaVu Sans (${face}) to the page's characters")
endforeach()
add_custom_target(cw_web_fonts DEPENDS "${CW_FONT_DIR}/cjk-subset.ttf" "${CW_FONT_DIR}/dejavu-regular.ttf" "${CW_FONT_DIR}/dejavu-bold.ttf")

set(CW_SITE "${CMAKE_BINARY_DIR}/site")
add_executable(carworks src/app/WebMain.cpp)
set_target_properties(carworks PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CW_SITE}")
target_link_libraries(carworks PRIVATE cw_app)
cw_set_warnings(carworks)
add_dependencies(carworks cw_web_fonts)
target_compile_definitions(carworks PRIVATE CW_DEFAULT_ASSETS="/assets")
# Fonts keep their desktop paths inside the page's file system, so the font code is the same.
target_link_options(carworks PRIVATE
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  -sINITIAL_MEMORY=64MB
  -sEXPORTED_RUNTIME_METHODS=ccall
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/host/WebPage.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/icons"  # the desktop window's; the page has its own
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/web/scripts@/scripts"
  "SHELL:--preload-file ${CW_FONT_DIR}/dejavu-regular.ttf@${CW_DEJAVU}"
  "SHELL:--preload-file ${CW_FONT_DIR}/dejavu-bold.ttf@${CW_DEJAVU_BOLD}"
  "SHELL:--preload-file ${CW_FONT_DIR}/cjk-subset.ttf@${CW_CJK_FONT}")
file(GLOB CW_WEB_SCRIPTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/scripts/*.jsonl")
file(GLOB CW_PAGE_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/page/*.mjs" "${CMAKE_SOURCE_DIR}/web/icons/*.png")
set_property(TARGET carworks APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/src/platform/host/WebPage.js" "${CMAKE_SOURCE_DIR}/src/platform/audio/WebFeedback.js" ${CW_TEXT_ASSETS} ${CW_WEB_SCRIPTS})

# Our own page and the navigation package's browser modules (pinned by web/package-lock.json),
# then the service worker's list of them all with their content hashes.
set(CW_NAV_PKG "${CMAKE_SOURCE_DIR}/web/node_modules/@recast-navigation")
add_custom_target(cw_web_site ALL
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/index.html" "${CMAKE_SOURCE_DIR}/web/manifest.webmanifest" "${CW_SITE}/"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/web/page" "${CW_SITE}/page"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/web/icons" "${CW_SITE}/icons"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CW_SITE}/nav"
  COMMAND ${CMAKE_COMMAND} -E copy "${CW_NAV_PKG}/core/dist/index.mjs" "${CW_SITE}/nav/core.mjs"
  COMMAND ${CMAKE_COMMAND} -E copy "${CW_NAV_PKG}/wasm/dist/recast-navigation.wasm.js" "${CW_SITE}/nav/recast-navigation.wasm.js"
  COMMAND ${CMAKE_COMMAND} -E copy "${CW_NAV_PKG}/wasm/dist/recast-navigation.wasm.wasm" "${CW_SITE}/nav/recast-navigation.wasm.wasm"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/src/platform/nav/RecastJsBackend.mjs" "${CW_SITE}/nav/backend.mjs"
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/web-precache.py" "${CW_SITE}" "${CMAKE_SOURCE_DIR}/web/sw.js"
  DEPENDS carworks
  COMMENT "The page's files and their service worker in ${CW_SITE}")

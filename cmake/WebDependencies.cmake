# The web build's third-party libraries, gathered behind the same cw_deps target as the desktop's.
# Header-only libraries come from Debian's headers through a folder of links of their own (the
# whole of /usr/include would let glibc's headers shadow emscripten's); SQLite is compiled from
# the amalgamation that `tools/web-source-package.sh sqlite` makes from Debian's source package; GLFW and WebGL 2
# come from emscripten itself; navigation is the @recast-navigation package (web/package.json).
set(CW_WEB_INCLUDE "${CMAKE_BINARY_DIR}/third_party/include")
file(MAKE_DIRECTORY "${CW_WEB_INCLUDE}")
foreach(dir nlohmann spdlog fmt glm CLI stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run ./tools/setup.sh")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${CW_WEB_INCLUDE}/${dir}" SYMBOLIC)
endforeach()

set(CW_SQLITE_DIR "${CMAKE_BINARY_DIR}/third_party/sqlite" CACHE PATH "Folder holding sqlite3.c and sqlite3.h")
if(NOT EXISTS "${CW_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "${CW_SQLITE_DIR}/sqlite3.c is missing: tools/build.sh web makes it (tools/web-source-package.sh sqlite)")
endif()
add_library(cw_sqlite STATIC "${CW_SQLITE_DIR}/sqlite3.c")
target_include_directories(cw_sqlite SYSTEM PUBLIC "${CW_SQLITE_DIR}")
# One thread, no loadable extensions (there is no dlopen in the page).
target_compile_definitions(cw_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED)
target_compile_options(cw_sqlite PRIVATE -w -fwasm-exceptions)

# Dear ImGui for the debug panel: Debian's imgui source package, unpacked by tools/web-source-package.sh imgui;
# its OpenGL 3 backend draws with WebGL 2 as OpenGL ES 3. ImGui's own copies of stb stay inside
# its translation units.
set(CW_IMGUI_DIR "${CMAKE_BINARY_DIR}/third_party/imgui/tree" CACHE PATH "Folder holding Dear ImGui's sources")
if(NOT EXISTS "${CW_IMGUI_DIR}/imgui.cpp")
  message(FATAL_ERROR "${CW_IMGUI_DIR}/imgui.cpp is missing: tools/build.sh web makes it (tools/web-source-package.sh imgui)")
endif()
add_library(cw_imgui STATIC "${CW_IMGUI_DIR}/imgui.cpp" "${CW_IMGUI_DIR}/imgui_draw.cpp" "${CW_IMGUI_DIR}/imgui_tables.cpp"
  "${CW_IMGUI_DIR}/imgui_widgets.cpp" "${CW_IMGUI_DIR}/backends/imgui_impl_opengl3.cpp")
target_include_directories(cw_imgui SYSTEM PUBLIC "${CW_IMGUI_DIR}" "${CW_IMGUI_DIR}/backends")
target_compile_definitions(cw_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_compile_options(cw_imgui PRIVATE -w -fwasm-exceptions)

# stb is header-only: its implementations live in one translation unit of our own.
add_library(cw_stb STATIC "${CMAKE_SOURCE_DIR}/src/platform/compat/StbImplementation.c")
target_include_directories(cw_stb SYSTEM PUBLIC "${CW_WEB_INCLUDE}")
target_compile_options(cw_stb PRIVATE -w -fwasm-exceptions)

add_library(cw_deps INTERFACE)
# The compatibility headers (<coroutine>) go first so they stand in for what libc++ lacks.
target_include_directories(cw_deps SYSTEM INTERFACE "${CMAKE_SOURCE_DIR}/src/platform/compat/include" "${CW_WEB_INCLUDE}")
target_link_libraries(cw_deps INTERFACE cw_sqlite cw_stb)
target_compile_definitions(cw_deps INTERFACE SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY GLM_FORCE_XYZW_ONLY GLFW_INCLUDE_NONE
  CW_WEB=1)
# The table loader reports a bad row by catching its exception: C++ exceptions stay on, as
# WebAssembly exceptions (no JavaScript round trip per throw).
target_compile_options(cw_deps INTERFACE -fwasm-exceptions)
target_link_options(cw_deps INTERFACE -fwasm-exceptions -sUSE_GLFW=3 -lopenal -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1)
# The engine's page-side sound and vibration helpers: every program with the engine needs them.
target_link_options(cw_deps INTERFACE "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/audio/WebFeedback.js")

# CMake knows no whole-archive linking for emscripten; wasm-ld takes the GNU flags (the interface
# layer is linked whole so its windows register themselves).
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

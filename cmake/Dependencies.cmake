# Every third-party library the engine and game use, gathered behind one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(glm REQUIRED)
find_package(CLI11 REQUIRED)
find_package(glfw3 3.3 REQUIRED)
find_package(SQLite3 REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)

add_library(cw_deps INTERFACE)
target_include_directories(cw_deps SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(cw_deps INTERFACE
  nlohmann_json::nlohmann_json spdlog::spdlog fmt::fmt glm::glm CLI11::CLI11
  glfw PkgConfig::GLES PkgConfig::OPENAL PkgConfig::STB PkgConfig::FONTCONFIG SQLite::SQLite3
  ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB} Threads::Threads)
target_compile_definitions(cw_deps INTERFACE SPDLOG_FMT_EXTERNAL GLM_FORCE_XYZW_ONLY GLFW_INCLUDE_NONE)

# Dear ImGui for the debug panel (src/debug): Debian's library, and its GLFW and OpenGL 3 backends
# compiled from the sources the package ships among its examples.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
set(CW_IMGUI_BACKENDS "/usr/share/doc/libimgui-dev/examples/backends" CACHE PATH "Dear ImGui's backend sources")
if(NOT EXISTS "${CW_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp")
  message(FATAL_ERROR "${CW_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp is missing: run ./tools/setup.sh (libimgui-dev)")
endif()
add_library(cw_imgui STATIC "${CW_IMGUI_BACKENDS}/imgui_impl_glfw.cpp" "${CW_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp")
target_include_directories(cw_imgui SYSTEM PUBLIC /usr/include/imgui /usr/include/imgui/backends)
# The window's context is OpenGL ES 3.0.
target_compile_definitions(cw_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_link_libraries(cw_imgui PUBLIC PkgConfig::IMGUI glfw PkgConfig::GLES)
target_compile_options(cw_imgui PRIVATE -w)

if(CARWORKS_SANITIZE)
  target_compile_options(cw_deps INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(cw_deps INTERFACE -fsanitize=address,undefined)
  # The sanitizers' checks confuse GCC's flow analysis once it optimises (-O1): it then reports
  # -Wmaybe-uninitialized inside libstdc++ (std::regex's std::function). The strict tree keeps it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(cw_deps INTERFACE -Wno-maybe-uninitialized)
  endif()
endif()

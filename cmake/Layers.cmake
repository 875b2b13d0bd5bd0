# The layers of the game, lowest first. Each folder under src/ (each folder under src/views/) is
# one library, cw_<folder> (cw_views_car), that may use every layer listed before it and none
# after it. The rule is enforced by the include path, not by review: a library's include root
# holds only its own folder and those of the layers below, so "#include "ui/WindowMgr.hpp"" in
# core fails to compile with "No such file or directory".
#
# A folder under src/ that is not in this list stops the configure step: say where it belongs.
# Folders listed here that do not exist yet are skipped, so a new one is picked up on creation.
# Everything a layer holds is globbed (*.cpp, *.c, recursively), so new files need no edit here.
set(CW_LAYERS
  platform        # the engine layer: no game code
  core            # start-up, singletons, bus, save store, clock, routines, pool
  refdata         # design tables and the types they name
  services        # the publisher's advertisement and analytics contract
  economy         # build costs, facilities, resource points
  cars            # car parts and cars
  views/common    # scene presentation shared by the facility and car views
  views/facility
  views/car
  workers         # worker dispatch and agents
  rewards         # ad rewards and offline earnings
  player          # the player's operations (windows, scripts and the simulation call these)
  ui              # windows
  sound           # the game's cues: which event sounds like what
  game            # the game session: the composition root every host drives
  sim             # fast-forward play with simulated players, checks and the balance report
  debug           # the --debug panel over a session in a window: Dear ImGui, time controls
  app             # the carworks executable's commands
)

# Include roots live in the build tree: build/layers/<id>/<folder> is a link to src/<folder>.
function(_cw_layer_include_root dir out)
  string(REPLACE "/" "_" id "${dir}")
  set(root "${CMAKE_BINARY_DIR}/layers/${id}")
  get_filename_component(parent "${root}/${dir}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(REMOVE "${root}/${dir}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${dir}" "${root}/${dir}" SYMBOLIC)
  set(${out} "${root}" PARENT_SCOPE)
endfunction()

function(cw_check_layer_folders)
  file(GLOB _top CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/src/*")
  file(GLOB _views CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/src/views/*")
  foreach(dir IN LISTS _top _views)
    if(dir STREQUAL "views" OR NOT IS_DIRECTORY "${CMAKE_SOURCE_DIR}/src/${dir}")
      if(dir MATCHES "^views/")
        message(FATAL_ERROR "src/${dir}: files directly in src/views belong in one of its folders")
      endif()
      continue()
    endif()
    if(NOT dir IN_LIST CW_LAYERS)
      message(FATAL_ERROR "src/${dir} is in no layer: add it to CW_LAYERS in cmake/Layers.cmake")
    endif()
  endforeach()
endfunction()

# Creates cw_<id> for every existing layer folder but app (the executable's folder is set up by
# the top CMakeLists, which excludes main.cpp). CW_LAYER_TARGETS lists them, lowest first.
function(cw_add_layers)
  cw_check_layer_folders()
  set(_below "")
  set(_targets "")
  foreach(dir IN LISTS CW_LAYERS)
    if(NOT IS_DIRECTORY "${CMAKE_SOURCE_DIR}/src/${dir}")
      continue()
    endif()
    string(REPLACE "/" "_" id "${dir}")
    set(target "cw_${id}")
    _cw_layer_include_root("${dir}" root)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp" "${CMAKE_SOURCE_DIR}/src/${dir}/*.c")
    if(dir STREQUAL "app")
      list(FILTER srcs EXCLUDE REGEX ".*/src/app/main\\.cpp$")
    endif()
    # Files of one kind of build only (the top CMakeLists lists them).
    foreach(rx IN LISTS CW_SOURCE_EXCLUDES)
      list(FILTER srcs EXCLUDE REGEX "${rx}")
    endforeach()
    set(_link ${_below})
    if(srcs)
      add_library(${target} STATIC ${srcs})
      target_include_directories(${target} PUBLIC "${root}")
      target_link_libraries(${target} PUBLIC ${_link})
      cw_set_warnings(${target})
    else()
      # Headers only (or a folder just created): the include root and the layers below.
      add_library(${target} INTERFACE)
      target_include_directories(${target} INTERFACE "${root}")
      target_link_libraries(${target} INTERFACE ${_link})
    endif()
    if(dir STREQUAL "platform")
      target_link_libraries(${target} PUBLIC cw_deps)  # the engine layer always has sources
    endif()
    set(_below ${target})
    list(APPEND _targets ${target})
  endforeach()
  set(CW_LAYER_TARGETS ${_targets} PARENT_SCOPE)
endfunction()

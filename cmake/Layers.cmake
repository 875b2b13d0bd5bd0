# The layers of the game: a graph, not a ladder. Each folder under src/ (each folder under
# src/views/) is one library, cw_<folder> (cw_views_car), that may include its own headers, those
# of the layers it names after USES, and (because headers include headers) everything those may
# include. Nothing else: the rule is enforced by the include path, not by review. A library's
# include root holds only its own folder and, through what it links, those it may use, so
# "#include "ui/WindowMgr.hpp"" in core fails to compile with "No such file or directory".
#
# A layer may only use layers declared above it. That keeps the graph acyclic by construction: a
# use of a layer declared later (the only way to write a cycle) stops the configure step.
# A folder under src/ that is not declared here stops the configure step too: say where it belongs.
# Declared folders that do not exist yet pass their uses on, so a new one is picked up on creation.
# Everything a layer holds is globbed (*.cpp, *.c, recursively), so new files need no edit here.
set(CW_LAYERS "")
macro(cw_layer dir)
  cmake_parse_arguments(_cw "" "" "USES" ${ARGN})
  if(_cw_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "cw_layer(${dir}): unexpected ${_cw_UNPARSED_ARGUMENTS} (write USES before the layers it uses)")
  endif()
  if("${dir}" IN_LIST CW_LAYERS)
    message(FATAL_ERROR "cw_layer(${dir}) is declared twice")
  endif()
  foreach(_cw_use IN LISTS _cw_USES)
    if(NOT "${_cw_use}" IN_LIST CW_LAYERS)
      message(FATAL_ERROR "cw_layer(${dir}) uses ${_cw_use}, which is not declared above it: "
        "declare every layer after the layers it uses (a cycle cannot be ordered that way)")
    endif()
  endforeach()
  list(APPEND CW_LAYERS "${dir}")
  set("CW_LAYER_USES_${dir}" ${_cw_USES})
endmacro()

cw_layer(platform)                                      # the engine layer: no game code
cw_layer(core            USES platform)                 # start-up, singletons, bus, save store, clock, routines, pool, game ports
cw_layer(refdata         USES core)                     # design tables and the types they name
cw_layer(services        USES core)                     # the publisher's advertisement and analytics contract
cw_layer(economy         USES refdata services)         # build costs, facilities, resource points
cw_layer(cars            USES economy)                  # car parts and cars
cw_layer(views/common    USES economy)                  # scene presentation shared by the facility and car views
cw_layer(views/facility  USES views/common)             # facility and resource point views
cw_layer(views/car       USES views/common cars)        # car views, the showcase manager
cw_layer(rewards         USES economy)                  # ad reward timers, offline earnings, the stand-in advertisement
cw_layer(workers         USES views/facility views/car rewards) # worker dispatch, agents and bodies, the reward characters
cw_layer(player          USES workers)                  # the player's operations (windows, scripts and the simulation call these)
cw_layer(ui              USES player)                   # windows
cw_layer(sound           USES ui)                       # the game's cues: which event sounds like what
cw_layer(game            USES sound)                    # the game session: the composition root every host drives
cw_layer(sim             USES game)                     # fast-forward play with simulated players, checks and the balance report
cw_layer(debug           USES game)                     # the --debug panel over a session: Dear ImGui, time controls, message log
cw_layer(app             USES sim debug)                # the carworks executable's commands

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
      message(FATAL_ERROR "src/${dir} is in no layer: declare it with cw_layer() in cmake/Layers.cmake")
    endif()
  endforeach()
endfunction()

# Creates cw_<id> for every declared layer (the top CMakeLists excludes app's main.cpp, the
# executable's own file). A layer links exactly the layers it uses. CW_LAYER_TARGETS lists them
# in declaration order, which is a valid build order.
function(cw_add_layers)
  cw_check_layer_folders()
  set(_targets "")
  foreach(dir IN LISTS CW_LAYERS)
    string(REPLACE "/" "_" id "${dir}")
    set(target "cw_${id}")
    set(_link "")
    foreach(use IN LISTS CW_LAYER_USES_${dir})
      string(REPLACE "/" "_" use_id "${use}")
      list(APPEND _link "cw_${use_id}")
    endforeach()
    if(NOT IS_DIRECTORY "${CMAKE_SOURCE_DIR}/src/${dir}")
      # Not created yet: it only passes its uses on to the layers above.
      add_library(${target} INTERFACE)
      target_link_libraries(${target} INTERFACE ${_link})
      list(APPEND _targets ${target})
      continue()
    endif()
    _cw_layer_include_root("${dir}" root)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp" "${CMAKE_SOURCE_DIR}/src/${dir}/*.c")
    if(dir STREQUAL "app")
      list(FILTER srcs EXCLUDE REGEX ".*/src/app/main\\.cpp$")
    endif()
    # Files of one kind of build only (the top CMakeLists lists them).
    foreach(rx IN LISTS CW_SOURCE_EXCLUDES)
      list(FILTER srcs EXCLUDE REGEX "${rx}")
    endforeach()
    if(srcs)
      add_library(${target} STATIC ${srcs})
      target_include_directories(${target} PUBLIC "${root}")
      target_link_libraries(${target} PUBLIC ${_link})
      cw_set_warnings(${target})
    else()
      # Headers only (or a folder just created): the include root and the layers it uses.
      add_library(${target} INTERFACE)
      target_include_directories(${target} INTERFACE "${root}")
      target_link_libraries(${target} INTERFACE ${_link})
    endif()
    if(dir STREQUAL "platform")
      target_link_libraries(${target} PUBLIC cw_deps)  # the engine layer always has sources
    endif()
    list(APPEND _targets ${target})
  endforeach()
  set(CW_LAYER_TARGETS ${_targets} PARENT_SCOPE)
endfunction()

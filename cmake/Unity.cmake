# Unity builds: each target's sources are compiled in batches of CMAKE_UNITY_BUILD_BATCH_SIZE, so
# the heavy headers (the standard library, fmt, nlohmann/json, glm, GoogleTest) are parsed once per
# batch instead of once per file. It roughly halves a clean build, which is what a first start
# (tools/play.sh) and CI on a small machine wait for. Incremental builds keep one file per unit
# (the default presets leave it off).
#
# The test suites stay one file per unit: a fixture in an anonymous namespace (the usual GoogleTest
# form) cannot be batched without warnings, and a test file is what one edits and rebuilds most.
#
# A file joins its target's batches unless it is listed here. Each entry says why it must stand
# alone; file-local names that merely repeat across files are renamed instead.
option(CARWORKS_UNITY "Compile each target's sources in batches (faster clean builds)" OFF)
if(CARWORKS_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  if(NOT CMAKE_UNITY_BUILD_BATCH_SIZE)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 12)
  endif()
endif()

# Marks the sources that must be compiled alone (call after the targets exist).
function(cw_unity_exclusions)
  if(NOT CARWORKS_UNITY)
    return()
  endif()
  set(_alone
    # Replaces the global operator new/delete: with other code in view GCC reports the malloc/free
    # pairs inside it as mismatched.
    bench/support/AllocCounter.cpp
    # A coroutine frame holding a lambda: GCC 12 warns (-Wsubobject-linkage) when the lambda's
    # type has no linkage and the file is not the unit's main file.
    src/views/facility/FacilityPointlView.cpp
  )
  # A source property belongs to each folder whose targets list the file.
  get_property(_dirs DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY SUBDIRECTORIES)
  list(APPEND _dirs "${CMAKE_SOURCE_DIR}")
  # Other projects' sources are compiled as their authors do, one file at a time (ImGui's two
  # backends pick their GL loader by what was included before them).
  foreach(t cw_imgui cw_sqlite cw_stb)
    if(TARGET ${t})
      set_property(TARGET ${t} PROPERTY UNITY_BUILD OFF)
    endif()
  endforeach()
  if(CARWORKS_TESTS)
    get_property(_tests DIRECTORY "${CMAKE_SOURCE_DIR}/tests" PROPERTY BUILDSYSTEM_TARGETS)
    set_property(TARGET ${_tests} PROPERTY UNITY_BUILD OFF)
  endif()
  foreach(f IN LISTS _alone)
    set_property(SOURCE "${CMAKE_SOURCE_DIR}/${f}" DIRECTORY ${_dirs} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# Run by CPack between its staging install and the packaging: Debian keeps games in /usr/games,
# while `cmake --install` uses the prefix's bin/. The executable finds its assets from either
# (../share/carworks beside its own folder).
file(GLOB _staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/carworks" "${CPACK_TEMPORARY_DIRECTORY}/*/usr/bin/carworks")
foreach(exe IN LISTS _staged)
  get_filename_component(usr "${exe}" DIRECTORY)
  get_filename_component(usr "${usr}" DIRECTORY)
  file(MAKE_DIRECTORY "${usr}/games")
  file(RENAME "${exe}" "${usr}/games/carworks")
  file(REMOVE_RECURSE "${usr}/bin")  # empty now
endforeach()

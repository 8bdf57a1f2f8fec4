# sendwerk_export_room(<target> [FOLDER <dir>] [INTERFACE])
# A room's headers are included as "<room>/<file>.h", where <room> is the name of its
# folder (FOLDER, by default the calling CMakeLists' folder). Each library exports only
# its own room: the include path it hands on is a folder of the build tree that holds a
# single link, named after the room, to the room's sources. A file that includes a
# header of a room its target does not link therefore fails to compile, so the links in
# the CMakeLists are the real dependencies. A header-only room exports as INTERFACE.
function(sendwerk_export_room target)
  cmake_parse_arguments(ARG "INTERFACE" "FOLDER" "" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  get_filename_component(room ${ARG_FOLDER} NAME)
  set(stage ${PROJECT_BINARY_DIR}/rooms/${target})
  file(MAKE_DIRECTORY ${stage})
  file(CREATE_LINK ${ARG_FOLDER} ${stage}/${room} SYMBOLIC)
  if(ARG_INTERFACE)
    target_include_directories(${target} INTERFACE ${stage})
  else()
    target_include_directories(${target} PUBLIC ${stage})
  endif()
endfunction()

# quorbix_pack_data(<target> <file>...): a game's data files travel inside
# its executable. After every link the files are packed (LZO1X) into the
# pack at the end of the program with quorbix-pack; the runtime looks for a
# file on disk first and then in that pack, matching the last part of the
# name, so LoadSprite("images/ship.png", 1) finds the packed "ship.png".
# A changed data file links the program again. Relative names are taken
# from the folder of the CMakeLists.txt that calls this.
#
# Do not strip a packed program: the pack is not part of any ELF section, so
# strip would drop it. Strip first, then pack (quorbix-pack replace).
function(quorbix_pack_data target)
  if(NOT ARGN)
    message(FATAL_ERROR "quorbix_pack_data(${target}): name at least one file to pack")
  endif()
  set(files)
  foreach(file IN LISTS ARGN)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND files "${file}")
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${files})
  # Built in the same tree, the tool must exist before the program links.
  get_target_property(tool Quorbix::quorbix-pack ALIASED_TARGET)
  if(tool)
    add_dependencies(${target} ${tool})
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND Quorbix::quorbix-pack replace $<TARGET_FILE:${target}> ${files} > /dev/null
    COMMENT "Packing the data of ${target}")
endfunction()

# Run by `cmake --install` before it places any file: notes in FOLDER_LIST
# which of the folders the files go to, and of the folders above them, do
# not exist yet, so that the uninstall takes away the folders the install
# made and no other. Like the install manifest, the list leaves DESTDIR out.
# FOLDERS holds the destinations as the install rules give them, relative to
# the prefix or absolute.
set(created "")
foreach(folder IN LISTS FOLDERS)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  list(FIND created "${folder}" noted)
  while(NOT EXISTS "$ENV{DESTDIR}${folder}" AND noted EQUAL -1)
    list(APPEND created "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
    list(FIND created "${folder}" noted)
  endwhile()
endforeach()
file(WRITE "${FOLDER_LIST}" "")
foreach(folder IN LISTS created)
  file(APPEND "${FOLDER_LIST}" "${folder}\n")
endforeach()

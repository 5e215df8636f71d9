# cmake -DBUILD_DIR=... -P uninstall.cmake
#
# Takes away what the last `cmake --install` of the build placed: the files
# of its install manifest, then the folders it made for them, where they are
# empty. Both lists leave DESTDIR out: give the install's again.
foreach(list install_manifest.txt install_folders.txt)
  if(NOT EXISTS "${BUILD_DIR}/${list}")
    message(FATAL_ERROR "${BUILD_DIR}/${list} not found: nothing was installed from this build")
  endif()
endforeach()
file(STRINGS "${BUILD_DIR}/install_manifest.txt" files)
list(TRANSFORM files PREPEND "$ENV{DESTDIR}")
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
file(STRINGS "${BUILD_DIR}/install_folders.txt" folders)
# A folder sorts after every folder inside it.
list(SORT folders ORDER DESCENDING)
list(TRANSFORM folders PREPEND "$ENV{DESTDIR}")
foreach(folder IN LISTS folders)
  file(GLOB left LIST_DIRECTORIES true "${folder}/*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    message(STATUS "Removing ${folder}/")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()

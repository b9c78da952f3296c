# Run by CPack after it writes the Debian package. CPack's Installed-Size follows symbolic links
# (the hack-folder links count each program twice) and counts a folder as 4 KiB. This sets it as
# dpkg-gencontrol does: the size of each file in KiB rounded up, 1 for each link and folder.
find_program(DPKG_DEB dpkg-deb REQUIRED)

# The estimate for the package's files, unpacked in folder.
function(installed_kib folder result)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${folder}/*")
  set(total 0)
  foreach(entry ${entries})
    if(entry MATCHES "/DEBIAN(/|$)")
      continue()
    elseif(IS_SYMLINK "${entry}" OR IS_DIRECTORY "${entry}")
      math(EXPR total "${total} + 1")
    else()
      file(SIZE "${entry}" bytes)
      math(EXPR total "${total} + (${bytes} + 1023) / 1024")
    endif()
  endforeach()
  set(${result} ${total} PARENT_SCOPE)
endfunction()

foreach(package ${CPACK_PACKAGE_FILES})
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(folder "${package}.unpacked")
  file(REMOVE_RECURSE "${folder}")
  execute_process(COMMAND "${DPKG_DEB}" -R "${package}" "${folder}" COMMAND_ERROR_IS_FATAL ANY)
  installed_kib("${folder}" kib)
  file(READ "${folder}/DEBIAN/control" control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control
         "${control}")
  file(WRITE "${folder}/DEBIAN/control" "${control}")
  execute_process(COMMAND "${DPKG_DEB}" --root-owner-group -Zgzip -b "${folder}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${folder}")
endforeach()

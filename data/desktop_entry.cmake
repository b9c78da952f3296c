# Menu entries name the installed programs and data by absolute path, so they are written at
# install time for the prefix (and DESTDIR) used then, not the one configured.

# Configure time: installs NAME.desktop from data/NAME.desktop.in.
function(install_desktop_entry name)
  set(template ${PROJECT_SOURCE_DIR}/data/${name}.desktop.in)
  set(written ${CMAKE_CURRENT_BINARY_DIR}/${name}.desktop)
  install(CODE "
    include(\"${PROJECT_SOURCE_DIR}/data/desktop_entry.cmake\")
    write_desktop_entry(\"${template}\" \"${written}\" \"${CMAKE_INSTALL_BINDIR}\"
                        \"${CMAKE_INSTALL_DATADIR}\")
    file(INSTALL \"${written}\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")")
endfunction()

# The absolute form of an install folder; a character that a desktop entry's quoted Exec
# argument cannot hold plainly stops the install rather than being written half-escaped.
function(desktop_entry_folder folder result)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  if(folder MATCHES "[\"`$\\\\%\n]")
    message(FATAL_ERROR "Cannot name ${folder} in a desktop entry: it holds \" ` $ \\ % or a line end")
  endif()
  set(${result} "${folder}" PARENT_SCOPE)
endfunction()

# Install time: fills @bindir@ and @datadir@ of template into written.
function(write_desktop_entry template written bindir datadir)
  desktop_entry_folder("${bindir}" bindir)
  desktop_entry_folder("${datadir}" datadir)
  configure_file("${template}" "${written}" @ONLY)
endfunction()

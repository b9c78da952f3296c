# Files that name the installed programs and data by absolute path (menu entries, man pages,
# screen-saver settings) are written at install time for the prefix (and DESTDIR) used then,
# not the one configured, so `cmake --install --prefix` and the package both get their own.

find_program(GZIP_PROGRAM gzip REQUIRED)

# Configure time: installs data/TEMPLATE.in, filled, as NAME into DESTINATION (below the
# prefix). With GZIP it is installed as NAME.gz, compressed without a timestamp, as Debian
# keeps man pages.
function(install_for_prefix template name destination)
  cmake_parse_arguments(PARSE_ARGV 3 arg "GZIP" "" "")
  # Written in a folder of its own for each prefix, so that installs side by side (the tests
  # install into temporary prefixes while a package is made) never meet.
  set(written "\${install_folder}/${name}")
  set(compress "")
  if(arg_GZIP)
    set(compress "execute_process(COMMAND \"${GZIP_PROGRAM}\" -n -9 -f \"${written}\"
                                  COMMAND_ERROR_IS_FATAL ANY)")
    set(written ${written}.gz)
  endif()
  install(CODE "
    include(\"${PROJECT_SOURCE_DIR}/data/installed_files.cmake\")
    string(MD5 install_folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(install_folder \"${CMAKE_CURRENT_BINARY_DIR}/for-prefix/\${install_folder}\")
    write_for_prefix(\"${PROJECT_SOURCE_DIR}/data/${template}.in\" \"\${install_folder}/${name}\"
                     \"${CMAKE_INSTALL_BINDIR}\" \"${CMAKE_INSTALL_DATADIR}\" \"${PROJECT_VERSION}\")
    ${compress}
    file(INSTALL \"${written}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\")
    file(REMOVE \"${written}\")")
endfunction()

# Configure time: data/man/PAGE.in filled for the configured prefix as man/PAGE in the build
# folder, the page a user reads from the tree with `man -l build/man/PAGE`.
function(render_man_page page)
  write_for_prefix("${PROJECT_SOURCE_DIR}/data/man/${page}.in" "${PROJECT_BINARY_DIR}/man/${page}"
                   "${CMAKE_INSTALL_BINDIR}" "${CMAKE_INSTALL_DATADIR}" "${PROJECT_VERSION}")
endfunction()

# Installs data/NAME.desktop.in as the menu entry NAME.desktop.
function(install_desktop_entry name)
  install_for_prefix(${name}.desktop ${name}.desktop ${CMAKE_INSTALL_DATADIR}/applications)
endfunction()

# The absolute form of an install folder; a character that a desktop entry's quoted Exec
# argument, a man page or an XML attribute cannot hold plainly stops the install rather than
# being written half-escaped.
function(installed_folder folder result)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  if(folder MATCHES "[\"'`$\\\\%&<>\n]")
    message(FATAL_ERROR "Cannot name ${folder} in an installed file: it holds \" ' ` $ \\ % & < > or a line end")
  endif()
  set(${result} "${folder}" PARENT_SCOPE)
endfunction()

# Install time: fills @bindir@, @datadir@ and @version@ of template into written, and
# @shell_datadir@ with datadir as one word of a shell command (for xscreensaver's command lines).
function(write_for_prefix template written bindir datadir version)
  installed_folder("${bindir}" bindir)
  installed_folder("${datadir}" datadir)
  set(shell_datadir "${datadir}")
  if(NOT datadir MATCHES "^[A-Za-z0-9_./+-]+$")
    set(shell_datadir "'${datadir}'")
  endif()
  configure_file("${template}" "${written}" @ONLY)
endfunction()

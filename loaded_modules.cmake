# The parts of a run that need a third-party library (each host, and capture with its PNG) are
# shared modules the programs load when a run needs them (launcher/modules.cpp), so that a
# headless run loads no SDL, ncurses, Wayland or libpng. They are installed in a folder
# of their own and found from the program's own folder, so the prefix can move; the build tree
# keeps the same layout below its program folders, so a program runs from the build tree too.
# A folder below the package's own: a module is no library for other programs, and CPack has the
# package run ldconfig for a shared object directly below a folder of /usr/lib.
set(MODULES_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/tavik-vortelan/modules)
file(RELATIVE_PATH MODULES_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${MODULES_INSTALL_DIR})
# The programs are built one folder below the build folder (tavik/, vortelan/).
cmake_path(ABSOLUTE_PATH MODULES_FROM_BIN BASE_DIRECTORY ${PROJECT_BINARY_DIR}/tavik NORMALIZE
           OUTPUT_VARIABLE MODULES_BUILD_DIR)
cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${MODULES_BUILD_DIR} NORMALIZE modules_in_build)
if(NOT modules_in_build)
  message(FATAL_ERROR "The modules' folder ${MODULES_FROM_BIN}, from the programs' folder, "
                      "leaves the build folder: choose a libdir and a bindir of one prefix")
endif()

# loaded_module(TARGET FILE SOURCE... LINK LIBRARY...): the module FILE.so built from the
# sources and the static libraries. The platform it uses is the program's own (the programs
# export it, and platform_use links no platform into a module), so that one machine runs, and
# the module's own names bind inside it: the launcher's stand-ins of the same names stay the
# launcher's.
function(loaded_module target file)
  cmake_parse_arguments(PARSE_ARGV 2 module "" "" "LINK")
  add_library(${target} MODULE ${module_UNPARSED_ARGUMENTS})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${file}
    LIBRARY_OUTPUT_DIRECTORY ${MODULES_BUILD_DIR} LOADS_PLATFORM_FROM_PROGRAM ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${module_LINK})
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  install(TARGETS ${target} LIBRARY DESTINATION ${MODULES_INSTALL_DIR})
endfunction()

# program_loading_modules(TARGET): a program that loads the modules. The platform they use is
# the program's, all of it in the program and exported; building the program builds them.
function(program_loading_modules target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:platform>)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  add_dependencies(${target} host_window_module host_terminal_module host_layer_shell_module
                   capture_module)
endfunction()

# The Windows programs' resources (packaging/windows/program.rc.in): the package's icon, drawn
# here from its SVG with Debian's rsvg-convert and icotool, the version information and the
# manifest. scripts/windows.sh takes the same icon for the setup program and its shortcut.
enable_language(RC)
find_program(ORGVIZOR_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ORGVIZOR_ICOTOOL icotool REQUIRED)

set(ORGVIZOR_WINDOWS_ICON ${CMAKE_BINARY_DIR}/orgvizor.ico)
set(icon_svg ${PROJECT_SOURCE_DIR}/packaging/${ORGVIZOR_APP_ID}.svg)
# The sizes Explorer, the taskbar and the Start menu use; the largest stays a PNG inside the
# icon, as Windows Vista and later read it.
set(icon_sizes 16 24 32 48 64 256)
set(icon_commands)
set(icon_pngs)
foreach(size IN LISTS icon_sizes)
  set(png ${CMAKE_BINARY_DIR}/orgvizor-icon-${size}.png)
  list(APPEND icon_commands
    COMMAND ${ORGVIZOR_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg})
  list(APPEND icon_pngs ${png})
endforeach()
list(POP_BACK icon_pngs largest_png)
add_custom_command(OUTPUT ${ORGVIZOR_WINDOWS_ICON}
  ${icon_commands}
  COMMAND ${ORGVIZOR_ICOTOOL} -c -o ${ORGVIZOR_WINDOWS_ICON} ${icon_pngs} -r ${largest_png}
  DEPENDS ${icon_svg}
  VERBATIM)
add_custom_target(orgvizor_windows_icon DEPENDS ${ORGVIZOR_WINDOWS_ICON})

# The icon alone, for a test program that shows the window (IDI_ICON1, as the programs').
set(ORGVIZOR_ICON_RC ${CMAKE_BINARY_DIR}/program_icon.rc)
file(CONFIGURE OUTPUT ${ORGVIZOR_ICON_RC} CONTENT "IDI_ICON1 ICON \"${ORGVIZOR_WINDOWS_ICON}\"\n")
function(orgvizor_windows_icon target)
  set_source_files_properties(${ORGVIZOR_ICON_RC} PROPERTIES
    OBJECT_DEPENDS ${ORGVIZOR_WINDOWS_ICON})
  target_sources(${target} PRIVATE ${ORGVIZOR_ICON_RC})
  add_dependencies(${target} orgvizor_windows_icon)
endfunction()

# Gives TARGET (a program) its resources, with DESCRIPTION as its description in Explorer.
function(orgvizor_windows_resources target description)
  set(ORGVIZOR_RESOURCE_PROGRAM ${target})
  set(ORGVIZOR_RESOURCE_DESCRIPTION "${description}")
  set(ORGVIZOR_RESOURCE_ICON ${ORGVIZOR_WINDOWS_ICON})
  set(ORGVIZOR_RESOURCE_COMPANY "Разработчики Orgvizor")
  set(ORGVIZOR_RESOURCE_COPYRIGHT "© 2026 Разработчики Orgvizor")
  # Windows' version takes four numbers.
  set(numbers ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH}
      ${PROJECT_VERSION_TWEAK})
  set(quad)
  foreach(number IN LISTS numbers)
    if(number STREQUAL "")
      set(number 0)
    endif()
    list(APPEND quad ${number})
  endforeach()
  list(JOIN quad "," ORGVIZOR_RESOURCE_VERSION_COMMAS)
  list(JOIN quad "." ORGVIZOR_RESOURCE_VERSION4)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(ORGVIZOR_RESOURCE_MANIFEST ${folder}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/orgvizor.manifest
                 ${ORGVIZOR_RESOURCE_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${folder}/${target}.rc
                 @ONLY)
  set_source_files_properties(${folder}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${ORGVIZOR_WINDOWS_ICON};${ORGVIZOR_RESOURCE_MANIFEST}")
  target_sources(${target} PRIVATE ${folder}/${target}.rc)
  add_dependencies(${target} orgvizor_windows_icon)
endfunction()

# The application icon in the hicolor theme: the drawing itself as the
# scalable icon and PNGs rendered from it for the fixed sizes.

set(app_icon ${CMAKE_SOURCE_DIR}/app/assets/app-icon.svg)
set(icon_sizes 16 24 32 48 64 128 256)

find_program(VELQUIN_RSVG_CONVERT rsvg-convert REQUIRED)
set(rendered)
foreach(size IN LISTS icon_sizes)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/${VELQUIN_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}
        COMMAND ${VELQUIN_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${app_icon}
        DEPENDS ${app_icon}
        VERBATIM)
    list(APPEND rendered ${png})
    install(FILES ${png} DESTINATION ${data}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(velquin_app_icons ALL DEPENDS ${rendered})

install(FILES ${app_icon} DESTINATION ${data}/icons/hicolor/scalable/apps
    RENAME ${VELQUIN_APP_ID}.svg)

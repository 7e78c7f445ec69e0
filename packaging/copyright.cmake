# The copyright notice of the package: ours, then the licences of the
# artwork and fonts compiled into the program, read from the files kept
# beside them.

set(assets ${CMAKE_SOURCE_DIR}/app/assets)
set(licences ${assets}/icons/LICENSE ${assets}/flags/LICENSE ${assets}/fonts/Sora-OFL.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${licences})
file(READ ${assets}/icons/LICENSE VELQUIN_ICONS_LICENSE)
file(READ ${assets}/flags/LICENSE VELQUIN_FLAGS_LICENSE)
file(READ ${assets}/fonts/Sora-OFL.txt VELQUIN_FONTS_LICENSE)
configure_file(copyright.in copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${data}/doc/velquin)

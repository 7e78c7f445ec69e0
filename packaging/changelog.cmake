# The package's changelog, kept by hand in Debian's format with the newest
# release on top, installed compressed as Debian wants it.

configure_file(changelog.in changelog @ONLY)
set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
find_program(VELQUIN_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${changelog_gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/changelog
        ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
    COMMAND ${VELQUIN_GZIP} -9nf ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
    VERBATIM)
add_custom_target(velquin_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${changelog_gz} DESTINATION ${data}/doc/velquin)

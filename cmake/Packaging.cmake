# Where the program's files go when installed, and the Debian package that
# carries them (cpack -G DEB in the build folder).
include(GNUInstallDirs)

# The AppStream component ID names the desktop entry too. Both are meant to
# stay once users have the program on their menus; set the shop's own domain
# here before the first release.
set(ORBPRO_APP_ID "example.orbpro.ORBProShop" CACHE STRING "Reverse-domain ID of the desktop entry")
set(ORBPRO_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX licence of the program")
set(ORBPRO_MAINTAINER "ORB Pro Shop maintainers <orbpro@orbpro.example>" CACHE STRING
    "Maintainer field of the Debian package")
# The running program names its desktop entry, so a desktop shows its icon.
target_compile_definitions(orbpro PRIVATE ORBPRO_APP_ID="${ORBPRO_APP_ID}")
string(TIMESTAMP ORBPRO_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP ORBPRO_COPYRIGHT_YEAR "%Y" UTC)
string(TIMESTAMP ORBPRO_CHANGELOG_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)

set(ORB_STAGE ${CMAKE_BINARY_DIR}/package)
configure_file(${CMAKE_SOURCE_DIR}/resources/orbpro.desktop.in
               ${ORB_STAGE}/${ORBPRO_APP_ID}.desktop COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/orbpro.metainfo.xml.in
               ${ORB_STAGE}/${ORBPRO_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/copyright.in ${ORB_STAGE}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/changelog.in ${ORB_STAGE}/changelog @ONLY)
# The man page's OPTIONS come from the program's own list of options.
add_executable(makeman resources/makeman.cpp)
target_link_libraries(makeman PRIVATE orb_app)
add_custom_command(OUTPUT ${ORB_STAGE}/orbpro.1
    COMMAND makeman ${CMAKE_SOURCE_DIR}/resources/orbpro.1.in ${ORB_STAGE}/orbpro.1
    DEPENDS makeman ${CMAKE_SOURCE_DIR}/resources/orbpro.1.in
    COMMENT "Writing the man page")

# The icon is drawn once as SVG; the menus' fixed sizes are rendered from it.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)
set(ORB_ICON_SVG ${CMAKE_SOURCE_DIR}/resources/icons/orbpro.svg)
set(ORB_ICON_SIZES 48 64 128 256)
set(ORB_STAGED_FILES "")
foreach(size IN LISTS ORB_ICON_SIZES)
    set(png ${ORB_STAGE}/icons/${size}x${size}/orbpro.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ORB_STAGE}/icons/${size}x${size}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${ORB_ICON_SVG}
        DEPENDS ${ORB_ICON_SVG}
        COMMENT "Rendering the ${size}x${size} icon")
    list(APPEND ORB_STAGED_FILES ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# Debian keeps documentation compressed, without a time stamp inside.
foreach(doc changelog orbpro.1)
    add_custom_command(OUTPUT ${ORB_STAGE}/${doc}.gz
        COMMAND ${GZIP} -9nfk ${ORB_STAGE}/${doc}
        DEPENDS ${ORB_STAGE}/${doc}
        COMMENT "Compressing ${doc}")
    list(APPEND ORB_STAGED_FILES ${ORB_STAGE}/${doc}.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${ORB_STAGED_FILES})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS orbpro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Found there by the program when the shop folder holds no copy of its own.
install(FILES ${CMAKE_BINARY_DIR}/BPHELP.MDB DESTINATION ${CMAKE_INSTALL_DATADIR}/orbpro)
install(FILES ${ORB_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${ORB_STAGE}/${ORBPRO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORB_STAGE}/${ORBPRO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ORB_STAGE}/copyright ${ORB_STAGE}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orbpro)
install(FILES ${ORB_STAGE}/orbpro.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME orbpro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ORBPRO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "database of a bowling-ball pro shop")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"ORB Pro Shop keeps the bowlers of a pro shop with their drilling cards (hand
measurements and hole layout) and the balls drilled for them. Measurements are
typed as inch fractions or in thousandths and converted either way. It prints
drilling cards, ball and bowler reports, listings, mailing labels and blank
forms, and keeps backups and a rotating archive of the shop's database.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libmdb3 (reading a Jet-format BPDATA.MDB) is linked, so the shlibs list names it.
# Loaded at run time, so the linker's list does not show them: the database
# driver, and the faces the windows and printed layouts are measured with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, fonts-dejavu-core, fonts-liberation")
# A shop kept on a database server needs the PostgreSQL driver; a shop on a file does not.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)

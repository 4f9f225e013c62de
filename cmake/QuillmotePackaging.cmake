# The Debian package (scripts/package.sh): quillmote_<version>_<arch>.deb with
# library dependencies from dpkg-shlibdeps, plus the packages that hold the Qt
# plugins the program loads at run time, which no linker sees.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmote)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillmote developers")
set(CPACK_PACKAGE_CONTACT "Quillmote developers <dev@quillmote.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sticky notes that float on the desktop")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quillmote keeps small notes on the desktop. Each note is a frameless window
with a coloured top bar and a rich-text area; notes take colours, fonts and
translucency, fold to their top bar and settle onto a grid and against their
neighbours. All notes are kept in one JSON file, in a synced cloud folder
when there is one.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${QUILLMOTE_WEBSITE_HOST}/quillmote")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Plugins loaded at run time: SVG icons (icon engine and image reader), the
# picture formats of notes (TIFF and WebP readers) and the TLS backend of the
# update check. The package that owns each plugin file is asked from dpkg, so
# the names follow the distribution's release.
set(quillmote_runtime_plugins
    iconengines/libqsvgicon.so imageformats/libqsvg.so imageformats/libqtiff.so
    imageformats/libqwebp.so tls/libqopensslbackend.so)
set(quillmote_plugin_dir ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
find_program(DPKG_QUERY dpkg-query)
set(quillmote_plugin_packages "")
foreach(plugin ${quillmote_runtime_plugins})
    set(owner "")
    if(DPKG_QUERY)
        execute_process(COMMAND ${DPKG_QUERY} -S ${quillmote_plugin_dir}/${plugin}
            OUTPUT_VARIABLE owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REGEX REPLACE "[:,].*" "" owner "${owner}")
    endif()
    if(owner)
        list(APPEND quillmote_plugin_packages ${owner})
    else()
        message(STATUS "Package: no installed package holds the Qt plugin ${plugin}")
    endif()
endforeach()
list(REMOVE_DUPLICATES quillmote_plugin_packages)
list(JOIN quillmote_plugin_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Qt's own texts (file, font and colour dialogs) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)

include(CPack)

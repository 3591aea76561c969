# Installing and packaging (docs/ARCHITECTURE-packaging.md).
#
# cmake --install build --prefix P puts the program and the engine loader
# side by side in P/lib/lumora-ai (the program loads the loader from its own
# folder, the folder of the real executable), a relative link P/bin/lumora-ai,
# the desktop entry, the icons in the hicolor sizes, the AppStream metainfo,
# the man page and the Debian documentation files below P/share.
# `make package` (target `package`) makes the Debian package with CPack.
#
# Components: "program" is the program as built for its real address;
# "files" is everything else. "program-test" (never installed by default) is
# the same program built for the end-to-end tests' loopback address, so a
# test can make a package that runs against a local server.

set(LUMORA_PACKAGE_LIBDIR "lib/lumora-ai")
set(packaging_src "${PROJECT_SOURCE_DIR}/resources/desktop")
set(packaging_out "${PROJECT_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${packaging_out}")

install(TARGETS lumora-ai RUNTIME DESTINATION ${LUMORA_PACKAGE_LIBDIR} COMPONENT program)
if(TARGET lumora-ai-e2e)
    install(TARGETS lumora-ai-e2e RUNTIME DESTINATION ${LUMORA_PACKAGE_LIBDIR}
            COMPONENT program-test EXCLUDE_FROM_ALL)
endif()
# A library the program opens, not one to execute.
install(TARGETS webview_loader LIBRARY DESTINATION ${LUMORA_PACKAGE_LIBDIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ COMPONENT files)

# bin/lumora-ai -> ../lib/lumora-ai/lumora-ai: relative, so the tree can be
# moved (an extracted package, a staging folder) and the program still finds
# its folder through the link.
install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK \"../${LUMORA_PACKAGE_LIBDIR}/lumora-ai\" \"\${bin}/lumora-ai\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/lumora-ai -> ../${LUMORA_PACKAGE_LIBDIR}/lumora-ai\")
" COMPONENT files)

install(FILES "${packaging_src}/lumora-ai.desktop" DESTINATION share/applications COMPONENT files)
install(FILES "${packaging_src}/example.lumora.LumoraAI.metainfo.xml" DESTINATION share/metainfo
        COMPONENT files)
install(DIRECTORY "${LUMORA_ART_DIR}/hicolor/" DESTINATION share/icons/hicolor COMPONENT files
        FILES_MATCHING PATTERN "lumora-ai.png")

# Debian wants the man page and the changelog compressed, reproducibly (-n:
# no name or time stamp in the header).
find_program(GZIP gzip REQUIRED)
foreach(pair "lumora-ai.1|lumora-ai.1.gz" "changelog.Debian|changelog.Debian.gz")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 packed)
    add_custom_command(OUTPUT "${packaging_out}/${packed}"
        COMMAND "${GZIP}" -9n -c "${packaging_src}/${source}" > "${packaging_out}/${packed}"
        DEPENDS "${packaging_src}/${source}"
        COMMENT "Compressing ${source}")
    list(APPEND packaging_files "${packaging_out}/${packed}")
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${packaging_files})
install(FILES "${packaging_out}/lumora-ai.1.gz" DESTINATION share/man/man1 COMPONENT files)
install(FILES "${packaging_src}/copyright" "${packaging_out}/changelog.Debian.gz"
        DESTINATION share/doc/lumora-ai COMPONENT files)
# The lintian tags that are explained rather than mended.
install(FILES "${packaging_src}/lintian-overrides" DESTINATION share/lintian/overrides RENAME lumora-ai
        COMPONENT files)

# --- the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumora-ai)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Lumora AI")
set(CPACK_PACKAGE_CONTACT "Lumora AI <packages@lumora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the Lumora AI video-generation service")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program files)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LUMORA_SITE_URL}")
# The extended description, in lines of at most 80 (the synopsis is the
# summary above).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lumora AI shows the Lumora AI web application in a window of its own,
frameless and skinned, with its own title bar, a loading page and an error
page with a Try again button: upload pictures, generate videos, watch and
download them.
.
The web application runs in WebKitGTK; videos play through GStreamer.")
# The libraries the program links are found by dpkg-shlibdeps; what it opens
# at run time is named here: the web engine (the loader opens it), the UI
# font, the opener of web addresses, and the media plugins for the web
# application's videos (MP4 with H.264 and AAC through libav, WebM with VP9
# and Opus through the good and base plugins).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libwebkit2gtk-4.1-0, fonts-lato, xdg-utils, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-bad")
include(CPack)

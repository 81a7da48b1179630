# cpack -G DEB in the build folder makes kerfa_<version>_<arch>.deb from the
# install rules. Its library dependencies are computed by dpkg-shlibdeps from
# the programs and the SVG module; only what no program links is named here.
set(CPACK_PACKAGE_NAME kerfa)
set(CPACK_PACKAGE_VENDOR Nolvik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "image slicer: cut a picture into slices along a grid of lines")
set(CPACK_PACKAGE_DESCRIPTION
    "Kerfa opens one picture (BMP, JPEG, TIFF, GIF, PCX, TGA, PNG, WebP or a
Windows metafile), lets you draw horizontal and vertical cut lines over it,
select and name the boxes the lines make, and cuts them: every chosen box
becomes an image file of its own (BMP, GIF, JPEG, PCX, TGA, PNG, WebP).
The package also holds kerfa-cut, which cuts pictures along the same grids
from the command line, without a window.")
set(KERFA_MAINTAINER "Nolvik Kerfa team <kerfa@nolvik.org>" CACHE STRING
    "The package's maintainer, name and address")
set(CPACK_PACKAGE_CONTACT "${KERFA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KERFA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's text is set in Liberation Sans, the options dialog's in
# Liberation Sans Narrow (only the first Liberation package has it), a
# metafile's Symbol text in Liberation Serif; libwmf reads its fonts at run
# time and only recommends them. libwmf and libemf2svg are loaded by name
# when a metafile is first read, so the programs' links do not name them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-liberation2, fonts-liberation, fonts-urw-base35, libwmf-0.2-7, libemf2svg1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debian's documentation files and compressed man pages, made in the
# package's staging folder only: an install into a prefix keeps its plain
# man pages.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianFiles.cmake)
set(CPACK_KERFA_RELEASE_DATE ${KERFA_RELEASE_DATE})
include(CPack)

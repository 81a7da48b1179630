# Run by cpack after the install into its staging folder: adds the copyright
# and changelog files every Debian package carries and compresses the man
# pages, with gzip -9n as Debian's policy asks (no name, no time stamp).
set(Root "${CPACK_TEMPORARY_DIRECTORY}")
if(NOT IS_DIRECTORY "${Root}/usr")
  message(FATAL_ERROR "no staging folder at ${Root}")
endif()
set(Doc "${Root}/usr/share/doc/kerfa")
file(MAKE_DIRECTORY "${Doc}")
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/copyright" "${Doc}/copyright")
# A native package's changelog: this release, from the version and date the
# build names.
execute_process(COMMAND date -uR -d "${CPACK_KERFA_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE Date OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${Doc}/changelog"
     "kerfa (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${CPACK_PACKAGE_VERSION}.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${Date}\n")
file(GLOB Pages "${Root}/usr/share/man/man1/*.1")
foreach(File "${Doc}/changelog" ${Pages})
  execute_process(COMMAND gzip -9n "${File}" RESULT_VARIABLE Failed)
  if(Failed)
    message(FATAL_ERROR "gzip -9n ${File} failed")
  endif()
endforeach()

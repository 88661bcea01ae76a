# Read by cpack before it packages. The package's version is the project's and the number of
# commits of the tree it is packaged from, so a package made after a new commit upgrades the
# last one; without git the number is 0.
if(NOT DEFINED FLIPBOOK_BUILD_NUMBER)
  execute_process(COMMAND git -C "${CPACK_FLIPBOOK_SOURCE_DIR}" rev-list --count HEAD
                  OUTPUT_VARIABLE FLIPBOOK_BUILD_NUMBER OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_failed ERROR_QUIET)
  if(git_failed OR NOT FLIPBOOK_BUILD_NUMBER MATCHES "^[0-9]+$")
    set(FLIPBOOK_BUILD_NUMBER 0)
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_VERSION "${CPACK_PACKAGE_VERSION}+${FLIPBOOK_BUILD_NUMBER}")

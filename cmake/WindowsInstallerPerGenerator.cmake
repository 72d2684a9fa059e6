# CPack's per-generator settings for cmake/WindowsInstaller.cmake: the zip is named apart from
# the installer.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_PACKAGE_FILE_NAME "updater-${CPACK_PACKAGE_VERSION}-win64-portable")
endif()

# The Windows installer and the portable zip (`cpack` in the Windows build folder):
#   updater-<version>-win64-setup.exe  CPack's NSIS installer, per machine, into Program Files,
#                                      with a Start-menu shortcut and an uninstaller listed in
#                                      "Apps & features";
#   updater-<version>-win64-portable.zip  the same files to unpack anywhere.
# Only the "updater" component goes in: updater.exe (one file with a static Qt). FTDI's
# ftd2xx.dll never does: FTDI's driver package installs it.
# Included by the top-level CMakeLists.txt for the Windows build of the window.

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME Updater)
set(CPACK_PACKAGE_VENDOR Talvora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Firmware for Talvora radio-control devices")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Updater)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Updater)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Updater;updater;/")
set(CPACK_PACKAGE_EXECUTABLES updater Updater) # the Start-menu shortcut
set(CPACK_PACKAGE_FILE_NAME updater-${PROJECT_VERSION}-win64-setup)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/WindowsInstallerPerGenerator.cmake)

get_target_property(updater_ico updater_icon UPDATER_ICON_FILE)
set(CPACK_NSIS_DISPLAY_NAME Updater)
set(CPACK_NSIS_PACKAGE_NAME Updater) # also the Start-menu folder
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${updater_ico})
set(CPACK_NSIS_MUI_UNIICON ${updater_ico})
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\updater.exe")
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# "Apps & features" shows the installed size (in KiB), which CPack's script does not write.
set(CPACK_NSIS_DEFINES "!include FileFunc.nsh")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
  \\\${GetSize} \\\"$INSTDIR\\\" \\\"/S=0K\\\" $0 $1 $2
  IntFmt $0 \\\"0x%08X\\\" $0
  WriteRegDWORD SHCTX \\\"Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Updater\\\" \\\"EstimatedSize\\\" \\\"$0\\\"")

# The first page says what Updater needs beside it.
set(updater_welcome_text "This installs Updater ${PROJECT_VERSION}, which installs new firmware into Talvora radio-control devices through a Talvora USB interface box.$\\r$\\n$\\r$\\nUpdater needs FTDI's D2XX driver for the boxes. If it is not installed yet, download FTDI's driver package for Windows (the D2XX / CDM setup) from FTDI's website, ftdichip.com, and run it before using Updater.$\\r$\\n$\\r$\\nClick Next to continue.")

# CPack's own NSIS script, with three changes: the registry is used in its 64-bit view (the
# installer is a 32-bit program; without this Windows would file the uninstall entry under
# Wow6432Node), the uninstaller also removes the vendor's key when it is left empty, and the
# welcome page has the text above. Made from the script of the CMake in
# use, so it follows CMake's changes.
find_file(updater_nsis_template NSIS.template.in
  PATHS ${CMAKE_ROOT}/Modules/Internal/CPack NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(READ ${updater_nsis_template} nsis_script)
foreach(entry "Function .onInit" "Function un.onInit" "Section \"Uninstall\"")
  string(FIND "${nsis_script}" "${entry}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "CPack's NSIS script has no \"${entry}\": the installer cannot use the 64-bit registry")
  endif()
  string(REPLACE "${entry}\n" "${entry}\n  SetRegView 64\n" nsis_script "${nsis_script}")
endforeach()
set(vendor_key "  DeleteRegKey SHCTX \"Software\\@CPACK_PACKAGE_VENDOR@\\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@\"\n")
string(FIND "${nsis_script}" "${vendor_key}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "CPack's NSIS script does not remove its registry key as expected")
endif()
string(REPLACE "${vendor_key}"
  "${vendor_key}  DeleteRegKey /ifempty SHCTX \"Software\\@CPACK_PACKAGE_VENDOR@\"\n"
  nsis_script "${nsis_script}")
string(REPLACE "  !insertmacro MUI_PAGE_WELCOME\n"
  "  !define MUI_WELCOMEPAGE_TEXT \"${updater_welcome_text}\"\n  !insertmacro MUI_PAGE_WELCOME\n"
  nsis_script "${nsis_script}")
file(WRITE ${CMAKE_BINARY_DIR}/cpack-nsis/NSIS.template.in "${nsis_script}")
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_BINARY_DIR}/cpack-nsis)

include(CPack)

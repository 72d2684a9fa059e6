# A cross build with an emulator (cmake/aarch64-linux-gnu.cmake) runs its programs through it.
# CTest and custom commands put it in front of this build's programs by themselves; a test that
# starts another of this build's programs must do the same, or the system refuses to run it
# ("Exec format error": no binfmt_misc registration is assumed). updater_pass_emulator(<target>)
# gives such a test UPDATER_EMULATOR, the emulator's path, when there is one (not for Windows,
# whose Wine runs no test that starts programs).
function(updater_pass_emulator target)
  if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_CROSSCOMPILING_EMULATOR OR WIN32)
    return()
  endif()
  list(LENGTH CMAKE_CROSSCOMPILING_EMULATOR words)
  if(NOT words EQUAL 1)
    message(FATAL_ERROR "CMAKE_CROSSCOMPILING_EMULATOR must be one program without arguments "
      "for the tests that start programs (now \"${CMAKE_CROSSCOMPILING_EMULATOR}\")")
  endif()
  target_compile_definitions(${target} PRIVATE UPDATER_EMULATOR="${CMAKE_CROSSCOMPILING_EMULATOR}")
endfunction()

# Run by CPack after it has installed and stripped the files into its staging folder
# (CPACK_PRE_BUILD_SCRIPTS): takes the .comment and .note sections out of the program.
find_program(LUMARVO_OBJCOPY NAMES objcopy REQUIRED)
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
if(NOT programs)
  message(FATAL_ERROR "no program found under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS programs)
  execute_process(
    COMMAND ${LUMARVO_OBJCOPY} --remove-section=.comment --remove-section=.note ${program}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy could not clean ${program}")
  endif()
endforeach()

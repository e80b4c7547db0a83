# Run by CPack after it has made an archive. CPack writes the members in the
# order the staging folder happens to list them, which differs between file
# systems, and with the modes and times they happen to have. This writes each
# archive again from the same staged folder with GNU tar or zip, as
# reproducible builds make archives: members in name order, owned by root,
# modes as installed with nothing writable but by the owner, every time
# SOURCE_DATE_EPOCH when that is set, and zip's local times in UTC.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(_epoch $ENV{SOURCE_DATE_EPOCH})
else()
  string(TIMESTAMP _epoch "%s" UTC)
endif()
set(_top ${CPACK_PACKAGE_FILE_NAME})

# run COMMAND...: runs it in the folder that holds the staged one; fails CPack on an error.
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY}
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

run(chmod -R u+rwX,go+rX,go-w ${_top})
run(find ${_top} -exec touch -h -d @${_epoch} {} +)
foreach(_archive IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE ${_archive})
  if(_archive MATCHES "\\.zip$")
    # Files only, as CPack writes a zip; the list comes sorted.
    file(GLOB_RECURSE _files RELATIVE ${CPACK_TOPLEVEL_DIRECTORY} ${CPACK_TOPLEVEL_DIRECTORY}/${_top}/*)
    run(${CMAKE_COMMAND} -E env TZ=UTC zip --quiet -X ${_archive} ${_files})
  else()
    run(tar --create --file=${_archive} --sort=name --owner=0 --group=0 --numeric-owner
        --mtime=@${_epoch} --format=gnu "--use-compress-program=gzip -9n" ${_top})
  endif()
endforeach()

# Run by CPack after it has made an archive; this is what CPack does not
# already do for a reproducible one. CPack dates every member by
# SOURCE_DATE_EPOCH, but (as measured with CMake 3.25 and 3.31, Debian 12's
# and 13's) it writes the members in the order the staging folder happens to
# list them, which differs between file systems, with the owner of whoever
# packages, and with the modes the umask gave the staged folders; name order
# and an owner of 0 come to CPack only with CMake 4.4 and 4.3. So each
# archive is written again from the same staged folder with GNU tar or zip,
# as reproducible builds make archives: members in name order, owned by
# root, modes as installed with nothing writable but by the owner. The
# rewritten archive takes its times from the staged files, so they are dated
# by SOURCE_DATE_EPOCH again, and zip's local times are written in UTC.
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

# Run as a script: fails when a file of a layer includes a project header from
# a folder its layer may not see.
#   cmake -DLAYER=name -DALLOWED="dir;dir" -DFILES="file;file" -DSTAMP=file -P CheckLayers.cmake
set(failures "")
foreach(file IN LISTS FILES)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    get_filename_component(folder "${header}" DIRECTORY)
    # A header without a folder is generated for everyone (Version.h).
    if(folder STREQUAL "")
      continue()
    endif()
    # A layer sees whole folders, or single headers named in its list.
    list(FIND ALLOWED "${folder}" at)
    list(FIND ALLOWED "${header}" atHeader)
    if(at EQUAL -1 AND atHeader EQUAL -1)
      string(APPEND failures "\n  ${file}: \"${header}\" is not below the layer ${LAYER}")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "An include runs back up the layers:${failures}")
endif()
# Not every generator makes the folder of a command's output.
get_filename_component(stampFolder "${STAMP}" DIRECTORY)
file(MAKE_DIRECTORY "${stampFolder}")
file(TOUCH "${STAMP}")

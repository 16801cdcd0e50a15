# Packs the sample dictionary folder as the offline contents archive that
# `zelto_loader /install` unpacks: every entry below "contents/", the logs
# a run left there excepted.
#   cmake -DSAMPLE=<folder> -DSTAGING=<folder> -DOUTPUT=<file.zip> -P zip-contents.cmake
file(REMOVE_RECURSE ${STAGING})
file(MAKE_DIRECTORY ${STAGING})
file(COPY ${SAMPLE}/ DESTINATION ${STAGING}/contents
  PATTERN "*.log" EXCLUDE PATTERN "*.log.*" EXCLUDE)
# Written beside and renamed: an interrupted build leaves no half archive.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT}.partial --format=zip contents
  WORKING_DIRECTORY ${STAGING} RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "${OUTPUT} could not be written")
endif()
file(RENAME ${OUTPUT}.partial ${OUTPUT})
file(REMOVE_RECURSE ${STAGING})

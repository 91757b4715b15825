# Writes OUT with the build's description: `git describe` of SOURCE when it
# is a git checkout, else FALLBACK. Rewritten only when it changes, so a
# build without new commits compiles nothing again.
execute_process(COMMAND git describe --always --dirty --tags
                WORKING_DIRECTORY ${SOURCE}
                OUTPUT_VARIABLE description
                RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT status EQUAL 0 OR description STREQUAL "")
  set(description "${FALLBACK}")
endif()
set(content "// Written by the build.\n#pragma once\n#define ZEDEZU_BUILD \"${description}\"\n")
set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUT} "${content}")
endif()

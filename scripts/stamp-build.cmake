# Writes the stamp of the browser build's module into its page script, after the link: the first
# 16 hex digits of the SHA-256 of the .wasm beside the script (its code and the resources built
# into it), in place of the stamp that is there ("plorvane-build-" and hex digits). The pictures
# the page keeps in its storage name the build by it (platform/web/web_cache.cpp).
# usage: cmake -DJS=FILE.js -P scripts/stamp-build.cmake
if(NOT JS)
  message(FATAL_ERROR "usage: cmake -DJS=FILE.js -P stamp-build.cmake")
endif()
string(REGEX REPLACE "\\.js$" ".wasm" wasm "${JS}")
file(SHA256 "${wasm}" hash)
string(SUBSTRING "${hash}" 0 16 stamp)
file(READ "${JS}" text)
string(REGEX MATCHALL "plorvane-build-[0-9a-f]+" found "${text}")
list(LENGTH found count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "stamp-build: ${JS} holds ${count} build stamps, not one")
endif()
string(REGEX REPLACE "plorvane-build-[0-9a-f]+" "plorvane-build-${stamp}" stamped "${text}")
if(NOT stamped STREQUAL text)
  file(WRITE "${JS}" "${stamped}")
endif()

# Flags every target of the project is built with.
#  -fnon-call-exceptions and asynchronous unwind tables: processor faults are
#   turned into exceptions that are thrown out of signal handlers.
#  -ffp-contract=off: no fused multiply-add; the numeric routines fix their
#   order of operations and rounding points.
add_compile_options(
  -Wall -Wextra
  -fnon-call-exceptions -fasynchronous-unwind-tables
  -ffp-contract=off -fno-fast-math)
if(TAVRIL_WERROR)
  add_compile_options(-Werror)
endif()
# The fuzz build gives every object libFuzzer's coverage feedback, not only
# the harnesses.
if(TAVRIL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(TAVRIL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

set(TAVRIL_SUBSYSTEMS "" CACHE INTERNAL "")

# tavril_subsystem(<target> DIRS <dir>... [DEPENDS <target>...])
# Builds the static archive of one subsystem from every .cpp file in its
# folders, so that adding a unit needs no edit of a list.
function(tavril_subsystem target)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPENDS;LIBS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  # A subsystem folder that has no units yet builds nothing.
  if(NOT sources)
    return()
  endif()
  set(depends "")
  foreach(dep IN LISTS ARG_DEPENDS)
    if(TARGET ${dep})
      list(APPEND depends ${dep})
    endif()
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${depends} ${ARG_LIBS})
  set(TAVRIL_SUBSYSTEMS ${TAVRIL_SUBSYSTEMS} ${target} CACHE INTERNAL "")
endfunction()

# tavril_links_of(<source> <var>): the libraries named in the source's first
# line "// links: a b c" (bench and fuzz programs), else the shared library.
function(tavril_links_of src var)
  file(STRINGS ${src} first LIMIT_COUNT 1)
  set(libs tavril32)
  if(first MATCHES "^// links: (.*)$")
    separate_arguments(libs UNIX_COMMAND "${CMAKE_MATCH_1}")
  endif()
  set(${var} ${libs} PARENT_SCOPE)
endfunction()

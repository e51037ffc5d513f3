# Every program: --help prints its usage (exit 0), --version its version (exit 0), an unknown option
# its usage on stderr (exit 2). The game without a display says so and points at --headless (exit 1).
#   cmake -DPROGRAMS=a,b -DGAME=path -DVERSION=x.y.z -P command_lines.cmake
function(expect program args code out_regex err_regex)
  execute_process(COMMAND ${program} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  get_filename_component(name ${program} NAME)
  if(NOT rc EQUAL code OR NOT out MATCHES "${out_regex}" OR NOT err MATCHES "${err_regex}")
    message(FATAL_ERROR "${name} ${args}: exit ${rc} (wanted ${code})\nstdout: ${out}\nstderr: ${err}")
  endif()
endfunction()

string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
foreach(program ${PROGRAMS})
  get_filename_component(name ${program} NAME)
  expect(${program} --help 0 "usage: ${name}.*--version" "")
  expect(${program} --version 0 "^${name} ${VERSION} \\(commit " "")
  expect(${program} --no-such-option 2 "" "unknown option --no-such-option.*usage: ${name}")
endforeach()

unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{SDL_VIDEODRIVER})
expect(${GAME} "--frames;1" 1 "" "no display.*--headless")

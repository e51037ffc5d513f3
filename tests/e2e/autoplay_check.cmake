# Run by ctest: one bot from a fresh data folder; it must exit 0 with its result line, and the coins
# it reports (coins=+C) must be in the saved currency record.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# Online: a loopback server address counts as a reachable network (so rewarded videos play) and,
# with nothing listening on port 1, sign-in fails at once and the game goes on offline.
if(ONLINE)
  set(network --set serverUrl=http://127.0.0.1:1)
else()
  set(network --offline)
endif()
execute_process(COMMAND ${GAME} --headless ${network} --seed ${SEED} --data-dir ${WORK}/data --autoplay ${SCENARIO} ${ARGS}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(WRITE ${WORK}/stdout.log "${out}")
file(WRITE ${WORK}/stderr.log "${err}")
if(NOT rc EQUAL 0)
  string(REGEX MATCH "autoplay [^\n]*failed[^\n]*" why "${err}")
  message(FATAL_ERROR "autoplay ${SCENARIO} exited ${rc}: ${why} (logs in ${WORK})")
endif()
string(REGEX MATCH "autoplay ${SCENARIO}: [^\n]*" line "${out}")
if(line STREQUAL "")
  message(FATAL_ERROR "autoplay ${SCENARIO} printed no result line (logs in ${WORK})")
endif()
message(STATUS "${line}")
string(REGEX MATCH "coins=\\+([0-9]+)" _ "${line}")
set(earned "${CMAKE_MATCH_1}")
if(NOT earned STREQUAL "")
  # A fresh data folder starts with no coins: what the bot earned is what the record must hold.
  execute_process(COMMAND ${SAVE_TOOL} decode ${WORK}/data/AppData/PlayerSavesResource.CurrencyData
                  OUTPUT_VARIABLE record RESULT_VARIABLE rc)
  string(REGEX MATCH "\"CurrencyCount\":([0-9]+)" _ "${record}")
  if(NOT rc EQUAL 0 OR NOT CMAKE_MATCH_1 EQUAL earned)
    message(FATAL_ERROR "the bot earned ${earned} coins but the saved currency record says '${record}'")
  endif()
  message(STATUS "saved record: ${record}")
endif()

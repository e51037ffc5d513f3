# Run by ctest: one bot from a fresh data folder; it must exit 0 with its result line, and the coins
# it reports (coins=+C) must be in the saved currency record.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# Online: a loopback server address counts as a reachable network (so rewarded videos play) and,
# with nothing listening on port 1, sign-in fails at once and the game goes on offline.
if(SERVER)
  set(network --set serverUrl=$ENV{PT_E2E_SERVER_URL})
elseif(ONLINE)
  set(network --set serverUrl=http://127.0.0.1:1)
else()
  set(network --offline)
endif()
execute_process(COMMAND ${GAME} --headless ${network} --seed ${SEED} --data-dir ${WORK}/data --autoplay ${SCENARIO} --set adConsentAsked=1 ${ARGS}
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
# Fails unless the saved record PlayerSavesResource.<record> holds "<field>":<value>.
function(pt_expect_saved record field value what)
  execute_process(COMMAND ${SAVE_TOOL} decode ${WORK}/data/AppData/PlayerSavesResource.${record}
                  OUTPUT_VARIABLE saved RESULT_VARIABLE rc)
  string(REGEX MATCH "\"${field}\":([0-9]+)" _ "${saved}")
  if(NOT rc EQUAL 0 OR NOT CMAKE_MATCH_1 EQUAL value)
    message(FATAL_ERROR "${what} but the saved ${record} record says '${saved}'")
  endif()
  message(STATUS "saved ${record}: ${saved}")
endfunction()

# (Each match is tested itself: a failed match leaves CMAKE_MATCH_<n> of an earlier one in place.)
string(REGEX MATCH "coins=\\+([0-9]+)" earned "${line}")
if(earned)
  # A fresh data folder starts with no coins: what the bot earned is what the record must hold.
  pt_expect_saved(CurrencyData CurrencyCount ${CMAKE_MATCH_1} "the bot earned ${CMAKE_MATCH_1} coins")
endif()
# A bot may name one saved field it changed (saved=Record.Field:value); the record must hold it.
string(REGEX MATCH "saved=([A-Za-z]+)\\.([A-Za-z]+):([0-9]+)" savedField "${line}")
if(savedField)
  pt_expect_saved(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} "the bot set ${CMAKE_MATCH_2} to ${CMAKE_MATCH_3}")
endif()

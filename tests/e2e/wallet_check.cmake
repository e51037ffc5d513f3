# Run by ctest under with_server.sh: an operator's coin correction reaches the game's next start.
# The wallet bot signs a new guest in and reads its balance; pockettrio-admin corrects that player's
# coins; the bot, started again on the same data folder, must see the new balance as the same player.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Runs the wallet bot; sets `coins` and `player` from its result line.
function(pt_run_wallet step)
  execute_process(COMMAND ${GAME} --headless --set serverUrl=$ENV{PT_E2E_SERVER_URL} --data-dir ${WORK}/data
                          --set adConsentAsked=1 --autoplay wallet
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  file(WRITE ${WORK}/${step}.stdout.log "${out}")
  file(WRITE ${WORK}/${step}.stderr.log "${err}")
  string(REGEX MATCH "autoplay wallet: coins=([0-9]+) player=([0-9a-f]+)" line "${out}")
  if(NOT rc EQUAL 0 OR line STREQUAL "")
    string(REGEX MATCH "autoplay wallet: failed[^\n]*" why "${err}")
    message(FATAL_ERROR "the ${step} wallet run exited ${rc}: ${why} (logs in ${WORK})")
  endif()
  message(STATUS "${step}: ${line}")
  set(coins ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(player ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()

pt_run_wallet(first)
if(NOT coins EQUAL 0)
  message(FATAL_ERROR "a new guest starts with ${coins} coins, not 0")
endif()
set(guest ${player})

execute_process(COMMAND ${ADMIN_TOOL} --server $ENV{PT_E2E_SERVER_URL} player coins ${guest} 4321
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pockettrio-admin player coins exited ${rc}: ${err}")
endif()

pt_run_wallet(second)
if(NOT player STREQUAL guest)
  message(FATAL_ERROR "the second start signed in as ${player}, not as the same guest ${guest}")
endif()
if(NOT coins EQUAL 4321)
  message(FATAL_ERROR "the second start shows ${coins} coins, not the corrected 4321")
endif()

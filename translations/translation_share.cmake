# Counts the interface texts of one .ts file and how many of them are translated, prints the
# share and writes it to OUT_FILE:
#   cmake -DTS_FILE=tastoria_en.ts -DOUT_FILE=share.txt -P translation_share.cmake
# A text counts as translated when its translation is finished (not "unfinished", "vanished" or
# "obsolete") and not empty.
file(READ ${TS_FILE} ts)
# CMake lists split at ";" and treat brackets specially: neither matters for counting.
string(REPLACE ";" "," ts "${ts}")
string(REPLACE "[" "(" ts "${ts}")
string(REPLACE "]" ")" ts "${ts}")
set(total 0)
set(done 0)
# Each message holds exactly one <translation ...>...</translation> (or a self-closing one).
string(REGEX MATCHALL "<translation[^>]*>([^<]|<byte[^>]*>)*</translation>|<translation[^>]*/>" translations
    "${ts}")
foreach(translation ${translations})
    if(translation MATCHES "type=\"(vanished|obsolete)\"")
        continue()
    endif()
    math(EXPR total "${total} + 1")
    if(NOT translation MATCHES "type=\"unfinished\"" AND
       NOT translation MATCHES "/>$" AND
       NOT translation MATCHES "<translation[^>]*></translation>")
        math(EXPR done "${done} + 1")
    endif()
endforeach()
get_filename_component(name ${TS_FILE} NAME_WE)
if(total GREATER 0)
    math(EXPR percent "${done} * 1000 / ${total}")
    math(EXPR whole "${percent} / 10")
    math(EXPR tenth "${percent} % 10")
else()
    set(whole 0)
    set(tenth 0)
endif()
set(line "${name}: ${done} of ${total} interface texts translated (${whole}.${tenth} %)")
message(STATUS "${line}")
file(WRITE ${OUT_FILE} "${line}\n")

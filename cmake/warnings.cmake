# Warnings as errors on the project's own targets only (never on system headers).
function(tastoria_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
        -Werror)
endfunction()

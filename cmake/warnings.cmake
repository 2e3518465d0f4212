# Warnings on the project's own targets only (never on system headers). They are errors where the
# project checks itself (./test.sh and CI turn TASTORIA_WERROR on), not in a user's or a
# packager's build, where a newer compiler's new warning must not stop the build.
option(TASTORIA_WERROR "Treat compiler warnings as errors" OFF)

function(tastoria_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
        $<$<BOOL:${TASTORIA_WERROR}>:-Werror>)
endfunction()

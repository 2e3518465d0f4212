/*
 * Installs handlers that take the messages of FluidSynth, ALSA and JACK, print them only when
 * TASTORIA_SOUND_LOG is non-empty, and keep FluidSynth's latest error for each thread. The
 * environment variable is read once. routeSoundLibraryLogs installs the handlers once per process;
 * lastSoundLibraryError and clearSoundLibraryError read and reset the calling thread's copy.
 */
#include "sound/sound_library_log.h"

#include <alsa/asoundlib.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fluidsynth.h>
#include <jack/jack.h>
#include <mutex>

namespace tastoria {
namespace {

// thread_local, so an error is seen only on the thread where FluidSynth reported it.
thread_local std::string t_lastError;

bool logRequested() {
    // Read on first use only; later changes to the variable have no effect.
    static const bool requested = [] {
        const char* value = std::getenv("TASTORIA_SOUND_LOG");
        return value != nullptr && value[0] != '\0';
    }();
    return requested;
}

void fluidLog(int level, const char* message, void* /*data*/) {
    // FLUID_PANIC and FLUID_ERR are the levels at or below FLUID_ERR, so warnings and lower levels
    // never replace the last error.
    if (level <= FLUID_ERR && message != nullptr) {
        t_lastError = message;
    }
    if (logRequested()) {
        std::fprintf(stderr, "fluidsynth: %s\n", message != nullptr ? message : "");
    }
}

// format is printf-style and is passed on with its arguments; a non-zero err adds ALSA's text for
// that code.
void alsaLog(const char* file, int line, const char* function, int err, const char* format, ...) {
    if (!logRequested()) {
        return;
    }
    std::fprintf(stderr, "alsa: %s:%d (%s) ", file, line, function);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    if (err != 0) {
        std::fprintf(stderr, ": %s", snd_strerror(err));
    }
    std::fputc('\n', stderr);
}

void jackLog(const char* message) {
    if (logRequested()) {
        std::fprintf(stderr, "jack: %s\n", message != nullptr ? message : "");
    }
}

} // namespace

void routeSoundLibraryLogs() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Every level gets the same handler, so none of them falls back to the library's own
        // printing.
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, fluidLog, nullptr);
        }
        snd_lib_error_set_handler(alsaLog);
        jack_set_error_function(jackLog);
        jack_set_info_function(jackLog);
    });
}

std::string lastSoundLibraryError() {
    return t_lastError;
}

void clearSoundLibraryError() {
    t_lastError.clear();
}

} // namespace tastoria

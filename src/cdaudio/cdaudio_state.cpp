// The disc player's globals, each with its initial value, and the reset that puts them back.
#include <memory>

#include "cdaudio/cdaudio.h"
#include "display/state_list.h"

#define VELUNOR_CDAUDIO_GLOBALS(X)        \
    X(std::atomic<int>, g_CdStarted, , 0) \
    X(HANDLE, g_CdThread, , nullptr)      \
    X(DWORD, g_CdThreadId, , 0)

VELUNOR_CDAUDIO_GLOBALS(VELUNOR_STATE_DEFINE)

// The player cannot be copied: the reset makes it again, as the program made it.
CCdAudio g_CdAudio;

void ResetCdAudioState() {
    CDEnd();  // the device closed, so the old player has nothing left to close
    std::destroy_at(&g_CdAudio);
    std::construct_at(&g_CdAudio);
    VELUNOR_CDAUDIO_GLOBALS(VELUNOR_STATE_RESET)
}

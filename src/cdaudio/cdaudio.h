// The disc-audio player: the MCI CD-audio device, the C interface the game calls, and the watch
// thread that plays the current track again once play has left it, so every piece of music loops.
#pragma once

#include <atomic>

#include "platform/mci/mci.h"
#include "platform/win32/win32.h"

class CCdAudio {
  public:
    CCdAudio();
    ~CCdAudio();  // closes the device at process exit
    CCdAudio(const CCdAudio&) = delete;
    CCdAudio& operator=(const CCdAudio&) = delete;

    // Each returns the MCI error (0: success) after CheckMci has reported a nonzero one.
    MCIERROR Open();
    MCIERROR Close();
    MCIERROR Stop();
    MCIERROR PlayTrack(int track);
    MCIERROR Replay();
    int IsOnTrack();
    MCIERROR Pause();
    MCIERROR Resume();
    MCIERROR Eject();
    MCIERROR GetTrackCount(BYTE* count);
    MCIERROR IsMediaPresent(int* present);
    MCIERROR IsPlaying(int* playing);
    MCIERROR GetDiscLength(BYTE* minutes, BYTE* seconds);
    MCIERROR GetTrackLength(int track, BYTE* minutes, BYTE* seconds);
    MCIERROR GetPosition(BYTE* track, BYTE* minutes, BYTE* seconds);
    // Shows the "CD-ROM ERROR" box for a nonzero error (after the player lock is released, when the
    // calling thread holds it) and returns the error.
    MCIERROR CheckMci(MCIERROR error);

    int bOpen = 0;
    MCIDEVICEID wDeviceID = 0;
    MCI_PLAY_PARMS mciPlay{};
    int nCurrentTrack = -1;

  private:
    MCIERROR Status(DWORD item, DWORD_PTR flags, DWORD track, DWORD_PTR* value);
};

extern CCdAudio g_CdAudio;
extern std::atomic<int> g_CdStarted;
extern HANDLE g_CdThread;
extern DWORD g_CdThreadId;

DWORD CDWatchThread(LPVOID wakeEvent);

int CDStart();
int CDEnd();
int CDPlay(int track);
int CDReplay();
int CDIsOnTrack();
int CDResume();
int CDPause();
int CDStop();
int CDEject();
int CDGetTrackCount(BYTE* count);
int CDIsMediaPresent(int* present);
int CDIsPlaying(int* playing);
int CDGetDiscLength(BYTE* minutes, BYTE* seconds);
int CDGetPosition(BYTE* track, BYTE* minutes, BYTE* seconds);
int CDGetTrackLength(int track, BYTE* minutes, BYTE* seconds);

// ---- the folder's state -----------------------------------------------------------------------------

// Every global of the disc player back to its initial value, as at program start (cdaudio_state.cpp
// lists them): the watch thread ended and the device closed first.
void ResetCdAudioState();

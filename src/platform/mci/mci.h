// The MCI CD-audio device, over a virtual disc: the track files Music/TrackNN.{ogg,flac,wav,mp3} in
// the working folder (track 1 is the data track and has no file). SDL2_mixer plays them on the SDL
// host; on the headless host the disc is silent, its position follows the virtual clock, and every
// command is written to the log. Only the commands the disc player sends are served.
#pragma once

#include "platform/win32/win32.h"

using MCIERROR = DWORD;
using MCIDEVICEID = UINT;

// ---- commands -----------------------------------------------------------------------------------
#define MCI_OPEN 0x0803u
#define MCI_CLOSE 0x0804u
#define MCI_PLAY 0x0806u
#define MCI_STOP 0x0808u
#define MCI_PAUSE 0x0809u
#define MCI_SET 0x080Du
#define MCI_STATUS 0x0814u

// ---- flags common to every command ------------------------------------------------------------
#define MCI_NOTIFY 0x00000001u
#define MCI_WAIT 0x00000002u
#define MCI_FROM 0x00000004u
#define MCI_TO 0x00000008u
#define MCI_TRACK 0x00000010u

// ---- MCI_OPEN flags ---------------------------------------------------------------------------
#define MCI_OPEN_SHAREABLE 0x00000100u
#define MCI_OPEN_ELEMENT 0x00000200u
#define MCI_OPEN_ALIAS 0x00000400u
#define MCI_OPEN_ELEMENT_ID 0x00000800u
#define MCI_OPEN_TYPE_ID 0x00001000u
#define MCI_OPEN_TYPE 0x00002000u

#define MCI_DEVTYPE_CD_AUDIO 516u

// ---- MCI_SET flags and time formats -------------------------------------------------------------
#define MCI_SET_DOOR_OPEN 0x00000100u
#define MCI_SET_DOOR_CLOSED 0x00000200u
#define MCI_SET_TIME_FORMAT 0x00000400u

#define MCI_FORMAT_MILLISECONDS 0u
#define MCI_FORMAT_MSF 2u
#define MCI_FORMAT_TMSF 10u

// ---- MCI_STATUS flags, items and modes ------------------------------------------------------------
#define MCI_STATUS_ITEM 0x00000100u

#define MCI_STATUS_LENGTH 0x00000001u
#define MCI_STATUS_POSITION 0x00000002u
#define MCI_STATUS_NUMBER_OF_TRACKS 0x00000003u
#define MCI_STATUS_MODE 0x00000004u
#define MCI_STATUS_MEDIA_PRESENT 0x00000005u
#define MCI_STATUS_TIME_FORMAT 0x00000006u
#define MCI_STATUS_READY 0x00000007u
#define MCI_STATUS_CURRENT_TRACK 0x00000008u

#define MCI_MODE_NOT_READY 524u
#define MCI_MODE_STOP 525u
#define MCI_MODE_PLAY 526u
#define MCI_MODE_PAUSE 529u
#define MCI_MODE_OPEN 530u

// ---- time values: track, minutes, seconds, frames (75 a second), lowest byte first --------------
#define MCI_TMSF_TRACK(t) (static_cast<BYTE>(t))
#define MCI_TMSF_MINUTE(t) (static_cast<BYTE>(static_cast<DWORD>(t) >> 8))
#define MCI_TMSF_SECOND(t) (static_cast<BYTE>(static_cast<DWORD>(t) >> 16))
#define MCI_TMSF_FRAME(t) (static_cast<BYTE>(static_cast<DWORD>(t) >> 24))
#define MCI_MAKE_TMSF(t, m, s, f)                                                                 \
    (static_cast<DWORD>(static_cast<BYTE>(t)) | (static_cast<DWORD>(static_cast<BYTE>(m)) << 8) | \
     (static_cast<DWORD>(static_cast<BYTE>(s)) << 16) | (static_cast<DWORD>(static_cast<BYTE>(f)) << 24))
// Lengths come as minutes, seconds, frames.
#define MCI_MSF_MINUTE(t) (static_cast<BYTE>(t))
#define MCI_MSF_SECOND(t) (static_cast<BYTE>(static_cast<DWORD>(t) >> 8))
#define MCI_MSF_FRAME(t) (static_cast<BYTE>(static_cast<DWORD>(t) >> 16))
#define MCI_MAKE_MSF(m, s, f)                                                                     \
    (static_cast<DWORD>(static_cast<BYTE>(m)) | (static_cast<DWORD>(static_cast<BYTE>(s)) << 8) | \
     (static_cast<DWORD>(static_cast<BYTE>(f)) << 16))

// ---- errors ---------------------------------------------------------------------------------------
#define MCIERR_BASE 256u
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_OUT_OF_MEMORY (MCIERR_BASE + 8)
#define MCIERR_DEVICE_OPEN (MCIERR_BASE + 9)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_DEVICE_NOT_READY (MCIERR_BASE + 20)
#define MCIERR_INTERNAL (MCIERR_BASE + 21)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_FLAGS_NOT_COMPATIBLE (MCIERR_BASE + 28)
#define MCIERR_DEVICE_TYPE_REQUIRED (MCIERR_BASE + 31)
#define MCIERR_MUST_USE_SHAREABLE (MCIERR_BASE + 35)
#define MCIERR_BAD_TIME_FORMAT (MCIERR_BASE + 37)
#define MCIERR_INVALID_FILE (MCIERR_BASE + 40)
#define MCIERR_NULL_PARAMETER_BLOCK (MCIERR_BASE + 41)

// ---- parameter records ------------------------------------------------------------------------------
struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback;
};

struct MCI_OPEN_PARMSA {
    DWORD_PTR dwCallback;
    MCIDEVICEID wDeviceID;
    LPCSTR lpstrDeviceType;  // with MCI_OPEN_TYPE_ID: the device type number in its low word
    LPCSTR lpstrElementName;
    LPCSTR lpstrAlias;
};
using MCI_OPEN_PARMS = MCI_OPEN_PARMSA;

struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwFrom;
    DWORD dwTo;
};

struct MCI_SET_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwTimeFormat;
    DWORD dwAudio;
};

struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback;
    DWORD_PTR dwReturn;
    DWORD dwItem;
    DWORD dwTrack;
};

// Returns 0 or an MCIERR_ value. Play never waits; notifications are not sent (the disc player asks
// for none with a window to receive them).
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param);
// The error's text, cut to fit and NUL-terminated; FALSE (and an empty text) for a code without one.
BOOL mciGetErrorStringA(MCIERROR error, LPSTR buffer, UINT length);

namespace mci {
// For the tests of the disc's callers: the next command `message` fails with `error` instead of
// being carried out (0 clears it).
void FailNextCommand(UINT message, MCIERROR error);
}  // namespace mci

#include "cdaudio/cdaudio.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWatchPeriodMs = 1000;
constexpr size_t kWatchStackBytes = 4096;
constexpr UINT kErrorTextBytes = 256;

// The watch thread's wake-up: set by CDEnd so the thread leaves its one-second wait at once.
HANDLE g_CdWake = nullptr;

struct Lock {
    CRITICAL_SECTION cs;
    Lock() { InitializeCriticalSection(&cs); }
};

// The player lock serialises every call into the device. Made on first use, never destroyed, so the
// player's own destructor at exit can still take it.
CRITICAL_SECTION* PlayerCs() {
    static Lock* lock = new Lock();
    return &lock->cs;
}

// CDStart and CDEnd against each other; the watch thread never takes it, so CDEnd may wait for the
// thread while holding it.
CRITICAL_SECTION* LifecycleCs() {
    static Lock* lock = new Lock();
    return &lock->cs;
}

// Error boxes raised while this thread holds the player lock wait here until it lets go of it, so a
// box never holds the other threads' calls back.
thread_local int t_PlayerLockDepth = 0;
thread_local std::vector<std::string> t_PendingBoxes;

void ShowErrorBox(const std::string& text) {
    MessageBoxA(nullptr, text.c_str(), "CD-ROM ERROR", MB_ICONWARNING | MB_OK);
}

class PlayerLock {
  public:
    PlayerLock() {
        EnterCriticalSection(PlayerCs());
        ++t_PlayerLockDepth;
    }
    ~PlayerLock() {
        --t_PlayerLockDepth;
        LeaveCriticalSection(PlayerCs());
        if (t_PlayerLockDepth == 0) {
            std::vector<std::string> boxes;
            boxes.swap(t_PendingBoxes);
            for (const std::string& text : boxes) ShowErrorBox(text);
        }
    }
    PlayerLock(const PlayerLock&) = delete;
    PlayerLock& operator=(const PlayerLock&) = delete;
};

class LifecycleLock {
  public:
    LifecycleLock() { EnterCriticalSection(LifecycleCs()); }
    ~LifecycleLock() { LeaveCriticalSection(LifecycleCs()); }
    LifecycleLock(const LifecycleLock&) = delete;
    LifecycleLock& operator=(const LifecycleLock&) = delete;
};

bool Started() {
    return g_CdStarted.load() == 1;
}

}  // namespace

// ---- CCdAudio -------------------------------------------------------------------------------------

CCdAudio::CCdAudio() = default;

CCdAudio::~CCdAudio() {
    if (bOpen)
        Close();
}

MCIERROR CCdAudio::CheckMci(MCIERROR error) {
    if (error == 0)
        return 0;
    char text[kErrorTextBytes] = {};
    if (!mciGetErrorStringA(error, text, sizeof text) || text[0] == '\0')
        std::snprintf(text, sizeof text, "%s", "Unknow Error");
    if (t_PlayerLockDepth > 0)
        t_PendingBoxes.emplace_back(text);
    else
        ShowErrorBox(text);
    return error;
}

MCIERROR CCdAudio::Open() {
    if (bOpen)
        Close();
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MCI_DEVTYPE_CD_AUDIO));
    MCIERROR err =
        mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_SHAREABLE | MCI_WAIT,
                        reinterpret_cast<DWORD_PTR>(&open));
    if (err)
        return CheckMci(err);
    wDeviceID = open.wDeviceID;
    MCI_SET_PARMS set{};
    set.dwTimeFormat = MCI_FORMAT_TMSF;
    err = mciSendCommandA(wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT,
                          reinterpret_cast<DWORD_PTR>(&set));
    if (err) {
        // A device we cannot address by track is of no use: let it go rather than keep it open.
        CheckMci(err);
        mciSendCommandA(wDeviceID, MCI_CLOSE, MCI_WAIT, 0);
        wDeviceID = 0;
        return err;
    }
    bOpen = 1;
    return 0;
}

MCIERROR CCdAudio::Close() {
    if (!bOpen)
        return 0;
    Stop();
    MCIERROR err = CheckMci(mciSendCommandA(wDeviceID, MCI_CLOSE, MCI_WAIT, 0));
    if (err == 0)
        bOpen = 0;
    return err;
}

MCIERROR CCdAudio::Stop() {
    nCurrentTrack = -1;
    return CheckMci(mciSendCommandA(wDeviceID, MCI_STOP, MCI_WAIT, 0));
}

MCIERROR CCdAudio::PlayTrack(int track) {
    mciPlay.dwCallback = 0;
    mciPlay.dwFrom = static_cast<DWORD>(track & 0xFF);
    mciPlay.dwTo = static_cast<DWORD>((track + 1) & 0xFF);
    MCIERROR err = CheckMci(
        mciSendCommandA(wDeviceID, MCI_PLAY, MCI_FROM | MCI_TO, reinterpret_cast<DWORD_PTR>(&mciPlay)));
    if (err == 0)
        nCurrentTrack = track & 0xFF;
    return err;
}

MCIERROR CCdAudio::Replay() {
    if (nCurrentTrack == -1)
        return 0;
    MCIERROR err = PlayTrack(nCurrentTrack);
    // A track that will not play now will not play in a second either: drop it, so the watch thread
    // reports it once instead of every second.
    if (err)
        nCurrentTrack = -1;
    return err;
}

int CCdAudio::IsOnTrack() {
    if (nCurrentTrack == -1)
        return 1;
    BYTE track = 0, minutes = 0, seconds = 0;
    if (GetPosition(&track, &minutes, &seconds) != 0)
        return 1;
    return track == nCurrentTrack ? 1 : 0;
}

MCIERROR CCdAudio::Pause() {
    return CheckMci(mciSendCommandA(wDeviceID, MCI_PAUSE, MCI_WAIT, 0));
}

MCIERROR CCdAudio::Resume() {
    MCI_PLAY_PARMS play{};
    return CheckMci(mciSendCommandA(wDeviceID, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play)));
}

MCIERROR CCdAudio::Eject() {
    MCI_SET_PARMS set{};
    return CheckMci(
        mciSendCommandA(wDeviceID, MCI_SET, MCI_SET_DOOR_OPEN, reinterpret_cast<DWORD_PTR>(&set)));
}

MCIERROR CCdAudio::Status(DWORD item, DWORD_PTR flags, DWORD track, DWORD_PTR* value) {
    MCI_STATUS_PARMS status{};
    status.dwItem = item;
    status.dwTrack = track;
    MCIERROR err = CheckMci(mciSendCommandA(wDeviceID, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT | flags,
                                            reinterpret_cast<DWORD_PTR>(&status)));
    if (err == 0)
        *value = status.dwReturn;
    return err;
}

MCIERROR CCdAudio::GetTrackCount(BYTE* count) {
    DWORD_PTR v = 0;
    MCIERROR err = Status(MCI_STATUS_NUMBER_OF_TRACKS, 0, 0, &v);
    if (err == 0)
        *count = static_cast<BYTE>(v & 0xFF);
    return err;
}

MCIERROR CCdAudio::IsMediaPresent(int* present) {
    DWORD_PTR v = 0;
    MCIERROR err = Status(MCI_STATUS_MEDIA_PRESENT, 0, 0, &v);
    if (err == 0)
        *present = v != 0 ? 1 : 0;
    return err;
}

MCIERROR CCdAudio::IsPlaying(int* playing) {
    DWORD_PTR v = 0;
    MCIERROR err = Status(MCI_STATUS_MODE, 0, 0, &v);
    if (err == 0)
        *playing = v == MCI_MODE_PLAY ? 1 : 0;
    return err;
}

MCIERROR CCdAudio::GetDiscLength(BYTE* minutes, BYTE* seconds) {
    DWORD_PTR v = 0;
    MCIERROR err = Status(MCI_STATUS_LENGTH, 0, 0, &v);
    if (err == 0) {
        *minutes = MCI_MSF_MINUTE(v);
        *seconds = MCI_MSF_SECOND(v);
    }
    return err;
}

MCIERROR CCdAudio::GetTrackLength(int track, BYTE* minutes, BYTE* seconds) {
    DWORD_PTR v = 0;
    MCIERROR err = Status(MCI_STATUS_LENGTH, MCI_TRACK, static_cast<DWORD>(track & 0xFF), &v);
    if (err == 0) {
        *minutes = MCI_MSF_MINUTE(v);
        *seconds = MCI_MSF_SECOND(v);
    }
    return err;
}

MCIERROR CCdAudio::GetPosition(BYTE* track, BYTE* minutes, BYTE* seconds) {
    DWORD_PTR v = 0;
    MCIERROR err = Status(MCI_STATUS_POSITION, 0, 0, &v);
    if (err == 0) {
        *track = MCI_TMSF_TRACK(v);
        *minutes = MCI_TMSF_MINUTE(v);
        *seconds = MCI_TMSF_SECOND(v);
    }
    return err;
}

// ---- the watch thread -----------------------------------------------------------------------------

DWORD CDWatchThread(LPVOID wakeEvent) {
    HANDLE wake = static_cast<HANDLE>(wakeEvent);
    for (;;) {
        {
            PlayerLock lock;
            if (Started() && !g_CdAudio.IsOnTrack())
                g_CdAudio.Replay();
        }
        // Set: CDEnd wants us gone; failed: nothing to wait on, so leave rather than spin.
        if (WaitForSingleObject(wake, kWatchPeriodMs) != WAIT_TIMEOUT)
            break;
    }
    return 0;
}

// ---- the C interface ------------------------------------------------------------------------------

namespace {

// CDEnd's work, with the lifecycle lock already held.
void EndLocked() {
    {
        PlayerLock lock;
        if (!Started())
            return;
        g_CdStarted.store(0);
    }
    // Outside the player lock: the watch thread may be in its check and needs that lock to finish.
    SetEvent(g_CdWake);
    WaitForSingleObject(g_CdThread, INFINITE);
    CloseHandle(g_CdThread);
    g_CdThread = nullptr;
    g_CdThreadId = 0;
    CloseHandle(g_CdWake);
    g_CdWake = nullptr;
    PlayerLock lock;
    g_CdAudio.Close();
}

}  // namespace

int CDStart() {
    LifecycleLock life;
    EndLocked();  // a second start restarts cleanly
    {
        PlayerLock lock;
        if (g_CdAudio.Open() != 0)
            return 0;
    }
    g_CdWake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!g_CdWake)
        return 0;
    g_CdThread = CreateThread(nullptr, kWatchStackBytes, CDWatchThread, g_CdWake, 0, &g_CdThreadId);
    if (!g_CdThread) {
        CloseHandle(g_CdWake);
        g_CdWake = nullptr;
        return 0;
    }
    PlayerLock lock;
    g_CdStarted.store(1);
    return 1;
}

int CDEnd() {
    LifecycleLock life;
    EndLocked();
    return 1;
}

int CDPlay(int track) {
    PlayerLock lock;
    return Started() ? static_cast<int>(g_CdAudio.PlayTrack(track)) : 0;
}

int CDReplay() {
    PlayerLock lock;
    return Started() ? static_cast<int>(g_CdAudio.Replay()) : 0;
}

int CDIsOnTrack() {
    PlayerLock lock;
    return Started() ? g_CdAudio.IsOnTrack() : 0;
}

int CDResume() {
    PlayerLock lock;
    return Started() ? static_cast<int>(g_CdAudio.Resume()) : 0;
}

int CDPause() {
    PlayerLock lock;
    return Started() ? static_cast<int>(g_CdAudio.Pause()) : 0;
}

int CDStop() {
    PlayerLock lock;
    return Started() ? static_cast<int>(g_CdAudio.Stop()) : 0;
}

int CDEject() {
    PlayerLock lock;
    return Started() ? static_cast<int>(g_CdAudio.Eject()) : 0;
}

int CDGetTrackCount(BYTE* count) {
    PlayerLock lock;
    return Started() ? static_cast<int>(g_CdAudio.GetTrackCount(count)) : 0;
}

int CDIsMediaPresent(int* present) {
    PlayerLock lock;
    return Started() ? static_cast<int>(g_CdAudio.IsMediaPresent(present)) : 0;
}

int CDIsPlaying(int* playing) {
    PlayerLock lock;
    return Started() ? static_cast<int>(g_CdAudio.IsPlaying(playing)) : 0;
}

int CDGetDiscLength(BYTE* minutes, BYTE* seconds) {
    PlayerLock lock;
    return Started() ? static_cast<int>(g_CdAudio.GetDiscLength(minutes, seconds)) : 0;
}

int CDGetPosition(BYTE* track, BYTE* minutes, BYTE* seconds) {
    PlayerLock lock;
    return Started() ? static_cast<int>(g_CdAudio.GetPosition(track, minutes, seconds)) : 0;
}

int CDGetTrackLength(int track, BYTE* minutes, BYTE* seconds) {
    PlayerLock lock;
    return Started() ? static_cast<int>(g_CdAudio.GetTrackLength(track, minutes, seconds)) : 0;
}

// Any bytes as a track of the player's Music folder, through the whole road a track takes at start-up:
// the disc opens over the folder (our checks, then the lengths), answers its status and plays; a file
// the checks let through is then loaded by the decoder, as the audible disc would load it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_common.h"
#include "platform/mci/mci.h"
#include "platform/mci/mixer.h"
#include "platform/mci/track_probe.h"
#include "platform/win32/sched.h"

namespace {

namespace fs = std::filesystem;

fs::path g_folder;
fs::path g_home;  // the fuzzer's own working folder, where it keeps its corpus
mci::Mixer* g_mixer = nullptr;

void RemoveFolder() {
    std::error_code ec;
    fs::remove_all(g_folder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUp();
    sched::UseVirtualClock();
    // Inside the working folder, which the fuzz runner removes; and removed at exit in any case.
    g_folder = fs::absolute("fuzz-track-" + std::to_string(getpid()));
    fs::create_directories(g_folder / "Music");
    std::atexit(RemoveFolder);
    g_home = fs::current_path();
    g_mixer = new mci::Mixer();
    std::string why;
    if (!g_mixer->Open(true, &why))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kExts[] = {"wav", "ogg", "flac", "mp3"};
    // The name's type comes from the last byte, so every name meets every content.
    const std::string name = std::string("Music/Track02.") + kExts[size ? data[size - 1] % 4 : 0];
    fs::current_path(g_folder);  // the disc looks for Music/ in the working folder
    {
        std::ofstream f(name, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MCI_DEVTYPE_CD_AUDIO));
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_SHAREABLE,
                        reinterpret_cast<DWORD_PTR>(&open)) == 0) {
        MCI_SET_PARMS set{};
        set.dwTimeFormat = MCI_FORMAT_TMSF;
        mciSendCommandA(open.wDeviceID, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set));
        MCI_STATUS_PARMS status{};
        status.dwItem = MCI_STATUS_LENGTH;
        status.dwTrack = 2;
        mciSendCommandA(open.wDeviceID, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK,
                        reinterpret_cast<DWORD_PTR>(&status));
        MCI_PLAY_PARMS play{0, MCI_MAKE_TMSF(2, 0, 0, 0), MCI_MAKE_TMSF(3, 0, 0, 0)};
        mciSendCommandA(open.wDeviceID, MCI_PLAY, MCI_FROM | MCI_TO, reinterpret_cast<DWORD_PTR>(&play));
        mciSendCommandA(open.wDeviceID, MCI_CLOSE, 0, 0);
    }
    mci::TrackInfo info;
    std::string why;
    if (mci::ProbeTrackFile(name, &info, &why))
        g_mixer->ProbeLength(name);
    std::error_code ec;
    fs::remove(name, ec);
    fs::current_path(g_home);
    return 0;
}

// The mixer's MP3 decoder keeps allocations of its own inside the SDL library after a damaged stream,
// which the leak checker reports without a frame of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2\n";
}

#include "platform/mci/mci.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "platform/host/host.h"
#include "platform/mci/mixer.h"
#include "platform/mci/track_probe.h"
#include "platform/win32/sched.h"

namespace mci {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxTrack = 99;            // two digits in the file names
constexpr int kMaxFolderEntries = 4096;  // a folder this full is not a ripped disc; stop looking
constexpr uint64_t kFrames = 75;         // frames a second, as on a disc
constexpr uint64_t kMicros = 1000000;

struct Track {
    std::vector<std::string> files;  // the files named for this number, the preferred format first
    bool probed = false;             // the files have been looked at: `path` and `lengthUs` hold
    std::string path;                // empty: no readable file (the data track, or a missing one)
    uint64_t lengthUs = 0;
};

// A place on the disc: a track and the time into it.
struct Point {
    int track = 1;
    uint64_t offsetUs = 0;
};

bool Before(Point a, Point b) {
    return a.track < b.track || (a.track == b.track && a.offsetUs < b.offsetUs);
}

enum class Mode { kStopped, kPlaying, kPaused };

struct Device {
    MCIDEVICEID id;
    bool shareable;
};

struct State {
    sched::Mutex lock;
    std::vector<Device> devices;
    MCIDEVICEID nextId = 1;

    // The disc, shared by every open device.
    std::vector<Track> tracks;  // [1..count]; [0] unused
    int count = 0;
    bool audible = false;  // SDL host: the mixer plays what the disc plays
    bool doorOpen = false;
    Mode mode = Mode::kStopped;
    Point origin;             // where play started, or where the disc stands when not playing
    uint64_t originTime = 0;  // clock at the start of play
    Point end;                // play stops here
    Mixer mixer;

    UINT failMessage = 0;
    MCIERROR failError = 0;
};

// Never destroyed: the disc player closes its device from a static destructor at exit.
State& S() {
    static State* s = new State();
    return *s;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "TrackNN.ext" in any letter case: the track number and the rank of its format (lower is tried
// first when one number has several files).
bool ParseTrackName(const std::string& name, int* number, int* rank) {
    static const char* const kExts[] = {"ogg", "flac", "wav", "mp3"};
    std::string n = Lower(name);
    if (n.size() < 9 || n.compare(0, 5, "track") != 0 || !std::isdigit(static_cast<unsigned char>(n[5])) ||
        !std::isdigit(static_cast<unsigned char>(n[6])) || n[7] != '.')
        return false;
    for (int i = 0; i < 4; ++i) {
        if (n.compare(8, std::string::npos, kExts[i]) == 0) {
            *number = (n[5] - '0') * 10 + (n[6] - '0');
            *rank = i;
            return *number >= 1;
        }
    }
    return false;
}

// The Music folder of the working folder, its name in any letter case; empty when there is none.
fs::path FindMusicFolder() {
    std::error_code ec;
    if (fs::is_directory("Music", ec))
        return "Music";
    int seen = 0;
    for (fs::directory_iterator it(".", ec), endIt; !ec && it != endIt && seen < kMaxFolderEntries;
         it.increment(ec), ++seen) {
        std::error_code ec2;
        if (Lower(it->path().filename().string()) == "music" && it->is_directory(ec2))
            return it->path();
    }
    return {};
}

void DebugLine(const std::string& line) {
    host::Current().Log("mci: " + line);
}

// Where the headers do not give the length, the decoder is asked; the silent disc opens its mixer
// only for that.
double DecoderLength(State& s, const std::string& path) {
    std::string why;
    bool opened = false;
    if (!s.mixer.IsOpen()) {
        if (!s.mixer.Open(true, &why)) {
            DebugLine("no decoder for " + path + ": " + why);
            return -1.0;
        }
        opened = true;
    }
    double seconds = s.mixer.ProbeLength(path);
    if (opened)
        s.mixer.Close();
    return seconds;
}

// Finds the track files by name; each is read only when the disc first needs that track (see
// `Probe`). Returns the highest number named.
int ListTracks(State& s, const fs::path& folder) {
    std::map<int, std::vector<std::pair<int, std::string>>> found;
    std::error_code ec;
    int seen = 0;
    for (fs::directory_iterator it(folder, ec), endIt; !ec && it != endIt && seen < kMaxFolderEntries;
         it.increment(ec), ++seen) {
        int number = 0, rank = 0;
        std::error_code ec2;
        if (!ParseTrackName(it->path().filename().string(), &number, &rank) || !it->is_regular_file(ec2))
            continue;
        found[number].emplace_back(rank, it->path().string());
    }
    s.tracks.assign(kMaxTrack + 1, Track{});
    int highest = 0;
    for (auto& [number, files] : found) {
        std::sort(files.begin(), files.end());
        for (const auto& file : files) s.tracks[number].files.push_back(file.second);
        highest = std::max(highest, number);
    }
    return highest;
}

// Reads a track's length from its files' own headers, after our checks, the first time the disc needs
// it. Files that fail count as missing.
const Track& Probe(State& s, int number) {
    Track& t = s.tracks[number];
    if (t.probed)
        return t;
    t.probed = true;
    for (const std::string& file : t.files) {
        TrackInfo info;
        std::string why = "its decoder refused it";
        double seconds = -1.0;
        if (ProbeTrackFile(file, &info, &why))
            seconds = info.lengthKnown ? info.seconds : DecoderLength(s, file);
        if (seconds < 0.0 || !std::isfinite(seconds)) {
            DebugLine(file + " cannot be read as music: " + why);
            continue;
        }
        // A TMSF minute is one byte.
        seconds = std::min(seconds, 255.0 * 60.0);
        t.path = file;
        t.lengthUs = static_cast<uint64_t>(std::llround(seconds * kMicros));
        break;
    }
    return t;
}

// The disc's last track is its highest readable one: the files are read from the top down until one
// is, and the others wait until they are played or measured.
void CountTracks(State& s, int highest) {
    s.count = 0;
    for (int number = highest; number >= 1 && s.count == 0; --number)
        if (!Probe(s, number).path.empty())
            s.count = number;
    s.tracks.resize(s.count + 1);
}

uint64_t Length(State& s, int track) {
    return track >= 1 && track <= s.count ? Probe(s, track).lengthUs : 0;
}

const std::string& PathOf(State& s, int track) {
    static const std::string kNone;
    return track >= 1 && track <= s.count ? Probe(s, track).path : kNone;
}

// Where play from `from` stands `elapsed` later, never past `end`; `finished` once it has reached it.
// Tracks without a file take no time.
Point Walk(State& s, Point from, uint64_t elapsed, Point end, bool* finished) {
    Point p{from.track, from.offsetUs + elapsed};
    for (;;) {
        if (p.track == end.track) {
            *finished = p.offsetUs >= end.offsetUs;
            return *finished ? end : p;
        }
        uint64_t len = Length(s, p.track);
        if (p.offsetUs < len) {
            *finished = false;
            return p;
        }
        p.offsetUs -= len;
        ++p.track;
    }
}

// Brings the disc up to the clock: a play that has reached its end stops there, and the mixer
// moves on to the track the position has reached.
Point Update(State& s, uint64_t now) {
    if (s.mode != Mode::kPlaying)
        return s.origin;
    bool finished = false;
    Point p = Walk(s, s.origin, now - s.originTime, s.end, &finished);
    if (finished) {
        s.mode = Mode::kStopped;
        s.origin = p;
        if (s.audible)
            s.mixer.Halt();
        return p;
    }
    if (s.audible && s.mixer.Loaded() != PathOf(s, p.track))
        s.mixer.Play(PathOf(s, p.track), static_cast<double>(p.offsetUs) / kMicros);
    return p;
}

uint64_t Frames(uint64_t us) {
    return us * kFrames / kMicros;
}

DWORD ToTmsf(Point p) {
    uint64_t f = Frames(p.offsetUs);
    uint64_t minutes = std::min<uint64_t>(f / (kFrames * 60), 255);
    return MCI_MAKE_TMSF(p.track, minutes, (f / kFrames) % 60, f % kFrames);
}

DWORD ToMsf(uint64_t us) {
    uint64_t f = Frames(us);
    uint64_t minutes = std::min<uint64_t>(f / (kFrames * 60), 255);
    return MCI_MAKE_MSF(minutes, (f / kFrames) % 60, f % kFrames);
}

Point FromTmsf(DWORD v) {
    uint64_t frames = (MCI_TMSF_MINUTE(v) * 60ull + MCI_TMSF_SECOND(v)) * kFrames + MCI_TMSF_FRAME(v);
    return Point{MCI_TMSF_TRACK(v), frames * kMicros / kFrames};
}

// Two digits a field, as the disc's positions are written.
std::string TmsfText(DWORD v) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", int{MCI_TMSF_TRACK(v)}, int{MCI_TMSF_MINUTE(v)},
                  int{MCI_TMSF_SECOND(v)}, int{MCI_TMSF_FRAME(v)});
    return text;
}

std::string MsfText(DWORD v) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int{MCI_MSF_MINUTE(v)}, int{MCI_MSF_SECOND(v)},
                  int{MCI_MSF_FRAME(v)});
    return text;
}

// A message number as the log shows it: 0x and at least four hex digits.
std::string MessageText(UINT message) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(message));
    return text;
}

Device* FindDevice(State& s, MCIDEVICEID id) {
    for (Device& d : s.devices)
        if (d.id == id)
            return &d;
    return nullptr;
}

void StopAt(State& s, Point p) {
    s.mode = Mode::kStopped;
    s.origin = p;
    if (s.audible)
        s.mixer.Halt();
}

// ---- the commands: each returns its error and fills `what` (and `value`) for the log ---------------

MCIERROR Open(State& s, DWORD_PTR flags, MCI_OPEN_PARMS* p, std::string* what, std::string* value) {
    bool shareable = (flags & MCI_OPEN_SHAREABLE) != 0;
    *what = shareable ? "open cdaudio shareable" : "open cdaudio";
    if (!p)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_OPEN_TYPE))
        return MCIERR_DEVICE_TYPE_REQUIRED;
    if (flags & (MCI_OPEN_ELEMENT | MCI_OPEN_ELEMENT_ID))
        return MCIERR_UNSUPPORTED_FUNCTION;
    if (flags & MCI_OPEN_TYPE_ID) {
        if (LOWORD(reinterpret_cast<uintptr_t>(p->lpstrDeviceType)) != MCI_DEVTYPE_CD_AUDIO)
            return MCIERR_INVALID_DEVICE_NAME;
    } else if (!p->lpstrDeviceType || Lower(p->lpstrDeviceType) != "cdaudio") {
        return MCIERR_INVALID_DEVICE_NAME;
    }
    if (!s.devices.empty()) {
        // One disc: a second user may share it only when everyone agrees to share.
        for (const Device& d : s.devices)
            if (!d.shareable || !shareable)
                return MCIERR_MUST_USE_SHAREABLE;
    } else {
        fs::path folder = FindMusicFolder();
        if (folder.empty())
            return MCIERR_DEVICE_NOT_READY;
        std::string why;
        s.audible = host::Current().AudioHeard();
        // Only a disc that plays needs an audio device; the silent one reads the files' headers.
        if (s.audible && !s.mixer.Open(false, &why)) {
            DebugLine("no audio device: " + why);
            return MCIERR_HARDWARE;
        }
        CountTracks(s, ListTracks(s, folder));
        if (s.count == 0) {
            s.mixer.Close();
            return MCIERR_DEVICE_NOT_READY;
        }
        s.doorOpen = false;
        s.mode = Mode::kStopped;
        s.origin = Point{1, 0};
    }
    MCIDEVICEID id = s.nextId++;
    if (s.nextId == 0)
        s.nextId = 1;
    s.devices.push_back(Device{id, shareable});
    p->wDeviceID = id;
    *value = "id " + std::to_string(id) + " tracks " + std::to_string(s.count);
    return 0;
}

MCIERROR Close(State& s, MCIDEVICEID id, uint64_t now) {
    s.devices.erase(
        std::remove_if(s.devices.begin(), s.devices.end(), [id](const Device& d) { return d.id == id; }),
        s.devices.end());
    if (s.devices.empty()) {
        StopAt(s, Update(s, now));
        s.mixer.Close();
        s.tracks.clear();
        s.count = 0;
    }
    return 0;
}

MCIERROR Play(State& s, DWORD_PTR flags, const MCI_PLAY_PARMS* p, uint64_t now, std::string* what) {
    *what = "play";
    if ((flags & (MCI_FROM | MCI_TO)) && !p)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if (flags & MCI_FROM)
        *what += " from " + TmsfText(p->dwFrom);
    if (flags & MCI_TO)
        *what += " to " + TmsfText(p->dwTo);
    if (flags & MCI_NOTIFY)
        *what += " notify";
    if (flags & MCI_WAIT)
        return MCIERR_UNSUPPORTED_FUNCTION;  // the disc player never waits for play
    if (s.doorOpen)
        return MCIERR_DEVICE_NOT_READY;
    bool wasPaused = s.mode == Mode::kPaused;
    Point from = Update(s, now);
    if (flags & MCI_FROM) {
        from = FromTmsf(p->dwFrom);
        if (from.track < 1 || from.track > s.count)
            return MCIERR_OUTOFRANGE;
        if (PathOf(s, from.track).empty())
            return MCIERR_FILE_NOT_FOUND;
        if (from.offsetUs >= Length(s, from.track))
            return MCIERR_OUTOFRANGE;
    }
    Point to{s.count + 1, 0};  // the end of the disc
    if (flags & MCI_TO) {
        to = FromTmsf(p->dwTo);
        if (to.track < 1 || to.track > s.count + 1 || to.offsetUs > Length(s, to.track))
            return MCIERR_OUTOFRANGE;
        if (!Before(from, to))
            return (flags & MCI_FROM) ? MCIERR_OUTOFRANGE : 0;
    }
    bool finished = false;
    Point start = Walk(s, from, 0, to, &finished);
    if (finished) {  // nothing left to play before the end
        StopAt(s, start);
        return 0;
    }
    if (s.audible) {
        const std::string& path = PathOf(s, start.track);
        if (wasPaused && !(flags & MCI_FROM) && s.mixer.Loaded() == path) {
            s.mixer.Resume();
        } else if (!s.mixer.Play(path, static_cast<double>(start.offsetUs) / kMicros)) {
            const std::string& why = s.mixer.LateFailure();
            StopAt(s, start);
            if (why.empty()) {
                DebugLine(path + " cannot be played");
                return MCIERR_INVALID_FILE;
            }
            // The mixer, loaded after the open, found no device after all: said once, as a failed
            // open would have; from then on the disc keeps its time silently.
            DebugLine("no audio device: " + why);
            s.audible = false;
            return MCIERR_HARDWARE;
        }
    }
    s.mode = Mode::kPlaying;
    s.origin = start;
    s.originTime = now;
    s.end = to;
    return 0;
}

MCIERROR Set(State& s, DWORD_PTR flags, const MCI_SET_PARMS* p, uint64_t now, std::string* what) {
    *what = "set";
    bool open = flags & MCI_SET_DOOR_OPEN, closed = flags & MCI_SET_DOOR_CLOSED;
    bool format = flags & MCI_SET_TIME_FORMAT;
    if (format)
        *what += p ? std::string(" time format ") + (p->dwTimeFormat == MCI_FORMAT_TMSF ? "tmsf" : "other")
                   : std::string(" time format");
    if (open)
        *what += " door open";
    if (closed)
        *what += " door closed";
    if (open && closed)
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (!open && !closed && !format)
        return MCIERR_MISSING_PARAMETER;
    if (format) {
        if (!p)
            return MCIERR_NULL_PARAMETER_BLOCK;
        // The disc speaks tracks, minutes, seconds and frames only.
        if (p->dwTimeFormat != MCI_FORMAT_TMSF)
            return MCIERR_BAD_TIME_FORMAT;
    }
    if (open) {
        StopAt(s, Update(s, now));
        s.doorOpen = true;
    }
    if (closed)
        s.doorOpen = false;
    return 0;
}

MCIERROR Status(State& s, DWORD_PTR flags, MCI_STATUS_PARMS* p, uint64_t now, std::string* what,
                std::string* value) {
    *what = "status";
    if (!p)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_STATUS_ITEM))
        return MCIERR_MISSING_PARAMETER;
    bool track = flags & MCI_TRACK;
    if (track)
        *what += " track " + std::to_string(p->dwTrack);
    if (track && (p->dwTrack < 1 || p->dwTrack > static_cast<DWORD>(s.count)))
        return MCIERR_OUTOFRANGE;
    Point here = Update(s, now);
    DWORD v = 0;
    switch (p->dwItem) {
        case MCI_STATUS_LENGTH:
            *what += " length";
            if (track) {
                v = ToMsf(Length(s, static_cast<int>(p->dwTrack)));
            } else {
                uint64_t total = 0;
                for (int t = 1; t <= s.count; ++t) total += Length(s, t);
                v = ToMsf(total);
            }
            *value = MsfText(v);
            break;
        case MCI_STATUS_POSITION:
            *what += " position";
            v = track ? MCI_MAKE_TMSF(p->dwTrack, 0, 0, 0) : ToTmsf(here);
            *value = TmsfText(v);
            break;
        case MCI_STATUS_NUMBER_OF_TRACKS:
            *what += " tracks";
            v = static_cast<DWORD>(s.count);
            *value = std::to_string(v);
            break;
        case MCI_STATUS_MODE:
            *what += " mode";
            if (s.doorOpen) {
                v = MCI_MODE_OPEN;
                *value = "open";
            } else if (s.mode == Mode::kPlaying) {
                v = MCI_MODE_PLAY;
                *value = "play";
            } else if (s.mode == Mode::kPaused) {
                v = MCI_MODE_PAUSE;
                *value = "pause";
            } else {
                v = MCI_MODE_STOP;
                *value = "stop";
            }
            break;
        case MCI_STATUS_MEDIA_PRESENT:
            *what += " media";
            v = s.doorOpen ? FALSE : TRUE;
            *value = std::to_string(v);
            break;
        case MCI_STATUS_READY:
            *what += " ready";
            v = TRUE;
            *value = "1";
            break;
        case MCI_STATUS_TIME_FORMAT:
            *what += " time format";
            v = MCI_FORMAT_TMSF;
            *value = "tmsf";
            break;
        case MCI_STATUS_CURRENT_TRACK:
            *what += " current track";
            v = static_cast<DWORD>(here.track);
            *value = std::to_string(v);
            break;
        default:
            *what += " item " + std::to_string(p->dwItem);
            return MCIERR_UNSUPPORTED_FUNCTION;
    }
    p->dwReturn = v;
    return 0;
}

MCIERROR Dispatch(State& s, MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param,
                  std::string* what, std::string* value) {
    uint64_t now = sched::NowMicros();
    if (message == MCI_OPEN)
        return Open(s, flags, reinterpret_cast<MCI_OPEN_PARMS*>(param), what, value);
    *what = MessageText(message);
    if (!FindDevice(s, device))
        return MCIERR_INVALID_DEVICE_ID;
    switch (message) {
        case MCI_CLOSE:
            *what = "close";
            return Close(s, device, now);
        case MCI_PLAY:
            return Play(s, flags, reinterpret_cast<const MCI_PLAY_PARMS*>(param), now, what);
        case MCI_STOP:
            *what = "stop";
            StopAt(s, Update(s, now));
            return 0;
        case MCI_PAUSE:
            *what = "pause";
            if (s.doorOpen)
                return MCIERR_DEVICE_NOT_READY;
            if (s.mode == Mode::kPlaying) {
                s.origin = Update(s, now);
                if (s.mode == Mode::kPlaying) {
                    s.mode = Mode::kPaused;
                    if (s.audible)
                        s.mixer.Pause();
                }
            }
            return 0;
        case MCI_SET:
            return Set(s, flags, reinterpret_cast<const MCI_SET_PARMS*>(param), now, what);
        case MCI_STATUS:
            return Status(s, flags, reinterpret_cast<MCI_STATUS_PARMS*>(param), now, what, value);
        default:
            return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

struct ErrorText {
    MCIERROR error;
    const char* text;
};

const ErrorText kErrorTexts[] = {
    {MCIERR_INVALID_DEVICE_ID, "The device is not open: use the identifier that opening it gave."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The CD audio device does not know this command."},
    {MCIERR_HARDWARE, "No audio device could be opened to play the disc's tracks."},
    {MCIERR_INVALID_DEVICE_NAME, "This device is not a CD audio device."},
    {MCIERR_OUT_OF_MEMORY, "There is not enough memory for this command."},
    {MCIERR_DEVICE_OPEN, "The device is already open."},
    {MCIERR_MISSING_PARAMETER, "The command is missing a parameter it needs."},
    {MCIERR_UNSUPPORTED_FUNCTION, "The CD audio device cannot do this."},
    {MCIERR_FILE_NOT_FOUND, "This track has no audio file in the Music folder (track 1 is the data track)."},
    {MCIERR_DEVICE_NOT_READY,
     "The CD audio device is not ready: there is no disc (no Music folder with Track02.ogg ... files in the "
     "game folder, or the door is open)."},
    {MCIERR_INTERNAL, "The CD audio device failed."},
    {MCIERR_OUTOFRANGE, "The track or time is not on the disc."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "These flags cannot be used together."},
    {MCIERR_DEVICE_TYPE_REQUIRED, "The device type is missing."},
    {MCIERR_MUST_USE_SHAREABLE, "The device is in use: open it as shareable."},
    {MCIERR_BAD_TIME_FORMAT,
     "The CD audio device only uses the time format tracks, minutes, seconds, frames."},
    {MCIERR_INVALID_FILE, "The track's audio file cannot be played."},
    {MCIERR_NULL_PARAMETER_BLOCK, "The command's parameter record is missing."},
};

}  // namespace

void FailNextCommand(UINT message, MCIERROR error) {
    State& s = S();
    std::lock_guard<sched::Mutex> lock(s.lock);
    s.failMessage = error ? message : 0;
    s.failError = error;
}

}  // namespace mci

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param) {
    using namespace mci;
    State& s = S();
    std::lock_guard<sched::Mutex> lock(s.lock);
    std::string what, value;
    MCIERROR err;
    if (s.failMessage != 0 && s.failMessage == message) {
        s.failMessage = 0;
        what = MessageText(message) + " (made to fail)";
        err = s.failError;
    } else {
        err = Dispatch(s, device, message, flags, param, &what, &value);
    }
    if (host::Current().CommandsLogged()) {
        uint64_t now = sched::NowMicros();
        char at[48];
        std::snprintf(at, sizeof at, "mci: t=%llu.%06llu ", static_cast<unsigned long long>(now / kMicros),
                      static_cast<unsigned long long>(now % kMicros));
        std::string line = at;
        if (message != MCI_OPEN)
            line += "#" + std::to_string(device) + " ";
        line += what + " -> " + std::to_string(err);
        if (err == 0 && !value.empty())
            line += " " + value;
        host::Current().Log(line);
    }
    return err;
}

BOOL mciGetErrorStringA(MCIERROR error, LPSTR buffer, UINT length) {
    if (!buffer || length == 0)
        return FALSE;
    buffer[0] = '\0';
    for (const auto& e : mci::kErrorTexts) {
        if (e.error == error) {
            size_t n = std::min<size_t>(std::strlen(e.text), length - 1);
            std::memcpy(buffer, e.text, n);
            buffer[n] = '\0';
            return TRUE;
        }
    }
    return FALSE;
}

// Our own look at a track file before any decoder sees it: the player's Music folder is outside
// input, and a decoder that trusts a header (a WAV of 0 channels) can bring the game down. The
// headers give the length too, so the disc reads its lengths without an audio device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mci {

enum class TrackType { kWav, kOgg, kFlac, kMp3 };

struct TrackInfo {
    TrackType type = TrackType::kWav;
    // False where only the decoder knows the length (MP3 frames, chained Ogg streams); the file's
    // headers were still checked.
    bool lengthKnown = false;
    double seconds = 0.0;
};

// Reads what a probe needs, bounded by `size`; fewer bytes only at the end.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    virtual size_t ReadAt(uint64_t offset, void* buffer, size_t n) const = 0;
};

// False, with the reason, when the bytes are not a track a decoder may be given.
bool ProbeTrack(const ByteSource& source, TrackInfo* info, std::string* why);
bool ProbeTrackFile(const std::string& path, TrackInfo* info, std::string* why);
bool ProbeTrackBytes(const uint8_t* data, size_t size, TrackInfo* info, std::string* why);

}  // namespace mci

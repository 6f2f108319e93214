// Writes the demo disc's audio tracks: Track02.wav to Track12.wav (track 1 is the data track), each a
// few seconds of its own little phrase, so a listener can tell which track loops.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "wav_write.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_tracks <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    constexpr int kRate = 22050;
    constexpr double kSeconds = 3.0;
    // A major arpeggio on a different root per track, one semitone apart.
    for (int track = 2; track <= 12; ++track) {
        double root = 220.0 * std::pow(2.0, (track - 2) / 12.0);
        std::vector<double> notes = {root, root * 1.25, root * 1.5, root * 2.0, root * 1.5, root * 1.25};
        std::string path = folder + "/Track" + (track < 10 ? "0" : "") + std::to_string(track) + ".wav";
        if (!wavwrite::WriteFile(path, wavwrite::Wav(wavwrite::Tones(notes, kSeconds, kRate), kRate))) {
            std::fprintf(stderr, "make_tracks: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

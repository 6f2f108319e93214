// A small writer of 16-bit mono PCM WAV files with synthesised tones, for the demo disc's tracks and
// the tests of the disc player.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace wavwrite {

// Each note is a frequency in Hz held for an equal share of `seconds`; 0 is a rest. Soft edges on
// every note so nothing clicks.
inline std::vector<int16_t> Tones(const std::vector<double>& notes, double seconds, int rate) {
    size_t total = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> samples(total, 0);
    if (notes.empty())
        return samples;
    size_t per = total / notes.size();
    size_t edge = std::max<size_t>(1, static_cast<size_t>(rate / 100));
    for (size_t n = 0; n < notes.size(); ++n) {
        for (size_t i = 0; i < per && n * per + i < total; ++i) {
            double env = 1.0;
            if (i < edge)
                env = static_cast<double>(i) / edge;
            if (per - i < edge)
                env = static_cast<double>(per - i) / edge;
            double t = static_cast<double>(i) / rate;
            double v = std::sin(2.0 * M_PI * notes[n] * t) * 0.6 + std::sin(4.0 * M_PI * notes[n] * t) * 0.15;
            samples[n * per + i] = static_cast<int16_t>(v * env * 12000.0);
        }
    }
    return samples;
}

inline void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

inline std::string Wav(const std::vector<int16_t>& samples, int rate) {
    std::string out;
    uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    out += "RIFF";
    Put32(out, 36 + data);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<uint32_t>(rate));
    Put32(out, static_cast<uint32_t>(rate * 2));
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, data);
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace wavwrite

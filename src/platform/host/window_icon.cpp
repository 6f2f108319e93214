/*
 * Rasterizes a heart-shaped icon into a square ARGB buffer. Each pixel is tested at 4×4 sample
 * points against the heart curve, and the share of covered points becomes its alpha. Its color is
 * a top-to-bottom gradient blended toward a round highlight.
 */
#include "platform/host/window_icon.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// Inside the heart curve (x² + y² - 1)³ - x² y³ <= 0, y upwards, about 2.4 units across.
bool InHeart(double x, double y) {
    double a = x * x + y * y - 1.0;
    return a * a * a - x * x * y * y * y <= 0.0;
}

uint32_t Mix(double t, uint32_t from, uint32_t to) {
    auto channel = [&](int shift) {
        double f = (from >> shift) & 0xFF, g = (to >> shift) & 0xFF;
        // Each channel is interpolated linearly and rounded, so t=0 gives `from` and t=1 gives
        // `to`; bits above the low 24 are dropped.
        return static_cast<uint32_t>(std::lround(f + (g - f) * t)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

}  // namespace

std::vector<uint32_t> DrawWindowIcon(int size) {
    if (size < 1 || size > 256)
        return {};
    constexpr int kSamples = 4;  // per axis, for smooth edges
    constexpr uint32_t kTop = 0xF06A8C, kBottom = 0xA0123C, kShine = 0xFFE4EC;
    std::vector<uint32_t> out(static_cast<size_t>(size) * size, 0);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // The icon spans 2.6 heart units, centered. With size=32, px=0 and sx=0:
                    // (0.125/32 - 0.5) * 2.6 ≈ -1.29.
                    double x = ((px + (sx + 0.5) / kSamples) / size - 0.5) * 2.6;
                    double y = (0.5 - (py + (sy + 0.5) / kSamples) / size) * 2.6 + 0.15;
                    inside += InHeart(x, y) ? 1 : 0;
                }
            if (!inside)
                continue;
            double t = (py + 0.5) / size;
            uint32_t rgb = Mix(t, kTop, kBottom);
            // A soft highlight on the upper left lobe.
            double hx = (px + 0.5) / size - 0.32, hy = (py + 0.5) / size - 0.3;
            // Falls linearly from 1 at the highlight center to 0 at a radius of 0.14 of the icon
            // width.
            double shine = std::max(0.0, 1.0 - std::sqrt(hx * hx + hy * hy) / 0.14);
            rgb = Mix(shine * 0.8, rgb, kShine);
            // Integer division, so 16 covered samples give 255 and 8 give 127.
            auto alpha = static_cast<uint32_t>(inside * 255 / (kSamples * kSamples));
            out[static_cast<size_t>(py) * size + px] = alpha << 24 | rgb;
        }
    }
    return out;
}

}  // namespace host

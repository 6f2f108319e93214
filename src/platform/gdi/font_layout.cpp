// DrawTextA's layout over fixed cells: the text is cut into characters (a lead byte and a trail byte of
// the text's code page make one double-byte character), characters into lines at CR, LF and CR LF, and, with
// DT_WORDBREAK, lines into pieces that fit the rectangle: a line may break at spaces and before or
// after any double-byte character; a word longer than the line breaks where it stops fitting.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/gdi/font_internal.h"

namespace gdi {

using namespace font_internal;

namespace {

// One cell of laid-out text. Its kind decides its width in Layout::Width.
struct Unit {
    enum Kind : uint8_t { kChar, kSpace, kTab, kBreak };
    Kind kind = kChar;
    bool doubleByte = false;
    bool underline = false;
    uint32_t codepoint = 0;  // 0: a blank cell
};

// Which control bytes Split interprets; with all off (kOneLine), CR, LF, '&' and tab become
// ordinary cells, control codes decoding to blank ones.
struct Options {
    bool lineBreaks = true;
    bool prefixes = true;
    bool tabs = false;
};

// One pass over the bytes, one Unit per cell; a negative len means the text ends at its NUL. A
// pending underline marks only the next unit, and a line break cancels it.
std::vector<Unit> Split(const char* text, int len, const Options& opt, CodePage cp) {
    std::vector<Unit> units;
    if (!text)
        return units;
    const size_t n = len < 0 ? std::strlen(text) : static_cast<size_t>(len);
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    units.reserve(n);
    bool underlineNext = false;
    size_t i = 0;
    while (i < n) {
        const uint8_t b = p[i];
        Unit u;
        if (opt.lineBreaks && (b == '\r' || b == '\n')) {
            // CR LF is one break, as is a lone CR or LF: "a", CR, LF, "b" gives three units.
            i += (b == '\r' && i + 1 < n && p[i + 1] == '\n') ? 2 : 1;
            u.kind = Unit::kBreak;
            units.push_back(u);
            underlineNext = false;
            continue;
        }
        if (opt.prefixes && b == '&') {
            // "&&" is one ampersand; "&x" underlines x; a lone "&" at the end shows nothing.
            if (i + 1 < n && p[i + 1] != '&') {
                underlineNext = true;
                ++i;
                continue;
            }
            // Here the next byte is '&' or there is none; a trailing '&' ends the text and its
            // pending underline goes with it.
            if (i + 1 >= n)
                break;
            u.codepoint = font_internal::DecodeSingle('&', cp);
            i += 2;
        } else if (b == ' ') {
            u.kind = Unit::kSpace;
            ++i;
        } else if (b == '\t' && opt.tabs) {
            u.kind = Unit::kTab;
            ++i;
        } else if (IsLeadByte(b, cp) && i + 1 < n && IsTrailByte(p[i + 1], cp)) {
            u.doubleByte = true;
            u.codepoint = font_internal::DecodeDouble(b, p[i + 1], cp);
            i += 2;
        } else {
            // A single byte; a lead byte without its trail stays one (blank) cell, so the byte after
            // it keeps its own meaning.
            u.codepoint = font_internal::DecodeSingle(b, cp);
            ++i;
        }
        u.underline = underlineNext;
        underlineNext = false;
        units.push_back(u);
    }
    return units;
}

struct Line {
    size_t begin = 0;
    size_t end = 0;
    long width = 0;
};

// Results go back in 32-bit fields; a text long enough to pass them is held at their ends.
int ToInt(long v) {
    return static_cast<int>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

class Layout {
  public:
    Layout(const FontMetrics& m, const std::vector<Unit>& units) : m_(m), units_(units) {}

    // The advance of a unit at pen position x in its line; only tabs depend on x. With
    // singleAdvance 8, stops fall every 64 pixels: a tab at x 70 is 58 wide, one at x 64 a full
    // 64.
    int Width(const Unit& u, long x) const {
        switch (u.kind) {
            case Unit::kTab: {
                const long stop = 8L * m_.singleAdvance;
                return static_cast<int>(stop - x % stop);
            }
            case Unit::kBreak:
                return 0;
            case Unit::kChar:
                return u.doubleByte ? m_.doubleAdvance : m_.singleAdvance;
            // Spaces take one single-byte advance.
            default:
                return m_.singleAdvance;
        }
    }

    // Sums from the line's own start, so tabs measure from its left edge, as DrawLine places them.
    long Measure(size_t begin, size_t end) const {
        long x = 0;
        for (size_t i = begin; i < end; ++i) x += Width(units_[i], x);
        return x;
    }

    bool IsBlank(size_t i) const { return units_[i].kind == Unit::kSpace || units_[i].kind == Unit::kTab; }

    // Greedy: a line takes units until a break or, with wordBreak, until the next would pass
    // maxWidth. Its first unit is always taken, so every pass moves i on.
    std::vector<Line> Lines(bool wordBreak, long maxWidth) const {
        std::vector<Line> lines;
        const size_t n = units_.size();
        size_t i = 0;
        while (i < n) {
            const size_t start = i;
            long x = 0;
            size_t breakAt = SIZE_MAX;  // the line may end here ...
            size_t resumeAt = 0;        // ... and the next one start here
            bool wrapped = false;
            size_t end = n;
            for (; i < n; ++i) {
                const Unit& u = units_[i];
                if (u.kind == Unit::kBreak) {
                    end = i++;
                    break;
                }
                const int w = Width(u, x);
                // With maxWidth 32 and advance 8, "ab cde": the space at 16 fits and marks breakAt
                // 2; d at 32 would reach 40, so the line ends at 2, i returns there, the space is
                // skipped and "cde" starts the next line.
                if (wordBreak && i > start && x + w > maxWidth) {
                    wrapped = true;
                    if (IsBlank(i) || u.doubleByte || breakAt == SIZE_MAX) {
                        // At the blank, before the double-byte character, or inside a word too long
                        // for the line.
                        end = i;
                    } else {
                        end = breakAt;
                        i = resumeAt;
                    }
                    break;
                }
                // A blank, or a double-byte character that is not first, can start the next line;
                // after a double-byte character any unit may.
                if (IsBlank(i) || (u.doubleByte && i > start))
                    breakAt = i, resumeAt = i;
                x += w;
                if (u.doubleByte)
                    breakAt = i + 1, resumeAt = i + 1;
            }
            if (wrapped) {
                // The blanks at a wrap belong to neither line.
                while (end > start && IsBlank(end - 1)) --end;
                while (i < n && IsBlank(i)) ++i;
            }
            // Measured again over the trimmed range, since x counted units the wrap dropped.
            lines.push_back({start, end, Measure(start, end)});
        }
        return lines;
    }

  private:
    const FontMetrics& m_;
    const std::vector<Unit>& units_;
};

// In target pixels; right and bottom are excluded.
struct Clip {
    long left, top, right, bottom;
};

// One cell: its background (opaque), its character's pixels and the prefix underline, all inside
// the clip.
void DrawCell(const TextTarget& t, const FontFace& face, const Unit& u, long x, long y, int w,
              const Clip& clip, const TextPaint& paint) {
    const FontMetrics& m = face.metrics;
    const long x0 = std::max(x, clip.left), x1 = std::min(x + w, clip.right);
    const long y0 = std::max(y, clip.top), y1 = std::min(y + m.cellHeight, clip.bottom);
    if (x0 >= x1 || y0 >= y1)
        return;
    // Only characters have pictures; spaces, tabs and breaks paint just the background.
    const uint8_t* mask = u.kind == Unit::kChar ? face.CellMask(u.codepoint, u.doubleByte) : nullptr;
    // The underline sits on the baseline row, held inside the cell when the baseline reaches its
    // bottom.
    const long underlineRow = std::min(m.baseline, m.cellHeight - 1);
    for (long py = y0; py < y1; ++py) {
        uint8_t* row = t.pixels + py * static_cast<long>(t.pitch);
        const long cy = py - y;
        // For a character, w is the advance its mask was built with, so px - x and cy index the
        // mask from the cell's origin whatever the clip keeps.
        const uint8_t* bits = mask ? mask + cy * w : nullptr;
        const bool under = u.underline && cy == underlineRow;
        for (long px = x0; px < x1; ++px) {
            // Transparent text leaves unmarked pixels as they were.
            if (under || (bits && bits[px - x]))
                row[px] = paint.text;
            else if (paint.opaque)
                row[px] = paint.back;
        }
    }
}

// The pen restarts at 0 for each line so tab widths match Measure; cells stop once they start at
// the clip's right edge or past it.
void DrawLine(const TextTarget& t, const FontFace& face, const Layout& layout, const std::vector<Unit>& units,
              const Line& line, long x, long y, const Clip& clip, const TextPaint& paint) {
    if (y >= clip.bottom || y + face.metrics.cellHeight <= clip.top)
        return;
    long pen = 0;
    for (size_t i = line.begin; i < line.end && x + pen < clip.right; ++i) {
        const int w = layout.Width(units[i], pen);
        DrawCell(t, face, units[i], x + pen, y, w, clip, paint);
        pen += w;
    }
}

// Drawing indexes rows by pitch, so a pitch below the width is refused.
bool Usable(const TextTarget& t) {
    return t.pixels && t.width > 0 && t.height > 0 && t.pitch >= t.width;
}

}  // namespace

int DrawTextInto(const TextTarget& target, const FontFace& face, const char* text, int len, RECT& rect,
                 UINT format, const TextPaint& paint, CodePage cp) {
    std::lock_guard<sched::Mutex> lock(FontLock());
    const FontMetrics& m = face.metrics;
    Options opt;
    opt.lineBreaks = (format & DT_SINGLELINE) == 0;
    opt.prefixes = (format & DT_NOPREFIX) == 0;
    opt.tabs = (format & DT_EXPANDTABS) != 0;
    const std::vector<Unit> units = Split(text, len, opt, cp);
    const Layout layout(m, units);
    const long rectWidth = static_cast<long>(rect.right) - rect.left;
    const long rectHeight = static_cast<long>(rect.bottom) - rect.top;
    // Single-line text never word-breaks.
    const bool wordBreak = (format & DT_WORDBREAK) != 0 && opt.lineBreaks;
    const std::vector<Line> lines = layout.Lines(wordBreak, rectWidth);
    const long textHeight = static_cast<long>(lines.size()) * m.cellHeight;

    long top = rect.top;
    // Vertical alignment applies only to single-line text: rect 0 to 100, one 18-pixel line and
    // DT_VCENTER give top 41 and a result of 59.
    if ((format & DT_SINGLELINE) != 0) {
        if ((format & DT_BOTTOM) != 0)
            top = rect.bottom - textHeight;
        else if ((format & DT_VCENTER) != 0)
            top = rect.top + (rectHeight - textHeight) / 2;
    }
    const int result = ToInt(top - rect.top + textHeight);

    // Sized from the widest line and the line count before the target is checked, so it needs no
    // usable target; left and top stay.
    if ((format & DT_CALCRECT) != 0) {
        long widest = 0;
        for (const Line& line : lines) widest = std::max(widest, line.width);
        rect.right = ToInt(rect.left + widest);
        rect.bottom = ToInt(rect.top + textHeight);
        return ToInt(textHeight);
    }
    // An unusable target still gets the computed height back.
    if (!Usable(target))
        return result;

    // The clip never leaves the target; without DT_NOCLIP it is also cut to rect.
    Clip clip{0, 0, target.width, target.height};
    if ((format & DT_NOCLIP) == 0) {
        clip.left = std::max(clip.left, static_cast<long>(rect.left));
        clip.top = std::max(clip.top, static_cast<long>(rect.top));
        clip.right = std::min(clip.right, static_cast<long>(rect.right));
        clip.bottom = std::min(clip.bottom, static_cast<long>(rect.bottom));
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        const long y = top + static_cast<long>(k) * m.cellHeight;
        // Lines go downwards, so the first below the clip ends the loop; lines above it are
        // skipped in DrawLine.
        if (y >= clip.bottom)
            break;
        long x = rect.left;
        // A line wider than rect centres or right-aligns to an x left of rect.left; the clip cuts
        // it.
        if ((format & DT_CENTER) != 0)
            x = rect.left + (rectWidth - lines[k].width) / 2;
        else if ((format & DT_RIGHT) != 0)
            x = rect.right - lines[k].width;
        DrawLine(target, face, layout, units, lines[k], x, y, clip, paint);
    }
    return result;
}

namespace {
constexpr Options kOneLine{false, false, false};
}

// Clipped only to the target; the run's width comes back whether or not anything is drawn.
int TextOutInto(const TextTarget& target, const FontFace& face, int x, int y, const char* text, int len,
                const TextPaint& paint, CodePage cp) {
    std::lock_guard<sched::Mutex> lock(FontLock());
    const std::vector<Unit> units = Split(text, len, kOneLine, cp);
    const Layout layout(face.metrics, units);
    const Line line{0, units.size(), layout.Measure(0, units.size())};
    if (Usable(target)) {
        const Clip clip{0, 0, target.width, target.height};
        DrawLine(target, face, layout, units, line, x, y, clip, paint);
    }
    return ToInt(line.width);
}

// Splits as TextOutInto does, so the two widths agree.
int TextWidth(const FontFace& face, const char* text, int len, CodePage cp) {
    std::lock_guard<sched::Mutex> lock(FontLock());
    const std::vector<Unit> units = Split(text, len, kOneLine, cp);
    return ToInt(Layout(face.metrics, units).Measure(0, units.size()));
}

}  // namespace gdi

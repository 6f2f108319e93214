// Faces and glyphs: the face a logical font names is looked up through fontconfig, opened with
// FreeType at the size the cell asks for (from a bitmap strike when the face has one that fits) and
// rendered in monochrome into cell pictures, which are kept. CP950 bytes become Unicode through the
// code-page service.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/gdi/font_internal.h"
#include "platform/win32/codepage.h"

namespace gdi {
namespace font_internal {

namespace {

constexpr int kDefaultCell = 18;
constexpr int kMaxPixels = 256;  // bounds the cell of any request, so a cell picture stays small
constexpr int kFaceNameBytes = 31;

// The face the game's Ming face name stands for on this system.
constexpr const char* kMingFamily = "AR PL UMing TW";

void DebugLine(const std::string& utf8) {
    std::string line = codepage::Utf8ToCp950(utf8 + "\r\n");
    OutputDebugStringA(line.c_str());
}

// ---- CP950 decoding ------------------------------------------------------------------------------

// Control codes have no picture: they draw as blank cells.
bool Displayable(uint32_t cp) {
    return cp >= 0x20 && !(cp >= 0x7F && cp < 0xA0) && cp <= 0x10FFFF;
}

void SayIfNoConverter(CodePage page) {
    static bool told[2] = {};
    bool& once = told[page == CodePage::kCp932 ? 1 : 0];
    if (!once && !codepage::Available(page)) {
        once = true;
        DebugLine(page == CodePage::kCp932
                      ? "Font: no CP932 converter; Shift-JIS text draws as blank cells"
                      : "Font: no CP950 converter; every character draws as a blank cell");
    }
}

}  // namespace

uint32_t DecodeSingle(uint8_t byte, CodePage page) {
    SayIfNoConverter(page);
    uint32_t cp = codepage::DecodeSingle(byte, page);
    return Displayable(cp) ? cp : 0;
}

uint32_t DecodeDouble(uint8_t lead, uint8_t trail, CodePage page) {
    SayIfNoConverter(page);
    uint32_t cp = codepage::DecodeDouble(lead, trail, page);
    return Displayable(cp) ? cp : 0;
}

sched::Mutex& FontLock() {
    static sched::Mutex lock;
    return lock;
}

// ---- faces ---------------------------------------------------------------------------------------

struct FaceData {
    FT_Face face = nullptr;
    ~FaceData() {
        if (face)
            FT_Done_Face(face);
    }
};

namespace {

struct Resolved {
    bool found = false;
    std::string file;
    int index = 0;
    std::string family;
};

using FaceKey = std::tuple<std::string, int, int, int, int, bool>;  // file, index, cell, em, single, bold

struct FontState {
    FT_Library ft = nullptr;
    bool ftFailed = false;
    FcConfig* fc = nullptr;
    bool fcLoaded = false;
    std::map<std::string, Resolved> byName;  // UTF-8 face name -> face
    std::map<FaceKey, std::unique_ptr<FontFace>> faces;
    std::map<std::tuple<std::string, int, int, bool>, FontFace*> byRequest;  // name, height, width, bold

    // Faces before the library that made them.
    void Release() {
        byRequest.clear();
        faces.clear();
        byName.clear();
        if (ft)
            FT_Done_FreeType(ft);
        ft = nullptr;
        ftFailed = false;
        if (fc)
            FcConfigDestroy(fc);
        fc = nullptr;
        fcLoaded = false;
    }
    ~FontState() { Release(); }
};

FontState g_state;

FcConfig* Config() {
    if (!g_state.fcLoaded) {
        g_state.fcLoaded = true;
        g_state.fc = FcInitLoadConfigAndFonts();
        if (!g_state.fc)
            DebugLine("Font: fontconfig could not load its configuration");
    }
    return g_state.fc;
}

FT_Library Library() {
    if (!g_state.ft && !g_state.ftFailed) {
        if (FT_Init_FreeType(&g_state.ft) != 0) {
            g_state.ft = nullptr;
            g_state.ftFailed = true;
            DebugLine("Font: FreeType could not start");
        }
    }
    return g_state.ft;
}

// The face name as the LOGFONT field holds it: up to the terminator, 31 bytes at most, never half a
// double-byte character.
std::string FaceNameUtf8(const char* cp950) {
    if (!cp950)
        return std::string();
    const auto* p = reinterpret_cast<const uint8_t*>(cp950);
    size_t n = 0;
    while (n < kFaceNameBytes && p[n] != 0) {
        size_t step = IsLeadByte(p[n]) && p[n + 1] != 0 && IsTrailByte(p[n + 1]) ? 2 : 1;
        if (n + step > kFaceNameBytes)
            break;
        n += step;
    }
    return codepage::Cp950ToUtf8(std::string_view(cp950, n));
}

// Family names compare as fontconfig compares them: ASCII case and blanks do not count.
bool SameFamily(const char* a, const char* b) {
    auto next = [](const char*& p) {
        while (*p == ' ') ++p;
        return *p;
    };
    for (;;) {
        char x = next(a), y = next(b);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
        if (x == 0)
            return true;
        ++a, ++b;
    }
}

bool CoversTraditionalChinese(FcPattern* font) {
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch || !langs)
        return false;
    return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("zh-tw")) == FcLangEqual;
}

bool Loadable(const std::string& file, int index) {
    FT_Library lib = Library();
    if (!lib)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), index, &face) != 0)
        return false;
    FT_Done_Face(face);
    return true;
}

bool FromPattern(FcPattern* font, Resolved* out) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
        return false;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch)
        family = nullptr;
    if (!CoversTraditionalChinese(font))
        return false;
    std::string path(reinterpret_cast<const char*>(file));
    if (!Loadable(path, index))
        return false;
    out->found = true;
    out->file = path;
    out->index = index;
    out->family = family ? reinterpret_cast<const char*>(family) : "";
    return true;
}

// fontconfig always answers with some face; only one that really carries the family asked for
// (under any of its names) counts as found.
bool MatchFamily(FcConfig* fc, const std::string& family, Resolved* out) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(fc, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(fc, pat, &result);
    FcPatternDestroy(pat);
    if (!font)
        return false;
    bool named = false;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (SameFamily(reinterpret_cast<const char*>(name), family.c_str())) {
            named = true;
            break;
        }
    }
    bool ok = named && FromPattern(font, out);
    if (ok)
        out->family = family;
    FcPatternDestroy(font);
    return ok;
}

bool AnyTraditionalChinese(FcConfig* fc, Resolved* out) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("zh-tw"));
    FcConfigSubstitute(fc, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(fc, pat, FcTrue, nullptr, &result);
    FcPatternDestroy(pat);
    if (!set)
        return false;
    bool ok = false;
    for (int i = 0; i < set->nfont && !ok; ++i) ok = FromPattern(set->fonts[i], out);
    FcFontSetDestroy(set);
    return ok;
}

bool IsMingName(const std::string& name) {
    static const char* const kNames[] = {"細明體", "新細明體", "MingLiU", "PMingLiU", "System"};
    if (name.empty())
        return true;
    for (const char* n : kNames) {
        if (SameFamily(name.c_str(), n))
            return true;
    }
    return false;
}

// fontconfig has no alias for the Windows Ming face names, so they are mapped here; any other name
// is tried as it is and, missing, gets the Ming face as a Big5 request does on Windows, then any
// face that covers Traditional Chinese. Whatever is found must carry it: every text is Big5.
Resolved Resolve(const std::string& name) {
    auto it = g_state.byName.find(name);
    if (it != g_state.byName.end())
        return it->second;
    Resolved r;
    FcConfig* fc = Config();
    if (fc && !(!name.empty() && MatchFamily(fc, name, &r))) {
        const bool ming = MatchFamily(fc, kMingFamily, &r);
        if (ming && !IsMingName(name))
            DebugLine("Font: no face \"" + name + "\"; using " + r.family);
        if (!ming && AnyTraditionalChinese(fc, &r))
            DebugLine("Font: no face \"" + name + "\" and no " + kMingFamily + "; using " + r.family + " (" +
                      r.file + ")");
    }
    if (!r.found)
        DebugLine("Font: no Traditional Chinese face installed for \"" + name +
                  "\" (install fonts-arphic-uming); text draws as blank cells");
    g_state.byName.emplace(name, r);
    return r;
}

// The rows a glyph's ink reaches above the baseline (top) and down to (bottom, negative below it).
bool InkRows(FT_GlyphSlot slot, int* top, int* bottom) {
    const FT_Bitmap& bm = slot->bitmap;
    int first = -1, last = -1;
    for (unsigned r = 0; r < bm.rows; ++r) {
        const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        bool ink = false;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (unsigned b = 0; b < (bm.width + 7) / 8 && !ink; ++b) ink = row[b] != 0;
        } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (unsigned c = 0; c < bm.width && !ink; ++c) ink = row[c] >= 128;
        }
        if (ink) {
            if (first < 0)
                first = static_cast<int>(r);
            last = static_cast<int>(r);
        }
    }
    if (first < 0)
        return false;
    *top = slot->bitmap_top - first;
    *bottom = slot->bitmap_top - last - 1;
    return true;
}

constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO;

// The baseline by the face's own ascent and descent, scaled to the cell.
int ProportionalBaseline(FT_Face face, int cell) {
    const long asc = face->size->metrics.ascender, desc = -face->size->metrics.descender;
    return asc + desc > 0 ? static_cast<int>((asc * cell + (asc + desc) / 2) / (asc + desc)) : cell * 4 / 5;
}

// The baseline that keeps every character of the CP950 repertoire inside the cell: the ink of all
// of them, measured at this size, centred in the cell (rounded towards the bottom). Cheap from a
// strike (tens of milliseconds); outlines at other sizes would take most of a second to render
// through, so they go by the face's proportions and their rare tall glyphs are clipped.
int MeasureBaseline(FT_Face face, int cell) {
    int maxTop = INT32_MIN, minBottom = INT32_MAX;
    auto measure = [&](uint32_t cp) {
        if (!cp)
            return;
        FT_UInt gi = FT_Get_Char_Index(face, cp);
        if (!gi || FT_Load_Glyph(face, gi, kLoadFlags) != 0)
            return;
        int top = 0, bottom = 0;
        if (!InkRows(face->glyph, &top, &bottom))
            return;
        maxTop = std::max(maxTop, top);
        minBottom = std::min(minBottom, bottom);
    };
    for (int b = 0x20; b < 0x80; ++b) measure(DecodeSingle(static_cast<uint8_t>(b)));
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            measure(DecodeDouble(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)));
    if (maxTop == INT32_MIN) {
        return ProportionalBaseline(face, cell);  // nothing to measure
    }
    int span = maxTop - minBottom;
    if (span <= cell)
        return maxTop + (cell - span + 1) / 2;
    // Too tall for the cell however it is placed: clip top and bottom in proportion.
    return static_cast<int>((static_cast<long>(cell) * maxTop + span / 2) / span);
}

// The size to render at for an em of `em` pixels: a strike of that size or one pixel smaller (the
// face's own hand-made bitmaps), else the outlines at that size.
void ChooseSize(FT_Face face, int em, FontMetrics* m) {
    const bool scalable = FT_IS_SCALABLE(face);
    int best = -1, bestPx = 0;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        const int px = static_cast<int>((face->available_sizes[i].y_ppem + 32) >> 6);
        const bool fits = px <= em && (!scalable || px >= em - 1);
        if (fits && px > bestPx)
            best = i, bestPx = px;
    }
    // A face of bitmaps only and nothing small enough: its smallest strike.
    for (int i = 0; !scalable && best < 0 && i < face->num_fixed_sizes; ++i) {
        const int px = static_cast<int>((face->available_sizes[i].y_ppem + 32) >> 6);
        if (bestPx == 0 || px < bestPx)
            bestPx = px;
    }
    for (int i = 0; !scalable && best < 0 && i < face->num_fixed_sizes; ++i)
        if (static_cast<int>((face->available_sizes[i].y_ppem + 32) >> 6) == bestPx)
            best = i;
    if (best >= 0 && FT_Select_Size(face, best) == 0) {
        m->pixelSize = bestPx;
        m->bitmapStrike = true;
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
    m->pixelSize = em;
    m->bitmapStrike = false;
}

// Cell height from the em and back, by the face's ascent and descent, as a font mapper does.
int FaceUnitsHigh(FT_Face face) {
    if (!face || !FT_IS_SCALABLE(face))
        return 0;
    int units = face->ascender - face->descender;
    return units > 0 && face->units_per_EM > 0 ? units : 0;
}

FontFace* MakeFace(const FontRequest& req) {
    std::string name = FaceNameUtf8(req.faceName);
    const std::tuple<std::string, int, int, bool> asked{name, req.height, req.width, req.weight >= 600};
    if (auto known = g_state.byRequest.find(asked); known != g_state.byRequest.end())
        return known->second;
    Resolved r = Resolve(name);

    FT_Face ftFace = nullptr;
    if (r.found && Library() && FT_New_Face(Library(), r.file.c_str(), r.index, &ftFace) != 0) {
        DebugLine("Font: cannot open " + r.file + "; text draws as blank cells");
        ftFace = nullptr;
    }
    int units = FaceUnitsHigh(ftFace);
    int upem = ftFace ? ftFace->units_per_EM : 0;
    int cell = 0, em = 0;
    if (req.height < 0) {
        em = std::min(-static_cast<long>(req.height), static_cast<long>(kMaxPixels));
        cell = units ? static_cast<int>((static_cast<long>(em) * units + upem - 1) / upem) : em;
    } else {
        cell = req.height > 0 ? std::min(req.height, kMaxPixels) : kDefaultCell;
        // Without a face's own proportions: the Ming face's, a 16 px character in an 18 px cell.
        em = units ? static_cast<int>(static_cast<long>(cell) * upem / units) : cell * 8 / 9;
    }
    cell = std::clamp(cell, 1, kMaxPixels);
    em = std::clamp(em, 1, kMaxPixels);

    FontMetrics m;
    m.cellHeight = cell;
    m.bold = req.weight >= 600;
    m.hasGlyphs = ftFace != nullptr;
    m.family = r.family;
    m.file = r.file;
    m.faceIndex = r.index;
    if (ftFace) {
        ChooseSize(ftFace, em, &m);
    } else {
        m.pixelSize = em;
    }
    m.singleAdvance = std::clamp(req.width > 0 ? req.width : (m.pixelSize + 1) / 2, 1, kMaxPixels);
    m.doubleAdvance = 2 * m.singleAdvance;

    FaceKey key{r.file, r.index, cell, m.pixelSize, m.singleAdvance, m.bold};
    auto it = g_state.faces.find(key);
    if (it != g_state.faces.end()) {
        if (ftFace)
            FT_Done_Face(ftFace);
        g_state.byRequest.emplace(asked, it->second.get());
        return it->second.get();
    }
    auto face = std::make_unique<FontFace>();
    if (!ftFace)
        m.baseline = cell * 4 / 5;
    else if (m.bitmapStrike || !FT_IS_SCALABLE(ftFace))
        m.baseline = MeasureBaseline(ftFace, cell);
    else
        m.baseline = ProportionalBaseline(ftFace, cell);
    face->metrics = m;
    face->data->face = ftFace;
    FontFace* result = face.get();
    g_state.faces.emplace(key, std::move(face));
    g_state.byRequest.emplace(asked, result);
    return result;
}

}  // namespace
}  // namespace font_internal

using namespace font_internal;

FontFace::FontFace() : data(std::make_unique<FaceData>()) {}
FontFace::~FontFace() = default;

const uint8_t* FontFace::CellMask(uint32_t codepoint, bool doubleByte) const {
    if (!codepoint || !data->face)
        return nullptr;
    uint64_t key = (static_cast<uint64_t>(codepoint) << 1) | (doubleByte ? 1u : 0u);
    auto it = masks_.find(key);
    if (it != masks_.end())
        return it->second.empty() ? nullptr : it->second.data();

    std::vector<uint8_t>& mask = masks_[key];
    FT_Face face = data->face;
    FT_UInt gi = FT_Get_Char_Index(face, codepoint);
    if (!gi || FT_Load_Glyph(face, gi, kLoadFlags) != 0)
        return nullptr;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.pixel_mode != FT_PIXEL_MODE_GRAY)
        return nullptr;

    const int cellW = doubleByte ? metrics.doubleAdvance : metrics.singleAdvance;
    const int cellH = metrics.cellHeight;
    // A glyph narrower or wider than its cell (another face's proportional letters) is centred in it.
    const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const int x0 = (advance > 0 && advance != cellW ? (cellW - advance) / 2 : 0) + slot->bitmap_left;
    const int y0 = metrics.baseline - slot->bitmap_top;
    std::vector<uint8_t> cellBits(static_cast<size_t>(cellW) * static_cast<size_t>(cellH), 0);
    bool any = false;
    for (unsigned r = 0; r < bm.rows; ++r) {
        const int y = y0 + static_cast<int>(r);
        if (y < 0 || y >= cellH)
            continue;
        const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        for (unsigned c = 0; c < bm.width; ++c) {
            bool on =
                bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] & (0x80 >> (c & 7))) != 0 : row[c] >= 128;
            if (!on)
                continue;
            // Emboldened as a raster font is: the stroke again one pixel to the right.
            for (int dx = 0; dx <= (metrics.bold ? 1 : 0); ++dx) {
                const int x = x0 + static_cast<int>(c) + dx;
                if (x < 0 || x >= cellW)
                    continue;
                cellBits[static_cast<size_t>(y) * cellW + x] = 1;
                any = true;
            }
        }
    }
    if (any)
        mask = std::move(cellBits);
    return mask.empty() ? nullptr : mask.data();
}

const FontFace* AcquireFace(const FontRequest& request) {
    std::lock_guard<sched::Mutex> lock(FontLock());
    return MakeFace(request);
}

const FontFace* AcquireFace(const char* faceNameCp950, int height) {
    FontRequest req;
    req.faceName = faceNameCp950;
    req.height = height;
    return AcquireFace(req);
}

FontMetrics GetFontMetrics(const FontFace& face) {
    std::lock_guard<sched::Mutex> lock(FontLock());
    return face.metrics;
}

void ShutdownFonts() {
    std::lock_guard<sched::Mutex> lock(FontLock());
    g_state.Release();
}

}  // namespace gdi

// The game on the headless host with the demo data set: the pages come up with the palette of
// "Mouse.BMP", every shared picture loads, and each presented frame carries the cursor picture at the
// clamped pointer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "filemgr/filemgr.h"
#include "support/process.h"

namespace {

const std::string kExe = std::string(VELUNOR_BIN_DIR) + "/velunor";
const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> indexes;
    std::vector<uint8_t> palette;  // 256 x {r, g, b}
    uint32_t Rgb(int x, int y) const {
        const uint8_t* c = &palette[3 * indexes[static_cast<size_t>(y) * width + x]];
        return uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
    }
};

uint32_t Be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Reads the host's own PNG files: 8-bit indexed colour, one palette, rows without a filter.
bool ReadPng(const std::string& path, Image* out) {
    std::string file = proc::ReadFile(path);
    const auto* b = reinterpret_cast<const uint8_t*>(file.data());
    if (file.size() < 8 || std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) != 0)
        return false;
    std::vector<uint8_t> packed;
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t len = Be32(b + at);
        if (at + 12 + len > file.size())
            return false;
        std::string type(reinterpret_cast<const char*>(b + at + 4), 4);
        const uint8_t* data = b + at + 8;
        if (type == "IHDR") {
            out->width = static_cast<int>(Be32(data));
            out->height = static_cast<int>(Be32(data + 4));
            if (data[8] != 8 || data[9] != 3)
                return false;
        } else if (type == "PLTE") {
            out->palette.assign(data, data + len);
        } else if (type == "IDAT") {
            packed.insert(packed.end(), data, data + len);
        }
        at += 12 + len;
    }
    if (out->width <= 0 || out->height <= 0 || out->palette.size() != 768)
        return false;
    std::vector<uint8_t> raw(static_cast<size_t>(out->width + 1) * out->height);
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, packed.data(), packed.size()) != Z_OK || rawSize != raw.size())
        return false;
    out->indexes.clear();
    for (int y = 0; y < out->height; ++y) {
        const uint8_t* row = raw.data() + static_cast<size_t>(y) * (out->width + 1);
        if (row[0] != 0)
            return false;
        out->indexes.insert(out->indexes.end(), row + 1, row + 1 + out->width);
    }
    return true;
}

// "Mouse.BMP" as the archive holds it: its colour table and its top-down pixel indexes.
struct Cursor {
    int width = 0, height = 0;
    std::vector<uint8_t> indexes;
    std::vector<uint8_t> palette;  // 256 x {r, g, b}
};

bool ReadDemoCursor(Cursor* out) {
    if (OpenArchive((kDemo + "/qor1.quv").c_str()) != kFileOk)
        return false;
    FilexHandle f;
    bool ok = FilexOpen("Mouse.BMP", &f, kOpenReadOnly) == kFileOk;
    std::vector<uint8_t> b(ok ? static_cast<size_t>(f.size) : 0);
    ok = ok && FilexRead(&f, b.data(), static_cast<int>(b.size())) == static_cast<int>(b.size());
    if (f.flags)
        FilexClose(&f);
    CloseArchive((kDemo + "/qor1.quv").c_str());
    if (!ok || b.size() < 54 + 1024)
        return false;
    auto le32 = [&](size_t at) {
        return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
               uint32_t{b[at + 3]} << 24;
    };
    out->width = static_cast<int>(le32(18));
    out->height = static_cast<int>(le32(22));
    const uint32_t offBits = le32(10);
    if (b[28] != 8 || out->width <= 0 || out->height <= 0)
        return false;
    const size_t stride = (static_cast<size_t>(out->width) + 3) & ~size_t{3};
    if (offBits + stride * out->height > b.size())
        return false;
    for (int i = 0; i < 256; ++i) {
        out->palette.push_back(b[54 + 4 * i + 2]);
        out->palette.push_back(b[54 + 4 * i + 1]);
        out->palette.push_back(b[54 + 4 * i]);
    }
    for (int y = 0; y < out->height; ++y)
        for (int x = 0; x < out->width; ++x)
            out->indexes.push_back(b[offBits + (out->height - 1 - y) * stride + x]);
    return true;
}

struct DemoResult {
    proc::TempFolder folder;
    int exitCode = -1;
    std::string dir, log;
    std::vector<std::string> frames;
};

DemoResult RunDemo(const std::string& script) {
    DemoResult r;
    r.dir = r.folder.path();
    proc::WriteFile(r.dir + "/input.txt", script);
    r.exitCode = proc::Run(kExe, kDemo,
                           {{"VELUNOR_HOST", "headless"},
                            {"VELUNOR_INPUT", r.dir + "/input.txt"},
                            {"VELUNOR_LOG", r.dir + "/log.txt"},
                            {"VELUNOR_FRAMES", r.dir + "/frames.txt"},
                            {"VELUNOR_PNG", r.dir}});
    r.log = proc::ReadFile(r.dir + "/log.txt");
    r.frames = proc::Lines(proc::ReadFile(r.dir + "/frames.txt"));
    return r;
}

class DemoRun : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(ReadDemoCursor(&cursor_)) << "no Mouse.BMP in the demo archive"; }

    // The cursor picture must sit with its top-left pixel at (x, y): every pixel of it that is not
    // transparent (indexes 0 and 1) shows in its palette colour, the rest shows the black page.
    void ExpectCursorAt(const Image& im, int x, int y) {
        ASSERT_EQ(im.palette, cursor_.palette) << "the frame is not shown in the demo palette";
        const uint32_t black = 0;
        for (int cy = -1; cy <= cursor_.height; ++cy)
            for (int cx = -1; cx <= cursor_.width; ++cx) {
                int px = x + cx, py = y + cy;
                if (px < 0 || py < 0 || px >= im.width || py >= im.height)
                    continue;
                bool inside = cx >= 0 && cy >= 0 && cx < cursor_.width && cy < cursor_.height;
                uint8_t index = inside ? cursor_.indexes[static_cast<size_t>(cy) * cursor_.width + cx] : 0;
                uint32_t want = index > 1 ? 0u + (uint32_t{cursor_.palette[3 * index]} << 16 |
                                                  uint32_t{cursor_.palette[3 * index + 1]} << 8 |
                                                  cursor_.palette[3 * index + 2])
                                          : black;
                ASSERT_EQ(im.Rgb(px, py), want) << "at " << px << "," << py;
            }
    }

    Cursor cursor_;
};

TEST_F(DemoRun, TheCursorFollowsTheScriptedPointerClampedToTheScreen) {
    ASSERT_GT(cursor_.indexes.at(0), 1) << "the demo cursor's tip must be its top-left pixel";
    DemoResult r = RunDemo(
        "at 5 png start\n"
        "at 20 move 300 200\nat 21 png middle\n"
        "at 30 move 700 470\nat 31 png corner\n"
        "at 40 move -5 -9\nat 41 png origin\n"
        "at 50 key 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    struct Shot {
        const char* name;
        int x, y;
    } shots[] = {{"start", 0, 0}, {"middle", 300, 200}, {"corner", 620, 460}, {"origin", 0, 0}};
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        Image im;
        ASSERT_TRUE(ReadPng(r.dir + "/" + s.name + ".png", &im));
        ASSERT_EQ(im.width, 640);
        ASSERT_EQ(im.height, 480);
        ExpectCursorAt(im, s.x, s.y);
    }
}

TEST_F(DemoRun, EverySharedPictureLoadsFromTheDemoArchive) {
    DemoResult r = RunDemo("at 10 key 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(r.log.find("失敗"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("DirectDraw Error"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Bad picture header"), std::string::npos) << r.log;
    // 11 frames of play, then the teardown's wait.
    EXPECT_GE(r.frames.size(), 11u + 25u);
}

TEST_F(DemoRun, TwoRunsPresentTheSameFrames) {
    const char* script = "at 3 move 100 100\nat 9 move 640 10\nat 12 down left\nat 13 up left\nat 25 key 1\n";
    DemoResult a = RunDemo(script);
    DemoResult b = RunDemo(script);
    ASSERT_EQ(a.exitCode, 0) << a.log;
    ASSERT_EQ(b.exitCode, 0) << b.log;
    ASSERT_GT(a.frames.size(), 25u);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.log, b.log);
    // The pointer moved, so not every frame is the same picture.
    std::set<std::string> hashes;
    for (const std::string& f : a.frames) hashes.insert(f.substr(f.rfind(' ') + 1));
    EXPECT_GE(hashes.size(), 3u);
}

}  // namespace

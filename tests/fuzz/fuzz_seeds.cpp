// fuzz_seeds DIR: writes a small seed corpus for each fuzz target into DIR/<target>/.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filemgr/filemgr.h"
#include "filemgr/lzss.h"
#include "fuzz_common.h"
#include "qscript.h"
#include "script/script.h"
#include "support/track_files.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

void Write(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes Read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

std::vector<Bytes> Samples() {
    std::vector<Bytes> s;
    s.push_back(Text("abcabcabcabc"));
    s.push_back(Text("The quick brown fox jumps over the lazy dog. The quick brown fox jumps again."));
    Bytes picture;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) picture.push_back(static_cast<uint8_t>(x < 10 ? 0 : (x + y) / 4 + 160));
    s.push_back(picture);
    Bytes ramp;
    for (int i = 0; i < 700; ++i) ramp.push_back(static_cast<uint8_t>(i));
    s.push_back(ramp);
    s.push_back(Bytes(40, 0xE3));
    return s;
}

Bytes Packed(const Bytes& in) {
    Bytes out(in.size());
    out.resize(LzssEncode(in.data(), out.data(), in.size()));
    return out;
}

// An uncompressed bottom-up BMP of w x h at `bits` per pixel, with a full colour table up to 8 bits;
// pixel values run in diagonal bands so tiles and cels differ.
Bytes Bmp(int w, int h, int bits) {
    const int colours = bits <= 8 ? 1 << bits : 0;
    const int row = ((w * bits + 31) / 32) * 4;
    const uint32_t offBits = 54 + 4 * colours;
    const uint32_t fileSize = offBits + static_cast<uint32_t>(row * h);
    Bytes b(fileSize, 0);
    auto put16 = [&](size_t at, uint32_t v) {
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, fileSize);
    put32(10, offBits);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    put16(26, 1);
    put16(28, static_cast<uint32_t>(bits));
    put32(34, static_cast<uint32_t>(row * h));
    for (int i = 0; i < colours; ++i) {
        b[54 + 4 * i] = static_cast<uint8_t>(i * 7);
        b[55 + 4 * i] = static_cast<uint8_t>(i * 3);
        b[56 + 4 * i] = static_cast<uint8_t>(255 - i);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < row; ++x)
            b[offBits + static_cast<size_t>(y * row + x)] = static_cast<uint8_t>((x + y) / 4 * 37);
    return b;
}

// A piece of a many-file input: its 16-bit length, then its bytes.
void Piece(Bytes& to, const Bytes& piece) {
    to.push_back(static_cast<uint8_t>(piece.size()));
    to.push_back(static_cast<uint8_t>(piece.size() >> 8));
    to.insert(to.end(), piece.begin(), piece.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    fuzz::SetUp();
    fs::path out = fs::absolute(argv[1]);
    std::vector<Bytes> samples = Samples();
    int n = 0;
    for (const Bytes& s : samples) {
        std::string name = "seed" + std::to_string(n++);
        Write(out / "lzss_roundtrip" / name, s);
        Bytes stream = Packed(s);
        Bytes withSize = {static_cast<uint8_t>(s.size()), static_cast<uint8_t>(s.size() >> 8)};
        withSize.insert(withSize.end(), stream.begin(), stream.end());
        Write(out / "lzss_decode" / name, withSize);
        Bytes lzw(LzwLargestStream(s.size()));
        lzw.resize(static_cast<size_t>(LzwEncodeInto(s.data(), s.size(), lzw.data(), lzw.size())));
        Bytes lzwWithSize = {static_cast<uint8_t>(s.size()), static_cast<uint8_t>(s.size() >> 8)};
        lzwWithSize.insert(lzwWithSize.end(), lzw.begin(), lzw.end());
        Write(out / "lzw_decode" / name, lzwWithSize);
    }
    const char* formats[] = {"plain text",       "%d %i %u %x %X", "%-8s|%08X|%#x",
                             "%.3s %5c %hd %lu", "%%%q%",          "%s\t%d\t:\t%s"};
    n = 0;
    for (const char* f : formats) Write(out / "debug_format" / ("seed" + std::to_string(n++)), Text(f));

    // Message files: entry number, button pattern, mode flags, then the file.
    struct MessageSeed {
        uint8_t head[4];
        const char* file;
    } messages[] = {
        {{0x01, 0x01, 0x11, 0x00},
         "$0101\r\n1ab\xA4"
         "@cd&\r\n0ef\r\ngh\r\n$"},
        {{0x0F, 0x0A, 0x05, 0x01}, "$0:0?\r\n?abc&\r\n0x%\r\n$"},
        {{0x02, 0x00, 0x80, 0x80}, "$0001\r\n0a\r\n$0002\r\n3\xA4"},
        {{0x03, 0x00, 0x00, 0x00}, "$0003\r\n0aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\nb\r\nc\r\nd\r\n$"},
    };
    n = 0;
    for (const MessageSeed& m : messages) {
        Bytes b(m.head, m.head + 4);
        Bytes file = Text(m.file);
        b.insert(b.end(), file.begin(), file.end());
        Write(out / "message" / ("seed" + std::to_string(n++)), b);
    }

    // Walks: an open town with a river, its two bridges and a door, then a start and a few walks.
    for (int seed = 0; seed < 2; ++seed) {
        Bytes b;
        for (int row = 0; row < 50; ++row)
            for (int col = 0; col < 80; ++col) {
                uint16_t cell = 0x8000;
                if (row >= 22 && row <= 24 && col != 17 && col != 18 && col != 40 && col != 41)
                    cell = 0;
                if (row == 12 && (col == 30 || col == 31))
                    cell = 0xC000;
                if (seed == 1 && (col == 0 || col == 79 || row == 0 || row == 49))
                    cell = 0;
                b.push_back(static_cast<uint8_t>(cell));
                b.push_back(static_cast<uint8_t>(cell >> 8));
            }
        const uint8_t tail[] = {
            static_cast<uint8_t>(seed), 26, 21, 0, 1, 0, 60, 80, 3, 60, 10, 1, 200, 100, 2, 10, 40};
        b.insert(b.end(), tail, tail + sizeof tail);
        Write(out / "walk" / ("seed" + std::to_string(seed)), b);
    }

    // One sound file of each type the disc reads, and one damaged WAV.
    trackfiles::WavSpec stereo;
    stereo.channels = 2;
    stereo.dataBytes = 64;
    trackfiles::WavSpec noChannels;
    noChannels.channels = 0;
    noChannels.blockAlign = 2;
    const std::string tracks[] = {trackfiles::Wav(stereo),
                                  trackfiles::Wav(noChannels),
                                  trackfiles::FlacHead(44100, 2, 16, 4410),
                                  trackfiles::Ogg(trackfiles::VorbisId(2, 44100), 4410),
                                  trackfiles::Ogg(trackfiles::OpusHead(2, 312), 48312),
                                  trackfiles::Mp3(true)};
    n = 0;
    for (const std::string& t : tracks) Write(out / "track_probe" / ("seed" + std::to_string(n++)), Text(t));
    // Archives, packed from the samples in a scratch folder.
    fs::path work = out / "archive_sources";
    fs::create_directories(work / "bmp");
    fs::path old = fs::current_path();
    fs::current_path(work);
    Write(work / "a.txt", samples[1]);
    Write(work / "bmp" / "Mouse.BMP", samples[2]);
    Write(work / "ramp.bin", samples[3]);
    Write(work / "empty.bin", {});
    const std::vector<std::vector<const char*>> lists = {{nullptr},
                                                         {"a.txt", nullptr},
                                                         {"bmp\\Mouse.BMP", "ramp.bin", nullptr},
                                                         {"empty.bin", "a.txt", nullptr}};
    n = 0;
    for (const auto& list : lists) {
        std::string name = "seed" + std::to_string(n++) + ".quv";
        if (PackArchiveFiles(name.c_str(), list.data()) != kFileOk) {
            std::fprintf(stderr, "fuzz_seeds: packing %s failed\n", name.c_str());
            return 1;
        }
        Bytes b = Read(work / name);
        b.push_back(static_cast<uint8_t>(n * 37));  // the chunk size the fuzzer reads with
        Write(out / "archive" / name, b);
    }
    fs::current_path(old);
    fs::remove_all(work);

    // Scripts: {mode, first label, second label, hour, minute, place, main size, appended size, return
    // offset + 1}, then the main file, the appended file and a stale tail.
    const char* mainSource =
        "label 0\nOpCountA\nOpShowText 0x100\nOpChoice 0x101, 1, 2, 1, 2\n"
        "label 1\n@a:\nOpCountB\nOpJump @a\n"
        "label 2\nOpSetFlags 0, 0x2000\nOpJumpOnceIfFlag2000 @a\nOpGotoOffset 1, 2\n";
    const char* daySource = "label 0x96\nOpWaitAsync 3\nOp16TextWait\nOpJumpAppended 0\n";
    qscript::Result main = qscript::Assemble(mainSource);
    qscript::Bytes mainBytes = main.bytes;
    qscript::Options behind;
    behind.mainFile = &mainBytes;
    qscript::Result day = qscript::Assemble(daySource, behind);
    if (!main.ok || !day.ok) {
        std::fprintf(stderr, "fuzz_seeds: the seed scripts do not assemble\n");
        return 1;
    }
    n = 0;
    for (uint8_t mode : {0x00, 0x01, 0x1E, 0x0C}) {
        Bytes b = {mode,
                   0x96,
                   0x02,
                   17,
                   40,
                   17,
                   static_cast<uint8_t>(mainBytes.size()),
                   0,
                   static_cast<uint8_t>(day.bytes.size()),
                   0,
                   5,
                   0};
        b.insert(b.end(), mainBytes.begin(), mainBytes.end());
        b.insert(b.end(), day.bytes.begin(), day.bytes.end());
        b.insert(b.end(), {0xFE, 0x02, 0x70, 0xFF});
        Write(out / "script" / ("seed" + std::to_string(n++)), b);
    }
    // The sub-operations over the game's state: the schedule, the tour, a channel, a stroll.
    qscript::Result subs = qscript::Assemble(
        "label 0\nOp16ClearSlotsFromNow 0\nOp16BumpCounts 1\nOp16ResetCounts 2\nOp16MarkVisited 3\n"
        "Op16GotoIfEvening 3\nOp16SetAnimScriptA 1\nOp16AnimDrawOffset 0, 0, 4\nOp16SwapLayers 1, 2\n"
        "Op16ShowPlacePicture\nOp16TextAnimated 0x0101\nOp16TextStroll\nOp16VisitSequence\n"
        "label 3\nOp16TextBlink \"\", \"\", 0x0102\nOp16AnimClickWait\nOp16EnterField\nend\n",
        [] {
            qscript::Options o;
            o.checks = false;
            return o;
        }());
    if (!subs.ok) {
        std::fprintf(stderr, "fuzz_seeds: the sub-operation seed does not assemble\n");
        return 1;
    }
    for (uint8_t mode : {0x00, 0x1C}) {
        Bytes b = {mode, 0x00, 0x03, 10, 0, 17, static_cast<uint8_t>(subs.bytes.size()), 0, 0, 0, 0, 0};
        b.insert(b.end(), subs.bytes.begin(), subs.bytes.end());
        Write(out / "script" / ("seed" + std::to_string(n++)), b);
    }
    // The widest inline animation descriptors, from a file and from the last picture's name: their
    // cel edges once overflowed.
    qscript::Result wide = qscript::Assemble(
        "label 0\nOpLoadAnimRecord \"MA08.BMP\", 65535, 65535, 65535, 65535, 0, 65535, 0, 7\n"
        "OpLoadAnimRecordSameFile 9509, 28231, 1, 0, 0, 0, 0, 6\nend\n",
        [] {
            qscript::Options o;
            o.checks = false;
            return o;
        }());
    if (!wide.ok) {
        std::fprintf(stderr, "fuzz_seeds: the inline animation seed does not assemble\n");
        return 1;
    }
    {
        Bytes b = {0x00, 0x00, 0x00, 10, 0, 17, static_cast<uint8_t>(wide.bytes.size()), 0, 0, 0, 0, 0};
        b.insert(b.end(), wide.bytes.begin(), wide.bytes.end());
        Write(out / "script" / ("seed" + std::to_string(n++)), b);
    }

    // Picker: {area, hour, minute, variable 7, event run, miss run, latch, map flag, cancel flags}, then
    // a schedule with a plain, a Priority, a Shared and a count-up entry and a fallback entry.
    n = 0;
    for (const Bytes& head : {Bytes{2, 10, 0, 1, 0, 0, 0, 0, 0}, Bytes{4, 18, 30, 0, 0, 2, 0, 0, 1},
                              Bytes{2, 19, 10, 5, 2, 0, 0xFF, 2, 3}}) {
        Bytes table(3136, 0);
        const uint8_t entries[][9] = {
            {2, 0, 0x10, 0x00, 0x00, 0x03, 0, 126, 0},   // plain, 10:00
            {2, 3, 0xFF, 0xFF, 0xFF, 0x42, 3, 7, 0},     // Priority, locked
            {7, 4, 0x10, 0x00, 0x00, 0x22, 0, 130, 0},   // Shared
            {4, 5, 0xFF, 0xFF, 0xFF, 0x1F, 0, 19, 0},    // count-up at 15
            {31, 0, 0x00, 0x00, 0xFC, 0x0F, 0, 188, 0},  // fallback, an empty handler
        };
        for (const auto& e : entries) {
            const size_t at = 98u * e[0] + 7u * e[1];
            std::memcpy(&table[at], e + 2, 7);
        }
        Bytes b = head;
        b.insert(b.end(), table.begin(), table.end());
        Write(out / "picker" / ("seed" + std::to_string(n++)), b);
    }

    // Pictures: {where, loader, nine operand bytes}, then a BMP of 8, 4, 24 or 1 bits a pixel.
    n = 0;
    const Bytes pictures[] = {Bmp(48, 32, 8), Bmp(24, 16, 4), Bmp(16, 8, 24), Bmp(32, 8, 1)};
    for (int loader = 0; loader < 9; ++loader)
        for (size_t p = 0; p < std::size(pictures); ++p) {
            if (p != 0 && loader % 3 != p % 3)
                continue;
            Bytes b = {
                static_cast<uint8_t>(loader + p), static_cast<uint8_t>(loader), 3, 8, 8, 2, 4, 5, 4, 0, 0};
            b.insert(b.end(), pictures[p].begin(), pictures[p].end());
            Write(out / "picture" / ("seed" + std::to_string(n++)), b);
        }
    // Maps: {where, pictures from the input, start x, y, next x, joined view x}, then three map files
    // of open ground with a wall, a river and a door, a tile sheet and an overview. Use 8 and 14 draw
    // a row of the view with the demo's sheet.
    n = 0;
    for (uint8_t use : {0, 1, 3, 6, 8, 14}) {
        Bytes b = {static_cast<uint8_t>(n), use, 40, 30, 90, 60};
        for (int m = 0; m < 3; ++m) {
            Bytes map;
            for (int row = 0; row < 50; ++row)
                for (int col = 0; col < 80; ++col) {
                    uint16_t cell = static_cast<uint16_t>(0x8000 | ((row + col + m) % 8));
                    if (row == 20 && col != 30)
                        cell = 9;
                    if (row == 10 && col == 12)
                        cell = 0xC000 | 3;
                    map.push_back(static_cast<uint8_t>(cell));
                    map.push_back(static_cast<uint8_t>(cell >> 8));
                }
            if (m == 2 && n == 3)
                map.resize(3000);  // a short file
            Piece(b, map);
        }
        Piece(b, Bmp(64, 32, 8));
        Piece(b, Bmp(40, 30, 8));
        Write(out / "map" / ("seed" + std::to_string(n++)), b);
    }
    // Loaders: {where, flags, area, hour, minute, variable 7}, then a schedule file (the picker's seed
    // table), a list file, a main event file and a day's event file.
    n = 0;
    for (uint8_t where : {0, 1, 2}) {
        Bytes table(3136, 0);
        const uint8_t entries[][9] = {{2, 0, 0x10, 0x00, 0x00, 0x03, 0, 126, 0},
                                      {2, 3, 0xFF, 0xFF, 0xFF, 0x42, 3, 7, 0},
                                      {31, 0, 0x00, 0x00, 0xFC, 0x0F, 0, 188, 0}};
        for (const auto& e : entries) std::memcpy(&table[98u * e[0] + 7u * e[1]], e + 2, 7);
        if (where == 2)
            table.resize(700);
        Bytes b = {where, 0, 2, 10, static_cast<uint8_t>(where * 20), 1};
        Piece(b, table);
        Piece(b, Text("PL1.BMP\r\nPL2.BMP\r\n"));
        Piece(b, mainBytes);
        const Bytes rest(day.bytes.begin(), day.bytes.end());
        b.insert(b.end(), rest.begin(), rest.end());
        Write(out / "schedule" / ("seed" + std::to_string(n++)), b);
    }
    // Saves: {files present, slot and menu}, then five save files and the unlock file: whole records of
    // several days (one after midnight), a short one, one of a day no script resumes.
    n = 0;
    auto record = [](int32_t day, int32_t hour, int32_t minute, int32_t weekday, uint32_t flags0) {
        SaveBlock s{};
        s.StoryFlags[0] = flags0;
        s.SavedDay = day;
        s.SavedHour = hour;
        s.SavedMinute = minute;
        s.SavedWeekday = weekday;
        Bytes b(kSaveBlockBytes);
        EncodeSaveBlock(s, b.data());
        return b;
    };
    for (const Bytes& head : {Bytes{0x3F, 0}, Bytes{0x1B, 9}, Bytes{0x25, 2}, Bytes{0x3F, 12}}) {
        Bytes b = head;
        Piece(b, record(3, 11, 30, 2, 0));
        Piece(b, record(12, 18, 40, 4, 2));
        Piece(b, record(14, 2, 5, 6, 0));
        Piece(b, Bytes(40, 7));
        Piece(b, record(14, 9, 0, 1, 0));
        Piece(b, Bytes{static_cast<uint8_t>(head[1] == 0 ? 1 : 3)});
        Write(out / "save" / ("seed" + std::to_string(n++)), b);
    }
    // The opening: texts, waits, a layer, a jump, the creep, the end byte.
    const Bytes openings[] = {
        {0x04, 0x00, 0x0D, 0x00, 0x0C, 0x00, 0x14, 0x01, 0x19, 0x01, 0x00, 0x07, 0x01, 0x00, 0x0A,
         0x00, 0x48, 0x1E, 0x00, 0x41, 0x00, 0x18, 0x51, 0x1A, 0x00, 0x00, 0x0B, 0x14, 0x00, 0xFF},
        {0x3A, 0x02, 0x00, 0x65, 0x03, 0x00, 0x66, 0x04, 0x00, 0x53, 0x55, 0x01, 0x36, 0x00, 0x3B, 0x00,
         0x00},
        {0x2A, 0x01, 0x00, 0x02, 0x00, 0x34, 0x03, 0x01, 0x5B, 0x00, 0x00, 0x10, 0x00, 0x5E, 'A', 0x00, 0xFF},
    };
    n = 0;
    for (const Bytes& b : openings) Write(out / "opening" / ("seed" + std::to_string(n++)), b);
    return 0;
}

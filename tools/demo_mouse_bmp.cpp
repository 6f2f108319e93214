// Writes the demo data's "Mouse.BMP": a 16 x 16 arrow in 8 bits per pixel. Its colour table is the
// game's one palette: a 3-3-2 colour cube, so index 0 is black and 255 white. Black and index 1 are
// the cursor's transparent colours.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// '#' outline, '.' body, ' ' transparent; top row first.
const char* const kArrow[16] = {
    "#               ", "##              ", "#.#             ", "#..#            ",
    "#...#           ", "#....#          ", "#.....#         ", "#......#        ",
    "#.......#       ", "#........#      ", "#.....#####     ", "#..#..#         ",
    "#.# #..#        ", "##  #..#        ", "#    #..#       ", "     ####       ",
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_mouse_bmp OUTPUT\n");
        return 2;
    }
    const int w = 16, h = 16, stride = 16;
    const uint32_t pixelOffset = 14 + 40 + 256 * 4;
    const uint32_t fileSize = pixelOffset + stride * h;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, fileSize);
    Put32(b, 0);
    Put32(b, pixelOffset);
    Put32(b, 40);  // information header
    Put32(b, w);
    Put32(b, h);  // positive: rows bottom-up
    Put16(b, 1);
    Put16(b, 8);
    Put32(b, 0);  // no compression
    Put32(b, stride * h);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 256);
    Put32(b, 256);
    for (int i = 0; i < 256; ++i) {
        int r = (i >> 5) & 7, g = (i >> 2) & 7, bl = i & 3;
        b.push_back(static_cast<uint8_t>(bl * 255 / 3));
        b.push_back(static_cast<uint8_t>(g * 255 / 7));
        b.push_back(static_cast<uint8_t>(r * 255 / 7));
        b.push_back(0);
    }
    const uint8_t outline = 0x49;  // dark grey
    const uint8_t body = 255;
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            char c = kArrow[y][x];
            b.push_back(c == '#' ? outline : c == '.' ? body : 0);
        }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}

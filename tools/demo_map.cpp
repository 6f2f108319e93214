// demo_map OUTPUT SOURCE...: turns the ASCII art of a demo town map into a map file: 50 rows of 80
// cells, each a 16-bit little-endian word (tile number in bits 0-9, 0x4000 entrance, 0x8000 passable).
//
// The sources are read in order as one text (a shared legend first, then the map):
//   # ...                        a comment
//   legend C TILE FLAGS          character C stands for TILE (a name of tools/demo_art.h or a number)
//                                with FLAGS: P passable, E entrance, - neither
//   grid                         followed by exactly 50 lines of exactly 80 legend characters, then
//   end
//   text COL ROW WORDS...        the rest of the line as sign-plate tiles from cell (COL, ROW)
//                                rightwards; each cell keeps the flags of the art beneath it
//   label COL ROW                the tile sheet's own name tiles, from cell (COL, ROW) rightwards
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo_art.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 50;
constexpr uint16_t kEntrance = 0x4000;
constexpr uint16_t kPassable = 0x8000;

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "demo_map: %s: %s\n", where.c_str(), what.c_str());
    std::exit(1);
}

struct Cursor {
    std::string file;
    int line = 0;
    std::string Where() const { return file + ":" + std::to_string(line); }
};

int ParseTile(const std::string& s, const Cursor& at) {
    int tile = demoart::TileByName(s.c_str());
    if (tile < 0) {
        char* end = nullptr;
        long n = std::strtol(s.c_str(), &end, 10);
        if (s.empty() || *end || n < 0 || n >= demoart::kSheetTiles)
            Fail(at.Where(), "unknown tile \"" + s + "\"");
        tile = static_cast<int>(n);
    }
    return tile;
}

uint16_t ParseFlags(const std::string& s, const Cursor& at) {
    uint16_t flags = 0;
    if (s == "-")
        return 0;
    for (char c : s) {
        if (c == 'P')
            flags |= kPassable;
        else if (c == 'E')
            flags |= kEntrance;
        else
            Fail(at.Where(), "unknown flag '" + std::string(1, c) + "'");
    }
    return flags;
}

void ParseCell(std::istringstream& in, int* col, int* row, const Cursor& at) {
    if (!(in >> *col >> *row) || *col < 0 || *row < 0 || *col >= kColumns || *row >= kRows)
        Fail(at.Where(), "a cell position needs a column 0-79 and a row 0-49");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: demo_map OUTPUT SOURCE...\n");
        return 2;
    }
    std::map<char, uint16_t> legend;
    std::vector<uint16_t> cells(kColumns * kRows, 0);
    int gridRows = -1;  // -1: no grid seen yet; 0-50 while reading it
    bool gridDone = false;
    for (int a = 2; a < argc; ++a) {
        std::ifstream src(argv[a]);
        if (!src)
            Fail(argv[a], "cannot be read");
        Cursor at{argv[a], 0};
        std::string line;
        while (std::getline(src, line)) {
            ++at.line;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (gridRows >= 0 && !gridDone) {
                if (line == "end") {
                    if (gridRows != kRows)
                        Fail(at.Where(), "the grid has " + std::to_string(gridRows) + " rows, not 50");
                    gridDone = true;
                    continue;
                }
                if (gridRows == kRows)
                    Fail(at.Where(), "more than 50 grid rows");
                if (static_cast<int>(line.size()) != kColumns)
                    Fail(at.Where(), "a grid row is " + std::to_string(line.size()) + " characters, not 80");
                for (int x = 0; x < kColumns; ++x) {
                    auto it = legend.find(line[x]);
                    if (it == legend.end())
                        Fail(at.Where(), "'" + std::string(1, line[x]) + "' is not in the legend");
                    cells[gridRows * kColumns + x] = it->second;
                }
                ++gridRows;
                continue;
            }
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream in(line);
            std::string word;
            in >> word;
            if (word == "legend") {
                std::string ch, tile, flags;
                if (!(in >> ch >> tile >> flags) || ch.size() != 1)
                    Fail(at.Where(), "legend needs a character, a tile and flags");
                legend[ch[0]] = static_cast<uint16_t>(ParseTile(tile, at) | ParseFlags(flags, at));
            } else if (word == "grid") {
                if (gridRows >= 0)
                    Fail(at.Where(), "a second grid");
                gridRows = 0;
            } else if (word == "text" || word == "label") {
                if (!gridDone)
                    Fail(at.Where(), word + " before the grid");
                int col, row;
                ParseCell(in, &col, &row, at);
                std::vector<int> tiles;
                if (word == "text") {
                    std::string rest;
                    std::getline(in, rest);
                    if (rest.size() < 2)
                        Fail(at.Where(), "text needs words");
                    for (char c : rest.substr(1)) tiles.push_back(demoart::FontTile(c));
                } else {
                    for (int i = 0; i < demoart::kLabelTileCount; ++i)
                        tiles.push_back(demoart::kLabelTileBase + i);
                }
                if (col + static_cast<int>(tiles.size()) > kColumns)
                    Fail(at.Where(), "the sign runs past the right edge");
                for (size_t i = 0; i < tiles.size(); ++i) {
                    uint16_t& cell = cells[row * kColumns + col + static_cast<int>(i)];
                    cell = static_cast<uint16_t>((cell & (kPassable | kEntrance)) | tiles[i]);
                }
            } else {
                Fail(at.Where(), "unknown line \"" + word + "\"");
            }
        }
    }
    if (!gridDone)
        Fail(argv[argc - 1], "no complete grid");
    std::vector<uint8_t> bytes;
    for (uint16_t c : cells) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f)
        ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}

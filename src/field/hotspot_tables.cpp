// The hot-spot rectangles and the name-plate records of every screen that points at things. Texts are
// written here in UTF-8 and converted once, on first use, to the bytes the system draws.
#include <string>

#include "field/field.h"
#include "field/hotspot_tables.h"
#include "platform/win32/codepage.h"

namespace {

// Each rect is {left, right, top, bottom} in pointer pixels, both ends inclusive. Entry i is place
// i, matching kTown1Plates, and the hit test returns the first rect in order that holds the
// pointer.
const HotspotRect kTown1Spots[21] = {
    {96, 207, 8, 79},     {272, 311, 0, 31},    {240, 319, 40, 79},   {104, 151, 96, 127},
    {272, 319, 96, 127},  {344, 375, 48, 87},   {400, 431, 88, 127},  {416, 463, 40, 79},
    {472, 495, 88, 119},  {464, 495, 40, 79},   {520, 551, 64, 119},  {520, 575, 0, 31},
    {112, 167, 208, 263}, {224, 255, 208, 231}, {280, 311, 208, 231}, {336, 399, 168, 199},
    {384, 415, 144, 159}, {416, 455, 160, 191}, {368, 407, 256, 287}, {504, 543, 256, 287},
    {480, 527, 160, 207},
};
// The second map's places, in the order of kTown2Plates.
const HotspotRect kTown2Spots[9] = {
    {103, 251, 20, 94}, {89, 125, 144, 186}, {83, 177, 272, 296},  {345, 383, 26, 68},   {353, 381, 166, 192},
    {455, 539, 20, 64}, {505, 535, 98, 124}, {475, 539, 184, 214}, {475, 539, 240, 272},
};
// Indexed like kGalleryPlates, so a hit here lights the plate with the same index.
const HotspotRect kGallerySpots[11] = {
    {167, 245, 34, 136},  {349, 427, 16, 128},  {9, 141, 119, 293},   {159, 243, 149, 250},
    {267, 349, 142, 254}, {373, 453, 152, 248}, {529, 593, 142, 366}, {133, 203, 301, 380},
    {227, 307, 296, 380}, {327, 397, 278, 380}, {431, 513, 276, 370},
};
// Slots 1-5, then the cancel icon.
const HotspotRect kSlotSpots[6] = {
    {232, 248, 326, 344}, {264, 280, 326, 344}, {296, 312, 326, 344},
    {328, 344, 326, 344}, {360, 376, 326, 344}, {392, 408, 326, 344},
};

// x and y are the plate's pixel corner, which Convert packs as y * 80 + x / 8, so {136, 1} becomes
// 97. Every gallery text is stored as CP950.
const PlateSource kGalleryPlates[11] = {
    {136, 1, "　渡瀨　悠瑪　", false},         {304, 1, "　早川　沙耶　", false},
    {16, 117, "ＱＯＲ　＆　信伊　", false},    {128, 115, "　倉田　亞咪　", false},
    {232, 108, "　高木　麻紀　", false},       {344, 118, "　　三島　莎莉　", false},
    {480, 172, "ＤＯＭＩ　＆　達夫　", false}, {104, 265, "　三島　莎伊　", false},
    {200, 262, "　真田　露咪　", false},       {296, 244, "　風見　麗娜　", false},
    {416, 242, "　卡玫　老師　", false},
};
// Chosen only by HotspotPlateLookup while the music-room flag is set; HotspotTables holds no rect
// list for them.
const PlateSource kMusicPlates[3] = {
    {480, 142, "上一首", false}, {480, 192, "播　放", false}, {480, 242, "下一首", false}};
// The slot screens rewrite records 0-4 before they show; record 5 (cancel) keeps the template.
const PlateSource kSlotPlates[6] = {
    {168, 290, "　４月　　日　", false}, {200, 290, "　４月　　日　", false},
    {232, 290, "　４月　　日　", false}, {264, 290, "　４月　　日　", false},
    {296, 290, "　４月　　日　", false}, {328, 290, "　４月　　日　", false},
};
// Record 21 stands for place 20 once its story bit is set.
const PlateSource kTown1Plates[22] = {
    {80, 64, "　　岬競技場", true},    {224, 32, "　　浮玉公園", false},
    {208, 8, "プラネタリウム", true},  {80, 64, "　　工事現場", true},
    {224, 64, "　コテツの家", true},   {288, 16, "　　予備校", true},
    {344, 64, "　　喫茶店", true},     {368, 16, "ＡＶ　ＧＲＡＮＤ", false},
    {408, 64, "　　ＢＡＲ", false},    {400, 16, "　　岬ビル", true},
    {432, 48, "　シティホテル", true}, {432, 32, "　　岬空港", false},
    {64, 184, "　マンション", true},   {168, 176, "　　麻紀的家", false},
    {224, 176, "　　由麻的家", false}, {304, 128, "　つくし公園", true},
    {336, 112, "　　　川原", false},   {368, 128, "　メゾン冨塚", true},
    {320, 224, "　　瞳の家", true},    {432, 224, "コインランドリー", true},
    {432, 144, "　　？？？", false},   {432, 144, "　　留美的家", false},
};
const PlateSource kTown2Plates[9] = {
    {104, 8, "　　遊園地", true},    {72, 112, "　　ホテル", true},   {72, 240, "　　平空港", false},
    {296, 8, "　マンション", true},  {304, 128, "　信伊的家", false}, {424, 8, "　なんの木公園", true},
    {424, 64, "　　コンビニ", true}, {424, 148, "　紅茶家", false},   {424, 208, "　めぐみの家", true},
};

// The converted records of one table, made on first use and kept.
struct PlateTable {
    // These strings own the converted bytes, and each record's text points into the matching
    // string here.
    std::vector<std::string> texts;
    std::vector<PlateRecord> records;
};

// Converts in two passes: every text first, then the records. The records take c_str() pointers
// only after texts has stopped growing, since a reallocation may move a short string's bytes.
PlateTable Convert(const PlateSource* src, int count) {
    PlateTable t;
    t.texts.reserve(count);
    for (int i = 0; i < count; ++i)
        t.texts.push_back(src[i].shiftJis ? codepage::Utf8ToCp932(src[i].utf8)
                                          : codepage::Utf8ToCp950(src[i].utf8));
    for (int i = 0; i < count; ++i)
        t.records.push_back({src[i].y * 80 + src[i].x / 8, t.texts[i].c_str(), src[i].shiftJis});
    return t;
}

}  // namespace

// Built on the first call and then kept. The braces follow HotspotTables' field order: four
// hotspot lists, then five plate tables.
const HotspotTables& Hotspots() {
    static const HotspotTables t = {
        {kTown1Spots, 21}, {kTown2Spots, 9},     {kGallerySpots, 11}, {kSlotSpots, 6},   {kTown1Plates, 22},
        {kTown2Plates, 9}, {kGalleryPlates, 11}, {kSlotPlates, 6},    {kMusicPlates, 3},
    };
    return t;
}

namespace {

// Keyed by the source array's address, so each table is converted only once however often it is
// asked for. The search is linear over the tables used so far.
PlateTable& TableOf(const PlateSources& table) {
    // Moving a table moves its vectors' buffers, not the texts, so the records' pointers stay good.
    static std::vector<std::pair<const PlateSource*, PlateTable>> made;
    for (auto& [src, t] : made)
        if (src == table.entries)
            return t;
    made.emplace_back(table.entries, Convert(table.entries, table.count));
    return made.back().second;
}

}  // namespace

const PlateRecord* PlateRecords(const PlateSources& table, int* count) {
    *count = table.count;
    return TableOf(table).records.data();
}

// Returns writable bytes of slot plate i, or nullptr when i is out of range. The slot records
// point at these same bytes, so an edit shows on the next draw and must stay within the text's
// length.
char* SlotPlateText(int i) {
    PlateTable& t = TableOf(Hotspots().slotPlates);
    return i >= 0 && i < static_cast<int>(t.texts.size()) ? t.texts[i].data() : nullptr;
}

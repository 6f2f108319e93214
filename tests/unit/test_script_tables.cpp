// labels: asan
// The script resource tables: their rows against the transcribed lists, the rows that repeat or share
// a file, the empty rows, the keys in use, every step script's length and marker, the scripts that are
// another's tail, and a descriptor loaded through the tables onto a channel.
#include <set>
#include <string>
#include <vector>

#include "script/script_tables.h"
#include "unit/test_pages_support.h"

namespace {

using Steps = std::vector<std::pair<int, int>>;

// The steps of a script up to its marker (at most `limit`, so a missing marker cannot run away).
Steps StepsOf(const AnimScriptEntry* s, int limit) {
    // Collects (cel, delay) pairs up to the first loop or end marker, or at most `limit` of them.
    Steps out;
    for (int i = 0; i < limit && !IsAnimLoopMarker(s[i]) && !IsAnimEndMarker(s[i]); ++i)
        out.push_back({s[i].cel, s[i].delay});
    return out;
}

// Joins `times` copies of s end to end. Four steps repeated 5 times give 20.
Steps Repeat(const Steps& s, int times) {
    Steps out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), s.begin(), s.end());
    return out;
}

bool SameLayer(const LayerDesc& a, const LayerDesc& b) {
    // Files are compared by their text, not their pointers, so two rows with equal strings in
    // different places still match.
    return a.key == b.key && std::string(a.file) == b.file && a.pos == b.pos;
}

bool SameDesc(const AnimDescKeyed& a, const AnimDescKeyed& b) {
    // Every field except `unused` is compared, and the scripts are compared by address, so equal
    // steps in another array don't count.
    const AnimDesc &x = a.anim, &y = b.anim;
    return a.key == b.key && x.celCount == y.celCount && x.celWidth == y.celWidth &&
           x.celHeight == y.celHeight && x.sheetPos == y.sheetPos && x.screenPos == y.screenPos &&
           x.script == y.script;
}

TEST(ScriptTables, PictureAndPlaceNamesByIndex) {
    const char* pictures[] = {"H01", "H05", "H06", "H13", "H14", "H15", "H16", "H17", "H19", "H21", "H23",
                              "H29", "H30", "H32", "H33", "H34", "H35", "H36", "H37", "H70", "H18"};
    // Both the list and the table have 21 names.
    ASSERT_EQ(std::size(pictures), static_cast<size_t>(kPictureNameCount));
    for (int i = 0; i < kPictureNameCount; ++i)
        EXPECT_EQ(PictureNames[i], std::string(pictures[i]) + ".BMP") << i;
    const char* first[] = {"H08", "H09", "H07", "H24", "H39", "H04", "H22", "H12", "H20", "H38", "H16",
                           "H18", "H27", "H26", "H31", "H10", "H03", "H02", "H28", "H11", "H25"};
    const char* second[] = {"H58", "H62", "H65", "H56", "H51", "H55", "H54", "H52", "H43"};
    ASSERT_EQ(std::size(first), static_cast<size_t>(kPlaceCountMap1));
    ASSERT_EQ(std::size(second), static_cast<size_t>(kPlaceCountMap2));
    // Map 0 takes areas 0–20 from the first list and map 1 takes areas 0–8 from the second. The
    // ".BMP" suffix is part of each stored name.
    for (int a = 0; a < kPlaceCountMap1; ++a)
        EXPECT_EQ(PlacePicture(0, a), std::string(first[a]) + ".BMP") << a;
    for (int a = 0; a < kPlaceCountMap2; ++a)
        EXPECT_EQ(PlacePicture(1, a), std::string(second[a]) + ".BMP") << a;
    EXPECT_STREQ(PlacePicture(1, 4), "H51.BMP");
    // Past either table, or another map: no name.
    for (auto [map, area] : std::vector<std::pair<int, int>>{{0, 21}, {1, 9}, {0, -1}, {2, 0}, {-1, 0}})
        EXPECT_EQ(PlacePicture(map, area), nullptr) << map << "," << area;
}

TEST(ScriptTables, LayerRecordsRepeatAndShareFilesWhereTheyShould) {
    struct Row {
        int index;
        const char* file;
        int key;
        PackedPos pos;
    } spot[] = {{0, "QOR02A.BMP", 80, 0},  {2, "MC02.BMP", 63, 0},   {5, "MC02.BMP", 63, -25},
                {10, "MC10.BMP", 200, -9}, {13, "MC30.BMP", 63, -6}, {14, "MC14.BMP", 63, -5},
                {15, "SK04.BMP", 0, 0},    {16, "MC16.BMP", 63, -5}, {23, "MC23.BMP", 200, -3},
                {25, "WAKU.BMP", 10, 0},   {28, "MC28.BMP", 1, 0},   {29, "MC13.BMP", 63, 0},
                {34, "MC80.BMP", 63, 0},   {44, "SK04A.BMP", 0, 0},  {49, "EN02B.BMP", 188, 0},
                {50, "EN02.BMP", 162, 0}};
    for (const Row& r : spot) {
        const LayerDesc& d = LayerRecords[r.index];
        EXPECT_STREQ(d.file, r.file) << r.index;
        EXPECT_EQ(d.key, r.key) << r.index;
        EXPECT_EQ(d.pos, r.pos) << r.index;
    }
    // Three files are shared: 17/18 and 19/39 are identical rows, while 13/30 use one file at two
    // positions.
    EXPECT_TRUE(SameLayer(LayerRecords[17], LayerRecords[18]));
    EXPECT_TRUE(SameLayer(LayerRecords[19], LayerRecords[39]));
    EXPECT_STREQ(LayerRecords[13].file, LayerRecords[30].file);
    EXPECT_NE(LayerRecords[13].pos, LayerRecords[30].pos);
    // Only those rows repeat a file.
    std::set<std::string> files;
    for (const LayerDesc& d : LayerRecords) files.insert(d.file);
    // Four rows repeat a file: 18, 39 and 30 here, plus 5, which reuses row 2's MC02.BMP.
    EXPECT_EQ(files.size(), static_cast<size_t>(kLayerRecordCount - 4));
    // Every other row sits at 0; the negative ones are exactly those above.
    int negative = 0;
    for (const LayerDesc& d : LayerRecords) {
        EXPECT_LE(d.pos, 0) << d.file;
        negative += d.pos < 0;
    }
    // The six negative positions are rows 5, 10, 13, 14, 16 and 23 in the table above, so row 30
    // sits at 0.
    EXPECT_EQ(negative, 6);
    // The records of the MC layers' own pair are rows 1 and 2.
    EXPECT_TRUE(SameLayer(LayerRecords[1], McLayerDescs[0]));
    EXPECT_TRUE(SameLayer(LayerRecords[2], McLayerDescs[1]));
}

TEST(ScriptTables, SheetNamesHaveTheirEmptyRows) {
    // There are eight empty rows. All the others are "MA…" names ending in ".BMP".
    const std::set<int> empty = {0, 13, 15, 25, 26, 35, 40, 44};
    for (int i = 0; i < kAnimSheetCount; ++i) {
        if (empty.count(i)) {
            EXPECT_EQ(AnimSheetNames[i], nullptr) << i;
            continue;
        }
        ASSERT_NE(AnimSheetNames[i], nullptr) << i;
        const std::string name = AnimSheetNames[i];
        EXPECT_EQ(name.substr(0, 2), "MA") << i;
        EXPECT_EQ(name.substr(name.size() - 4), ".BMP") << i;
    }
    EXPECT_STREQ(AnimSheetNames[8], "MA08.BMP");
    // Rows 17/18 and 19/39 share a sheet, just as they share a layer file in the layer table.
    EXPECT_STREQ(AnimSheetNames[17], AnimSheetNames[18]);
    EXPECT_STREQ(AnimSheetNames[19], "MA39.BMP");
    EXPECT_STREQ(AnimSheetNames[39], "MA39.BMP");
    EXPECT_STREQ(AnimSheetNames[29], "MA13.BMP");
    EXPECT_STREQ(AnimSheetNames[46], "MA82.BMP");
    EXPECT_STREQ(AnimSheetNames[3], "MA30A_A.BMP");
}

TEST(ScriptTables, DescriptorsTheirKeysAndTheirStepScripts) {
    // Sheet 8 with descriptor 5: four 80 x 64 cels keyed 63 at (256, 80), stepping by script 1.
    const AnimDescKeyed& d5 = AnimDescs[5];
    EXPECT_EQ(d5.key, 63);
    EXPECT_EQ(d5.anim.celCount, 4);
    // The cel width is stored in units of 8 pixels, so 10 means 80 pixels.
    EXPECT_EQ(d5.anim.celWidth * 8, 80);
    EXPECT_EQ(d5.anim.celHeight, 64);
    // The screen position is y·80 + x/8: 6432 = 80·80 + 32, which gives y 80 and x 32·8 = 256.
    // That matches the channel test at the end.
    EXPECT_EQ(d5.anim.screenPos, 6432);
    EXPECT_EQ(d5.anim.script, AnimScripts[1]);
    struct Row {
        int index, key, cels, width, height, sheet, screen;
    } spot[] = {
        {0, 63, 3, 12, 48, 0, 3894},      {4, 10, 4, 14, 48, 0, 6440},      {9, 125, 4, 10, 48, 0, 5136},
        {23, 1, 3, 20, 60, 0, 9006},      {25, 63, 2, 18, 192, 0, 1308},    {32, 63, 3, 6, 48, 18, 6432},
        {40, 53, 3, 12, 48, 0, 11572},    {43, 181, 2, 8, 32, 0, 2588},     {46, 238, 3, 14, 64, 0, 10294},
        {50, 63, 2, 10, 80, 19220, 6432}, {51, 63, 1, 10, 80, 25600, 6432}, {52, 200, 4, 14, 48, 3840, 6411}};
    for (const Row& r : spot) {
        const AnimDescKeyed& d = AnimDescs[r.index];
        EXPECT_EQ(d.key, r.key) << r.index;
        EXPECT_EQ(d.anim.celCount, r.cels) << r.index;
        EXPECT_EQ(d.anim.celWidth, r.width) << r.index;
        EXPECT_EQ(d.anim.celHeight, r.height) << r.index;
        EXPECT_EQ(d.anim.sheetPos, r.sheet) << r.index;
        EXPECT_EQ(d.anim.screenPos, r.screen) << r.index;
    }
    // Descriptors 17/30 and 36/37/38 are exact duplicates.
    EXPECT_TRUE(SameDesc(AnimDescs[17], AnimDescs[30]));
    EXPECT_TRUE(SameDesc(AnimDescs[36], AnimDescs[37]));
    EXPECT_TRUE(SameDesc(AnimDescs[37], AnimDescs[38]));
    std::set<int> keys;
    for (const AnimDescKeyed& d : AnimDescs) {
        keys.insert(d.key);
        // Every descriptor keeps `unused` at 0 and has a script. The animation records below do
        // not: some have `unused` 1.
        EXPECT_EQ(d.anim.unused, 0);
        EXPECT_NE(d.anim.script, nullptr);
    }
    // Twelve distinct keys are in use across all descriptors.
    EXPECT_EQ(keys, (std::set<int>{1, 10, 30, 45, 53, 63, 125, 181, 194, 200, 234, 238}));
    // The lettered scripts and the rows that use them.
    const std::set<int> f = {18, 28, 34}, g = {3, 4, 15, 16};
    // Each lettered script is checked both ways: every row listed uses it, and no other row does.
    for (int i = 0; i < kAnimDescCount; ++i) {
        const AnimScriptEntry* s = AnimDescs[i].anim.script;
        EXPECT_EQ(s == kStepScriptF, f.count(i) == 1) << i;
        EXPECT_EQ(s == kStepScriptG, g.count(i) == 1) << i;
        EXPECT_EQ(s == kStepScriptH, i == 13) << i;
        EXPECT_EQ(s == kStepScriptI, i == 29) << i;
    }
    // The descriptors of the sprite sets' sheets match the loaders' layouts.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(AnimDescs[5 + k].anim.sheetPos, 64 * k * 80) << k;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(AnimDescs[26 + k].anim.sheetPos, 80 * k * 80) << k;
}

TEST(ScriptTables, AnimationRecordsAndTheirEmptyRows) {
    // Sixteen records are empty. An empty record has both a null script and zero cels, and no
    // filled record has either.
    const std::set<int> empty = {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 17, 18, 21, 22, 23};
    for (int i = 0; i < kAnimRecordCount; ++i) {
        const AnimDesc& r = AnimRecords[i];
        EXPECT_EQ(r.script == nullptr, empty.count(i) == 1) << i;
        if (empty.count(i))
            EXPECT_EQ(r.celCount, 0) << i;
        else
            EXPECT_GT(r.celCount, 0) << i;
    }
    struct Row {
        int index, cels, width, height, sheet, unused, screen;
        const AnimScriptEntry* script;
    } rows[] = {{0, 2, 48, 192, 0, 1, 2576, AnimScripts[3]}, {8, 3, 10, 48, 0, 0, 6418, AnimScripts[0]},
                {9, 2, 4, 32, 0, 0, 2582, kStepScriptA},     {10, 2, 4, 48, 8, 0, 1330, AnimScripts[3]},
                {15, 4, 18, 64, 0, 0, 12820, kStepScriptB},  {16, 4, 18, 64, 0, 0, 12820, kStepScriptE},
                {19, 2, 6, 64, 0, 0, 3876, kStepScriptC},    {20, 3, 28, 112, 0, 1, 10266, AnimScripts[0]},
                {24, 3, 20, 112, 0, 0, 6430, kStepScriptD}};
    for (const Row& r : rows) {
        const AnimDesc& d = AnimRecords[r.index];
        EXPECT_EQ(d.celCount, r.cels) << r.index;
        EXPECT_EQ(d.celWidth, r.width) << r.index;
        EXPECT_EQ(d.celHeight, r.height) << r.index;
        EXPECT_EQ(d.sheetPos, r.sheet) << r.index;
        EXPECT_EQ(d.unused, r.unused) << r.index;
        EXPECT_EQ(d.screenPos, r.screen) << r.index;
        EXPECT_EQ(d.script, r.script) << r.index;
    }
}

TEST(ScriptTables, EveryStepScriptHasItsLengthAndEndsInItsMarker) {
    // The lengths of the sixteen numbered scripts, counted without the marker.
    const int numbered[kAnimScriptCount] = {23, 26, 5, 8, 18, 5, 5, 9, 3, 4, 5, 2, 13, 9, 6, 4};
    for (int i = 0; i < kAnimScriptCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(AnimScriptLengths[i], numbered[i]);
        // The limit equals the length, so a shorter result means a marker came early. The element
        // at index `length` must then be the loop marker.
        EXPECT_EQ(StepsOf(AnimScripts[i], numbered[i]).size(), static_cast<size_t>(numbered[i]))
            << "an early marker";
        EXPECT_TRUE(IsAnimLoopMarker(AnimScripts[i][numbered[i]]));
    }
    struct Lettered {
        const char* name;
        const AnimScriptEntry* script;
        int length;
        // E is the only lettered script that ends in the end marker. The other eight end in the
        // loop marker.
        bool ends;  // the end marker instead of the loop marker
    } lettered[] = {
        {"F", kStepScriptF, 39, false}, {"G", kStepScriptG, 15, false}, {"H", kStepScriptH, 13, false},
        {"I", kStepScriptI, 8, false},  {"A", kStepScriptA, 6, false},  {"B", kStepScriptB, 20, false},
        {"C", kStepScriptC, 2, false},  {"D", kStepScriptD, 18, false}, {"E", kStepScriptE, 24, true}};
    for (int k = 0; k < kStepScriptCount; ++k) {
        const Lettered& l = lettered[k];
        SCOPED_TRACE(l.name);
        // The stored length table must agree with the transcribed length before the steps and
        // marker are checked.
        ASSERT_EQ(kStepScriptLengths[k], l.length);
        EXPECT_EQ(StepsOf(l.script, l.length).size(), static_cast<size_t>(l.length));
        EXPECT_EQ(IsAnimEndMarker(l.script[l.length]), l.ends);
        EXPECT_EQ(IsAnimLoopMarker(l.script[l.length]), !l.ends);
    }
    // Delays the scripts carry beyond the ordinary ones.
    EXPECT_EQ(AnimScripts[13][8].delay, 61440);
    EXPECT_EQ(AnimScripts[7][0].cel, 7);
}

TEST(ScriptTables, ScriptsThatAreAnothersTailOrRepeatsHoldExactlyThoseSteps) {
    // F is a 13-step head followed by all 26 steps of script 1, which makes 39.
    const Steps one = StepsOf(AnimScripts[1], 26);
    const Steps f = StepsOf(kStepScriptF, 39);
    const Steps head = {{0, 5}, {1, 5},  {2, 5}, {1, 5}, {0, 100}, {4, 4},  {0, 5},
                        {4, 4}, {0, 60}, {4, 4}, {0, 5}, {4, 4},   {0, 100}};
    EXPECT_EQ(Steps(f.begin(), f.begin() + 13), head);
    EXPECT_EQ(Steps(f.begin() + 13, f.end()), one);
    // G is script 1 from step 11 on, so 26 − 11 = 15 steps, and it starts at (0, 30).
    EXPECT_EQ(StepsOf(kStepScriptG, 15), Steps(one.begin() + 11, one.end()));
    EXPECT_EQ(StepsOf(kStepScriptG, 15).front(), std::make_pair(0, 30));
    const Steps four = {{0, 5}, {1, 5}, {2, 5}, {3, 5}};
    // B is the four-cel cycle five times (20 steps), and E is the same cycle six times (24 steps).
    EXPECT_EQ(StepsOf(kStepScriptB, 20), Repeat(four, 5));
    EXPECT_EQ(StepsOf(kStepScriptE, 24), Repeat(four, 6));
    EXPECT_EQ(StepsOf(kStepScriptI, 8),
              (Steps{{0, 5}, {1, 5}, {0, 90}, {1, 5}, {0, 60}, {2, 35}, {0, 90}, {1, 5}}));
    // Script 4 is one half repeated; script 0 and D share their first ten steps.
    const Steps s4 = StepsOf(AnimScripts[4], 18);
    // Script 4's 18 steps are two identical halves of 9.
    EXPECT_EQ(Steps(s4.begin(), s4.begin() + 9), Steps(s4.begin() + 9, s4.end()));
    const Steps s0 = StepsOf(AnimScripts[0], 23), d = StepsOf(kStepScriptD, 18);
    EXPECT_EQ(Steps(s0.begin() + 1, s0.begin() + 10), Steps(d.begin() + 1, d.begin() + 10));
}

class TablesOnChannels : public pagestest::GameScreen {
  protected:
    void TearDown() override {
        // Channels are released and reset before the screen fixture is torn down, so no channel
        // keeps a picture into the next test.
        AnimReleaseAll();
        AnimResetAll();
        GameScreen::TearDown();
    }
};

TEST_F(TablesOnChannels, SheetEightWithDescriptorFiveLoadsAsTheSpriteSetsDo) {
    // A 480 × 400 8-bit bitmap is written under sheet 8's name, MA08.BMP.
    quvtest::WriteFile(AnimSheetNames[8], pagestest::Bmp8(480, 400, pagestest::Pattern(480, 400)));
    const int ch = AnimLoadKeyed(AnimSheetNames[8], &AnimDescs[5]);
    // Nothing else is loaded, so the keyed load takes the first channel, 0.
    ASSERT_EQ(ch, 0);
    EXPECT_EQ(AnimGetCelCount(ch), 4u);
    EXPECT_EQ(g_AnimPos[ch].x, 256);
    EXPECT_EQ(g_AnimPos[ch].y, 80);
    const CRect* last = g_AnimPicture[ch]->Cel(3);
    // Four 80-pixel cels side by side put the last one at 240–320 and 64 high. That matches the
    // width of 10 units and height of 64 in descriptor 5.
    EXPECT_EQ(last->left, 240);
    EXPECT_EQ(last->right, 320);
    EXPECT_EQ(last->bottom, 64);
    EXPECT_EQ(AnimGetScript(ch), AnimScripts[1]);
    // A record loads unkeyed through AnimLoad, keyed 162.
    const int rec = AnimLoad(AnimSheetNames[8], &AnimRecords[8]);
    // The second load takes the next channel, 1.
    EXPECT_EQ(rec, 1);
    EXPECT_EQ(g_AnimPicture[rec]->bColorKey, 1);
    // Record 8's screen position 6418 is 80·80 + 18, so x is 18·8 = 144.
    EXPECT_EQ(g_AnimPos[rec].x, (6418 % 80) * 8);
}

}  // namespace

// labels: asan
// The shared pictures: the tables, the six loaders in order with what each sets up, the release, and
// the cursor drawn onto the back buffer.
#include <set>

#include "field/field.h"
#include "unit/test_pages_support.h"

namespace {

using pagestest::Bmp8;
using pagestest::GameScreen;
using pagestest::Pattern;
using pagestest::Read;

// The table has eighteen entries but only fifteen distinct names: c_sin.BMP sits at 0, 1 and 12,
// and c_maki.BMP at 7 and 17. That is why each position is compared, not a set of names.
TEST(SharedImageTables, CharacterSheetsAreTheEighteenFilesInOrder) {
    const char* const want[kCharacterSheetCount] = {
        "c_sin.BMP",  "c_sin.BMP",  "c_yuma.BMP",  "c_rumi.BMP", "c_saori.BMP", "c_hito.BMP",
        "c_saki.BMP", "c_maki.BMP", "dog.BMP",     "c_sae.BMP",  "c_mk2.BMP",   "c_yum2.BMP",
        "c_sin.BMP",  "c_qor.BMP",  "c_kaori.BMP", "c_rina.BMP", "c_oyaj.BMP",  "c_maki.BMP"};
    for (int i = 0; i < kCharacterSheetCount; ++i) EXPECT_STREQ(CharacterFileTable[i], want[i]) << i;
    EXPECT_STREQ(MapOverviewFiles[0], "map_b.BMP");
    EXPECT_STREQ(MapOverviewFiles[1], "map2_s.bmp");
    EXPECT_STREQ(TileSheetFiles[0], "map_data.BMP");
    EXPECT_STREQ(TileSheetFiles[1], "map_dat2.bmp");
}

// The glyph cels rebuilt from the rules of their groups.
TEST(SharedImageTables, GlyphCelsFollowTheirGroupsRules) {
    // Built in table order, so want[k] must match GlyphCels[k]. The groups add up to 57 cels
    // (7+14+1+14+1+1+1+1+1+9+1+6), which the assert below checks against kGlyphCelCount.
    std::vector<CelRect> want;
    // Seven 80-wide strips across the top row. For example, i=6 gives {480, 0, 560, 15}, which
    // ends at the 560-pixel width of the moji.bmp the fixture writes.
    for (int i = 0; i < 7; ++i) want.push_back({80 * i, 0, 80 * i + 80, 15});
    for (int i = 0; i < 14; ++i) want.push_back({16 * i, 16, 16 * i + 16, 31});
    want.push_back({336, 16, 352, 31});
    // Fourteen 8-wide cels on the same row, starting at x=224, where the 16-wide run ends. i=13
    // gives {328, 16, 336, 31}, which meets the single cel at 336.
    for (int i = 0; i < 14; ++i) want.push_back({224 + 8 * i, 16, 232 + 8 * i, 31});
    want.push_back({352, 16, 496, 47});
    want.push_back({0, 32, 48, 47});
    want.push_back({80, 32, 128, 47});
    want.push_back({32, 48, 80, 63});
    want.push_back({112, 48, 160, 63});
    // Nine 16-wide, 20-high cels in three rows whose tops 32, 48 and 60 are not evenly spaced; the
    // last row reaches y=80.
    for (int top : {32, 48, 60})
        for (int i = 0; i < 3; ++i) want.push_back({176 + 16 * i, top, 192 + 16 * i, top + 20});
    want.push_back({0, 80, 192, 111});
    // These six give a bottom of 79 above a top of 80. The loading test reads cel 56, the last of
    // them, back with the two values exchanged.
    for (int i = 0; i < 6; ++i) want.push_back({192 + 32 * i, 80, 224 + 32 * i, 79});
    ASSERT_EQ(want.size(), static_cast<size_t>(kGlyphCelCount));
    for (int k = 0; k < kGlyphCelCount; ++k) {
        EXPECT_EQ(GlyphCels[k].l, want[k].l) << k;
        EXPECT_EQ(GlyphCels[k].t, want[k].t) << k;
        EXPECT_EQ(GlyphCels[k].r, want[k].r) << k;
        EXPECT_EQ(GlyphCels[k].b, want[k].b) << k;
    }
}

class SharedImages : public GameScreen {
  protected:
    void WriteAll() {
        // A set, so each distinct file is written once even though the table names some of them
        // several times.
        std::set<std::string> names(std::begin(CharacterFileTable), std::end(CharacterFileTable));
        // Every sheet is 96 by 292 pixels with the fixture's pattern; the loading test still
        // expects each to be cut into 4 by 9 tiles.
        for (const std::string& n : names) quvtest::WriteFile(n, Bmp8(96, 292, Pattern(96, 292)));
        for (const char* n : MapOverviewFiles) quvtest::WriteFile(n, Bmp8(640, 400, Pattern(640, 400)));
        for (const char* n : TileSheetFiles) quvtest::WriteFile(n, Bmp8(320, 64, Pattern(320, 64)));
        quvtest::WriteFile("FRAME.BMP", Bmp8(640, 80, Pattern(640, 80)));
        quvtest::WriteFile("moji.bmp", Bmp8(560, 112, Pattern(560, 112)));
        quvtest::Bytes map(kMapFileBytes);
        // Each byte is i*3 wrapped to eight bits (i=86 gives 2). A read that starts at the wrong
        // offset or stops short then fails the memcmp in the loading test.
        for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint8_t>(i * 3);
        quvtest::WriteFile("qor1_1.map", map);
        // Kept so the loading test can compare g_MapBuffer with exactly the bytes written.
        map_ = map;
    }
    quvtest::Bytes map_;
};

TEST_F(SharedImages, EveryLoaderSetsUpItsPicturesAsTheGameDrawsThem) {
    WriteAll();
    ASSERT_EQ(LoadSharedImages(), 1);
    for (int i = 0; i < kCharacterSheetCount; ++i) {
        CPicture* p = g_CharacterPictures[i];
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->IsCreated()) << i;
        EXPECT_EQ(p->nTilesPerRow, 4u) << i;
        EXPECT_EQ(p->nTilesPerColumn, 9u) << i;
        EXPECT_EQ(p->bColorKey, 1) << i;
        // Checked against every earlier entry, so entries 0, 1 and 12, which all name c_sin.BMP,
        // are compared pairwise.
        for (int j = 0; j < i; ++j) EXPECT_NE(g_CharacterPictures[j], p);  // one object per entry
    }
    // The face pictures are not loaded on their own: they alias character entries 0 (c_sin.BMP)
    // and 8 (dog.BMP).
    EXPECT_EQ(g_FacePicture, g_CharacterPictures[0]);
    EXPECT_EQ(g_FacePicture2, g_CharacterPictures[8]);
    for (CPicture* p : g_MapOverviews) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetWidth(), 640u);
        EXPECT_EQ(p->bColorKey, 1);
    }
    ASSERT_NE(g_LabelSaveUnder, nullptr);
    EXPECT_EQ(g_LabelSaveUnder->GetWidth(), 144u);
    EXPECT_EQ(g_LabelSaveUnder->GetHeight(), 32u);
    for (CPicture* p : g_TileSheets) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->nTileWidth, 16u);
        EXPECT_EQ(p->nTilesPerRow, 20u);
    }
    ASSERT_NE(g_MapBuffer, nullptr);
    // g_MapCells points at the same buffer rather than a copy.
    EXPECT_EQ(g_MapCells, g_MapBuffer);
    EXPECT_EQ(std::memcmp(g_MapBuffer, map_.data(), map_.size()), 0);
    ASSERT_NE(g_CursorSprite, nullptr);
    EXPECT_TRUE(g_CursorSprite->IsCreated());
    EXPECT_EQ(g_CursorSprite->bColorKey, 1);
    ASSERT_NE(g_FramePicture, nullptr);
    EXPECT_EQ(g_FramePicture->bColorKey, 1);
    ASSERT_NE(g_GlyphSheet, nullptr);
    // The glyph sheet is loaded without a colour key, unlike the character sheets, overviews,
    // cursor and frame checked above.
    EXPECT_EQ(g_GlyphSheet->bColorKey, 0);
    ASSERT_EQ(g_GlyphSheet->CelCount(), kGlyphCelCount);
    // Index 56 is the last of the 57 cels, one of the six whose bottom was given above its top.
    const CRect* last = g_GlyphSheet->Cel(56);
    EXPECT_EQ(last->top, 79);  // stored one pixel high after the swap
    EXPECT_EQ(last->bottom, 80);
    // Cel 36 is the wide {352, 16, 496, 47} one, which follows 7+14+1+14 earlier cels.
    EXPECT_EQ(g_GlyphSheet->Cel(36)->right, 496);
}

TEST_F(SharedImages, CharacterSheetsKeyWhiteAndTheOverviewsTheirOwnColour) {
    WriteAll();
    // An 8×8 sheet of index 7 whose only other pixel is a 255 at the start. It replaces the
    // c_sin.BMP that WriteAll wrote, so entry 0 draws exactly one keyed pixel.
    std::vector<uint8_t> px(8 * 8, 7);
    px[0] = 255;
    quvtest::WriteFile("c_sin.BMP", Bmp8(8, 8, px));
    std::vector<uint8_t> ov(8 * 8, 7);
    ov[0] = 162;  // made the overview key's colour below
    quvtest::WriteFile("map_b.BMP", Bmp8(8, 8, ov));
    // Give index 162 the overview key's colour.
    PALETTEENTRY e{0xE9, 0xCD, 0x5C, 0};
    // Set before LoadSharedImages, so the overview is loaded while index 162 already holds that
    // colour.
    ASSERT_EQ(g_Palette->SetEntries(0, 162, 1, &e), DD_OK);
    ASSERT_EQ(LoadSharedImages(), 1);
    // Background 9 marks every pixel the key skips: (0,0) and (100,0) must keep it, while their
    // right neighbours show the sheets' 7.
    pagestest::FillWith(DrawPageSurface(), 9);
    g_CharacterPictures[0]->PageBlt(0, 0);
    g_MapOverviews[0]->PageBlt(100, 0);
    pagestest::Pixels page = Read(DrawPageSurface());
    EXPECT_EQ(page.at(0, 0), 9);
    EXPECT_EQ(page.at(1, 0), 7);
    EXPECT_EQ(page.at(100, 0), 9);
    EXPECT_EQ(page.at(101, 0), 7);
}

// WriteAll is not called, so every file is missing. The loader still returns 1 and builds each
// object, leaving it uncreated.
TEST_F(SharedImages, MissingFilesStillLeaveEveryObjectInPlaceAndTheChainGoesOn) {
    ASSERT_EQ(LoadSharedImages(), 1);
    for (CPicture* p : g_CharacterPictures) {
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->IsCreated());
    }
    EXPECT_NE(g_GlyphSheet, nullptr);
    // The cel table does not depend on moji.bmp: all 57 cels exist even though the image failed to
    // open.
    EXPECT_EQ(g_GlyphSheet->CelCount(), kGlyphCelCount);
    EXPECT_NE(g_MapBuffer, nullptr);
    // Each failed load is logged and loading carries on, so the failures for both the map and
    // moji.bmp appear in the log.
    EXPECT_TRUE(Logged("載入 qor1_1.map 時失敗"));
    EXPECT_TRUE(Logged("開啟moji.bmp失敗"));
}

TEST_F(SharedImages, FreeSharedImagesStopsTheTickAndClearsEveryPointerTwice) {
    WriteAll();
    ASSERT_EQ(LoadSharedImages(), 1);
    // A running tick, so the first FreeSharedImages is seen to stop it and set g_TimerId to zero.
    ASSERT_NE(StartTickTimer(), 0u);
    // The second round calls FreeSharedImages on pointers that are already null and on a stopped
    // timer, and must leave everything as the first round did.
    for (int round = 0; round < 2; ++round) {
        FreeSharedImages();
        EXPECT_EQ(g_TimerId, 0u);
        for (CPicture* p : g_CharacterPictures) EXPECT_EQ(p, nullptr);
        EXPECT_EQ(g_FacePicture, nullptr);
        EXPECT_EQ(g_FacePicture2, nullptr);
        EXPECT_EQ(g_MapOverviews[0], nullptr);
        EXPECT_EQ(g_MapOverviews[1], nullptr);
        EXPECT_EQ(g_LabelSaveUnder, nullptr);
        EXPECT_EQ(g_TileSheets[0], nullptr);
        EXPECT_EQ(g_TileSheets[1], nullptr);
        EXPECT_EQ(g_MapBuffer, nullptr);
        EXPECT_EQ(g_CursorSprite, nullptr);
        EXPECT_EQ(g_FramePicture, nullptr);
        EXPECT_EQ(g_GlyphSheet, nullptr);
    }
}

TEST_F(SharedImages, TheCursorIsDrawnOnTheBackBufferWithBlackAndIndexOneTransparent) {
    // A 4×4 cursor of index 0 with 255, 1 and 40 at the start of its first row. Indices 0 and 1
    // are both to be skipped.
    std::vector<uint8_t> cursor(4 * 4, 0);
    cursor[0] = 255;
    cursor[1] = 1;
    cursor[2] = 40;
    quvtest::WriteFile("Mouse.BMP", Bmp8(4, 4, cursor));
    ASSERT_EQ(LoadCursorSprite(), 1);
    testing_support::ScreenFixture::FillAll(lpBackBuffer, 9);
    // Drawn at (620, 460), the largest position ReadPointerPos yields. Cursor pixel (0,0) lands at
    // 620,460, pixel (1,0) at 621 and pixel (2,0) at 622.
    DrawCursorSprite(620, 460);
    EXPECT_EQ(testing_support::ScreenFixture::Peek(lpBackBuffer, 620, 460), 255);
    // Index 1 at (621, 460) is skipped, leaving the fill.
    EXPECT_EQ(testing_support::ScreenFixture::Peek(lpBackBuffer, 621, 460), 9);
    EXPECT_EQ(testing_support::ScreenFixture::Peek(lpBackBuffer, 622, 460), 40);
    // Row 1 of the cursor is all 0, so it is skipped too.
    EXPECT_EQ(testing_support::ScreenFixture::Peek(lpBackBuffer, 620, 461), 9);
    EXPECT_EQ(testing_support::ScreenFixture::Peek(lpBackBuffer, 619, 460), 9);
}

}  // namespace

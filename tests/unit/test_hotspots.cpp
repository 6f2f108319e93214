// labels: asan
// Hot spots and name plates: the hit test on the rectangles' edges and the list each screen's flags
// choose, the plate records, the town plates' names drawn from either code page, and the hover that
// lights a plate and puts the page back under it.
#include <string>

#include "field/field.h"
#include "field/hotspot_tables.h"
#include "graphics/graphics.h"
#include "platform/gdi/font_raster.h"
#include "platform/win32/codepage.h"
#include "unit/test_pages_support.h"

namespace {

using pagestest::GameScreen;

class Hotspots : public GameScreen {
  protected:
    void SetUp() override {
        GameScreen::SetUp();
        ResetScriptState();
        ResetFieldState();
    }
    void TearDown() override {
        FreePlateSaveUnder();
        delete g_LabelSaveUnder;
        g_LabelSaveUnder = nullptr;
        ResetScriptState();
        ResetFieldState();
        GameScreen::TearDown();
    }
    int At(int x, int y) {
        g_PointerX = x;
        g_PointerY = y;
        return HotspotHitTest();
    }
};

TEST_F(Hotspots, EveryEdgeOfARectangleIsInsideAndTheFirstInListOrderWins) {
    struct Case {
        uint32_t flags;
        int saveMenu;
        int x, y, hit;
    } cases[] = {
        {0, 0, 96, 8, 0},
        {0, 0, 207, 79, 0},
        {0, 0, 208, 79, -1},
        {0, 0, 95, 8, -1},
        {0, 0, 96, 7, -1},
        {0, 0, 207, 80, -1},
        {0, 0, 480, 207, 20},
        {0, 0, 527, 160, 20},
        {0, 0, 520, 0, 11},
        {0, 0, 575, 31, 11},
        {0, 0, 0, 0, -1},
        {kFlagSecondMap, 0, 103, 20, 0},
        {kFlagSecondMap, 0, 539, 272, 8},
        {kFlagSecondMap, 0, 96, 8, -1},
        // The gallery's portraits overlap the first map's places; its list wins over a slot screen.
        {0x8000, 0, 167, 34, 0},
        {0x8000, 0x80, 167, 34, 0},
        {0x8000, 0, 96, 8, -1},
        {0, 0x80, 232, 326, 0},
        {0, 0x80, 408, 344, 5},
        {0, 0x80, 249, 330, -1},
        {kFlagSecondMap, 0x80, 264, 330, 1},
    };
    for (const Case& c : cases) {
        g_SaveBlock.StoryFlags[0] = c.flags;
        g_SaveMenuFlags = c.saveMenu;
        EXPECT_EQ(At(c.x, c.y), c.hit) << c.flags << " " << c.saveMenu << " at " << c.x << "," << c.y;
    }
}

TEST_F(Hotspots, TheTownListIsTheCurrentMapsWhateverScreenIsOpen) {
    g_SaveMenuFlags = 0x80;
    g_PointerX = 96;
    g_PointerY = 8;
    EXPECT_EQ(HotspotHitTest(), -1);
    EXPECT_EQ(HotspotHitTestList(HotspotTownList()), 0);
    g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
    EXPECT_EQ(HotspotTownList().count, 9);
}

TEST_F(Hotspots, PlateRecordsComeFromTheTableTheFlagsChoose) {
    struct Case {
        uint32_t flags0, flags5;
        int saveMenu, index;
        PackedPos corner;
        const char* text;
        bool shiftJis;
    } cases[] = {
        {0, 0, 0, 1, 32 * 80 + 224 / 8, "　　浮玉公園", false},
        {0, 0, 0, 0, 64 * 80 + 80 / 8, "　　岬競技場", true},
        {0, 0, 0, 20, 144 * 80 + 432 / 8, "　　？？？", false},
        {0, 1, 0, 20, 144 * 80 + 432 / 8, "　　留美的家", false},
        {kFlagSecondMap, 0, 0, 8, 208 * 80 + 424 / 8, "　めぐみの家", true},
        {0x8000, 0, 0, 6, 172 * 80 + 480 / 8, "ＤＯＭＩ　＆　達夫　", false},
        {0x8000 | 0x4000, 0, 0, 1, 0x3C3C, "播　放", false},
        {0, 0, 0x80, 0, 0x5AB5, "　４月　　日　", false},
        {0, 0, 0x80, 5, 0x5AB5 + 20, "　４月　　日　", false},
    };
    for (const Case& c : cases) {
        g_SaveBlock.StoryFlags[0] = c.flags0;
        g_SaveBlock.StoryFlags[5] = c.flags5;
        g_SaveMenuFlags = c.saveMenu;
        const PlateRecord* r = HotspotPlateLookup(c.index);
        ASSERT_NE(r, nullptr) << c.text;
        EXPECT_EQ(r->corner, c.corner) << c.text;
        const std::string want = c.shiftJis ? codepage::Utf8ToCp932(c.text) : codepage::Utf8ToCp950(c.text);
        EXPECT_EQ(std::string(r->text), want) << c.text;
        EXPECT_EQ(r->shiftJis, c.shiftJis) << c.text;
    }
    g_SaveBlock = {};
    g_SaveMenuFlags = 0;
    EXPECT_EQ(HotspotPlateLookup(22), nullptr);
    EXPECT_EQ(HotspotPlateLookup(-1), nullptr);
    // A Shift-JIS name is its own bytes, not a CP950 reading of it.
    EXPECT_EQ(std::string(HotspotPlateLookup(2)->text),
              std::string("\x83\x76\x83\x89\x83\x6c\x83\x5e\x83\x8a\x83\x45\x83\x80"));
}

// The UTF-8 characters of a text, one string each.
std::vector<std::string> Characters(const std::string& utf8) {
    std::vector<std::string> out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<uint8_t>(utf8[i]);
        const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        out.push_back(utf8.substr(i, n));
        i += n;
    }
    return out;
}

TEST_F(Hotspots, EveryTownPlateDrawsItsNameWhicheverCodePageItIsKeptIn) {
    ASSERT_EQ(CreateTextPlane(), 1);
    FadeOutFast1();  // the text colours come from the captured palette
    ASSERT_TRUE(gdi::GetFontMetrics(*gdi::AcquireFace(g_TextPlane->lfFont.lfFaceName, 18)).hasGlyphs)
        << "the test machine has a Traditional Chinese face";
    g_DrawPage = g_ShownPage = 0;
    // The text's block on the page: 8 pixels right of and below the corner, 8 pixels a byte, 18 rows.
    const auto block = [](const PlateRecord* r) {
        const int x0 = (r->corner % 80) * 8 + 8, y0 = r->corner / 80 + 8;
        const int w = 8 * static_cast<int>(std::strlen(r->text));
        const pagestest::Pixels page = pagestest::Read(g_Pages[0]);
        std::vector<uint8_t> out;
        for (int y = y0; y < y0 + 18; ++y)
            for (int x = x0; x < x0 + w; ++x) out.push_back(page.at(x, y));
        return out;
    };
    const HotspotTables& t = ::Hotspots();
    for (const PlateSources* table : {&t.town1Plates, &t.town2Plates}) {
        int count = 0;
        const PlateRecord* records = PlateRecords(*table, &count);
        for (int i = 0; i < count; ++i) {
            const PlateRecord* r = &records[i];
            const std::string utf8 = table->entries[i].utf8;
            SCOPED_TRACE(utf8);
            pagestest::FillWith(g_Pages[0], 7);
            HotspotPlateDraw(r);
            const std::vector<uint8_t> drawn = block(r);
            // Every character but the blanks leaves ink in its 16-pixel cell: a blank cell is one
            // colour throughout.
            const std::vector<std::string> chars = Characters(utf8);
            ASSERT_EQ(chars.size() * 16, drawn.size() / 18);
            const size_t w = drawn.size() / 18;
            for (size_t k = 0; k < chars.size(); ++k) {
                bool ink = false;
                for (size_t y = 0; y < 18; ++y)
                    for (size_t x = 0; x < 16; ++x) ink |= drawn[y * w + 16 * k + x] != drawn[16 * k];
                EXPECT_EQ(ink, chars[k] != "　") << "character " << k << " (" << chars[k] << ")";
            }
            // A name that CP950 holds too draws the same pixels from either code page.
            const std::string big5 = codepage::Utf8ToCp950(utf8);
            if (big5.find('?') == std::string::npos) {
                pagestest::FillWith(g_Pages[0], 7);
                DrawTextAt(big5.c_str(), r->corner + 641, 5, 0);
                EXPECT_EQ(block(r), drawn);
            }
        }
    }
    // After a Shift-JIS plate the text plane reads CP950 again.
    EXPECT_EQ(g_TextPlane->lfFont.lfCharSet, CHINESEBIG5_CHARSET);
}

TEST_F(Hotspots, HoverLightsOnePlateAndPutsThePageBackWhenThePointerMovesOn) {
    g_LabelSaveUnder = new CWorkSurface();
    g_LabelSaveUnder->Create(kLabelSaveUnderWidth, kLabelSaveUnderHeight, 1);
    g_SaveBlock.StoryFlags[0] = 0x8000;  // the gallery
    g_ShownPage = 0;
    DrawOnShownPage();
    pagestest::PaintPattern(g_Pages[0], 0);
    const pagestest::Pixels clean = pagestest::Read(g_Pages[0]);
    // Stands in for the plate's text: marks the page where a plate lies.
    auto scribble = [](const PlateRecord* r, int width) {
        RECT rc = {(r->corner % 80) * 8, r->corner / 80, (r->corner % 80) * 8 + width, r->corner / 80 + 32};
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = 1;
        g_Pages[0]->GetSurface()->Blt(&rc, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    };
    auto blockClean = [&](const PlateRecord* r, int width) {
        const pagestest::Pixels now = pagestest::Read(g_Pages[0]);
        const int x0 = (r->corner % 80) * 8, y0 = r->corner / 80;
        for (int y = y0; y < y0 + 32; ++y)
            for (int x = x0; x < x0 + width && x < 640; ++x)
                if (now.at(x, y) != clean.at(x, y))
                    return false;
        return true;
    };
    g_PointerX = 200;
    g_PointerY = 200;  // portrait 3
    EXPECT_EQ(HotspotHover(), 3);
    EXPECT_EQ(g_LitPlate, 3);
    const PlateRecord* p3 = HotspotPlateLookup(3);
    scribble(p3, 144);
    EXPECT_EQ(HotspotHover(), 3);  // within the spot: nothing drawn, nothing restored
    EXPECT_FALSE(blockClean(p3, 144));
    g_PointerX = 300;  // portrait 4
    EXPECT_EQ(HotspotHover(), 4);
    EXPECT_TRUE(blockClean(p3, 144)) << "plate 3's block was not put back";
    const PlateRecord* p4 = HotspotPlateLookup(4);
    scribble(p4, 144);
    // Portrait 6's plate is wider than the shared save-under; all of it comes back.
    g_PointerX = 550;
    g_PointerY = 200;
    EXPECT_EQ(HotspotHover(), 6);
    EXPECT_TRUE(blockClean(p4, 144));
    const PlateRecord* p6 = HotspotPlateLookup(6);
    ASSERT_GT(HotspotPlateWidth(p6), kLabelSaveUnderWidth);
    scribble(p6, HotspotPlateWidth(p6));
    g_PointerX = 5;
    g_PointerY = 5;
    EXPECT_EQ(HotspotHover(), -1);
    EXPECT_EQ(g_LitPlate, kNoPlate);
    EXPECT_TRUE(blockClean(p6, HotspotPlateWidth(p6)));
    // Outside again: nothing is erased a second time.
    scribble(p6, 8);
    EXPECT_EQ(HotspotHover(), -1);
    EXPECT_FALSE(blockClean(p6, 8));
}

}  // namespace

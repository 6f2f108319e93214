// labels: asan
// The opening's grab records on a real pair of pages: record 0 reaches past the right edge of the
// screen and is taken only as far as the edge, record 1 whole; nothing else of the save-under moves.
#include "scenes/opening.h"
#include "script/script.h"
#include "unit/test_pages_support.h"

namespace {

using pagestest::GameScreen;
using pagestest::Pixels;
using pagestest::Read;

class OpeningScreen : public GameScreen {
  protected:
    void SetUp() override {
        GameScreen::SetUp();
        ASSERT_EQ(CreateLayers(), 1);
    }
    void TearDown() override {
        g_ScriptBuffer = nullptr;
        g_ScriptBufferSize = 0;
        FreeLayers();
        GameScreen::TearDown();
    }
};

TEST_F(OpeningScreen, GrabRecordsTakeThePageUnderThemUpToTheScreensEdge) {
    struct Case {
        uint8_t record;
        int x, y, w, h;  // what must be taken
    };
    for (const Case& c : {Case{0, 384, 0, 256, 24}, Case{1, 64, 12, 292, 24}}) {
        SCOPED_TRACE(static_cast<int>(c.record));
        pagestest::PaintPattern(g_Pages[0], 3 + c.record);
        SetDrawPage(0);
        const Pixels before = Read(g_LayerSurfaces[0]);
        const uint8_t block[] = {c.record};
        g_ScriptBuffer = block;
        g_ScriptBufferSize = sizeof block;
        BeginScriptRun();
        uint32_t pos = 0;
        OpeningOpTable[0x36](pos);
        EXPECT_FALSE(ScriptFaulted());
        EndScriptRun();
        EXPECT_EQ(pos, 1u);
        const Pixels page = Read(g_Pages[0]);
        const Pixels after = Read(g_LayerSurfaces[0]);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                ASSERT_EQ(after.at(x, y), inside ? page.at(x, y) : before.at(x, y)) << x << "," << y;
            }
    }
}

}  // namespace

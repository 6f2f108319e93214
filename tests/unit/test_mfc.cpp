// labels: asan
// The class library's window creation when a window refuses to be made.
#include <gtest/gtest.h>

#include "platform/mfc/afxwin.h"
#include "platform/win32/queue_internal.h"
#include "support/fake_host.h"

namespace {

int g_viewsAlive = 0;

class RefusingView : public CView {
    DECLARE_DYNCREATE(RefusingView)
  public:
    RefusingView() { ++g_viewsAlive; }
    ~RefusingView() override { --g_viewsAlive; }
    BOOL PreCreateWindow(CREATESTRUCT&) override { return FALSE; }
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(RefusingView, CView)

class PlainDoc : public CDocument {
    DECLARE_DYNCREATE(PlainDoc)
};
IMPLEMENT_DYNCREATE(PlainDoc, CDocument)

class PlainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(PlainFrame)
};
IMPLEMENT_DYNCREATE(PlainFrame, CFrameWnd)

}  // namespace

TEST(ClassLibrary, AFrameWhoseViewCannotBeMadeFailsCleanly) {
    testhost::ScopedHost host{testhost::Options{.boxesInLog = true}};
    win32::ResetWindowsForTest();
    CWinApp app;
    auto* tmpl = new CSingleDocTemplate(128, RUNTIME_CLASS(PlainDoc), RUNTIME_CLASS(PlainFrame),
                                        RUNTIME_CLASS(RefusingView));
    app.AddDocTemplate(tmpl);
    // The frame's window is made, its view refuses, the frame destroys (and deletes) itself; nothing is
    // touched after that and the refused view, which never had a window, is deleted.
    EXPECT_EQ(tmpl->OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(g_viewsAlive, 0);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(win32::MainWindow(), nullptr);
}

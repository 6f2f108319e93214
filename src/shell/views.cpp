// Document, view and frame: the view turns window messages into the shared input state.
#include "shell/app.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"

namespace {

// Frame and view both ask for the game's 640 x 480 at the screen's origin.
void AtScreenOrigin640x480(CREATESTRUCT& cs) {
    // Both the frame and the view call this before creation, so both windows take the same origin
    // and size.
    cs.x = 0;
    cs.y = 0;
    cs.cx = 640;
    cs.cy = 480;
}

}  // namespace

// ---- document ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTesvaneDoc, CDocument)

BEGIN_MESSAGE_MAP(CTesvaneDoc, CDocument)
END_MESSAGE_MAP()

BOOL CTesvaneDoc::OnNewDocument() {
    // Normalises the base class's BOOL to exactly 1 or 0.
    return CDocument::OnNewDocument() ? 1 : 0;
}

void CTesvaneDoc::Serialize(CArchive&) {}

// ---- view -------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTesvaneView, CView)

BEGIN_MESSAGE_MAP(CTesvaneView, CView)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_NCMOUSEMOVE()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CTesvaneView::PreCreateWindow(CREATESTRUCT& cs) {
    AtScreenOrigin640x480(cs);
    return CView::PreCreateWindow(cs);
}

void CTesvaneView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
    // The restore happens only while the game runs and only on activation; bActivate must equal 1
    // exactly. The active flag is stored after the restore.
    if (g_GameRunning.load() == 1 && bActivate == 1)
        g_ShellCalls.RestoreAllSurfaces();
    g_WindowActive = bActivate;
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CTesvaneView::OnDraw(CDC*) {
    CTesvaneDoc* pDoc = GetDocument();
    ASSERT_VALID(pDoc);
    (void)pDoc;
}

CTesvaneDoc* CTesvaneView::GetDocument() const {
    ASSERT(m_pDocument->IsKindOf(RUNTIME_CLASS(CTesvaneDoc)));
    return static_cast<CTesvaneDoc*>(m_pDocument);
}

// The press position is kept apart from the moving mouse position, and the latch records one
// press.
void CTesvaneView::OnLButtonDown(UINT, CPoint point) {
    g_MouseX = point.x;
    g_MouseY = point.y;
    g_PressX = point.x;
    g_PressY = point.y;
    g_LeftLatch.Down(1);
}

void CTesvaneView::OnLButtonUp(UINT, CPoint point) {
    g_MouseX = point.x;
    g_MouseY = point.y;
    g_LeftLatch.Up();
}

void CTesvaneView::OnMouseMove(UINT, CPoint point) {
    g_MouseX = point.x;
    g_MouseY = point.y;
}

void CTesvaneView::OnNcMouseMove(UINT, CPoint point) {
    // Non-client coordinates arrive relative to the screen. Converting them to client coordinates
    // keeps g_MouseX/Y in one frame, where they can fall below 0 or past 640 x 480.
    ScreenToClient(&point);
    g_MouseX = point.x;
    g_MouseY = point.y;
}

void CTesvaneView::OnRButtonDown(UINT, CPoint point) {
    g_MouseX = point.x;
    g_MouseY = point.y;
    g_PressX = point.x;
    g_PressY = point.y;
    g_RightLatch.Down(1);
}

void CTesvaneView::OnRButtonUp(UINT, CPoint point) {
    g_MouseX = point.x;
    g_MouseY = point.y;
    g_RightLatch.Up();
}

void CTesvaneView::OnKeyDown(UINT, UINT nRepCnt, UINT nFlags) {
    // nFlags is the high word of the key message's lParam, so its low byte is the scan code. The
    // latches are indexed by scan code rather than by nChar, always within 0-255, and the repeat
    // count is passed on as the press count.
    g_KeyLatches[nFlags & 0xFF].Down(static_cast<int32_t>(nRepCnt));
}

void CTesvaneView::OnKeyUp(UINT, UINT, UINT nFlags) {
    g_KeyLatches[nFlags & 0xFF].Up();
}

BOOL CTesvaneView::OnEraseBkgnd(CDC* pDC) {
    // A background erase also clears the display through the call table, with colour 0.
    g_ShellCalls.DDClear(0);
    return CView::OnEraseBkgnd(pDC);
}

// ---- frame ------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_ACTIVATEAPP()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    AtScreenOrigin640x480(cs);
    return CFrameWnd::PreCreateWindow(cs);
}

void CMainFrame::OnActivateApp(BOOL bActive, DWORD threadId) {
    CFrameWnd::OnActivateApp(bActive, threadId);
}

BOOL CMainFrame::OnEraseBkgnd(CDC* pDC) {
    g_ShellCalls.DDClear(0);
    return CFrameWnd::OnEraseBkgnd(pDC);
}

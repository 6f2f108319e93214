// The application object, its About box, and the document, frame and view of the single-document
// template. None of them draws: the game thread does.
#pragma once

#include "frame/frame.h"
#include "platform/mfc/afxwin.h"

// The program's string resources.
enum StringId : UINT {
    // 57344 also supplies Run's message-box caption.
    kStrTitle = 57344,
    kStrReady = 57345,
    kStrAboutPrompt = 57664,
    kStrExitPrompt = 57665,
    // 57666-57669: the four texts of ReportError (frame/frame.h)
    kStrDataOpenFailed = 57671,
    kStrNoDirectX = 57672,
};

// Run keeps the UI thread to message pumping while the game loop runs on its own thread;
// ExitInstance is the only place the game thread is stopped and its resources are released.
class CTesvaneApp : public CWinApp {
  public:
    CTesvaneApp();
    BOOL InitInstance() override;
    int Run() override;
    int ExitInstance() override;
    void OnAppAbout();
    DECLARE_MESSAGE_MAP()
};

// Built from dialog resource 100, which RegisterShellResources supplies; it exchanges no control
// data.
class CAboutDlg : public CDialog {
  public:
    CAboutDlg();

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};

// Exists for the document template: it holds no data, and Serialize reads and writes nothing.
class CTesvaneDoc : public CDocument {
  protected:
    CTesvaneDoc() = default;
    DECLARE_DYNCREATE(CTesvaneDoc)
  public:
    ~CTesvaneDoc() override = default;
    void Serialize(CArchive& ar) override;
    void AssertValid() const override { CDocument::AssertValid(); }
    void Dump(CDumpContext& dc) const override { CDocument::Dump(dc); }
    BOOL OnNewDocument() override;
    DECLARE_MESSAGE_MAP()
};

// Draws nothing; its handlers copy mouse and keyboard input into the shared globals that the game
// thread reads.
class CTesvaneView : public CView {
  protected:
    CTesvaneView() = default;
    DECLARE_DYNCREATE(CTesvaneView)
  public:
    ~CTesvaneView() override = default;
    void AssertValid() const override { CView::AssertValid(); }
    void Dump(CDumpContext& dc) const override { CView::Dump(dc); }
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Restores the display surfaces when the view is reactivated during play and records whether
    // the window is active.
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnDraw(CDC* pDC) override;
    CTesvaneDoc* GetDocument() const;

    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnNcMouseMove(UINT nHitTest, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

// Sizes the main window to the game's 640 x 480 and clears the display when its background is
// erased.
class CMainFrame : public CFrameWnd {
  protected:
    CMainFrame() = default;
    DECLARE_DYNCREATE(CMainFrame)
  public:
    ~CMainFrame() override = default;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void AssertValid() const override { CFrameWnd::AssertValid(); }
    void Dump(CDumpContext& dc) const override { CFrameWnd::Dump(dc); }
    void OnActivateApp(BOOL bActive, DWORD threadId);
    BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};

// The shell's resources: string table, About box, accelerator.
void RegisterShellResources();

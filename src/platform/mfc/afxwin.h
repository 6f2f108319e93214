// The part of the class library the shell uses: application, thread, frame, view, document, dialog,
// the single-document template, message maps and command routing.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "platform/win32/win32.h"

// Debug checks compile to nothing: ASSERT and ASSERT_VALID never evaluate their argument while
// VERIFY still does, so an expression with side effects belongs in VERIFY, not ASSERT.
#define ASSERT(x) ((void)0)
#define ASSERT_VALID(x) ((void)0)
#define VERIFY(x) ((void)(x))
// TRACE accepts any arguments and drops them all.
#define TRACE(...) ((void)0)
#define UNUSED_ALWAYS(x) ((void)(x))

// Command and resource ids of the class library.
#define AFX_IDS_APP_TITLE 0xE000u
// Command ids that message maps bind with ON_COMMAND and that menu and accelerator resources send.
#define ID_FILE_NEW 0xE100u
#define ID_FILE_OPEN 0xE101u
#define ID_FILE_CLOSE 0xE102u
#define ID_FILE_SAVE 0xE103u
#define ID_APP_ABOUT 0xE140u
#define ID_APP_EXIT 0xE141u
// The control id a frame's view gets by default, as CFrameWnd::CreateView's default argument
// shows.
#define AFX_IDW_PANE_FIRST 0xE900u

// Flag for CWinThread::CreateThread and AfxBeginThread.
#define CREATE_SUSPENDED 0x00000004u

class CWnd;
class CFrameWnd;
class CView;
class CDocument;
class CDocTemplate;
class CWinApp;
class CCmdTarget;
class CObject;

// ---- small value classes ----------------------------------------------------------------------------

class CPoint : public POINT {
  public:
    // Default-constructed points, sizes and rectangles are all zero.
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
};

class CSize : public SIZE {
  public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
};

class CRect : public RECT {
  public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    // Converts from a plain RECT, so rectangles the system fills can be used as CRect.
    CRect(const RECT& r) : RECT(r) {}
    // Right minus left and bottom minus top, negative when the edges are crossed.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Zero or negative width or height counts as empty: (10, 0, 10, 5) is empty.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
};

// Texts are CP950 bytes, as everywhere in the system.
class CString {
  public:
    CString() = default;
    // A null pointer becomes the empty string, here and in operator= and operator+=, so callers
    // need no null check of their own.
    CString(LPCSTR s) : s_(s ? s : "") {}
    CString(const std::string& s) : s_(s) {}
    BOOL LoadString(UINT id);
    // The pointer stays valid only until the string changes or is destroyed.
    operator LPCSTR() const { return s_.c_str(); }
    // Counts bytes, not characters: a double-byte CP950 character counts as 2.
    int GetLength() const { return static_cast<int>(s_.size()); }
    BOOL IsEmpty() const { return s_.empty(); }
    CString& operator=(LPCSTR s) {
        s_ = s ? s : "";
        return *this;
    }
    CString& operator+=(LPCSTR s) {
        s_ += s ? s : "";
        return *this;
    }
    const std::string& str() const { return s_; }

  private:
    std::string s_;
};

// Dump takes a context that holds nothing; afxDump is the shared instance.
class CDumpContext {};
extern CDumpContext afxDump;

// ---- runtime classes and dynamic creation ------------------------------------------------------

struct CRuntimeClass {
    // One record per class: name, object size, a factory (null for classes only declared dynamic)
    // and the base class's record, which links the classes into a chain.
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;
    // Returns null when the class has no factory, as IMPLEMENT_DYNAMIC leaves it.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

// Names the static record the declare macros add: RUNTIME_CLASS(CView) is &CView::classCView.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Ends in public access, so members written after it in a class are public.
#define DECLARE_DYNAMIC(class_name)               \
  public:                                         \
    static const CRuntimeClass class##class_name; \
    const CRuntimeClass* GetRuntimeClass() const override;

// Adds a static factory on top, for classes that are created from their runtime class.
#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

// The base class needs a record of its own, as its address is taken here; CObject's is
// classCObject.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    const CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class_name), nullptr, \
                                                         RUNTIME_CLASS(base_class_name)};          \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                     \
        return RUNTIME_CLASS(class_name);                                                          \
    }

// The factory allocates with new, so the class needs a default constructor and whoever calls
// CreateObject owns the object.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                             \
    CObject* class_name::CreateObject() {                                                            \
        return new class_name;                                                                       \
    }                                                                                                \
    const CRuntimeClass class_name::class##class_name = {                                            \
        #class_name, sizeof(class_name), &class_name::CreateObject, RUNTIME_CLASS(base_class_name)}; \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                       \
        return RUNTIME_CLASS(class_name);                                                            \
    }

class CObject {
  public:
    static const CRuntimeClass classCObject;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void AssertValid() const {}
    virtual void Dump(CDumpContext&) const {}
    // Goes by the object's dynamic type, since GetRuntimeClass is virtual.
    BOOL IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
};

// ---- message maps ------------------------------------------------------------------------------

using AFX_PMSGTHUNK = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
// One map entry: the message, the command id (matched only for WM_COMMAND) and a thunk that casts
// the target back to the declaring class and calls its handler.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nID;  // command id for WM_COMMAND entries
    AFX_PMSGTHUNK thunk;
};
// A map pairs its entry array with a function giving the base class's map, so a lookup can climb
// from a class to its bases.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Ends in protected access, so members written after it in a class are protected.
#define DECLARE_MESSAGE_MAP()                     \
  protected:                                      \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens GetThisMessageMap and its static entry array; ThisClass lets the entry macros cast the
// target and TheBaseClass names the map to fall back to. Entries and END_MESSAGE_MAP must follow.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { \
        return GetThisMessageMap();                     \
    }                                                   \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {   \
        typedef theClass ThisClass [[maybe_unused]];    \
        typedef baseClass TheBaseClass;                 \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// Closes the array with an all-zero entry whose null thunk marks its end, then builds the map
// linked to the base class's.
#define END_MESSAGE_MAP()                                                                         \
    { 0, 0, nullptr }                                                                             \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

// Signed coordinates from lParam, so a point left of or above the window stays negative.
#define AFX_POINT_OF(l) CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l))
// Mouse handlers get wParam's key flags and the point, and the message always answers 0.
#define AFX_MOUSE_ENTRY(msg, fn)                                                \
    {msg, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                 \
         static_cast<ThisClass*>(t)->fn(static_cast<UINT>(w), AFX_POINT_OF(l)); \
         return 0;                                                              \
     }},
// Key handlers get the virtual-key code, then lParam's low word (the repeat count) and high word
// (scan code and flags).
#define AFX_KEY_ENTRY(msg, fn)                                                       \
    {msg, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                      \
         static_cast<ThisClass*>(t)->fn(static_cast<UINT>(w), LOWORD(l), HIWORD(l)); \
         return 0;                                                                   \
     }},
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_NCMOUSEMOVE() AFX_MOUSE_ENTRY(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
// Wraps wParam's device context in a CDC on the thunk's stack for the call; the handler's BOOL
// becomes the message result.
#define ON_WM_ERASEBKGND()                                              \
    {WM_ERASEBKGND, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT { \
         CDC dc(reinterpret_cast<HDC>(w));                              \
         return static_cast<ThisClass*>(t)->OnEraseBkgnd(&dc);          \
     }},
// wParam carries whether the application is being activated, lParam the other thread's id.
#define ON_WM_ACTIVATEAPP()                                                                      \
    {WM_ACTIVATEAPP, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                       \
         static_cast<ThisClass*>(t)->OnActivateApp(static_cast<BOOL>(w), static_cast<DWORD>(l)); \
         return 0;                                                                               \
     }},
// The low word of wParam is the state and the high word the minimized flag; the other window is
// always passed as null.
#define ON_WM_ACTIVATE()                                                        \
    {WM_ACTIVATE, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {           \
         static_cast<ThisClass*>(t)->OnActivate(LOWORD(w), nullptr, HIWORD(w)); \
         return 0;                                                              \
     }},
#define ON_WM_CLOSE()                                            \
    {WM_CLOSE, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { \
         static_cast<ThisClass*>(t)->OnClose();                  \
         return 0;                                               \
     }},
// Binds a command id to a member that takes no arguments; memberFxn is written as Class::Member so
// its address can be taken.
#define ON_COMMAND(id, memberFxn)                                                      \
    {WM_COMMAND, static_cast<UINT>(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { \
         (static_cast<ThisClass*>(t)->*(&memberFxn))();                                \
         return 0;                                                                     \
     }},

class CCmdTarget : public CObject {
  public:
    // Routes a command to the first handler in this object's message map chain; TRUE if handled.
    virtual BOOL OnCmdMsg(UINT nID);

  protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    const AFX_MSGMAP_ENTRY* FindEntry(UINT message, UINT id) const;
};

// A bare handle holder: it neither acquires nor releases the device context.
class CDC {
  public:
    explicit CDC(HDC h = nullptr) : m_hDC(h) {}
    HDC m_hDC;
};

// ---- windows -----------------------------------------------------------------------------------

struct CCreateContext {
    // Carried through frame creation to say which view class to make and which document and
    // template it belongs to.
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
};

using LPCREATESTRUCTA = CREATESTRUCTA*;

// A command target that is also a WindowTarget, so the window system hands it messages through
// HandleMessage.
class CWnd : public CCmdTarget, public WindowTarget {
  public:
    CWnd() = default;
    ~CWnd() override;
    // Null until a window is created for the object.
    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // On failure *windowMade tells whether a window was made (and destroyed again: the object may then
    // have deleted itself, and must not be touched).
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param, bool* windowMade = nullptr);
    virtual BOOL DestroyWindow();
    BOOL ShowWindow(int cmdShow) { return ::ShowWindow(m_hWnd, cmdShow); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL PostMessage(UINT m, WPARAM w = 0, LPARAM l = 0) { return ::PostMessage(m_hWnd, m, w, l); }
    LRESULT SendMessage(UINT m, WPARAM w = 0, LPARAM l = 0) { return ::SendMessage(m_hWnd, m, w, l); }
    void ClientToScreen(LPPOINT) const {}
    void ScreenToClient(LPPOINT pt) const { ::ScreenToClient(m_hWnd, pt); }
    CWnd* GetParent() const { return m_pParent; }
    // FALSE means the message was not taken and goes on to be dispatched.
    virtual BOOL PreTranslateMessage(MSG*) { return FALSE; }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();

    // Base handlers: what the system would do.
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnActivateApp(BOOL bActive, DWORD threadId);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnClose();

  protected:
    virtual int OnCreate(LPCREATESTRUCTA) { return 0; }
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void OnNcDestroy();
    // Runs last as the window goes; the base does nothing, while CFrameWnd and CView delete
    // themselves here, so those must live on the heap.
    virtual void PostNcDestroy() {}
    CWnd* m_pParent = nullptr;
    CCreateContext* m_pCreateContext = nullptr;
};
// Created from its runtime class, hence DECLARE_DYNCREATE.
class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
  public:
    BOOL LoadFrame(UINT nIDResource, DWORD style, CWnd* parent, CCreateContext* context,
                   bool* windowMade = nullptr);
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view);
    CDocument* GetActiveDocument();
    BOOL OnCmdMsg(UINT nID) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // These hide, not override, CWnd's handlers: CFrameWnd's map entries reach them because
    // ThisClass is CFrameWnd there.
    void OnClose();
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);

  protected:
    int OnCreate(LPCREATESTRUCTA cs) override;
    virtual BOOL OnCreateClient(LPCREATESTRUCTA cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    // Once the window is destroyed the frame object is gone and must not be touched.
    void PostNcDestroy() override { delete this; }
    CView* m_pViewActive = nullptr;
    UINT m_nIDMenu = 0;
    int m_openPopup = -1;  // the menu popup the keyboard opened, -1 when none
    // Placed last, so the protected access it leaves changes nothing else.
    DECLARE_MESSAGE_MAP()
};

// Abstract through OnDraw and only dynamic, not dyncreate, so a derived view class is what gets
// created.
class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
  public:
    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnInitialUpdate() {}
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    BOOL OnCmdMsg(UINT nID) override;

  protected:
    // Lets the document and the frame set m_pDocument and call the protected hooks.
    friend class CDocument;
    friend class CFrameWnd;
    int OnCreate(LPCREATESTRUCTA cs) override;
    void OnNcDestroy() override;
    void PostNcDestroy() override { delete this; }
    CDocument* m_pDocument = nullptr;
};

// ---- documents and templates ---------------------------------------------------------------------

class CArchive {
  public:
    // An archive that only counts: Write adds n to the byte count and keeps no data.
    enum Mode { store = 0, load = 1 };
    explicit CArchive(Mode mode) : m_mode(mode) {}
    BOOL IsStoring() const { return m_mode == store; }
    BOOL IsLoading() const { return m_mode == load; }
    size_t BytesWritten() const { return m_written; }
    void Write(const void*, UINT n) { m_written += n; }

  private:
    Mode m_mode;
    size_t m_written = 0;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
  public:
    ~CDocument() override;
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCSTR path);
    virtual void Serialize(CArchive& ar);
    virtual void DeleteContents() {}
    void AddView(CView* view);
    void RemoveView(CView* view);
    // Null when no view is attached.
    CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
    void SetTitle(LPCSTR title) { m_strTitle = title; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    BOOL IsModified() const { return m_bModified; }
    void OnCloseDocument();
    // File Save: there is nowhere to save to, so nothing is stored and no dialog opens.
    void OnFileSave();
    int SaveCount() const { return m_saves; }

    CDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bAutoDelete = TRUE;

  protected:
    std::vector<CView*> m_views;
    CString m_strTitle;
    BOOL m_bModified = FALSE;
    int m_saves = 0;
    DECLARE_MESSAGE_MAP()
};

// Holds the runtime classes of document, frame and view and the resource id whose menu the frame
// uses.
class CDocTemplate : public CCmdTarget {
  public:
    CDocTemplate(UINT nIDResource, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    virtual CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) = 0;
    virtual void RemoveDocument(CDocument* doc) = 0;
    CDocument* CreateNewDocument();
    CFrameWnd* CreateNewFrame(CDocument* doc);

  protected:
    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
};

class CSingleDocTemplate : public CDocTemplate {
  public:
    using CDocTemplate::CDocTemplate;
    ~CSingleDocTemplate() override;
    CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) override;
    void RemoveDocument(CDocument* doc) override;
    CDocument* GetDocument() const { return m_pOnlyDoc; }

  private:
    // The one document this template holds, null when none.
    CDocument* m_pOnlyDoc = nullptr;
};

// ---- threads and the application ------------------------------------------------------------------

using AFX_THREADPROC = UINT (*)(LPVOID);

class CWinThread : public CCmdTarget {
  public:
    CWinThread() = default;
    // Stores the procedure and its parameter for CreateThread to start.
    CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}
    ~CWinThread() override;
    // flags may hold CREATE_SUSPENDED.
    BOOL CreateThread(DWORD flags = 0);
    DWORD ResumeThread();
    CWnd* m_pMainWnd = nullptr;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;

  private:
    static DWORD ThreadEntry(LPVOID self);
    CRITICAL_SECTION m_startLock{};  // held while the handle is stored, so the thread starts after it
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
    bool m_started = false;
};

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, void* security = nullptr);

class CCommandLineInfo {
  public:
    // With no file named, the shell command defaults to a new document.
    enum { FileNew, FileOpen, FileNothing = -1 } m_nShellCommand = FileNew;
    CString m_strFileName;
    virtual ~CCommandLineInfo() = default;
};

// Dialog templates are the program's resources: caption and the static and button texts (UTF-8).
struct DialogResource {
    UINT id;
    const char* caption;
    std::vector<const char*> texts;
    const char* button = nullptr;  // the default push button; the window system's OK when null
};
// Registers a dialog template by id; afx_test::ResetResources forgets the registered ones.
void AfxRegisterDialogResource(const DialogResource& dialog);
// A menu bar, reached by the keyboard: Alt with a popup's mnemonic (the letter after '&') opens the
// popup, then an item's mnemonic sends its command to the main frame; Esc closes the popup. The frame
// uses the menu of its document template's resource id.
struct MenuItemResource {
    const char* text;
    UINT command;
};
struct MenuPopupResource {
    const char* text;
    std::vector<MenuItemResource> items;
};
struct MenuResource {
    UINT id;
    std::vector<MenuPopupResource> popups;
};
// Registers a menu bar under its resource id.
void AfxRegisterMenu(const MenuResource& menu);
// An accelerator: a key (virtual-key code) with Ctrl that sends a command to the main frame.
struct AcceleratorResource {
    WORD vk;
    bool ctrl;
    UINT command;
};
// Registers one accelerator; afx_test::ResetResources forgets them.
void AfxRegisterAccelerator(const AcceleratorResource& accel);

class CDataExchange {
  public:
    CDataExchange(CWnd* dlg, BOOL saveAndValidate) : m_pDlgWnd(dlg), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

class CDialog : public CWnd {
  public:
    // The template id is kept in m_nIDHelp.
    CDialog(UINT nIDTemplate, CWnd* parent = nullptr) : m_nIDHelp(nIDTemplate), m_pParentWnd(parent) {}
    // Shows the template's texts in a message box and answers OK.
    virtual int DoModal();
    virtual BOOL OnInitDialog();
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

  protected:
    virtual void DoDataExchange(CDataExchange*) {}
    UINT m_nIDHelp;
    CWnd* m_pParentWnd;
    DECLARE_MESSAGE_MAP()
};

class CWinApp : public CWinThread {
  public:
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;
    virtual BOOL InitInstance() { return TRUE; }
    virtual int Run();
    virtual int ExitInstance();
    virtual BOOL PumpMessage();

    // Does nothing.
    void Enable3dControlsStatic() {}
    // A null key is stored as the empty string.
    void SetRegistryKey(LPCSTR key) { m_registryKey = key ? key : ""; }
    // Only remembers the count; nothing is loaded here.
    void LoadStdProfileSettings(UINT maxMru = 4) { m_maxMru = maxMru; }
    void AddDocTemplate(CDocTemplate* tmpl);
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    void CloseAllDocuments(BOOL endSession);

    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();

    LPCSTR m_pszAppName = nullptr;  // CP950
    int m_nCmdShow = SW_SHOW;
    std::vector<std::string> m_args;  // the command line after the program name
    const std::string& RegistryKey() const { return m_registryKey; }

  protected:
    std::vector<CDocTemplate*> m_templates;
    int m_quitCode = 0;
    std::string m_appName;
    std::string m_registryKey;
    UINT m_maxMru = 0;
    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The class library's start-up: host, application, InitInstance, Run.
int AfxWinMain(int argc, char** argv);
void AfxMessageBoxText(LPCSTR text);

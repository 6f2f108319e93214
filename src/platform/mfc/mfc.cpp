#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/afx_test.h"
#include "platform/win32/codepage.h"
#include "platform/win32/queue_internal.h"

CDumpContext afxDump;

namespace {
CWinApp* g_app = nullptr;
// Function statics: the program registers its resources during static construction.
std::vector<DialogResource>& Dialogs() {
    static std::vector<DialogResource> dialogs;
    return dialogs;
}
std::vector<AcceleratorResource>& Accels() {
    static std::vector<AcceleratorResource> accels;
    return accels;
}
std::vector<MenuResource>& Menus() {
    static std::vector<MenuResource> menus;
    return menus;
}
bool g_failNextThread = false;

const MenuResource* FindMenu(UINT id) {
    for (const MenuResource& m : Menus())
        if (m.id == id)
            return &m;
    return nullptr;
}

// The letter after '&' as a virtual-key code ('A'-'Z', '0'-'9'), 0 when the text has none.
WPARAM Mnemonic(const char* text) {
    for (const char* p = text; p && *p; ++p)
        if (*p == '&' && p[1] && p[1] != '&') {
            auto c = static_cast<unsigned char>(p[1]);
            if (c >= 'a' && c <= 'z')
                c = static_cast<unsigned char>(c - 'a' + 'A');
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : 0;
        }
    return 0;
}

// The text without its mnemonic marks, for the log.
std::string Plain(const char* text) {
    std::string out;
    for (const char* p = text; p && *p; ++p) {
        if (*p == '&' && p[1] != '&')
            continue;
        if (*p == '&')
            ++p;
        out += *p;
    }
    return out;
}
}  // namespace

namespace afx_test {
void FailNextThreadStart() {
    g_failNextThread = true;
}
void ResetResources() {
    Dialogs().clear();
    Accels().clear();
    Menus().clear();
}
}  // namespace afx_test

// ---- CString ------------------------------------------------------------------------------------

BOOL CString::LoadString(UINT id) {
    char buffer[1024];
    int n = LoadStringA(nullptr, id, buffer, sizeof buffer);
    s_.assign(buffer, static_cast<size_t>(n));
    return n > 0;
}

// ---- runtime classes ------------------------------------------------------------------------------

const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), nullptr, nullptr};
const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return TRUE;
    return FALSE;
}

// ---- message maps --------------------------------------------------------------------------------

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT message, UINT id) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->thunk; ++e)
            if (e->nMessage == message && (message != WM_COMMAND || e->nID == id))
                return e;
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID) {
    const AFX_MSGMAP_ENTRY* e = FindEntry(WM_COMMAND, nID);
    if (!e)
        return FALSE;
    e->thunk(this, nID, 0);
    return TRUE;
}

// ---- CWnd ---------------------------------------------------------------------------------------

CWnd::~CWnd() = default;

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT, LPVOID param, bool* windowMade) {
    if (windowMade)
        *windowMade = false;
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hwndParent = parent ? parent->m_hWnd : nullptr;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (!PreCreateWindow(cs))
        return FALSE;
    m_pParent = parent;
    m_hWnd = CreateWindowHandle(this, cs.hwndParent, cs);
    if (windowMade)
        *windowMade = true;
    if (WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    if (style & WS_VISIBLE)
        ::ShowWindow(m_hWnd, SW_SHOW);
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

namespace {
// The messages being handled on this thread, innermost last, for Default(). Kept off the window
// object: a handler may destroy (and delete) the window it was called for.
thread_local std::vector<MSG> t_currentMessages;
}  // namespace

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    t_currentMessages.push_back(MSG{m_hWnd, message, wParam, lParam, 0, {0, 0}});
    LRESULT result = 0;
    switch (message) {
        case WM_CREATE:
            result = OnCreate(reinterpret_cast<LPCREATESTRUCTA>(lParam));
            break;
        case WM_NCDESTROY:
            OnNcDestroy();
            break;
        case WM_COMMAND:
            result = OnCommand(wParam, lParam) ? 0 : Default();
            break;
        default:
            if (const AFX_MSGMAP_ENTRY* e = FindEntry(message, 0))
                result = e->thunk(this, wParam, lParam);
            else
                result = Default();
    }
    // `this` may be gone here.
    t_currentMessages.pop_back();
    return result;
}

LRESULT CWnd::Default() {
    if (t_currentMessages.empty())
        return 0;
    const MSG& m = t_currentMessages.back();
    return DefWindowProc(m.hwnd, m.message, m.wParam, m.lParam);
}

BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnActivateApp(BOOL, DWORD) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
void CWnd::OnClose() {
    Default();
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    return OnCmdMsg(LOWORD(wParam));
}

void CWnd::OnNcDestroy() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    m_hWnd = nullptr;
    PostNcDestroy();
}

// ---- CFrameWnd ----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFrameWnd, CObject)

BEGIN_MESSAGE_MAP(CFrameWnd, CCmdTarget)
ON_WM_CLOSE()
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD style, CWnd* parent, CCreateContext* context,
                          bool* windowMade) {
    CWinApp* app = AfxGetApp();
    LPCSTR title = app && app->m_pszAppName ? app->m_pszAppName : "";
    m_pCreateContext = context;
    m_nIDMenu = nIDResource;
    if (!CreateEx(0, "AfxFrameOrView", title, style, CRect(0, 0, 640, 480), parent, 0, context, windowMade))
        return FALSE;  // a frame whose window was made and destroyed is gone already
    m_pCreateContext = nullptr;
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCTA cs) {
    return OnCreateClient(cs, m_pCreateContext) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCTA, CCreateContext* context) {
    if (context && context->m_pNewViewClass)
        return CreateView(context) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    CObject* obj = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CView*>(obj);
    if (!view) {
        delete obj;
        return nullptr;
    }
    view->m_pCreateContext = context;
    bool made = false;
    if (!view->CreateEx(0, "AfxFrameOrView", nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 480), this, id,
                        context, &made)) {
        if (!made)
            delete view;  // a view whose window was made deletes itself when it is destroyed
        return nullptr;
    }
    view->m_pCreateContext = nullptr;
    if (!m_pViewActive)
        m_pViewActive = view;
    return view;
}

void CFrameWnd::SetActiveView(CView* view) {
    CView* old = m_pViewActive;
    m_pViewActive = view;
    if (view) {
        view->OnActivateView(TRUE, view, old);
        ::SetFocus(view->m_hWnd);
    }
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible) {
    if (CView* view = m_pViewActive) {
        SetActiveView(view);
        view->OnInitialUpdate();
    }
    CWinApp* app = AfxGetApp();
    if (makeVisible && !(app && app->m_pMainWnd == this))
        ShowWindow(SW_SHOW);
}

CDocument* CFrameWnd::GetActiveDocument() {
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID) {
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID))
        return TRUE;
    if (CWnd::OnCmdMsg(nID))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    const MenuResource* menu = FindMenu(m_nIDMenu);
    if (menu && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)) {
        const auto popups = static_cast<int>(menu->popups.size());
        if (m_openPopup >= 0 && m_openPopup < popups) {
            // An open popup takes every key press: a mnemonic chooses, Esc closes, others do nothing.
            if (msg->wParam == VK_ESCAPE) {
                m_openPopup = -1;
                host::Current().Log("menu: closed");
                return TRUE;
            }
            for (const MenuItemResource& item : menu->popups[static_cast<size_t>(m_openPopup)].items) {
                if (Mnemonic(item.text) == msg->wParam) {
                    m_openPopup = -1;
                    host::Current().Log("menu: " + Plain(item.text));
                    SendMessage(WM_COMMAND, item.command, 0);
                    return TRUE;
                }
            }
            return msg->wParam == VK_MENU ? FALSE : TRUE;
        }
        if (msg->message == WM_SYSKEYDOWN && GetKeyState(VK_MENU) < 0) {
            for (int i = 0; i < popups; ++i) {
                if (Mnemonic(menu->popups[static_cast<size_t>(i)].text) == msg->wParam) {
                    m_openPopup = i;
                    host::Current().Log("menu: " + Plain(menu->popups[static_cast<size_t>(i)].text) +
                                        " open");
                    return TRUE;
                }
            }
        }
    }
    if (msg->message != WM_KEYDOWN)
        return FALSE;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    for (const AcceleratorResource& a : Accels()) {
        if (a.vk == msg->wParam && a.ctrl == ctrl) {
            SendMessage(WM_COMMAND, a.command, 0);
            return TRUE;
        }
    }
    return FALSE;
}

void CFrameWnd::OnClose() {
    CWinApp* app = AfxGetApp();
    HWND self = m_hWnd;
    if (app && app->m_pMainWnd == this)
        app->CloseAllDocuments(FALSE);
    // Closing the documents may already have destroyed this frame.
    if (IsWindow(self))
        ::DestroyWindow(self);
}

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
    CWnd::OnActivate(nState, pWndOther, bMinimized);
    if (m_pViewActive)
        m_pViewActive->OnActivateView(nState != WA_INACTIVE, m_pViewActive, m_pViewActive);
}

// ---- CView --------------------------------------------------------------------------------------

const CRuntimeClass CView::classCView = {"CView", sizeof(CView), nullptr, RUNTIME_CLASS(CObject)};
const CRuntimeClass* CView::GetRuntimeClass() const {
    return RUNTIME_CLASS(CView);
}

int CView::OnCreate(LPCREATESTRUCTA) {
    if (m_pCreateContext && m_pCreateContext->m_pCurrentDoc)
        m_pCreateContext->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnActivateView(BOOL bActivate, CView*, CView*) {
    if (bActivate && m_hWnd)
        ::SetFocus(m_hWnd);
}

BOOL CView::OnCmdMsg(UINT nID) {
    if (CWnd::OnCmdMsg(nID))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID);
}

void CView::OnNcDestroy() {
    if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(m_pParent)) {
        if (frame->GetActiveView() == this)
            frame->SetActiveView(nullptr);
    }
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    CWnd::OnNcDestroy();
}

// ---- CDocument ----------------------------------------------------------------------------------

const CRuntimeClass CDocument::classCDocument = {"CDocument", sizeof(CDocument), nullptr,
                                                 RUNTIME_CLASS(CObject)};
const CRuntimeClass* CDocument::GetRuntimeClass() const {
    return RUNTIME_CLASS(CDocument);
}

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_SAVE, CDocument::OnFileSave)
END_MESSAGE_MAP()

CDocument::~CDocument() {
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR path) {
    if (!path)
        return FALSE;
    // Only a regular file is a document; a FIFO given by that name must not hold the start.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return FALSE;
    struct stat st {};
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular)
        return FALSE;
    DeleteContents();
    CArchive ar(CArchive::load);
    Serialize(ar);
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::Serialize(CArchive&) {}

void CDocument::AddView(CView* view) {
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    view->m_pDocument = nullptr;
}

void CDocument::OnCloseDocument() {
    BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;  // the views' destruction must not delete us under our feet
    std::vector<CView*> views = m_views;
    for (CView* v : views) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(v->GetParent()))
            frame->DestroyWindow();
    }
    DeleteContents();
    m_bAutoDelete = autoDelete;
    if (m_bAutoDelete)
        delete this;
}

void CDocument::OnFileSave() {
    CArchive ar(CArchive::store);
    Serialize(ar);
    ++m_saves;
    SetModifiedFlag(FALSE);
}

// ---- templates ----------------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(nIDResource), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {}

CDocument* CDocTemplate::CreateNewDocument() {
    auto* doc = dynamic_cast<CDocument*>(m_pDocClass ? m_pDocClass->CreateObject() : nullptr);
    if (doc)
        doc->m_pDocTemplate = this;
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc) {
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = doc;
    context.m_pNewDocTemplate = this;
    auto* frame = dynamic_cast<CFrameWnd*>(m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr);
    if (!frame)
        return nullptr;
    bool made = false;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context, &made)) {
        if (!made)
            delete frame;  // a frame whose window was made deleted itself when it was destroyed
        return nullptr;
    }
    return frame;
}

CSingleDocTemplate::~CSingleDocTemplate() {
    if (m_pOnlyDoc)
        m_pOnlyDoc->m_pDocTemplate = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible) {
    if (m_pOnlyDoc)
        return nullptr;  // one document at a time; the game never asks for a second
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    m_pOnlyDoc = doc;
    CFrameWnd* frame = CreateNewFrame(doc);
    if (!frame) {
        delete doc;
        return nullptr;
    }
    BOOL ok = path ? doc->OnOpenDocument(path) : doc->OnNewDocument();
    if (!ok) {
        doc->OnCloseDocument();  // destroys the frame and the document
        return nullptr;
    }
    CWinApp* app = AfxGetApp();
    if (app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    frame->InitialUpdateFrame(doc, makeVisible);
    return doc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc) {
    if (m_pOnlyDoc == doc)
        m_pOnlyDoc = nullptr;
}

// ---- threads ------------------------------------------------------------------------------------

CWinThread::~CWinThread() {
    if (m_hThread)
        CloseHandle(m_hThread);
    if (m_startLock.impl)
        DeleteCriticalSection(&m_startLock);
}

DWORD CWinThread::ThreadEntry(LPVOID self) {
    auto* t = static_cast<CWinThread*>(self);
    // Runs only once ResumeThread has stored the handle: an auto-deleting record may be gone after this.
    EnterCriticalSection(&t->m_startLock);
    LeaveCriticalSection(&t->m_startLock);
    UINT code = t->m_pfnThreadProc(t->m_pThreadParams);
    if (t->m_bAutoDelete)
        delete t;
    return code;
}

BOOL CWinThread::CreateThread(DWORD flags) {
    if (!m_pfnThreadProc)
        return FALSE;
    if (g_failNextThread) {
        g_failNextThread = false;
        return FALSE;
    }
    if (flags & CREATE_SUSPENDED)
        return TRUE;
    return ResumeThread() != 0xFFFFFFFFu;
}

DWORD CWinThread::ResumeThread() {
    if (m_started)
        return 0;
    m_started = true;
    if (!m_startLock.impl)
        InitializeCriticalSection(&m_startLock);
    EnterCriticalSection(&m_startLock);
    m_hThread = ::CreateThread(nullptr, 0, &CWinThread::ThreadEntry, this, 0, &m_nThreadID);
    bool ok = m_hThread != nullptr;
    LeaveCriticalSection(&m_startLock);  // an auto-deleting record may be gone from here
    return ok ? 1 : 0xFFFFFFFFu;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int, UINT, DWORD flags, void*) {
    auto* t = new CWinThread(proc, param);
    if (!t->CreateThread(flags | CREATE_SUSPENDED)) {
        delete t;
        return nullptr;
    }
    if (!(flags & CREATE_SUSPENDED) && t->ResumeThread() == 0xFFFFFFFFu) {
        delete t;
        return nullptr;
    }
    return t;
}

// ---- dialogs and resources ----------------------------------------------------------------------

void AfxRegisterDialogResource(const DialogResource& dialog) {
    Dialogs().push_back(dialog);
}
void AfxRegisterAccelerator(const AcceleratorResource& accel) {
    Accels().push_back(accel);
}
void AfxRegisterMenu(const MenuResource& menu) {
    Menus().push_back(menu);
}

BEGIN_MESSAGE_MAP(CDialog, CCmdTarget)
END_MESSAGE_MAP()

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    return UpdateData(FALSE);
}

int CDialog::DoModal() {
    const DialogResource* res = nullptr;
    for (const DialogResource& d : Dialogs())
        if (d.id == m_nIDHelp)
            res = &d;
    if (!res)
        return -1;
    OnInitDialog();
    std::string text;
    for (const char* t : res->texts) {
        if (!text.empty())
            text += "\n";
        text += t;
    }
    if (res->button) {
        host::Current().Dialog(text, res->caption, res->button);
    } else {
        HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
        MessageBoxA(owner, codepage::Utf8ToCp950(text).c_str(), codepage::Utf8ToCp950(res->caption).c_str(),
                    MB_OK);
    }
    UpdateData(TRUE);
    return IDOK;
}

// ---- the application ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_APP_EXIT, CWinApp::OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR appName) {
    if (appName) {
        m_appName = appName;
        m_pszAppName = m_appName.c_str();
    }
    g_app = this;
}

CWinApp::~CWinApp() {
    for (CDocTemplate* t : m_templates) delete t;
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* AfxGetApp() {
    return g_app;
}
CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

BOOL CWinApp::PumpMessage() {
    MSG msg;
    if (!GetMessage(&msg, nullptr, 0, 0)) {
        m_quitCode = static_cast<int>(msg.wParam);
        return FALSE;
    }
    bool handled = false;
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        handled = m_pMainWnd->PreTranslateMessage(&msg);
    if (!handled) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return TRUE;
}

int CWinApp::Run() {
    while (PumpMessage()) {
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    return m_quitCode;
}

void CWinApp::AddDocTemplate(CDocTemplate* tmpl) {
    m_templates.push_back(tmpl);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    info.m_nShellCommand = CCommandLineInfo::FileNew;
    for (const std::string& a : m_args) {
        if (!a.empty() && (a[0] == '-' || a[0] == '/'))
            continue;  // flags are the library's; none used
        info.m_nShellCommand = CCommandLineInfo::FileOpen;
        info.m_strFileName = a.c_str();
        break;
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
        case CCommandLineInfo::FileNew:
            OnFileNew();
            return m_pMainWnd != nullptr;
        case CCommandLineInfo::FileOpen:
            if (m_templates.empty())
                return FALSE;
            return m_templates.front()->OpenDocumentFile(info.m_strFileName) != nullptr;
        default:
            return TRUE;
    }
}

void CWinApp::CloseAllDocuments(BOOL) {
    for (CDocTemplate* t : m_templates) {
        if (auto* sdt = dynamic_cast<CSingleDocTemplate*>(t)) {
            if (CDocument* d = sdt->GetDocument())
                d->OnCloseDocument();
        }
    }
}

void CWinApp::OnFileNew() {
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
    // There is no file dialog here, and the game's document holds nothing to open.
    OutputDebugStringA("File Open is not available\r\n");
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

namespace {

// The program takes a few dozen blocks of a few hundred KiB at start-up (surfaces, members being
// decoded, pictures on their way to their surfaces) and lets many go again at once. By default the C
// heap maps each such block afresh and unmaps it when it goes, and gives back the heap's free top as
// soon as it grows, so every load touches new pages (a fault each) and every release flushes the
// other cores' page tables. Kept in the heap, the pages of one picture serve the next.
//
// Start-up still touches megabytes of members and pages for the first time; in 4 KiB pages that is
// hundreds of faults, a large share of the time to the first frame. So every thread shares the one
// heap, and its first 16 MiB are taken at once and asked to be backed by large pages where the system
// allows it (nothing happens where it does not). Surfaces' pixels have a stretch of their own (ddraw).
void KeepLargeBlocksInHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_ARENA_MAX, 1);
    constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
    constexpr size_t kTaken = size_t{16} << 20;
    // The heap grows by one block of the whole size. Growing writes the heap's top header right past
    // the block, before the advice below, and a large page whose small pages have been touched stays in
    // small pages: so the advice ends where the block ends.
    mallopt(M_TOP_PAD, 0);
    const auto end0 = reinterpret_cast<uintptr_t>(sbrk(0));
    void* block = std::malloc(kTaken);
    const auto end1 = reinterpret_cast<uintptr_t>(sbrk(0));
    const auto at = reinterpret_cast<uintptr_t>(block);
    const uintptr_t from = (at + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t to = (at + kTaken) & ~(kLargePage - 1);
    // Only a block that reaches into the heap's own growth (not one from another allocator, as under
    // the sanitizers).
    const bool grown = at != 0 && end0 != ~uintptr_t{0} && at < end1 && at + kTaken <= end1 &&
                       at + kTaken > end0 && to > from;
    std::free(block);
    if (grown && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0 && from > at) {
        // The heap's next blocks would start below the first large page, on small ones: a block that
        // is never used (nor touched) takes that stretch, so they start on the large page.
        [[maybe_unused]] static void* volatile below = nullptr;
        below = std::malloc(from - at - 2 * sizeof(size_t));
    }
    mallopt(M_TOP_PAD, 128 << 10);  // later growth as usual
}

}  // namespace

int AfxWinMain(int argc, char** argv) {
    KeepLargeBlocksInHeap();
    win32::InstallStopSignals();
    if (!host::Installed() && !host::InstallFromEnvironment())
        return 2;
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    for (int i = 1; i < argc; ++i) app->m_args.emplace_back(argv[i]);
    if (!app->m_pszAppName) {
        CString title;
        title.LoadString(AFX_IDS_APP_TITLE);
        static std::string name;
        name = title.str();
        app->m_pszAppName = name.c_str();
    }
    int code;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        code = app->ExitInstance();
    } else {
        code = app->Run();
    }
    host::Uninstall();  // closes the window and flushes the log
    return code;
}

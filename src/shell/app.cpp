/*
 * The application object installs the layer links and registers the shell's resources when it is
 * constructed, and makes the single-document window in InitInstance. Run takes the place of the
 * usual message loop: it starts disc audio, opens the data archive, sets up the display and starts
 * the game thread, then only pumps window messages. Each failure in Run undoes just the steps that
 * had succeeded before it. ExitInstance stops the game thread before anything it uses is released,
 * then frees graphics, the display, the archive and disc audio.
 */
#include "shell/app.h"

#include "shell/shell.h"
#include "shell/shell_calls.h"

BEGIN_MESSAGE_MAP(CTesvaneApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, CTesvaneApp::OnAppAbout)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
END_MESSAGE_MAP()

// No name of its own: the class library takes it from string 57344.
CTesvaneApp::CTesvaneApp() : CWinApp(nullptr) {
    // The constructor runs while the global theApp is initialised, so the links and resources are
    // in place before InitInstance makes any window and before the game thread starts.
    InstallLayerLinks();
    RegisterShellResources();
}

BOOL CTesvaneApp::InitInstance() {
    Enable3dControlsStatic();
    SetRegistryKey("Local AppWizard-Generated Applications");
    LoadStdProfileSettings(10);
    AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CTesvaneDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CTesvaneView)));
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    // When this fails, InitInstance returns FALSE and Run never starts, so no archive or display
    // has been opened yet.
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}

int CTesvaneApp::Run() {
    ShellCalls& c = g_ShellCalls;
    CString title;
    title.LoadString(kStrTitle);
    c.CDStart();
    if (c.OpenArchive("qor1.quv") != kFileOk) {
        CString text;
        text.LoadString(kStrDataOpenFailed);
        MessageBoxA(nullptr, text, title, MB_OK);
        // Nothing of the game runs: the player's watch thread must not outlive us.
        c.CDEnd();
        return 0;
    }
    // On failure the archive opened above is closed by name and disc audio is ended, in the
    // reverse order of their set-up.
    if (!c.SetUpDisplay(m_pMainWnd->m_hWnd, 1, 1, 1, 0, 0)) {
        CString text;
        text.LoadString(kStrNoDirectX);
        MessageBoxA(nullptr, text, title, MB_OK);
        c.CloseArchive("QOR1.QUV");
        c.CDEnd();
        return 0;
    }
    // Set before the thread starts, because GameMain leaves its loop as soon as it reads 0 here.
    g_GameRunning = 1;
    StartGameThread(m_pMainWnd->m_hWnd);
    for (;;) {
        MSG msg;
        // PM_NOREMOVE only checks for a message without blocking; PumpMessage then takes and
        // dispatches it, and returns false on WM_QUIT, which ends the loop through ExitInstance.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!PumpMessage())
                return ExitInstance();
        }
    }
}

int CTesvaneApp::ExitInstance() {
    ShellCalls& c = g_ShellCalls;
    // Clearing the flag ends the game loop at its next check, and StopGameThread waits for the
    // thread, so none of the releases below can race a frame still using those objects.
    g_GameRunning = 0;
    StopGameThread();
    c.AnimReleaseAll();
    c.FreeWalkSequenceImages();
    c.FreeLayerPictures();
    c.FreeMessageBuffers();
    c.FreeSharedImages();
    c.FreeTextPlane();
    c.FreeLayers();
    c.FreePages();
    c.ShutDownDisplay();
    c.CloseArchive("QOR1.QUV");
    c.CDEnd();
    return CWinApp::ExitInstance();
}

void CTesvaneApp::OnAppAbout() {
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(100) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
}

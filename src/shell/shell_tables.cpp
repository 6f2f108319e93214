/*
 * Registers the shell's resources with the class library: the string table keyed by id, the About
 * dialog (100, used by CAboutDlg), the main menu (128, the document template's id) and one
 * accelerator.
 */
#include "platform/mfc/afxwin.h"
#include "shell/app.h"

namespace {

const StringResource kShellStrings[] = {
    {128, "Velunor\n\nVelunor\n\n\nVelunor\nVelunor"},
    {kStrTitle, "Velunor"},
    {kStrReady, "Ready"},
    {kStrAboutPrompt, "顯示程式資訊、版本號碼及版權\n關於"},
    {kStrExitPrompt, "儲存並離開程式\n結束"},
    {kStrOutOfMemory, "記憶體不足"},
    {kStrFileOpenFailed, "開啟檔案失敗"},
    {kStrSurfaceAllocFailed, "Surface 分配失敗"},
    {kStrFileCreateFailed, "檔案建立失敗"},
    {kStrDataOpenFailed, "開啟資料失敗!"},
    {kStrNoDirectX, "無法設定 DirectX"},
};

}  // namespace

void RegisterShellResources() {
    // The count comes from the array itself, so adding an entry needs no other change.
    RegisterStringResources(kShellStrings, sizeof kShellStrings / sizeof kShellStrings[0]);
    AfxRegisterDialogResource(DialogResource{100, "關於Velunor", {"Velunor"}, "確定"});
    AfxRegisterMenu(MenuResource{
        128, {{"&File", {{"E&xit", ID_APP_EXIT}}}, {"&Help", {{"&About Tesvane...", ID_APP_ABOUT}}}}});
    AfxRegisterAccelerator(AcceleratorResource{'S', true, ID_FILE_SAVE});
}

#include "platform/mfc/afxwin.h"
#include "shell/app.h"

namespace {

const StringResource kShellStrings[] = {
    {128, "Velunor\n\nVelunor\n\n\nVelunor\nVelunor"},
    {57344, "Velunor"},
    {57345, "Ready"},
    {57664, "顯示程式資訊、版本號碼及版權\n關於"},
    {57665, "儲存並離開程式\n結束"},
    {57666, "記憶體不足"},
    {57667, "開啟檔案失敗"},
    {57668, "Surface 分配失敗"},
    {57669, "檔案建立失敗"},
    {57671, "開啟資料失敗!"},
    {57672, "無法設定 DirectX"},
};

}  // namespace

void RegisterShellResources() {
    RegisterStringResources(kShellStrings, sizeof kShellStrings / sizeof kShellStrings[0]);
    AfxRegisterDialogResource(DialogResource{100, "關於Velunor", {"Velunor"}});
    AfxRegisterAccelerator(AcceleratorResource{'S', true, ID_FILE_SAVE});
}

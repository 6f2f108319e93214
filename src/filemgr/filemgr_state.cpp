// The file manager's globals, each with its initial value, and the reset that puts them back.
#include "display/state_list.h"
#include "filemgr/filemgr.h"
#include "filemgr/filemgr_test.h"

#define VELUNOR_FILEMGR_GLOBALS(X) X(ArchiveNode*, g_ArchiveList, , nullptr)

VELUNOR_FILEMGR_GLOBALS(VELUNOR_STATE_DEFINE)

void ResetFilemgrState() {
    while (g_ArchiveList && CloseArchive(g_ArchiveList->archive->path) == kFileOk) {
    }
    FhResetTable();
    VELUNOR_FILEMGR_GLOBALS(VELUNOR_STATE_RESET)
}

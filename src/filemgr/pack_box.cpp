/*
 * Packs an archive and, on success only, shows its byte totals in a message box.
 */
#include "filemgr/filemgr.h"
#include "platform/win32/win32.h"

FileResult PackArchive(const char* path, const char* const* names) {
    PackTotals totals;
    FileResult r = PackArchiveFiles(path, names, &totals);
    if (r == kFileOk)
        MessageBoxA(nullptr, PackReportText(totals).c_str(), "LZW", MB_OK);
    return r;
}

// The loaders that bring a file from the data archive (or the working folder) into a buffer.
#include "display/debug.h"
#include "filemgr/filemgr.h"
#include "platform/win32/codepage.h"
#include "script/script.h"
#include "shell/shell.h"

int g_LastReadSize = 0;

void LoadFileToBuffer(const char* name, void* buffer, int max) {
    FilexHandle file;
    if (FilexOpen(name, &file, kOpenReadOnly) != kFileOk) {
        static const std::string failed = codepage::Utf8ToCp950("載入 %s 時失敗");
        DebugPrint(failed.c_str(), name);
        ReportError(kErrFileOpen);
        return;
    }
    // FilexRead never delivers more than it is asked for, nor more than the file holds.
    g_LastReadSize = buffer && max > 0 ? FilexRead(&file, buffer, max) : 0;
    FilexClose(&file);
}

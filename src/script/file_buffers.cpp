// The loaders that bring a file from the data archive (or the working folder) into a buffer, the save
// record and the unlock file.
#include <cstring>
#include <new>
#include <string_view>

#include "display/debug.h"
#include "display/state_list.h"
#include "filemgr/filemgr.h"
#include "platform/win32/codepage.h"
#include "script/script.h"
#include "frame/frame.h"

uint8_t* g_ListBuffer = nullptr;
const char* const kUnlockFileName = "FLAG0";

namespace {

// g_UnlockWritten: the bits the unlock file was last written with, -1 unknown.
#define VELUNOR_LOADER_LOCALS(X) X(int, g_UnlockWritten, , -1)
VELUNOR_LOADER_LOCALS(VELUNOR_STATE_DEFINE)

// The loaders' own buffers, which the folder's reset frees.
uint8_t* g_ScriptStorage = nullptr;
uint8_t* g_MessageStorage = nullptr;

// Zero-filled, so the searches never meet uninitialised bytes behind a short first load.
uint8_t* NewTextBuffer() {
    auto* p = new (std::nothrow) uint8_t[kTextBufferBytes]();
    if (!p)
        ReportError(kErrOutOfMemory);
    return p;
}

const std::string& Cp950(const char* utf8, std::string* cache) {
    if (cache->empty())
        *cache = codepage::Utf8ToCp950(utf8);
    return *cache;
}

}  // namespace

bool LoadFileToBuffer(const char* name, void* buffer, int max) {
    FilexHandle file;
    if (FilexOpen(name, &file, kOpenReadOnly) != kFileOk) {
        static std::string failed;
        DebugPrint(Cp950("載入 %s 時失敗", &failed).c_str(), name);
        ReportError(kErrFileOpen);
        return false;
    }
    // FilexRead never delivers more than it is asked for, nor more than the file holds.
    g_LastReadSize = buffer && max > 0 ? FilexRead(&file, buffer, max) : 0;
    FilexClose(&file);
    return true;
}

uint8_t* ScriptBufferStorage() {
    return g_ScriptStorage;
}

uint8_t* MessageBufferStorage() {
    return g_MessageStorage;
}

bool EnsureScriptBuffer() {
    if (!g_ScriptStorage) {
        g_ScriptStorage = NewTextBuffer();
        if (!g_ScriptStorage)
            return false;
    }
    if (!g_ScriptBuffer) {
        g_ScriptBuffer = g_ScriptStorage;
        g_ScriptBufferSize = kTextBufferBytes;
    }
    return true;
}

void LoadMessageFile(const char* name) {
    if (!g_MessageStorage) {
        g_MessageStorage = NewTextBuffer();
        if (!g_MessageStorage)
            return;
    }
    // While a menu has lent a built-in text, the file still goes into the loaders' buffer, which the
    // menu's restore brings back.
    if (!g_MessageBuffer) {
        g_MessageBuffer = g_MessageStorage;
        g_MessageBufferSize = kTextBufferBytes;
    }
    static std::string loading;
    DebugPrint(Cp950("載入 %s ", &loading).c_str(), name);
    LoadFileToBuffer(name, g_MessageStorage, static_cast<int>(kTextBufferBytes));
}

void LoadListFile(const char* name) {
    if (!g_ListBuffer) {
        g_ListBuffer = NewTextBuffer();
        if (!g_ListBuffer)
            return;
    }
    LoadFileToBuffer(name, g_ListBuffer, static_cast<int>(kTextBufferBytes));
}

void LoadEventFile(const char* name) {
    if (!EnsureScriptBuffer())
        return;
    // Only the loaders' own buffer is ever written; a lent built-in block is constant.
    auto start = reinterpret_cast<uintptr_t>(g_ScriptStorage);
    auto at = reinterpret_cast<uintptr_t>(g_ScriptBuffer);
    if (at < start || at > start + kTextBufferBytes) {
        DebugPrint("script buffer is lent to a menu: %s not loaded", name);
        return;
    }
    auto offset = static_cast<uint32_t>(at - start);
    uint32_t room = kTextBufferBytes - offset;
    if (g_ScriptBufferSize < room)
        room = g_ScriptBufferSize;
    static std::string loading;
    DebugPrint(Cp950("載入事件檔 %s ", &loading).c_str(), name);
    // A file that does not open leaves the size of the file already there, not that of whatever the
    // last successful read of any file happened to be.
    if (LoadFileToBuffer(name, g_ScriptStorage + offset, static_cast<int>(room)))
        g_ScriptFileSize = static_cast<uint32_t>(g_LastReadSize);
}

void LoadScheduleFile(const char* name) {
    LoadFileToBuffer(name, g_ScheduleTable, static_cast<int>(kScheduleBytes));
}

int OpenDataFile(const char* name) {
    return FhOpen(name, kOpenReadOnly);
}

int ReadDataFile(int handle, void* buffer, int count) {
    return FhRead(handle, buffer, count);
}

void CloseDataFile(int handle) {
    FhClose(handle);
}

namespace {

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void EncodeSaveBlock(const SaveBlock& b, uint8_t out[kSaveBlockBytes]) {
    for (int i = 0; i < 15; ++i) PutLe32(out + 4 * i, b.StoryFlags[i]);
    PutLe32(out + 60, static_cast<uint32_t>(b.SavedDay));
    PutLe32(out + 64, static_cast<uint32_t>(b.SavedHour));
    PutLe32(out + 68, static_cast<uint32_t>(b.SavedMinute));
    PutLe32(out + 72, static_cast<uint32_t>(b.SavedWeekday));
}

SaveBlock DecodeSaveBlock(const uint8_t in[kSaveBlockBytes]) {
    SaveBlock b{};
    for (int i = 0; i < 15; ++i) b.StoryFlags[i] = Le32(in + 4 * i);
    b.SavedDay = static_cast<int32_t>(Le32(in + 60));
    b.SavedHour = static_cast<int32_t>(Le32(in + 64));
    b.SavedMinute = static_cast<int32_t>(Le32(in + 68));
    b.SavedWeekday = static_cast<int32_t>(Le32(in + 72));
    return b;
}

bool SaveClockValid(const SaveBlock& b) {
    return b.SavedDay >= 2 && b.SavedDay <= 14 && b.SavedHour >= 0 && b.SavedHour <= 23 &&
           b.SavedMinute >= 0 && b.SavedMinute <= 59 && b.SavedWeekday >= 0 && b.SavedWeekday <= 6;
}

bool ReadSaveBlock(const char* name) {
    int h = OpenDataFile(name);
    if (h < 0)
        return false;
    uint8_t bytes[kSaveBlockBytes];
    int got = ReadDataFile(h, bytes, static_cast<int>(kSaveBlockBytes));
    CloseDataFile(h);
    if (got != static_cast<int>(kSaveBlockBytes)) {
        DebugPrint("save file %s holds %d bytes, not a whole record", name, got);
        return false;
    }
    SaveBlock b = DecodeSaveBlock(bytes);
    if (!SaveClockValid(b)) {
        DebugPrint("save file %s: its clock (day %d %d:%d, weekday %d) is no game's", name, b.SavedDay,
                   b.SavedHour, b.SavedMinute, b.SavedWeekday);
        return false;
    }
    g_SaveBlock = b;
    return true;
}

namespace {

// FLAG0 to FLAG5, in any letter case, as the file names are matched.
bool IsSaveFileName(std::string_view name) {
    return name.size() == 5 && (name[0] | 0x20) == 'f' && (name[1] | 0x20) == 'l' &&
           (name[2] | 0x20) == 'a' && (name[3] | 0x20) == 'g' && name[4] >= '0' && name[4] <= '5';
}

bool ReplaceOrReport(const char* name, const void* data, int size) {
    bool ok = FilexReplace(name, data, size) == kFileOk;
    // A run killed in the middle of a save leaves its temporary file; the next save clears it away.
    FilexRemoveLeftovers(name, IsSaveFileName);
    if (ok)
        return true;
    DebugPrint("%s", name);
    ReportError(kErrFileCreate);
    return false;
}

}  // namespace

bool WriteSaveBlock(const char* name) {
    g_SaveBlock.SavedDay = g_Calendar.Day;
    g_SaveBlock.SavedHour = g_Calendar.Hour;
    g_SaveBlock.SavedMinute = g_Calendar.Minute;
    g_SaveBlock.SavedWeekday = g_Calendar.Weekday;
    uint8_t bytes[kSaveBlockBytes];
    EncodeSaveBlock(g_SaveBlock, bytes);
    return ReplaceOrReport(name, bytes, static_cast<int>(kSaveBlockBytes));
}

bool WriteUnlockFile() {
    bool ok = ReplaceOrReport(kUnlockFileName, &g_UnlockFlags, 1);
    g_UnlockWritten = ok ? g_UnlockFlags : -1;
    return ok;
}

bool UnlockFileHolds(uint8_t flags) {
    return g_UnlockWritten == flags;
}

void FreeMessageBuffers() {
    if (g_MessageStorage) {
        // A lent built-in text stays where the menu put it; only the loaders' buffer goes.
        if (g_MessageBuffer == g_MessageStorage) {
            g_MessageBuffer = nullptr;
            g_MessageBufferSize = 0;
        }
        delete[] g_MessageStorage;
        g_MessageStorage = nullptr;
    }
    delete[] g_ListBuffer;
    g_ListBuffer = nullptr;
}

void FreeScriptBuffers() {
    FreeMessageBuffers();
    delete[] g_ScriptStorage;
    g_ScriptStorage = nullptr;
}

void ZeroScriptBuffers() {
    for (uint8_t* p : {g_ScriptStorage, g_MessageStorage, g_ListBuffer})
        if (p)
            std::memset(p, 0, kTextBufferBytes);
}

void ResetLoaderLocals() {
    VELUNOR_LOADER_LOCALS(VELUNOR_STATE_RESET)
}

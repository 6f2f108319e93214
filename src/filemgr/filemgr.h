// The file manager: the data archive, the file API over archive members and plain files, and the
// table of integer file handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/crt/io.h"

// Results of the file manager.
enum FileResult : int {
    kFileOk = 0,
    kFileCannotCreate = 1,
    kFileCannotOpen = 2,
    kFileOutOfMemory = 3,
    kFileBadArchive = 4,  // wrong signature, or a header or directory that does not fit the file
    kFileNoArchiveOpen = 5,
    kFileArchiveNotOpen = 6,
};

// ---- the archive ----------------------------------------------------------------------------------

// "Darvik檔案管理系統" in Big5, without its NUL.
extern const uint8_t ArchiveSignature[18];

constexpr size_t kArchiveHeaderBytes = 256;
constexpr size_t kArchiveDataStart = 260;  // header and member count
constexpr size_t kArchiveNameBytes = 260;
constexpr size_t kArchiveEntryBytes = 276;
constexpr size_t kArchiveMaxPath = 259;
constexpr uint32_t kMethodStored = 1;
constexpr uint32_t kMethodPacked = 5;  // the bit of value 4 marks a packed member

// One directory record as it is stored (all numbers little-endian in the file).
struct ArchiveEntry {
    char name[kArchiveNameBytes];  // upper-cased member path, NUL-terminated, then 0xA3 bytes
    uint32_t method;
    uint32_t size;        // bytes of the member before packing
    uint32_t packedSize;  // stored bytes; equal to size for a stored member
    uint32_t offset;      // absolute position of the stored bytes in the archive file
};
static_assert(sizeof(ArchiveEntry) == kArchiveEntryBytes);

struct Archive {
    uint8_t header[kArchiveHeaderBytes];
    uint32_t count;
    ArchiveEntry* directory;  // count records, or none for an empty archive
    int fd;
    char path[kArchiveMaxPath + 1];  // as opened, upper-cased
};

struct ArchiveNode {
    ArchiveNode* prev;
    ArchiveNode* next;
    Archive* archive;
};

extern ArchiveNode* g_ArchiveList;

// path is CP950, relative to the working folder or absolute; an existing file is found whatever the
// letter case of its name.
FileResult OpenArchive(const char* path, Archive** out = nullptr);
FileResult CloseArchive(const char* path);

// The two running totals of a pack: bytes read from the members and bytes stored for them.
struct PackTotals {
    uint64_t input = 0;
    uint64_t output = 0;
};

// Writes an archive of the member files named in `names` (a list ending with nullptr or an empty
// name). Each entry is named by the member name upper-cased; the file is read from the name as given,
// with "\" read as "/". PackArchiveFiles only packs; PackArchive also shows the packer's message box.
FileResult PackArchiveFiles(const char* path, const char* const* names, PackTotals* totals = nullptr);
FileResult PackArchive(const char* path, const char* const* names);
// The message box text for the totals.
std::string PackReportText(const PackTotals& totals);

// ---- the file API ---------------------------------------------------------------------------------

// Open flags: the C runtime's low-level file flags. Binary mode is always added.
constexpr int kOpenReadOnly = crt::kReadOnly;
constexpr int kOpenWriteOnly = crt::kWriteOnly;
constexpr int kOpenReadWrite = crt::kReadWrite;
constexpr int kOpenAppend = crt::kAppend;
constexpr int kOpenCreate = crt::kCreate;
constexpr int kOpenTruncate = crt::kTruncate;
constexpr int kOpenExclusive = crt::kExclusive;
constexpr int kOpenText = crt::kText;
constexpr int kOpenBinary = crt::kBinary;

constexpr int kFlagsStored = 1;
constexpr int kFlagsPacked = 5;
constexpr int kFlagsPlain = 2;

struct FilexHandle {
    int fd = -1;          // the archive's own descriptor for a member, the file's for a plain file
    int flags = 0;        // 0 closed, 1 stored member, 5 packed member, 2 plain file
    bool ownsFd = false;  // whether a close closes fd: only for plain files opened here
    int64_t size = 0;
    int64_t packedSize = 0;
    int64_t base = 0;  // member's offset in the archive file; 0 for a plain file
    int64_t position = 0;
    uint8_t* plain = nullptr;  // a packed member's bytes, decoded at its first read, freed by FilexClose
    int64_t plainSize = 0;     // the bytes its stream really produced
};

// Upper-cases ASCII letters, leaving both bytes of each Big5 character alone; cut to `limit` bytes.
std::string UpperName(const char* name, size_t limit);

FileResult FilexOpen(const char* name, FilexHandle* handle, int flags);
FileResult FilexCreate(const char* name, FilexHandle* handle, int flags);
int FilexClose(FilexHandle* handle);
// Replaces the plain file `name` whole with `size` bytes: they are written to a new file in the same
// folder, flushed to the disk and renamed over the old one, so a failure at any step leaves the old
// file as it was. kFileCannotCreate when any step fails.
FileResult FilexReplace(const char* name, const void* data, int size);
// Removes, from the folder of `name`, the temporary files that replaces of an earlier run left there
// when that run ended in the middle of one, for the names that pass `ours`; a debug line each.
void FilexRemoveLeftovers(const char* name, const std::function<bool(std::string_view)>& ours);
int FilexRead(FilexHandle* handle, void* buffer, int count);
// The next `count` bytes of a packed member where they lie in its decoded copy, read as FilexRead
// reads them but not copied: the position moves on, and the bytes stay valid until FilexClose. Null,
// with nothing read, when the handle is no packed member or fewer bytes are left; FilexRead then
// serves the caller as before.
const uint8_t* FilexReadInPlace(FilexHandle* handle, int count);
int FilexWrite(FilexHandle* handle, const void* buffer, int count);
int64_t FilexSeek(FilexHandle* handle, int64_t offset, int whence);

// ---- integer handles ------------------------------------------------------------------------------

constexpr int kFhSlots = 65536;

int FhNewSlot();
int FhOpen(const char* name, int flags);
int FhCreate(const char* name, int flags);
int FhClose(int number);
int FhRead(int number, void* buffer, int count);
int FhWrite(int number, const void* buffer, int count);
int64_t FhSeek(int number, int64_t offset, int whence);

// ---- the folder's state -----------------------------------------------------------------------------

// Every global of the file manager back to its initial value, as at program start
// (filemgr_state.cpp lists them): every archive closed, the handle table emptied and closed.
void ResetFilemgrState();

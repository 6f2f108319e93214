// quvpack ARCHIVE MEMBER...: writes a data archive of the member files. Each member is named by its
// name as given, upper-cased; "\" in a name is read as "/" to find the file. The packer's summary goes
// to standard output, its complaints to standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "filemgr/filemgr.h"
#include "platform/win32/codepage.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quvpack ARCHIVE MEMBER...\n");
        return 2;
    }
    // The game looks members up by their Big5 names.
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i) {
        if (!argv[i][0]) {
            std::fprintf(stderr, "quvpack: empty member name\n");
            return 2;
        }
        names.push_back(codepage::Utf8ToCp950(argv[i]));
    }
    std::vector<const char*> list;
    for (const auto& n : names) list.push_back(n.c_str());
    list.push_back(nullptr);
    std::string archive = codepage::Utf8ToCp950(argv[1]);
    PackTotals totals;
    FileResult r = PackArchiveFiles(archive.c_str(), list.data(), &totals);
    if (r != kFileOk) {
        std::fprintf(stderr, "quvpack: packing %s failed (result %d)\n", argv[1], static_cast<int>(r));
        return 1;
    }
    std::printf("%s\n", codepage::Cp950ToUtf8(PackReportText(totals)).c_str());
    return 0;
}

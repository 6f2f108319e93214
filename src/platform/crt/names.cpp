// Plain file names: the game names files the way its own system did (either slash, any letter case),
// while the files live on a file system that knows only "/" and exact names.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/crt/io.h"
#include "platform/win32/codepage.h"

namespace crt {
namespace {

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

// "\" becomes "/" except as the second byte of a Big5 character, where it is part of the character.
std::string ForwardSlashes(const char* name) {
    std::string out;
    bool hasWide = false;
    for (const char* s = name; *s; ++s) {
        auto c = static_cast<uint8_t>(*s);
        if (codepage::IsLeadByte(c) && s[1]) {
            out.push_back(*s);
            out.push_back(*++s);
            hasWide = true;
        } else {
            out.push_back(c == '\\' ? '/' : *s);
        }
    }
    return hasWide ? codepage::Cp950ToUtf8(out) : out;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `part` ignoring letter case; the first in name order wins, so
// the choice is the same on every run.
bool FindIgnoringCase(const std::string& dir, const std::string& part, std::string* found) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    std::vector<std::string> hits;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (SameIgnoringCase(n, part))
            hits.push_back(n);
    }
    ::closedir(d);
    if (hits.empty())
        return false;
    *found = *std::min_element(hits.begin(), hits.end());
    return true;
}

std::string Resolve(const char* name, bool hostPath) {
    if (!name || !*name)
        return {};
    std::string path = ForwardSlashes(name);
    bool absolute = path[0] == '/';
    if (absolute && !hostPath)
        return {};
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (!hostPath) {
            if (part == "..")
                return {};
            // A drive prefix names a place outside the working folder.
            if (parts.empty() && part.size() == 2 && part[1] == ':')
                return {};
        }
        parts.push_back(part);
    }
    if (parts.empty())
        return {};
    std::string out = absolute ? "/" : "";
    bool lookup = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string here = out + parts[i];
        if (lookup && parts[i] != ".." && !Exists(here)) {
            std::string found;
            if (FindIgnoringCase(out.empty() ? "." : out, parts[i], &found))
                here = out + found;
            else
                lookup = false;  // nothing below a missing folder can exist
        }
        out = here;
        if (i + 1 < parts.size())
            out += '/';
    }
    return out;
}

}  // namespace

std::string ResolveName(const char* name, NameScope scope) {
    return Resolve(name, scope == NameScope::kAnyPath);
}

}  // namespace crt

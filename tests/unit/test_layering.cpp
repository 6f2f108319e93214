// The layers of the code, checked over every source file under src/: includes go down from the shell
// through the game's subsystems to the platform stand-in, game code never sees the host's libraries or
// the operating system, and the stand-in never sees the game. The lists below are the rules; adjust
// them here, with a reason, when a folder or an exception is added. Calls are the linker's to check:
// each folder's library is linked on its own against the folders below it (the layer_check_*
// targets of the build), so a call upward fails the build even where no header was included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Game folders from the top down. A folder may include its own headers and those of the folders
// below it; folders on one line sit side by side and include neither of each other.
const std::vector<std::vector<std::string>> kLayers = {
    {"shell"},  // the application and its frame loop, which steps every subsystem
    {"scenes"}, {"field"},   {"script"},  {"graphics"},          {"frame"},
    {"engine"}, {"display"}, {"filemgr"}, {"memory", "cdaudio"},
};

// Headers that every game folder may include, whatever its layer: the debug output, whose library is
// under every folder's, and the macros (no code of a library) each folder's list of globals expands.
const std::set<std::string> kSharedHeaders = {
    "display/debug.h",
    "display/state_list.h",
};

// Further upward includes that are allowed, as {including folder, header, why}. Empty today.
struct Exception {
    std::string folder, header, why;
};
const std::vector<Exception> kAllowedUpward = {};

// The stand-in's public headers: the platform as the game's code sees it (pixel_rows.h: the checked
// pixel loops of its blits, which the layers' masks share). Everything else under platform/ (the hosts,
// the scheduler, the message queue, the font engine, test seams) is its own.
const std::set<std::string> kPlatformPublic = {
    "platform/crt/io.h",
    "platform/ddraw/ddraw.h",
    "platform/ddraw/display_lock.h",
    "platform/ddraw/pixel_rows.h",
    "platform/gdi/dc.h",
    "platform/gdi/gdi_text.h",
    "platform/mci/mci.h",
    "platform/mfc/afxwin.h",
    "platform/win32/codepage.h",
    "platform/win32/frame_hooks.h",
    "platform/win32/win32.h",
    "platform/winmm/mmsystem.h",
};

// Standard headers that game code still may not include: real threads and the wall clock belong to
// the stand-in, so that every wait goes through its waits and the headless clock stays in charge.
const std::set<std::string> kStandardButNotForGame = {"thread", "chrono", "ctime", "future",
                                                      "condition_variable"};

int LayerOf(const std::string& folder) {
    for (size_t i = 0; i < kLayers.size(); ++i)
        if (std::find(kLayers[i].begin(), kLayers[i].end(), folder) != kLayers[i].end())
            return static_cast<int>(i);
    return -1;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// What is wrong with one #include of `file` (a path under src/, e.g. "graphics/text.cpp"), or "".
std::string Fault(const std::string& file, const std::string& target) {
    std::string folder = FolderOf(file);
    if (folder.empty())
        folder = "shell";  // main.cpp is the shell's start-up
    const bool platform = folder == "platform";
    const bool angled = target.front() == '<';
    const bool quoted = target.front() == '"';
    if (!angled && !quoted)
        return platform ? "" : "an include through a macro hides what it names";
    const std::string name = target.substr(1, target.size() - 2);

    if (platform) {
        if (angled)
            return "";
        std::string to = FolderOf(name);
        return to.empty() || to == "platform" ? "" : "the stand-in includes the game's " + name;
    }
    if (LayerOf(folder) < 0)
        return "folder " + folder + "/ has no place in the layer list";

    if (angled) {
        // Standard C++ headers have plain names; anything with a '.' or a '/' is a system or library
        // header (POSIX, SDL, FreeType, fontconfig, iconv, fmt, ...).
        if (name.find('.') != std::string::npos || name.find('/') != std::string::npos)
            return "game code includes the system or library header " + target;
        if (kStandardButNotForGame.count(name))
            return "game code includes " + target + ": waits and threads go through the stand-in";
        return "";
    }

    std::string to = FolderOf(name);
    if (to.empty())
        return "";  // a header beside the file
    if (to == "platform")
        return kPlatformPublic.count(name) ? "" : "game code includes the stand-in's own " + name;
    if (EndsWith(name, "_test.h") && to != folder)
        return "game code includes another folder's test seams " + name;
    if (to == folder || kSharedHeaders.count(name))
        return "";
    const int from = LayerOf(folder), below = LayerOf(to);
    if (below < 0)
        return "folder " + to + "/ has no place in the layer list";
    if (below > from)
        return "";
    for (const Exception& e : kAllowedUpward)
        if (e.folder == folder && e.header == name)
            return "";
    return folder + "/ includes " + name + " from a layer above or beside it";
}

// Every fault of one file's text, one line each.
std::vector<std::string> Faults(const std::string& file, const std::string& text) {
    static const std::regex include(R"(^\s*#\s*include\s*(\S+))");
    std::vector<std::string> out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::smatch m;
        if (!std::regex_search(line, m, include))
            continue;
        std::string fault = Fault(file, m[1].str());
        if (!fault.empty())
            out.push_back(file + ":" + std::to_string(number) + ": " + fault);
    }
    return out;
}

TEST(Layers, EverySourceFileKeepsToItsLayer) {
    namespace fs = std::filesystem;
    const fs::path src = fs::path(VELUNOR_SOURCE_DIR) / "src";
    size_t files = 0;
    std::vector<std::string> faults;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        auto found = Faults(fs::relative(entry.path(), src).generic_string(), text.str());
        faults.insert(faults.end(), found.begin(), found.end());
        ++files;
    }
    EXPECT_GT(files, 0u) << "no sources under " << src;
    std::string all;
    for (const auto& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

// The rules themselves, on one include line each, so a rule that stops firing is noticed.
TEST(Layers, EachRuleFiresOnTheIncludeItForbids) {
    struct Case {
        const char* file;
        const char* line;
        bool fault;
    };
    const Case cases[] = {
        {"graphics/shared_images.cpp", "#include \"field/field.h\"", true},
        {"graphics/text.cpp", "#include \"script/script.h\"", true},
        {"graphics/text.cpp", "#include \"shell/shell.h\"", true},
        {"graphics/text.cpp", "#include \"frame/frame.h\"", false},
        {"graphics/text.cpp", "#include \"graphics/links.h\"", false},
        {"frame/frame.cpp", "#include \"graphics/graphics.h\"", true},
        {"frame/frame.cpp", "#include \"display/debug.h\"", false},
        {"script/wait_states.cpp", "#include \"field/field.h\"", true},
        {"memory/quvmemory.cpp", "#include \"display/debug.h\"", false},
        {"filemgr/archive.cpp", "#include \"memory/memory.h\"", false},
        {"memory/quvmemory.cpp", "#include \"cdaudio/cdaudio.h\"", true},
        {"shell/app.cpp", "#include \"field/field.h\"", false},
        {"main.cpp", "#include \"platform/mfc/afxwin.h\"", false},
        {"filemgr/paths.cpp", "#include <dirent.h>", true},
        {"filemgr/filex.cpp", "  #  include <unistd.h>", true},
        {"engine/fxtext.cpp", "#include <SDL2/SDL.h>", true},
        {"engine/fxtext.cpp", "#include <iconv.h>", true},
        {"engine/fxtext.cpp", "#include <fontconfig/fontconfig.h>", true},
        {"engine/fxtext.cpp", "#include FT_FREETYPE_H", true},
        {"engine/fxtext.cpp", "#include <vector>", false},
        {"script/script_state.cpp", "#include <thread>", true},
        {"script/script_state.cpp", "#include <chrono>", true},
        {"display/initial.cpp", "#include \"platform/host/host.h\"", true},
        {"display/initial.cpp", "#include \"platform/win32/sched.h\"", true},
        {"display/initial.cpp", "#include \"platform/ddraw/display_lock.h\"", false},
        {"shell/game_thread.cpp", "#include \"platform/win32/queue_internal.h\"", true},
        {"graphics/pages.cpp", "#include \"memory/memory_test.h\"", true},
        {"memory/quvmemory.cpp", "#include \"memory/memory_test.h\"", false},
        {"platform/gdi/font_raster.cpp", "#include FT_FREETYPE_H", false},
        {"platform/gdi/font_raster.cpp", "#include <ft2build.h>", false},
        {"platform/gdi/dc.cpp", "#include \"graphics/graphics.h\"", true},
        {"newfolder/x.cpp", "#include <vector>", true},
        {"graphics/x.cpp", "// #include \"field/field.h\" in a comment", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!Faults(c.file, c.line).empty(), c.fault) << c.file << ": " << c.line;
}

}  // namespace

/*
 * Reads the headless input script, whose lines each bind an event to a frame ("at N ..."), bind an
 * event to the last wait ("after N ..."), or wait for a log line ("when log \"text\"").
 * LoadInputScript opens the file, checks its kind and size, reads it whole and passes the text to
 * ParseInputScript. ParseInputScript splits the text into lines, strips comments and reads each
 * event with ParseEvent and ReadInt. A line that cannot be read is reported with its number and
 * skipped, and the other lines still load. ParseFrameCount separately reads a positive decimal
 * count.
 */
#include "platform/host/headless/input_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <sstream>

namespace host {
namespace {

// Reads into a long and checks the bounds before narrowing, so an out-of-range value such as 300
// for a key fails instead of wrapping.
bool ReadInt(std::istringstream& in, long min, long max, int* out) {
    long v;
    if (!(in >> v) || v < min || v > max)
        return false;
    *out = static_cast<int>(v);
    return true;
}

bool ParseEvent(std::istringstream& in, InputEvent* e) {
    std::string verb;
    if (!(in >> verb))
        return false;
    if (verb == "move") {
        e->kind = InputEvent::Move;
        return ReadInt(in, -32768, 32767, &e->a) && ReadInt(in, -32768, 32767, &e->b);
    }
    if (verb == "down" || verb == "up") {
        e->kind = verb == "down" ? InputEvent::Down : InputEvent::Up;
        std::string button;
        if (!(in >> button))
            return false;
        if (button == "left")
            e->a = 0;
        else if (button == "right")
            e->a = 1;
        else
            return false;
        return true;
    }
    if (verb == "key" || verb == "keydown" || verb == "keyup") {
        e->kind = verb == "key"       ? InputEvent::Key
                  : verb == "keydown" ? InputEvent::KeyDown
                                      : InputEvent::KeyUp;
        return ReadInt(in, 0, 255, &e->a);
    }
    if (verb == "focus") {
        std::string dir;
        if (!(in >> dir))
            return false;
        if (dir == "out")
            e->kind = InputEvent::FocusOut;
        else if (dir == "in")
            e->kind = InputEvent::FocusIn;
        else
            return false;
        return true;
    }
    if (verb == "png") {
        e->kind = InputEvent::Png;
        if (!(in >> e->name))
            return false;
        // A plain name: it becomes a file in the capture folder and nowhere else.
        for (char c : e->name)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
                return false;
        // The character check already keeps out slashes, so "." and ".." are the only names that
        // could still point away from the capture folder.
        return e->name != "." && e->name != "..";
    }
    if (verb == "close") {
        e->kind = InputEvent::Close;
        return true;
    }
    return false;
}

}  // namespace

bool ParseInputScript(const std::string& text, InputScript* out, std::vector<std::string>* errors) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // '#' starts a comment unless it is inside a wait's quotes.
        size_t cut = 0;
        // A quote toggles the flag. In 'when log "a#b" # note' the first # stays in the body, and
        // the cut falls at the second.
        for (bool quoted = false; cut < line.size() && (quoted || line[cut] != '#'); ++cut)
            quoted ^= line[cut] == '"';
        std::string body = line.substr(0, cut);
        std::istringstream in(body);
        std::string verb;
        if (!(in >> verb))
            continue;  // blank or comment
        bool ok = false;
        std::string rest;
        if (verb == "at" || verb == "after") {
            long long frame = -1;
            InputEvent e{InputEvent::Close, 0, 0, {}};
            // After a wait, the events come from the next frame on: the wait's own frame has begun.
            const long long least = verb == "after" && !out->waits.empty() ? 1 : 0;
            // The event starts as Close so that all its fields are set. Any word left after the
            // event makes the line fail.
            ok = (in >> frame) && frame >= least && ParseEvent(in, &e) && !(in >> rest);
            // An "after" line that comes before any wait falls through and is stored in `at` under
            // an absolute frame.
            if (ok && verb == "after" && !out->waits.empty())
                out->waits.back().events.emplace_back(static_cast<uint64_t>(frame), e);
            else if (ok)
                out->at.emplace(static_cast<uint64_t>(frame), e);
        } else if (verb == "when") {
            std::string what;
            // The text is everything between the first and the last quote, and it must not be
            // empty.
            const size_t open = body.find('"'), close = body.rfind('"');
            ok = (in >> what) && what == "log" && open != std::string::npos && close > open + 1 &&
                 body.find_first_not_of(" \t\r", close + 1) == std::string::npos;
            if (ok) {
                // Nothing but blanks between the verb and the quote.
                std::istringstream head(body.substr(0, open));
                std::string w1, w2, extra;
                ok = (head >> w1 >> w2) && !(head >> extra);
            }
            if (ok)
                out->waits.push_back({number, body.substr(open + 1, close - open - 1), {}});
        }
        if (!ok)
            errors->push_back("input: line " + std::to_string(number) + ": cannot read \"" + line + "\"");
    }
    // Returns true even when lines were rejected; only the errors list records them.
    return true;
}

bool LoadInputScript(const std::string& path, InputScript* out, std::vector<std::string>* errors) {
    // Without O_NONBLOCK a FIFO would hold the start until someone writes to it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Failing to open is not fatal: the caller goes on with an empty script.
        errors->push_back("input: cannot open the input script (VELUNOR_INPUT); running without it");
        return false;
    }
    struct stat st {};
    const char* refusal = nullptr;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        refusal = "is not a regular file";
    else if (static_cast<uint64_t>(st.st_size) > kMaxInputScriptBytes)
        refusal = "is larger than 16 MiB";
    std::string text;
    if (!refusal) {
        // Room for the file and one byte more, grown while a file that grows meanwhile fills it, up to
        // one byte past the limit, so such a file is still refused.
        const size_t most = static_cast<size_t>(kMaxInputScriptBytes) + 1;
        // The extra byte lets the loop reach end of file. For a 100-byte file the buffer holds 101
        // bytes, one read returns 100, and the next returns 0 and ends the loop.
        text.resize(std::min(static_cast<size_t>(st.st_size) + 1, most));
        size_t got = 0;
        while (got < text.size()) {
            ssize_t n = ::read(fd, &text[got], text.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
            if (got == text.size() && text.size() < most)
                text.resize(std::min(text.size() * 2, most));
        }
        text.resize(got);
        // A file that grew past the limit while being read fills the spare byte and is refused
        // here.
        if (got > kMaxInputScriptBytes)
            refusal = "is larger than 16 MiB";
    }
    ::close(fd);
    if (refusal) {
        errors->push_back(std::string("input: the input script (VELUNOR_INPUT) ") + refusal +
                          "; running without it");
        return false;
    }
    return ParseInputScript(text, out, errors);
}

// Accepts digits only and checks for overflow at each step. "007" gives 7, while "", "0", "-1" and
// values beyond 64 bits are rejected.
bool ParseFrameCount(const std::string& text, uint64_t* out) {
    if (text.empty())
        return false;
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || __builtin_mul_overflow(n, 10u, &n) ||
            __builtin_add_overflow(n, static_cast<uint64_t>(c - '0'), &n))
            return false;
    }
    if (n == 0)
        return false;
    *out = n;
    return true;
}

}  // namespace host

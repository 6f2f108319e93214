#include "platform/host/headless/input_script.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace host {
namespace {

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
        return e->name != "." && e->name != "..";
    }
    if (verb == "close") {
        e->kind = InputEvent::Close;
        return true;
    }
    return false;
}

}  // namespace

bool ParseInputScript(const std::string& text, std::multimap<uint64_t, InputEvent>* out,
                      std::vector<std::string>* errors) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::string body = line.substr(0, line.find('#'));
        std::istringstream in(body);
        std::string at;
        if (!(in >> at))
            continue;  // blank or comment
        long long frame = -1;
        InputEvent e{InputEvent::Close, 0, 0, {}};
        std::string rest;
        bool ok = at == "at" && (in >> frame) && frame >= 0 && ParseEvent(in, &e) && !(in >> rest);
        if (!ok) {
            errors->push_back("input: line " + std::to_string(number) + ": cannot read \"" + line + "\"");
            continue;
        }
        out->emplace(static_cast<uint64_t>(frame), e);
    }
    return true;
}

bool LoadInputScript(const std::string& path, std::multimap<uint64_t, InputEvent>* out,
                     std::vector<std::string>* errors) {
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream s;
    s << f.rdbuf();
    return ParseInputScript(s.str(), out, errors);
}

}  // namespace host

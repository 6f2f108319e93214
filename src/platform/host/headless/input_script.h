// The headless host's input script: one event per line, keyed by frame.
//   at 30 move 320 240 | at 31 down left | at 33 up right | at 40 key 1 | at 41 keydown 28
//   at 42 keyup 28 | at 50 focus out | at 55 focus in | at 60 png title | at 90 close
// '#' starts a comment.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace host {

struct InputEvent {
    enum Kind { Move, Down, Up, Key, KeyDown, KeyUp, FocusOut, FocusIn, Png, Close } kind;
    int a = 0;         // x, button (0 left, 1 right) or scan code
    int b = 0;         // y
    std::string name;  // png
};

// Parses text into events by frame (in file order within a frame). Lines that cannot be read are
// skipped and described in errors. Returns false only when the file cannot be opened.
bool ParseInputScript(const std::string& text, std::multimap<uint64_t, InputEvent>* out,
                      std::vector<std::string>* errors);
bool LoadInputScript(const std::string& path, std::multimap<uint64_t, InputEvent>* out,
                     std::vector<std::string>* errors);

}  // namespace host

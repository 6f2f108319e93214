// The headless host's input script: one event per line, keyed by frame.
//   at 30 move 320 240 | at 31 down left | at 33 up right | at 40 key 1 | at 41 keydown 28
//   at 42 keyup 28 | at 50 focus out | at 55 focus in | at 60 png title | at 90 close
// Or keyed by what the run has shown: `when log "TEXT"` waits for the first log line holding TEXT
// (written after the line that met the wait before it, if any), and each `after N EVENT` below it
// comes N frames (at least 1) after the frame that line was written in. `after N` before any `when`
// is `at N`. Waits are met in file order; one never met holds back only its own events and those of
// the waits after it, and the run notes name it when the run ends. `at` lines keep their frames
// wherever they stand. '#' starts a comment, outside the quotes.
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

// A wait for a log line and the events timed from the frame it is met in.
struct InputWait {
    int line = 0;                                         // in the script, for the run notes
    std::string text;                                     // a part of the log line
    std::vector<std::pair<uint64_t, InputEvent>> events;  // frames after the one the wait is met in
};

struct InputScript {
    std::multimap<uint64_t, InputEvent> at;  // by frame, in file order within a frame
    std::vector<InputWait> waits;            // in file order
};

// The largest script read; anything bigger is not a hand-written script.
constexpr uint64_t kMaxInputScriptBytes = 16u << 20;

// Parses text into events by frame and waits. Lines that cannot be read are
// skipped and described in errors.
bool ParseInputScript(const std::string& text, InputScript* out, std::vector<std::string>* errors);
// Reads only a regular file of at most kMaxInputScriptBytes (never waits on a pipe or a device);
// false, with the reason in errors, for anything else.
bool LoadInputScript(const std::string& path, InputScript* out, std::vector<std::string>* errors);

// A frame count: decimal digits only, at least 1, no sign, no overflow. False leaves *out alone.
bool ParseFrameCount(const std::string& text, uint64_t* out);

}  // namespace host

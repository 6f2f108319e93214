// Whether the window's OpenGL would run on a graphics driver or only in software emulation. Kept
// apart from the host so the window system's headers meet no platform stand-in names.
#pragma once

#include <string>

struct SDL_Window;

namespace host {

// True where a graphics driver would render; `why` says what decided it, for the log.
bool GraphicsDriverPresent(SDL_Window* window, std::string* why);

}  // namespace host

// Full screen as the window manager grants it.
#pragma once

#include <SDL.h>

namespace host {

// Asks the window manager to show the window full screen, or as a window again. On X the request goes to
// the window manager itself and SDL keeps treating the window as an ordinary one, so the size SDL knows
// is always the size the window really has: granted, the window grows to the screen; with no window
// manager, or one that refuses, it keeps its size. False where the window system is not X (the caller
// then asks SDL).
bool AskWindowManagerForFullScreen(SDL_Window* window, bool fullScreen);

}  // namespace host

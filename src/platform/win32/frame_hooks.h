// The frame boundary of the game's own presentation. A real window needs nothing here; the headless
// host counts frames, delivers scripted input before the pointer is read, and records each frame.
#pragma once

void HostFrameBegin();
void HostFrameEnd();

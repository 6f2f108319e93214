// Music numbers to disc tracks, and the list player's hooks.
#include "cdaudio/cdaudio.h"
#include "script/script.h"

// clang-format off
const int8_t MusicTrackTable[kMusicCount] = {
    2, 2, 7, 7, -1, -1, 2, 2, 8, 4, 4,     // 0-10
    6, 6, 10, 6, 6, 6, 6, 6, 6, 6, 6,      // 11-21
    6, 6, 6, 10, 6, 6, 6, 6, 9, 3, 11,     // 22-32
    6, 6, 11, 5, 5, 5, 12, 2, 9, 9, 12,    // 33-43
};
// clang-format on

void PlayMusic(int music) {
    if (music < 0 || music >= kMusicCount)
        return;  // no such music: what plays goes on
    int track = MusicTrackTable[music];
    if (track == g_CurrentTrack)
        return;  // a repeated request never restarts the music
    CDStop();
    g_CurrentTrack = track;
    if (track < 0)
        return;
    BYTE count = 0;  // a player that cannot tell has no tracks
    CDGetTrackCount(&count);
    if (track <= count)
        CDPlay(track);
}

void ListHookA() {}
void ListHookB() {}
void ListHookC() {}
void ListHookD() {}
void ListHookE() {}
void ListHookF(int) {}

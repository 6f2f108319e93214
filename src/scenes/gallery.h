// The gallery (scene mode 66: the picture scenes of each heroine and the endings, replayed through the
// event-script interpreter) and the music room (scene mode 67: step through twelve tracks and play
// them). Both open from the title menu once the unlock file's bit 0 is set.
#pragma once

#include <cstdint>

#include "script/links.h"

constexpr int kGalleryPortraitCount = 11;
extern const char* const GalleryScripts[kGalleryPortraitCount];
extern const char* const kGalleryEndingScript;  // "P_414.DAT"
constexpr int kGalleryEndingLabel = 0x99;
// Story-flag word 0 while each is open.
constexpr uint32_t kFlagGalleryOpen = 0x8000;
constexpr uint32_t kFlagMusicRoomOpen = 0x4000;

using GalleryStep = void (*)();
extern const GalleryStep GalleryStateTable[kGalleryStateCount];
void GalleryOpen();
void GalleryMenuInput();
void GalleryPortraitsEnter();
void GalleryPortraitInput();
void GalleryRunScript();
void GalleryEndingStart();

constexpr int kMusicRoomTracks = 12;
// The music room's states in table order, {state, step}.
#define VELUNOR_MUSIC_ROOM_STATES(X) \
    X(kMusicRoomOpen, MusicRoomOpen) \
    X(kMusicRoomInput, MusicRoomInput)

enum MusicRoomState : int32_t {
#define VELUNOR_MUSIC_ROOM_ENUM(state, step) state,
    VELUNOR_MUSIC_ROOM_STATES(VELUNOR_MUSIC_ROOM_ENUM)
#undef VELUNOR_MUSIC_ROOM_ENUM
        kMusicRoomStateCount
};
extern MusicRoomState g_MusicRoomState;
extern int32_t g_MusicRoomTrack;  // 1-12
// The music number of each track; index 0 is not used.
extern const int32_t MusicRoomIds[kMusicRoomTracks + 1];
extern const GalleryStep MusicRoomStateTable[kMusicRoomStateCount];
void MusicRoomOpen();
void MusicRoomInput();
void MusicRoomPrevious();
void MusicRoomNext();
void MusicRoomPlay();
void MusicRoomButtonPress(int32_t pos);

// The buttons of the music room, x 480-623 (inclusive).
struct MusicRoomButton {
    int32_t top, bottom;  // inclusive
    int32_t plate;        // PackedPos of its label
};
extern const MusicRoomButton MusicRoomButtons[3];  // previous, play, next

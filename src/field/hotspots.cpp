// Hot spots: the hit test over the list the screen's flags choose, and the name plate lit under the
// pointer, with the block beneath it saved and put back.
#include <cstring>
#include <new>

#include "field/field.h"
#include "field/hotspot_tables.h"
#include "script/script.h"
#include "frame/frame.h"

namespace {

// These are bits of StoryFlags[0]. The gallery bit outranks the save menu and the towns in both
// the list choice and the plate choice.
constexpr uint32_t kFlagGallery = 0x8000;
constexpr uint32_t kFlagMusicRoom = 0x4000;

uint32_t Word0() {
    return g_SaveBlock.StoryFlags[0];
}

// A plate wider than the shared label save-under gets one of its own while it is lit.
CWorkSurface* g_WidePlateSaveUnder = nullptr;

}  // namespace

HotspotList HotspotTownList() {
    return (Word0() & kFlagSecondMap) ? Hotspots().town2 : Hotspots().town1;
}

// Gallery first, then the slot screen whenever g_SaveMenuFlags is nonzero, then the town the
// second-map bit picks. The music-room bit plays no part here.
HotspotList HotspotListByFlags() {
    if (Word0() & kFlagGallery)
        return Hotspots().gallery;
    if (g_SaveMenuFlags)
        return Hotspots().slots;
    return HotspotTownList();
}

// A negative pointer coordinate counts as no hit. That check comes before the unsigned casts, so
// such a value cannot wrap to a large number and land inside a rect.
int HotspotHitTestList(const HotspotList& list) {
    const int32_t px = g_PointerX.load(), py = g_PointerY.load();
    if (px < 0 || py < 0)
        return -1;
    const uint32_t x = static_cast<uint32_t>(px), y = static_cast<uint32_t>(py);
    for (int i = 0; i < list.count; ++i) {
        const HotspotRect& r = list.rects[i];
        if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom)
            return i;
    }
    return -1;
}

int HotspotHitTest() {
    return HotspotHitTestList(HotspotListByFlags());
}

namespace {

const PlateRecord* PlateOf(const PlateSources& table, int i) {
    int count = 0;
    const PlateRecord* records = PlateRecords(table, &count);
    return i >= 0 && i < count ? &records[i] : nullptr;
}

// Maps 20 to 21 once bit 0 of StoryFlags[5] is set, whichever table follows. Only kTown1Plates has
// a record 21; elsewhere PlateOf turns the index into nullptr.
int PlateIndex(int i) {
    return i == 20 && (g_SaveBlock.StoryFlags[5] & 1) ? 21 : i;
}

}  // namespace

// Unlike the list choice, the music-room bit is tested first: music room, gallery, save menu,
// second map, then the first town.
const PlateRecord* HotspotPlateLookup(int i) {
    i = PlateIndex(i);
    const HotspotTables& t = Hotspots();
    const PlateSources* table = &t.town1Plates;
    if (Word0() & kFlagMusicRoom)
        table = &t.musicPlates;
    else if (Word0() & kFlagGallery)
        table = &t.galleryPlates;
    else if (g_SaveMenuFlags)
        table = &t.slotPlates;
    else if (Word0() & kFlagSecondMap)
        table = &t.town2Plates;
    return PlateOf(*table, i);
}

const PlateRecord* HotspotTownPlateLookup(int i) {
    const HotspotTables& t = Hotspots();
    return PlateOf((Word0() & kFlagSecondMap) ? t.town2Plates : t.town1Plates, PlateIndex(i));
}

// Eight pixels per text byte plus eight more. strlen counts bytes, so a 7-byte text is 64 pixels
// wide.
int HotspotPlateWidth(const PlateRecord* record) {
    return record ? 8 + 8 * static_cast<int>(std::strlen(record->text)) : 0;
}

void HotspotPlateDraw(const PlateRecord* record) {
    if (!record)
        return;
    const int colour = (g_SaveMenuFlags || (Word0() & kFlagGallery)) ? 255 : 5;
    // A town name kept in Shift-JIS bytes is read as Shift-JIS: as CP950 its bytes name no character.
    if (record->shiftJis)
        DrawShiftJisTextAt(record->text, record->corner + 641, colour, 0);
    else
        DrawTextAt(record->text, record->corner + 641, colour, 0);
}

// Must run before the draw. Plates up to kLabelSaveUnderWidth use the shared label save-under;
// wider ones grab their own surface at the plate's pixel corner. If that allocation fails nothing
// is saved, and HotspotPlateErase falls back to RestoreUnderLabel.
void HotspotPlateSaveUnder(const PlateRecord* record) {
    if (!record)
        return;
    FreePlateSaveUnder();
    const int width = HotspotPlateWidth(record);
    if (width <= kLabelSaveUnderWidth) {
        SaveUnderLabel(record->corner);
        return;
    }
    g_WidePlateSaveUnder = new (std::nothrow) CWorkSurface();
    if (!g_WidePlateSaveUnder)
        return;
    g_WidePlateSaveUnder->Create(static_cast<DWORD>(width), kLabelSaveUnderHeight, 1);
    g_WidePlateSaveUnder->Grab(static_cast<DWORD>((record->corner % 80) * 8),
                               static_cast<DWORD>(record->corner / 80));
}

// Undoes the matching HotspotPlateSaveUnder: a wide grab is copied back and freed, otherwise the
// shared label area is restored.
void HotspotPlateErase(const PlateRecord* record) {
    if (!record)
        return;
    if (g_WidePlateSaveUnder) {
        g_WidePlateSaveUnder->Blt(static_cast<DWORD>((record->corner % 80) * 8),
                                  static_cast<DWORD>(record->corner / 80));
        FreePlateSaveUnder();
        return;
    }
    RestoreUnderLabel(record->corner);
}

void FreePlateSaveUnder() {
    delete g_WidePlateSaveUnder;
    g_WidePlateSaveUnder = nullptr;
}

// Hides the cursor sprite before erasing the lit plate and leaves it hidden; the caller shows it
// again after drawing.
const PlateRecord* HotspotSwitchPlate(int i, HotspotPlateLookupFn lookup) {
    HideCursorSprite();
    if (g_LitPlate != kNoPlate)
        HotspotPlateErase(lookup(g_LitPlate));
    return lookup(i);
}

const PlateRecord* HotspotSwitchPlate(int i) {
    return HotspotSwitchPlate(i, HotspotPlateLookup);
}

int HotspotHover() {
    return HotspotHoverList(HotspotListByFlags());
}

int HotspotHoverList(const HotspotList& list) {
    return HotspotHoverList(list, HotspotPlateLookup);
}

// Pointer off every rect erases the lit plate and clears g_LitPlate. The same rect as before does
// nothing. A new rect erases the old plate, saves under the new one and draws it. The cursor comes
// back only after a plate was switched.
int HotspotHoverList(const HotspotList& list, HotspotPlateLookupFn lookup) {
    const int i = HotspotHitTestList(list);
    if (i < 0) {
        if (g_LitPlate != kNoPlate) {
            HotspotSwitchPlate(g_LitPlate, lookup);
            g_LitPlate = kNoPlate;
            ShowCursorSprite();
        }
        return -1;
    }
    if (i == g_LitPlate)
        return i;
    const PlateRecord* record = HotspotSwitchPlate(i, lookup);
    g_LitPlate = i;
    HotspotPlateSaveUnder(record);
    HotspotPlateDraw(record);
    ShowCursorSprite();
    return i;
}

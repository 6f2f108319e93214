// Any bytes as the five save files and the unlock file "FLAG0" in the game's folder, some of them
// missing: the title's test of the unlock byte, the slot screen's scan of the slots with its plates,
// then loading one slot from the start-of-game load screen or from the in-game Load/Save menu. A slot
// shows a day only for a whole record a day script resumes, its plate names that day, a load succeeds
// exactly for such a record and puts its clock in place, and a refused load leaves the game as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "field/field.h"
#include "fuzz_files.h"
#include "scenes/scenes.h"
#include "script/menu.h"
#include "script/script.h"

namespace {

constexpr const char* kTarget = "save";
constexpr uint8_t kSaveMenuOpenBit = 0x80;
constexpr uint8_t kStartLoadScreenFlags = 2;

bool Loadable(const fuzz::Bytes& f, SaveBlock* out) {
    if (f.size() < kSaveBlockBytes)
        return false;
    *out = DecodeSaveBlock(f.data());
    return SaveRecordLoadable(*out);
}

// A load goes on only when the data holds the day script the record resumes with.
bool DayScriptPresent(const SaveBlock& b) {
    const int handle = OpenDataFile(DayScriptNames[ResumeDayIndex(b)]);
    if (handle == -1)
        return false;
    CloseDataFile(handle);
    return true;
}

// The six files in the game's folder as an input has them. A file left as the input before had it
// (the same bytes, and untouched since: the same inode, size and time) stays where it is: writing and
// removing every file for every input was a twentieth of the target's time.
class SlotFiles {
  public:
    SlotFiles() {
        for (int i = 0; i < kSaveSlots; ++i) kept_[i].name = SaveSlotNames[i];
        kept_[kSaveSlots].name = kUnlockFileName;
    }
    // `bytes` null: no such file.
    void Put(int i, const fuzz::Bytes* bytes) {
        Kept& k = kept_[i];
        if (k.present && bytes && *bytes == k.bytes && Untouched(k))
            return;
        ::unlink(k.name);
        k.present = false;
        if (!bytes)
            return;
        fuzz::WriteWhole(k.name, bytes->data(), bytes->size());
        k.bytes = *bytes;
        k.present = ::stat(k.name, &k.st) == 0;
    }
    void RemoveAll() {
        for (Kept& k : kept_) {
            ::unlink(k.name);
            k.present = false;
        }
    }

  private:
    struct Kept {
        const char* name = nullptr;
        bool present = false;
        fuzz::Bytes bytes;
        struct stat st {};
    };
    static bool Untouched(const Kept& k) {
        struct stat now;
        return ::stat(k.name, &now) == 0 && now.st_ino == k.st.st_ino && now.st_size == k.st.st_size &&
               now.st_mtim.tv_sec == k.st.st_mtim.tv_sec && now.st_mtim.tv_nsec == k.st.st_mtim.tv_nsec;
    }
    Kept kept_[kSaveSlots + 1];  // the slots, then the unlock file
};

SlotFiles g_Files;

void ResetGame() {
    AnimReleaseAll();
    AnimResetAll();
    ResetScriptState();
    g_SaveBlock.StoryFlags[3] = 0x5EED;
    g_Calendar = {4, 9, 11, 20, 3, 0};
    g_GameMode = kModeScenes;
    g_UnlockFlags = 0x40;
    g_LeftButton = g_RightButton = 0;
    for (auto& c : g_CountdownTimers) c = 0;
    SetDrawPage(0);
    SetShownPage(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpScreen(kTarget, true);
    g_Files.RemoveAll();
    std::atexit([] { g_Files.RemoveAll(); });
    return 0;
}

// Input: which files exist (bits 0-4 the slots, bit 5 the unlock file), the slot to load and whether
// from the in-game menu (bit 3), then the pieces behind 16-bit lengths: "FLAG1" to "FLAG5", "FLAG0".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    fuzz::Pieces in(data, size);
    const uint8_t present = in.Byte();
    const uint8_t how = in.Byte();
    fuzz::Bytes slots[kSaveSlots];
    for (int i = 0; i < kSaveSlots; ++i) slots[i] = in.Next();
    const fuzz::Bytes unlock = in.Next();
    ResetGame();
    {
        // The save files live in the game's folder, never in the archive.
        for (int i = 0; i < kSaveSlots; ++i) g_Files.Put(i, (present & (1 << i)) ? &slots[i] : nullptr);
        g_Files.Put(kSaveSlots, (present & 0x20) ? &unlock : nullptr);

        SceneTitleMenuBuild();
        const uint8_t unlockExpected = (present & 0x20) && !unlock.empty() ? unlock[0] : 0x40;
        fuzz::Check(g_UnlockFlags == unlockExpected, kTarget, "the unlock byte is not the file's first");

        g_SaveMenuFlags = (how & 8) ? kSaveMenuOpenBit : kStartLoadScreenFlags;
        PrepareSlotScreen();
        SaveBlock expected[kSaveSlots] = {};
        for (int i = 0; i < kSaveSlots; ++i) {
            const bool shows = (present & (1 << i)) && Loadable(slots[i], &expected[i]);
            fuzz::Check(g_SaveSlotDays[i] == (shows ? expected[i].SavedDay : 0), kTarget,
                        "a slot's day is not its whole, resumable record's");
            const char* plate = SlotPlateText(i);
            if (plate && shows) {
                const int units = expected[i].SavedDay % 10;
                fuzz::Check(
                    static_cast<uint8_t>(plate[8]) == 0xA2 && static_cast<uint8_t>(plate[9]) == 0xAF + units,
                    kTarget, "a plate does not name its slot's day");
            }
        }

        const int slot = (how & 7) % kSaveSlots;
        const SaveBlock before = g_SaveBlock;
        const Calendar clock = g_Calendar;
        const bool loads = (present & (1 << slot)) && Loadable(slots[slot], &expected[slot]) &&
                           DayScriptPresent(expected[slot]);
        const bool loaded = LoadGameFromSlot(slot);
        fuzz::Check(loaded == loads, kTarget, "a load's outcome is not its record's");
        if (loaded) {
            const SaveBlock& s = expected[slot];
            fuzz::Check(std::memcmp(&g_SaveBlock, &s, sizeof s) == 0 && g_Calendar.Day == s.SavedDay &&
                            g_Calendar.Hour == s.SavedHour && g_Calendar.Minute == s.SavedMinute &&
                            g_Calendar.Weekday == s.SavedWeekday && g_GameMode == kModeEvent &&
                            g_SaveMenuFlags == 0 && g_ScriptPc < g_ScriptBufferSize,
                        kTarget, "a loaded game is not the saved one");
        } else {
            fuzz::Check(std::memcmp(&g_SaveBlock, &before, sizeof before) == 0 &&
                            g_Calendar.Day == clock.Day && g_Calendar.Hour == clock.Hour &&
                            g_Calendar.Minute == clock.Minute,
                        kTarget, "a refused load changed the game");
            SaveLoadMenuClose();
        }
    }
    ResetGame();
    return 0;
}

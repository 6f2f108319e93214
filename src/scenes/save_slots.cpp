// The save slots' days, read for the title menu and the slot screens.
#include <cstring>

#include "scenes/scenes.h"
#include "script/script.h"

const char* const SaveSlotNames[kSaveSlots] = {"FLAG1", "FLAG2", "FLAG3", "FLAG4", "FLAG5"};
int32_t g_SaveSlotDays[kSaveSlots] = {};

void ScanSaveSlots() {
    for (int i = 0; i < kSaveSlots; ++i) {
        const int handle = OpenDataFile(SaveSlotNames[i]);
        if (handle == -1) {
            g_SaveSlotDays[i] = 0;
            continue;
        }
        // A short file gives what it holds; the rest of the scratch record stays 0.
        uint8_t bytes[kSaveBlockBytes] = {};
        ReadDataFile(handle, bytes, static_cast<int>(sizeof bytes));
        CloseDataFile(handle);
        g_SaveSlotDays[i] = DecodeSaveBlock(bytes).SavedDay;
    }
}

// Not built yet: the least bodies of the pieces not_built_yet.h names, so the field runs before they
// land. The Load/Save icon is never clicked.
#include "script/not_built_yet.h"

int32_t g_CharDelay = 0;
int32_t g_DefaultCharDelay = 0;
uint8_t g_CostumeFlags = 0;

bool SaveLoadIconClicked() {
    return false;
}

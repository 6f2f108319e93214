#include "script/script.h"

std::atomic<int32_t> g_ScriptState{0};

uint8_t g_MessageFlags = 0;

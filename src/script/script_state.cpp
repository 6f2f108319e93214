#include "script/script.h"

std::atomic<ScriptState> g_ScriptState{kScriptRunning};

uint8_t g_MessageFlags = 0;
// Month 4, day 1, 6:00, weekday 0 until a game sets the clock.
Calendar g_Calendar = {4, 1, 6, 0, 0, 0};
SaveBlock g_SaveBlock = {};

uint32_t g_ScriptPc = 0;
int32_t g_ScriptVars[kScriptVarCount] = {};
ScriptLinks g_ScriptLinks = {};
uint32_t g_ScriptRunPos = 0;
int32_t g_EventReturnPtr = -1;
int32_t g_CurrentArea = 0;
int32_t g_CurrentPlace = 0;
uint8_t g_TextRotation = 0;
int32_t g_AnimStep = 0;
int32_t g_SlotHitCount = 0;
int32_t g_SlotMissCount = 0;
uint8_t g_CounterA = 0;
uint8_t g_CounterB = 0;
uint32_t g_VisitedPlaces = 0;
int32_t g_VisitCount = 0;
int32_t g_SaveMenuFlags = 0;
ScriptName g_LastPictureName;

#include "field/field.h"

uint8_t g_FieldButtonsOff = 0;

// The one application object lives in the executable alone.
#include "shell/app.h"

CTesvaneApp theApp;

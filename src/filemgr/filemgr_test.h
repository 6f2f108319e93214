// The file manager's seam for its tests.
#pragma once

// Empties the table and starts numbering from 0 again, closing what is open (tests).
void FhResetTable();

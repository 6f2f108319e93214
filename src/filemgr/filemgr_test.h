// The file manager's seam for its tests.
#pragma once

// Empties the handle table and starts numbering from 0 again, closing what is open; the folder's
// reset calls it.
void FhResetTable();

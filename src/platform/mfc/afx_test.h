// Hooks for the tests of the shell.
#pragma once

namespace afx_test {
// The next thread the class library starts fails to start.
void FailNextThreadStart();
// Forgets the registered dialog and accelerator resources.
void ResetResources();
}  // namespace afx_test

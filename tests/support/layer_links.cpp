// Every program that links the game's libraries without the application object (the unit tests, the
// fuzzers, the benchmarks) gets the layers' upward interfaces installed as the program starts, as the
// application's own start-up does.
#include "shell/shell.h"

namespace {

[[maybe_unused]] const bool g_LinksInstalled = (InstallLayerLinks(), true);

}  // namespace

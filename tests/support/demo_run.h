// Runs the whole program on the headless host with the demo data, in a child process: the scene step
// replaced by a set-up of the test's own, and a state line taken after every field and event step.
// Hands back the frame record, the log and the changes of the state line, in order.
#pragma once

#include <string>
#include <vector>

#include "support/state_run.h"

namespace demorun {

using Run = staterun::Run;
using SetUp = staterun::SetUp;
using StateLine = staterun::StateLine;
using staterun::Find;

// `setUp` runs in place of the scene step (it sets g_GameMode to leave it); `state` names what the
// test follows, and each change of it is one line of Run::states.
inline Run RunDemo(const std::string& input, SetUp setUp, StateLine state) {
    Run r;
    staterun::RunInto(r, std::string(VELUNOR_BIN_DIR) + "/demo", input, 0, state, setUp);
    return r;
}

}  // namespace demorun

/*
 * Stores and steps the sprite channels' tick countdowns and clears the list busy bits; each
 * accessor checks the channel first, so one outside 0-6 reads as 0 or is ignored.
 */
#include "graphics/anim.h"
#include "shell/shell.h"

std::atomic<int32_t> g_AnimCountdown[kAnimChannelCount];
std::atomic<int32_t> g_ListBusy{0};

void ClearStepFlag() {
    g_ListBusy = 0;
}

int32_t AnimGetCountdown(int channel) {
    if (channel < 0 || channel >= kAnimChannelCount)
        return 0;
    return g_AnimCountdown[channel].load();
}

void AnimSetCountdown(int channel, int32_t ticks) {
    if (channel < 0 || channel >= kAnimChannelCount)
        return;
    g_AnimCountdown[channel].store(ticks);
}

void AnimTickCountdown(int channel) {
    if (channel < 0 || channel >= kAnimChannelCount)
        return;
    DecrementIfNonzero(g_AnimCountdown[channel]);
}

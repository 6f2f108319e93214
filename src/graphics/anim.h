// Sprite-animation channels: their countdowns are decremented by the tick on the timer thread.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int kAnimChannelCount = 7;

// Each channel's countdown in 16 ms ticks; the game thread stores, the tick decrements if nonzero.
extern std::atomic<int32_t> g_AnimCountdown[kAnimChannelCount];

// Busy bits of the list animation: set by steps that start a list, cleared every frame right after the
// channel step (the list player itself does nothing, so each such wait lasts one frame).
extern std::atomic<int32_t> g_ListBusy;
void ClearStepFlag();

int32_t AnimGetCountdown(int channel);
void AnimSetCountdown(int channel, int32_t ticks);
// The tick's one atomic step on a channel's countdown.
void AnimTickCountdown(int channel);

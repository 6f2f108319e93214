// A folder's globals as one list of X(type, name, extent, initial) rows. The list defines them with
// their initial values (VELUNOR_STATE_DEFINE) and its reset puts each back to exactly that value
// (VELUNOR_STATE_RESET), so every initial value is written once. `extent` is empty or the array's
// bounds; `initial` is the rest of the row, commas and all.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace state_list {

template <typename T>
void Restore(T& v, const T& fresh) {
    v = fresh;
}
template <typename T>
void Restore(std::atomic<T>& v, const std::atomic<T>& fresh) {
    v.store(fresh.load());
}
template <typename T, size_t N>
void Restore(T (&v)[N], const T (&fresh)[N]) {
    // Plain data in one copy: an element at a time was a good part of every reset in the fuzzers'
    // instrumented builds, which reset the whole game for each input.
    using Element = std::remove_all_extents_t<T>;
    if constexpr (std::is_trivially_copyable_v<Element> && std::is_trivially_copy_assignable_v<Element>) {
        std::memcpy(v, fresh, sizeof v);
    } else {
        for (size_t i = 0; i < N; ++i) Restore(v[i], fresh[i]);
    }
}

}  // namespace state_list

#define VELUNOR_STATE_DEFINE(type, name, extent, ...) type name extent = __VA_ARGS__;

// The fresh copy is made once, as the definition was, then copied over the global.
#define VELUNOR_STATE_RESET(type, name, extent, ...) \
    {                                                \
        using Fresh = type extent;                   \
        static const Fresh fresh = __VA_ARGS__;      \
        state_list::Restore(name, fresh);            \
    }

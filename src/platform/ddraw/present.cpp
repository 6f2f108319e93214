#include "platform/ddraw/present.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/host/host.h"
#include "platform/win32/sched.h"

namespace ddraw {
namespace {

struct Frame {
    std::vector<uint8_t> pixels;  // width x height, rows packed
    uint8_t palette[256 * 3] = {};
    int width = 0;
    int height = 0;
    int repeats = 0;  // presents owed for this picture
    uint64_t content = 0;
    host::FrameDelta deltas[host::kMaxFrameDeltas];
    int deltaCount = 0;
    PALETTEENTRY source[256] = {};  // what `palette` was converted from
    bool paletteFrom = false;
};

// A clear flips four times while it holds the lock; a handful of slots covers every caller. Flips past
// them re-show the newest picture in the last slot, so each flip still presents once.
constexpr size_t kMaxQueued = 8;

struct Queue {
    Queue() { slots.reserve(kMaxQueued); }  // never reallocated, so a slot stays put while presented
    std::vector<Frame> slots;               // grown once, reused
    size_t used = 0;
    bool presenting = false;  // a flip made from inside the host's Present joins the running loop
};

thread_local Queue t_queue;

sched::Mutex& PresentMutex() {
    static sched::Mutex* m = new sched::Mutex();
    return *m;
}

}  // namespace

void QueueFrame(const uint8_t* pixels, int pitch, int width, int height, const PALETTEENTRY* palette,
                uint64_t content, const host::FrameDelta* deltas, int deltaCount) {
    Queue& q = t_queue;
    Frame* f;
    if (q.used < kMaxQueued) {
        if (q.slots.size() <= q.used)
            q.slots.emplace_back();
        f = &q.slots[q.used++];
        f->repeats = 0;
    } else {
        f = &q.slots[q.used - 1];
    }
    ++f->repeats;
    if (content == 0 || content != f->content || width != f->width || height != f->height) {
        // Over pixels kept that a delta names, only its box.
        const RECT* rows = nullptr;
        if (width == f->width && height == f->height && f->content != 0)
            rows = host::ChangedSince(f->content, deltas, deltaCount);
        const RECT whole{0, 0, width, height};
        if (!rows)
            rows = &whole;
        f->width = width;
        f->height = height;
        f->content = content;
        f->deltaCount = std::min(deltaCount, host::kMaxFrameDeltas);
        std::copy(deltas, deltas + f->deltaCount, f->deltas);
        f->pixels.resize(static_cast<size_t>(width) * height);
        for (LONG y = rows->top; rows->left < rows->right && y < rows->bottom; ++y)
            std::memcpy(f->pixels.data() + static_cast<size_t>(y) * width + rows->left,
                        pixels + static_cast<size_t>(y) * pitch + rows->left,
                        static_cast<size_t>(rows->right - rows->left));
    }
    // The palette seldom changes: converted only when it differs from the one this slot converted.
    if (f->paletteFrom && std::memcmp(f->source, palette, sizeof f->source) == 0)
        return;
    std::memcpy(f->source, palette, sizeof f->source);
    f->paletteFrom = true;
    for (int i = 0; i < 256; ++i) {
        f->palette[3 * i] = palette[i].peRed;
        f->palette[3 * i + 1] = palette[i].peGreen;
        f->palette[3 * i + 2] = palette[i].peBlue;
    }
}

void PresentPendingFrames() {
    Queue& q = t_queue;
    if (q.used == 0 || q.presenting)
        return;
    q.presenting = true;
    // Two threads presenting at once would interleave inside the host; one at a time.
    PresentMutex().lock();
    for (size_t i = 0; i < q.used; ++i) {
        Frame& f = q.slots[i];
        host::FrameData data;
        data.pixels = f.pixels.data();
        data.pitch = f.width;
        data.width = f.width;
        data.height = f.height;
        data.palette = f.palette;
        data.content = f.content;
        data.deltas = f.deltas;
        data.deltaCount = f.deltaCount;
        data.store = &f.pixels;
        data.storeContent = &f.content;
        const uint64_t held = f.content;
        // A host that takes the pixels leaves `data.pixels` in its own hands, unchanged, for the
        // repeats; the slot then holds what the host gave, which its deltas do not describe.
        for (int r = 0; r < f.repeats; ++r) host::Current().Present(data);
        if (f.content != held)
            f.deltaCount = 0;
    }
    q.used = 0;
    PresentMutex().unlock();
    q.presenting = false;
}

}  // namespace ddraw

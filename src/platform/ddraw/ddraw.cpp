// The software DirectDraw. Objects live in one table for the whole process: a released object keeps its
// shell (its pixels are freed), so a call through a stale pointer answers DDERR_INVALIDOBJECT instead of
// touching freed memory.
#include "platform/ddraw/ddraw.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/ddraw/ddraw_test.h"

#include "platform/ddraw/display_lock.h"
#include "platform/ddraw/pixel_rows.h"
#include "platform/ddraw/present.h"
#include "platform/gdi/dc.h"
#include "platform/host/host.h"
#include "xxhash.h"

bool operator==(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// Interface ids of our own: only their identity matters here.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDirectDraw = {0x6C14DB80, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectDraw2 = {0xB3A6F3E0, 0x2B43, 0x11CF, {0xA2, 0xDE, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};
const IID IID_IDirectDrawSurface = {
    0x6C14DB81, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const IID IID_IDirectDrawSurface3 = {
    0xDA044E00, 0x69B2, 0x11D0, {0xA1, 0xD5, 0x00, 0xAA, 0x00, 0xB8, 0xDF, 0xBB}};

namespace {

using ddraw::DisplayLock;
using ddraw::QueueFrame;

// ---- object table, failure injection, counters --------------------------------------------------------

class Object {
  public:
    virtual ~Object() = default;
    // Shells are never freed, so they are carved from large blocks rather than allocated one by one: the
    // heap does not grow by a block for every surface made, which a leak checker watching the heap
    // between two points (the fuzzers' per-input check) would take for a leak on every picture loaded.
    // Display lock held.
    static void* operator new(size_t size);
    // Only a construction that threw gives its place back, and that place stays unused.
    static void operator delete(void*) {}
};

void* Object::operator new(size_t size) {
    constexpr size_t kBlock = size_t{1} << 20;
    constexpr size_t kAlign = alignof(std::max_align_t);
    static uint8_t* next = nullptr;
    static size_t left = 0;
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (size > kBlock)
        return ::operator new(size);
    if (size > left) {
        next = static_cast<uint8_t*>(::operator new(kBlock));
        left = kBlock;
    }
    void* at = next;
    next += size;
    left -= size;
    return at;
}

std::vector<std::unique_ptr<Object>>& Objects() {
    static auto* objects = new std::vector<std::unique_ptr<Object>>();
    return *objects;
}

template <class T>
T* Keep(std::unique_ptr<T> object) {
    T* raw = object.get();
    Objects().push_back(std::move(object));
    return raw;
}

struct Failure {
    HRESULT result;
    int skip;  // calls still to let through
};

std::map<std::string, Failure>& Failures() {
    static auto* failures = new std::map<std::string, Failure>();
    return *failures;
}

// True (with the armed result) when the test hooks want this call to fail.
bool Injected(const char* method, HRESULT* result) {
    auto& f = Failures();
    if (f.empty())
        return false;
    auto it = f.find(method);
    if (it == f.end())
        return false;
    if (it->second.skip > 0) {
        --it->second.skip;
        return false;
    }
    *result = it->second.result;
    f.erase(it);
    return true;
}

#define DD_INJECT(name)                 \
    do {                                \
        HRESULT injected_;              \
        if (Injected(name, &injected_)) \
            return injected_;           \
    } while (0)

std::atomic<uint64_t> g_flipCount{0};
uint64_t g_pixelsLookedAt = 0;  // display lock held

// ---- content ids ----------------------------------------------------------------------------------------

// Two surfaces of one size, or one surface at two times, with the same content id hold the same pixels,
// so a copy or a presentation of pixels already there is skipped. An id is fresh for every write whose
// result is not known from its inputs (a lock, a device context, a restore); a blit or fill derives the
// new id from the old one, the source's and the operation's parameters, all of which decide its result.
// Ids are only compared, never looked up, so a 64-bit mix has no practical collision.
uint64_t g_nextContent = 1;  // display lock held

uint64_t FreshContent() {
    return g_nextContent++;
}

uint64_t MixContent(uint64_t was, const uint64_t* op, size_t words) {
    return XXH3_64bits_withSeed(op, words * sizeof(uint64_t), was);
}

const PALETTEENTRY* DefaultPalette() {
    // With no palette anywhere the indexes read as a 3-3-2 colour cube: 0 black, 255 white.
    static const auto* table = [] {
        auto* t = new PALETTEENTRY[256];
        for (int i = 0; i < 256; ++i) {
            t[i].peRed = static_cast<BYTE>(((i >> 5) & 7) * 255 / 7);
            t[i].peGreen = static_cast<BYTE>(((i >> 2) & 7) * 255 / 7);
            t[i].peBlue = static_cast<BYTE>((i & 3) * 255 / 3);
            t[i].peFlags = 0;
        }
        return t;
    }();
    return table;
}

// ---- rectangles, checked in 64 bits -------------------------------------------------------------------

struct Box {
    int64_t left, top, right, bottom;
    int64_t width() const { return right - left; }
    int64_t height() const { return bottom - top; }
};

Box WholeBox(int w, int h) {
    return Box{0, 0, w, h};
}

Box ToBox(const RECT* r, int w, int h) {
    return r ? Box{r->left, r->top, r->right, r->bottom} : WholeBox(w, h);
}

bool BoxEmpty(const Box& b) {
    return b.left >= b.right || b.top >= b.bottom;
}

// The smallest box holding both; an empty box adds nothing.
Box BoxUnion(const Box& a, const Box& b) {
    if (BoxEmpty(a))
        return b;
    if (BoxEmpty(b))
        return a;
    return Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
}

int64_t BoxArea(const Box& b) {
    return BoxEmpty(b) ? 0 : b.width() * b.height();
}

// Not empty, not inverted, inside the surface.
bool BoxFits(const Box& b, int w, int h) {
    return b.left < b.right && b.top < b.bottom && b.left >= 0 && b.top >= 0 && b.right <= w && b.bottom <= h;
}

// Where two rows of n bytes that differ somewhere first differ, and one past where they last do; a word
// at a time, then byte by byte inside the word that differs.
size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
    for (uint64_t x, y; i + 8 <= n; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            break;
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

size_t EndOfDifference(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = n;
    for (uint64_t x, y; i >= 8; i -= 8) {
        std::memcpy(&x, a + i - 8, 8);
        std::memcpy(&y, b + i - 8, 8);
        if (x != y)
            break;
    }
    while (i > 0 && a[i - 1] == b[i - 1]) --i;
    return i;
}

bool InKeyRange(uint8_t v, const DDCOLORKEY& key) {
    const DWORD high = std::max(key.dwColorSpaceHighValue, key.dwColorSpaceLowValue);
    return v >= key.dwColorSpaceLowValue && v <= high;
}

// A key's range as bytes, tested with one subtraction and one compare, so that a keyed row copies as
// fast as the compiler can make a loop of selects; empty when the range starts above every index.
struct KeyBand {
    bool empty = true;
    uint8_t low = 0, span = 0;
    explicit KeyBand(const DDCOLORKEY& key) {
        const DWORD high = std::max(key.dwColorSpaceHighValue, key.dwColorSpaceLowValue);
        if (key.dwColorSpaceLowValue > 0xFF)
            return;
        empty = false;
        low = static_cast<uint8_t>(key.dwColorSpaceLowValue);
        span = static_cast<uint8_t>(std::min<DWORD>(high, 0xFF) - low);
    }
    bool Holds(uint8_t v) const { return static_cast<uint8_t>(v - low) <= span; }
};

using pixelrows::CheckRow;

// The band's test is written out in the loop, as a mask, not a branch, sixteen pixels at a time in the
// compiler's vector type (GCC at -O2 leaves a plain loop of selects scalar rather than check that the
// rows do not overlap; they never do), then one by one; an unchecked loop cannot inline a checked
// helper. Where the tested pixel (the source's for a source key, the destination's for a destination
// key) is in the band, the other one is what the destination gets: the old pixel stays under a source
// key, the new one replaces it under a destination key.
using pixelrows::Pixels16;

template <bool kDestKey>
PIXEL_ROW_LOOP void KeyedRow(uint8_t* d, const uint8_t* s, int64_t w, KeyBand key) {
    const uint8_t low = key.low, span = key.span;
    int64_t c = 0;
    for (; c + 16 <= w; c += 16) {
        Pixels16 v, old;
        std::memcpy(&v, s + c, sizeof v);
        std::memcpy(&old, d + c, sizeof old);
        const Pixels16 tested = kDestKey ? old : v, other = kDestKey ? v : old;
        const auto in = reinterpret_cast<Pixels16>(static_cast<Pixels16>(tested - low) <= span);
        const Pixels16 out = (other & in) | (tested & ~in);
        std::memcpy(d + c, &out, sizeof out);
    }
    for (; c < w; ++c) {
        const uint8_t tested = kDestKey ? d[c] : s[c], other = kDestKey ? s[c] : d[c];
        const uint8_t in =
            static_cast<uint8_t>(-static_cast<int>(static_cast<uint8_t>(tested - low) <= span));
        d[c] = static_cast<uint8_t>((other & in) | (tested & ~in));
    }
}

// A plain row of pixels, d and s apart. A short row (a 16-pixel tile's, a sprite's) is a few word moves,
// the last ones overlapping the first, not a call: the map view copies hundreds of such rows a frame.
// Unchecked, as the keyed rows are: CopyPlainRows checks the box's rows first.
PIXEL_ROW_LOOP inline uint64_t Load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
PIXEL_ROW_LOOP inline void Store8(uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}
PIXEL_ROW_LOOP inline void CopyRow(uint8_t* d, const uint8_t* s, int64_t w) {
    const auto n = static_cast<size_t>(w);
    if (n >= 16 && n <= 32) {
        const uint64_t a = Load8(s), b = Load8(s + 8), c = Load8(s + n - 16), e = Load8(s + n - 8);
        Store8(d, a);
        Store8(d + 8, b);
        Store8(d + n - 16, c);
        Store8(d + n - 8, e);
    } else if (n >= 8 && n < 16) {
        const uint64_t a = Load8(s), b = Load8(s + n - 8);
        Store8(d, a);
        Store8(d + n - 8, b);
    } else {
        std::memcpy(d, s, n);
    }
}

PIXEL_ROW_LOOP void CopyRows(uint8_t* to, int64_t toPitch, const uint8_t* from, int64_t fromPitch, int64_t w,
                             int64_t h) {
    for (int64_t r = 0; r < h; ++r) CopyRow(to + r * toPitch, from + r * fromPitch, w);
}

// `inside`: the rows are known to lie inside their buffers (pixelrows::RowsInside), so they need no
// check of their own.
void CopyPlainRows(uint8_t* to, int64_t toPitch, const uint8_t* from, int64_t fromPitch, int64_t w, int64_t h,
                   bool inside) {
    if (!inside) {
        pixelrows::CheckRows(from, fromPitch, w, h);
        pixelrows::CheckRows(to, toPitch, w, h);
    }
    CopyRows(to, toPitch, from, fromPitch, w, h);
}

template <bool kDestKey>
void CopyRowKeyed(uint8_t* d, const uint8_t* s, int64_t w, KeyBand key, bool inside) {
    if (!inside) {
        CheckRow(s, w);
        CheckRow(d, w);
    }
    KeyedRow<kDestKey>(d, s, w, key);
}

void FillPixelFormat(DDPIXELFORMAT* pf, DWORD bpp) {
    std::memset(pf, 0, sizeof(*pf));
    pf->dwSize = sizeof(DDPIXELFORMAT);
    pf->dwRGBBitCount = bpp;
    if (bpp == 8) {
        pf->dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    } else if (bpp == 16) {
        pf->dwFlags = DDPF_RGB;
        pf->dwRBitMask = 0xF800;
        pf->dwGBitMask = 0x07E0;
        pf->dwBBitMask = 0x001F;
    } else {
        pf->dwFlags = DDPF_RGB;
        pf->dwRBitMask = 0xFF0000;
        pf->dwGBitMask = 0x00FF00;
        pf->dwBBitMask = 0x0000FF;
    }
}

// ---- palette and clipper ------------------------------------------------------------------------------

// Palettes and clippers: a reference count and nothing else to release with it.
template <class Interface>
class Counted : public Interface, public Object {
  public:
    bool released() const { return refs_ == 0; }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        DisplayLock lock;
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!(iid == IID_IUnknown))
            return E_NOINTERFACE;
        ++refs_;
        *out = static_cast<IUnknown*>(this);
        return DD_OK;
    }
    ULONG AddRef() override {
        DisplayLock lock;
        return released() ? 0 : ++refs_;
    }
    ULONG Release() override {
        DisplayLock lock;
        return released() ? 0 : --refs_;
    }

  protected:
    ULONG refs_ = 1;
};

// Puts a counted object in place of the one held: the new one gains a reference, the old one loses one.
template <class T>
HRESULT Attach(T*& held, T* next) {
    if (next && next->released())
        return DDERR_INVALIDOBJECT;
    if (next)
        next->AddRef();
    if (held)
        held->Release();
    held = next;
    return DD_OK;
}

class Palette final : public Counted<IDirectDrawPalette> {
  public:
    Palette(DWORD caps, const PALETTEENTRY* entries) : caps_(caps) {
        std::memcpy(entries_, entries, sizeof(entries_));
    }
    const PALETTEENTRY* entries() const { return entries_; }

    HRESULT GetCaps(LPDWORD caps) override {
        DisplayLock lock;
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!caps)
            return DDERR_INVALIDPARAMS;
        *caps = caps_;
        return DD_OK;
    }
    HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, LPPALETTEENTRY out) override {
        DisplayLock lock;
        DD_INJECT("GetEntries");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (flags != 0 || !out || uint64_t{base} + count > 256)
            return DDERR_INVALIDPARAMS;
        std::memcpy(out, entries_ + base, sizeof(PALETTEENTRY) * count);
        return DD_OK;
    }
    HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* in) override {
        DisplayLock lock;
        DD_INJECT("SetEntries");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (flags != 0 || !in || uint64_t{start} + count > 256)
            return DDERR_INVALIDPARAMS;
        std::memmove(entries_ + start, in, sizeof(PALETTEENTRY) * count);
        return DD_OK;
    }

  private:
    DWORD caps_;
    PALETTEENTRY entries_[256];
};

class Clipper final : public Counted<IDirectDrawClipper> {
  public:
    HRESULT SetHWnd(DWORD flags, HWND hwnd) override {
        DisplayLock lock;
        DD_INJECT("SetHWnd");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (flags != 0)
            return DDERR_INVALIDPARAMS;
        hwnd_ = hwnd;
        return DD_OK;
    }
    HRESULT GetHWnd(HWND* hwnd) override {
        DisplayLock lock;
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!hwnd)
            return DDERR_INVALIDPARAMS;
        *hwnd = hwnd_;
        return DD_OK;
    }

  private:
    HWND hwnd_ = nullptr;
};

// ---- surfaces -----------------------------------------------------------------------------------------

class DirectDraw;

std::unordered_set<class Surface*>& LiveSurfaces() {
    static auto* live = new std::unordered_set<Surface*>();
    return *live;
}

// Surface pixels come from one stretch of address space, asked for large pages, handed out in order and
// never written before: the system gives each page zeroed when it is first touched, so a drawn surface
// is cleared once, by the system. (calloc cannot tell fresh memory once the heap's top is taken in
// advance at start-up, and clears it all again.) A surface takes its place only when its pixels are
// first used, so the ones drawn on are packed together and one never drawn on touches no page (several
// are made at start-up and drawn on only later); its room is promised when it is made, so taking the
// place cannot fail. A block given back waits for the next surface it can hold, which clears what it
// uses; when the stretch cannot promise, calloc takes over. Builds under the address checker use calloc
// only, so that it knows every row's bounds. Display lock held.
class PixelStretch {
  public:
    static PixelStretch& Get() {
        static PixelStretch* stretch = new PixelStretch();
        return *stretch;
    }
    static size_t Rounded(size_t n) { return (std::max<size_t>(n, 1) + kAlign - 1) & ~(kAlign - 1); }
    // Room for a block of n bytes (Rounded), to be taken later.
    bool Promise(size_t n) {
        if (!Reserve() || n > kSize - used_ - promised_)
            return false;
        promised_ += n;
        return true;
    }
    void Unpromise(size_t n) { promised_ -= n; }
    // A promised block of n zero bytes; its real size in *capacity.
    uint8_t* Take(size_t n, size_t* capacity) {
        promised_ -= n;
        auto best = given_.end();
        for (auto it = given_.begin(); it != given_.end(); ++it)
            if (it->capacity >= n && (best == given_.end() || it->capacity < best->capacity))
                best = it;
        if (best != given_.end()) {
            uint8_t* p = best->p;
            *capacity = best->capacity;
            given_.erase(best);
            std::memset(p, 0, n);
            return p;
        }
        uint8_t* p = base_ + used_;
        used_ += n;
        *capacity = n;
#if defined(MADV_POPULATE_WRITE)
        // Its pages are made at once, as if written: the first use is often a read (a copy compares
        // before it writes), which would map the system's shared zero page and replace it at the first
        // write, a second fault and a flush of the other cores' mappings.
        const uintptr_t from = reinterpret_cast<uintptr_t>(p) & ~(kSmallPage - 1);
        (void)madvise(reinterpret_cast<void*>(from), reinterpret_cast<uintptr_t>(p) + n - from,
                      MADV_POPULATE_WRITE);
#endif
        return p;
    }
    // False when p is not from here.
    bool Give(uint8_t* p, size_t capacity) {
        const auto at = reinterpret_cast<uintptr_t>(p), base = reinterpret_cast<uintptr_t>(base_);
        if (!base_ || at < base || at - base >= kSize)
            return false;
        try {
            given_.push_back({p, capacity});
        } catch (const std::bad_alloc&) {
            // Without room in the list the block stays out of use.
        }
        return true;
    }

  private:
    static constexpr size_t kAlign = 64;
    static constexpr uintptr_t kSmallPage = 4096;
    static constexpr size_t kSize = size_t{64} << 20;  // address space only: pages come when touched

    bool Reserve() {
        if (!base_ && !tried_) {
            tried_ = true;
            base_ = Map();
        }
        return base_ != nullptr;
    }
    static uint8_t* Map() {
#if defined(VELUNOR_ROWS_CHECKED_WHOLE)
        return nullptr;
#else
        constexpr size_t kLargePage = size_t{2} << 20;
        void* at = mmap(nullptr, kSize + kLargePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (at == MAP_FAILED)
            return nullptr;
        // Large pages start on their own boundary.
        const auto start = reinterpret_cast<uintptr_t>(at);
        auto* base = reinterpret_cast<uint8_t*>((start + kLargePage - 1) & ~(kLargePage - 1));
        (void)madvise(base, kSize, MADV_HUGEPAGE);  // where the system has none, small pages do
        return base;
#endif
    }

    struct Block {
        uint8_t* p;
        size_t capacity;
    };
    uint8_t* base_ = nullptr;
    size_t used_ = 0;      // handed out from the start, given back or not
    size_t promised_ = 0;  // to surfaces made and not yet placed
    bool tried_ = false;
    std::vector<Block> given_;
};

// Pixel memory that starts as zeros: a promise of the stretch above, kept when first used, or else
// calloc's.
class ZeroedPixels {
  public:
    ZeroedPixels() = default;
    ZeroedPixels(const ZeroedPixels&) = delete;
    ZeroedPixels& operator=(const ZeroedPixels&) = delete;
    ~ZeroedPixels() { Release(); }
    void Allocate(size_t n) {
        Release();
        n_ = n;
        zeros_ = true;
        if (PixelStretch::Get().Promise(PixelStretch::Rounded(n))) {
            promised_ = true;
            return;
        }
        p_ = static_cast<uint8_t*>(std::calloc(n ? n : 1, 1));
        if (!p_)
            throw std::bad_alloc();
    }
    void Release() {
        if (p_ && !PixelStretch::Get().Give(p_, capacity_))
            std::free(p_);
        else if (!p_ && promised_)
            PixelStretch::Get().Unpromise(PixelStretch::Rounded(n_));
        p_ = nullptr;
        n_ = capacity_ = 0;
        promised_ = false;
        zeros_ = false;
    }
    // Every byte back to zero.
    void Clear() {
        if (p_ && !zeros_)
            std::memset(p_, 0, n_);
        zeros_ = true;
    }
    // True while every byte is known to be zero: nothing has had the pixels to write since they were
    // made or cleared.
    bool zeros() const { return zeros_; }
    uint8_t* data() {
        zeros_ = false;
        return p_ ? p_ : Place();
    }
    const uint8_t* data() const { return p_ ? p_ : Place(); }
    size_t size() const { return n_; }

  private:
    uint8_t* Place() const {
        p_ = PixelStretch::Get().Take(PixelStretch::Rounded(n_), &capacity_);
        return p_;
    }

    mutable uint8_t* p_ = nullptr;
    size_t n_ = 0;
    mutable size_t capacity_ = 0;  // of a block from the stretch
    bool promised_ = false;        // by the stretch, until placed
    bool zeros_ = false;
};

class Surface final : public IDirectDrawSurface3, public gdi::DcTarget, public Object {
  public:
    Surface(DirectDraw* owner, DWORD caps, int width, int height)
        : owner_(owner), caps_(caps), width_(width), height_(height), pitch_((width + 3) & ~3) {
        pixels_.Allocate(static_cast<size_t>(pitch_) * height_);
        Renew();
        LiveSurfaces().insert(this);
    }

    bool released() const { return destroyed_; }
    bool lost() const { return lost_; }
    bool busy() const { return lockCount_ > 0 || dc_ != nullptr; }
    bool primary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
    bool hasChain() const { return !chain_.empty(); }
    Surface* chainOwner() const { return chainOwner_; }
    void AttachBackBuffer(Surface* back) {
        chain_.push_back(back);
        back->chainOwner_ = this;
    }
    void MarkLost() { lost_ = true; }
    // The owner went away: the surface goes with it.
    void ForceRelease() {
        if (!destroyed_)
            Destroy();
    }

    // gdi::DcTarget
    // Every GDI drawing call asks for the bits right before it writes them.
    uint8_t* DcBits() override {
        Renew();
        return pixels_.data();
    }
    int DcWidth() const override { return width_; }
    int DcHeight() const override { return height_; }
    int DcPitch() const override { return pitch_; }
    const PALETTEENTRY* DcPalette() const override;

    // IUnknown
    HRESULT QueryInterface(REFIID iid, void** out) override {
        DisplayLock lock;
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!(iid == IID_IUnknown || iid == IID_IDirectDrawSurface || iid == IID_IDirectDrawSurface3))
            return E_NOINTERFACE;
        ++refs_;
        *out = static_cast<IDirectDrawSurface3*>(this);
        return DD_OK;
    }
    ULONG AddRef() override {
        DisplayLock lock;
        return released() ? 0 : ++refs_;
    }
    ULONG Release() override {
        DisplayLock lock;
        if (released() || refs_ == 0)
            return 0;
        if (--refs_ > 0)
            return refs_;
        // A back buffer of a flip chain lives as long as its primary.
        if (!chainOwner_ || chainOwner_->released())
            Destroy();
        return 0;
    }

    HRESULT Blt(LPRECT destRect, IDirectDrawSurface* srcI, LPRECT srcRect, DWORD flags,
                LPDDBLTFX fx) override;
    HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* srcI, LPRECT srcRect, DWORD flags) override;
    HRESULT Flip(IDirectDrawSurface* target, DWORD flags) override;

    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) override {
        DisplayLock lock;
        DD_INJECT("GetAttachedSurface");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!caps || !out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!(caps->dwCaps & DDSCAPS_BACKBUFFER))
            return DDERR_NOTFOUND;
        Surface* next = nullptr;
        if (hasChain()) {
            next = chain_[0];
        } else if (chainOwner_) {
            auto& c = chainOwner_->chain_;
            auto it = std::find(c.begin(), c.end(), this);
            if (it != c.end() && it + 1 != c.end())
                next = *(it + 1);
        }
        if (!next)
            return DDERR_NOTFOUND;
        ++next->refs_;
        *out = next;
        return DD_OK;
    }
    HRESULT GetCaps(DDSCAPS* caps) override {
        DisplayLock lock;
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!caps)
            return DDERR_INVALIDPARAMS;
        caps->dwCaps = caps_;
        return DD_OK;
    }
    HRESULT GetColorKey(DWORD flags, LPDDCOLORKEY key) override {
        DisplayLock lock;
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!key || (flags != DDCKEY_SRCBLT && flags != DDCKEY_DESTBLT))
            return DDERR_INVALIDPARAMS;
        const bool src = flags == DDCKEY_SRCBLT;
        if (!(src ? hasSrcKey_ : hasDestKey_))
            return DDERR_NOCOLORKEY;
        *key = src ? srcKey_ : destKey_;
        return DD_OK;
    }
    HRESULT GetDC(HDC* dc) override {
        DisplayLock lock;
        DD_INJECT("GetDC");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (lost())
            return DDERR_SURFACELOST;
        if (dc_)
            return DDERR_DCALREADYCREATED;
        if (!dc)
            return DDERR_INVALIDPARAMS;
        dc_ = gdi::CreateSurfaceDC(this);
        Renew();
        *dc = dc_;
        return DD_OK;
    }
    HRESULT GetPalette(IDirectDrawPalette** out) override {
        DisplayLock lock;
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!palette_)
            return DDERR_NOPALETTEATTACHED;
        palette_->AddRef();
        *out = palette_;
        return DD_OK;
    }
    HRESULT GetPixelFormat(LPDDPIXELFORMAT format) override {
        DisplayLock lock;
        DD_INJECT("GetPixelFormat");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!format || format->dwSize != sizeof(DDPIXELFORMAT))
            return DDERR_INVALIDPARAMS;
        FillPixelFormat(format, 8);
        return DD_OK;
    }
    HRESULT GetSurfaceDesc(LPDDSURFACEDESC desc) override {
        DisplayLock lock;
        DD_INJECT("GetSurfaceDesc");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!desc || desc->dwSize != sizeof(DDSURFACEDESC))
            return DDERR_INVALIDPARAMS;
        Describe(desc);
        return DD_OK;
    }
    HRESULT IsLost() override {
        DisplayLock lock;
        if (released())
            return DDERR_INVALIDOBJECT;
        return lost() ? DDERR_SURFACELOST : DD_OK;
    }
    // Never answers busy: a locked surface can be locked again, and the blitter never runs behind.
    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE) override {
        DisplayLock lock;
        DD_INJECT("Lock");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (lost())
            return DDERR_SURFACELOST;
        constexpr DWORD kKnown = DDLOCK_WAIT | DDLOCK_READONLY | DDLOCK_WRITEONLY;
        if (!desc || desc->dwSize != sizeof(DDSURFACEDESC) || (flags & ~kKnown))
            return DDERR_INVALIDPARAMS;
        Box b = ToBox(rect, width_, height_);
        if (!BoxFits(b, width_, height_))
            return DDERR_INVALIDRECT;
        Describe(desc);
        desc->dwFlags |= DDSD_LPSURFACE;
        desc->lpSurface = pixels_.data() + b.top * pitch_ + b.left;
        // Written through the pointer at any time until the unlock.
        Renew();
        ++lockCount_;
        return DD_OK;
    }
    HRESULT ReleaseDC(HDC dc) override {
        DisplayLock lock;
        DD_INJECT("ReleaseDC");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!dc_)
            return DDERR_NODC;
        if (dc != dc_)
            return DDERR_INVALIDPARAMS;
        gdi::DeleteSurfaceDC(dc_);
        dc_ = nullptr;
        Renew();
        return DD_OK;
    }
    // A lost surface comes back cleared (its memory was given to someone else); one that was not lost
    // keeps its pixels. Restoring a primary restores its flip chain.
    HRESULT Restore() override {
        DisplayLock lock;
        DD_INJECT("Restore");
        if (released())
            return DDERR_INVALIDOBJECT;
        RestoreOne();
        for (Surface* s : chain_) s->RestoreOne();
        return DD_OK;
    }
    HRESULT SetClipper(IDirectDrawClipper* clipperI) override {
        DisplayLock lock;
        DD_INJECT("SetClipper");
        if (released())
            return DDERR_INVALIDOBJECT;
        return Attach(clipper_, static_cast<Clipper*>(clipperI));
    }
    HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) override {
        DisplayLock lock;
        DD_INJECT("SetColorKey");
        if (released())
            return DDERR_INVALIDOBJECT;
        const DWORD which = flags & ~DDCKEY_COLORSPACE;
        if (which != DDCKEY_SRCBLT && which != DDCKEY_DESTBLT)
            return DDERR_INVALIDPARAMS;
        const bool src = which == DDCKEY_SRCBLT;
        (src ? hasSrcKey_ : hasDestKey_) = key != nullptr;
        if (key)
            (src ? srcKey_ : destKey_) = *key;
        return DD_OK;
    }
    HRESULT SetPalette(IDirectDrawPalette* paletteI) override {
        DisplayLock lock;
        DD_INJECT("SetPalette");
        if (released())
            return DDERR_INVALIDOBJECT;
        return Attach(palette_, static_cast<Palette*>(paletteI));
    }
    HRESULT Unlock(LPVOID) override {
        DisplayLock lock;
        DD_INJECT("Unlock");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (lockCount_ == 0)
            return DDERR_NOTLOCKED;
        --lockCount_;
        Renew();
        return DD_OK;
    }

    void SetKeysFrom(const DDSURFACEDESC& desc) {
        if (desc.dwFlags & DDSD_CKSRCBLT) {
            hasSrcKey_ = true;
            srcKey_ = desc.ddckCKSrcBlt;
        }
        if (desc.dwFlags & DDSD_CKDESTBLT) {
            hasDestKey_ = true;
            destKey_ = desc.ddckCKDestBlt;
        }
    }

  private:
    void Describe(DDSURFACEDESC* desc) const {
        std::memset(desc, 0, sizeof(*desc));
        desc->dwSize = sizeof(DDSURFACEDESC);
        desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
        desc->dwWidth = static_cast<DWORD>(width_);
        desc->dwHeight = static_cast<DWORD>(height_);
        desc->lPitch = pitch_;
        desc->ddsCaps.dwCaps = caps_;
        FillPixelFormat(&desc->ddpfPixelFormat, 8);
        if (hasChain()) {
            desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
            desc->dwBackBufferCount = static_cast<DWORD>(chain_.size());
        }
        if (hasSrcKey_) {
            desc->dwFlags |= DDSD_CKSRCBLT;
            desc->ddckCKSrcBlt = srcKey_;
        }
        if (hasDestKey_) {
            desc->dwFlags |= DDSD_CKDESTBLT;
            desc->ddckCKDestBlt = destKey_;
        }
    }
    void RestoreOne() {
        if (!lost_)
            return;
        lost_ = false;
        // A surface still locked keeps its bytes: someone may be writing through the pointer.
        if (lockCount_ == 0)
            pixels_.Clear();
        Renew();
    }
    void Destroy();
    // Copies src's box to (x, y) here, through a temporary when both are the same surface.
    void CopyBox(Surface* src, const Box& b, int64_t x, int64_t y, const DDCOLORKEY* srcKey,
                 const DDCOLORKEY* destKey);
    // After drawing on a windowed primary: what is on it is what the window shows.
    void PresentIfVisible() {
        if (primary() && !hasChain())
            Queue();
    }
    // The presented frame goes with the newest deltas: the queue and the host hold the last frames.
    void Queue() {
        host::FrameDelta deltas[host::kMaxFrameDeltas];
        const int first = std::max(0, deltaCount_ - host::kMaxFrameDeltas);
        for (int i = first; i < deltaCount_; ++i) {
            const Box& b = deltas_[i].changed;
            deltas[i - first] = {deltas_[i].base,
                                 RECT{static_cast<LONG>(b.left), static_cast<LONG>(b.top),
                                      static_cast<LONG>(b.right), static_cast<LONG>(b.bottom)}};
        }
        QueueFrame(pixels_.data(), pitch_, width_, height_, DcPalette(), content_, deltas,
                   deltaCount_ - first);
    }
    // Written in a way whose result nothing else tells: new pixels, known only as themselves.
    void Renew() {
        content_ = FreshContent();
        deltaCount_ = 0;
        shared_ = false;
    }
    // Remembers, as the newest, that outside `changed` the pixels are those named `base`; one over the
    // same base goes, keeping the smaller box. A box covering the whole surface tells nothing. Past the
    // limit the oldest goes: a surface is taken whole by those who took it lately (the front buffer
    // takes the back buffer, the presented frames the front buffer), and it takes again what it took
    // lately (the page the back buffer was made of), so the newest deltas are the ones that match.
    void AddDelta(uint64_t base, Box changed) {
        if (base == 0 || base == content_ || BoxArea(changed) >= int64_t{width_} * height_)
            return;
        int at = 0;
        while (at < deltaCount_ && deltas_[at].base != base) ++at;
        if (at < deltaCount_) {
            if (BoxArea(deltas_[at].changed) < BoxArea(changed))
                changed = deltas_[at].changed;
        } else if (deltaCount_ == kMaxDeltas) {
            at = 0;
        } else {
            at = deltaCount_++;
        }
        std::copy(deltas_ + at + 1, deltas_ + deltaCount_, deltas_ + at);
        deltas_[deltaCount_ - 1] = {base, changed};
    }
    // After a blit or fill inside `box`: the pixels are what `op` made of the old ones (and of `src`'s,
    // if any); outside the box they are what they were.
    void Derive(const Box& box, uint64_t kind, const Surface* src, std::initializer_list<uint64_t> params) {
        uint64_t op[24];  // only the first n words are mixed, so the rest is left unset
        op[0] = kind;
        op[1] = src ? src->content_ : 0;
        op[2] = src ? static_cast<uint64_t>(src->pitch_) : 0;
        size_t n = 3;
        for (uint64_t p : params) op[n++] = p;
        const uint64_t was = content_;
        content_ = MixContent(content_, op, n);
        int kept = 0;
        for (int i = 0; i < deltaCount_; ++i) {
            deltas_[i].changed = BoxUnion(deltas_[i].changed, box);
            if (BoxArea(deltas_[i].changed) < int64_t{width_} * height_ && deltas_[i].base != content_)
                deltas_[kept++] = deltas_[i];
        }
        deltaCount_ = kept;
        // Only pixels another surface (or a presented frame) holds too are worth a delta: the
        // intermediate steps of drawing a frame are not.
        if (shared_)
            AddDelta(was, box);
        shared_ = false;
    }
    // This surface becomes a copy of the whole of `src`, of the same shape. Each is known as its
    // content and through its deltas; where the two name the same pixels somewhere, only the boxes they
    // differ in need looking at (a page under a small sprite, redrawn each frame), and inside those
    // only the pixels that really differ are copied. What was copied is then known exactly, so this
    // surface's old deltas still hold around it: the game's two pages, drawn apart and shown in turn,
    // are each found to differ from the other only where the last frames drew, not everywhere.
    void TakeWhole(Surface* src) {
        shared_ = src->shared_ = true;
        if (content_ == src->content_)
            return;
        Box look = WholeBox(width_, height_);
        auto consider = [&look](uint64_t mine, const Box& myBox, uint64_t theirs, const Box& theirBox) {
            if (mine == theirs && BoxArea(BoxUnion(myBox, theirBox)) < BoxArea(look))
                look = BoxUnion(myBox, theirBox);
        };
        for (int j = 0; j < src->deltaCount_; ++j)
            consider(content_, Box{}, src->deltas_[j].base, src->deltas_[j].changed);
        for (int i = 0; i < deltaCount_; ++i) {
            consider(deltas_[i].base, deltas_[i].changed, src->content_, Box{});
            for (int j = 0; j < src->deltaCount_; ++j)
                consider(deltas_[i].base, deltas_[i].changed, src->deltas_[j].base, src->deltas_[j].changed);
        }
        g_pixelsLookedAt += static_cast<uint64_t>(BoxArea(look));
        const Box copied = CopyDiffering(src, look);
        // Now the same pixels as src (so src's deltas hold here too, and are kept if nothing newer
        // fills their places), and outside the copied box those this surface had: its own deltas
        // still hold around the box, and the newest tells what it was.
        const uint64_t was = content_;
        Delta mine[kMaxDeltas];
        const int mineCount = deltaCount_;
        std::copy(deltas_, deltas_ + mineCount, mine);
        content_ = src->content_;
        deltaCount_ = 0;
        for (int j = 0; j < src->deltaCount_; ++j) AddDelta(src->deltas_[j].base, src->deltas_[j].changed);
        for (int i = 0; i < mineCount; ++i) AddDelta(mine[i].base, BoxUnion(mine[i].changed, copied));
        AddDelta(was, copied);
    }
    // Copies the pixels of src inside `b` that differ from this surface's (both of one shape), row by
    // row from the first differing pixel to the last; answers the smallest box holding them (empty when
    // none differs). A small box (a sprite's) is copied as it is: finding what differs in it would cost
    // more than the copies it could spare.
    Box CopyDiffering(const Surface* src, const Box& b) {
        if (BoxEmpty(b))
            return Box{};
        const size_t w = static_cast<size_t>(b.width());
        constexpr int64_t kSmall = 64 * 64;
        if (BoxArea(b) <= kSmall) {
            for (int64_t r = b.top; r < b.bottom; ++r) {
                const int64_t at = r * pitch_ + b.left;
                std::memcpy(pixels_.data() + at, src->pixels_.data() + at, w);
            }
            return b;
        }
        int64_t left = b.right, top = b.bottom, right = b.left, bottom = b.top;
        for (int64_t r = b.top; r < b.bottom; ++r) {
            const int64_t at = r * pitch_ + b.left;
            uint8_t* d = pixels_.data() + at;
            const uint8_t* s = src->pixels_.data() + at;
            if (std::memcmp(d, s, w) == 0)
                continue;
            const size_t first = FirstDifference(d, s, w), end = EndOfDifference(d, s, w);
            std::memcpy(d + first, s + first, end - first);
            left = std::min(left, b.left + static_cast<int64_t>(first));
            right = std::max(right, b.left + static_cast<int64_t>(end));
            top = std::min(top, r);
            bottom = r + 1;
        }
        return top < bottom ? Box{left, top, right, bottom} : Box{};
    }
    // A whole copy of a surface of the same size: the same pixels, so the same id.
    bool SameShape(const Surface* src) const {
        return src->width_ == width_ && src->height_ == height_ && src->pitch_ == pitch_;
    }

    DirectDraw* owner_;
    ULONG refs_ = 1;
    bool destroyed_ = false;
    bool lost_ = false;
    DWORD caps_;
    int width_, height_, pitch_;
    ZeroedPixels pixels_;
    bool hasSrcKey_ = false, hasDestKey_ = false;
    DDCOLORKEY srcKey_{}, destKey_{};
    Palette* palette_ = nullptr;
    Clipper* clipper_ = nullptr;
    int lockCount_ = 0;
    uint64_t content_ = 0;  // see FreshContent
    // Other pixels these are known to differ from only inside a box, newest last.
    struct Delta {
        uint64_t base;
        Box changed;
    };
    static constexpr int kMaxDeltas = 2 * host::kMaxFrameDeltas;
    Delta deltas_[kMaxDeltas];
    int deltaCount_ = 0;
    bool shared_ = false;  // content_ is held elsewhere too: a whole copy made it or took it
    HDC dc_ = nullptr;
    std::vector<Surface*> chain_;  // a primary's back buffers, first attached first
    Surface* chainOwner_ = nullptr;

    friend class DirectDraw;
};

// ---- the DirectDraw object ----------------------------------------------------------------------------

struct Mode {
    DWORD width, height, bpp;
};

// What the software driver offers, in ascending order.
const std::vector<Mode>& Modes() {
    static const std::vector<Mode> modes = [] {
        std::vector<Mode> m;
        const DWORD sizes[][2] = {{320, 200}, {320, 240}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}};
        for (const auto& s : sizes)
            for (DWORD bpp : {8u, 16u, 32u}) m.push_back({s[0], s[1], bpp});
        return m;
    }();
    return modes;
}

class DirectDraw final : public IDirectDraw2, public Object {
  public:
    bool released() const { return refs_ == 0; }
    Surface* primary() const { return primary_; }
    void Forget(Surface* s) {
        surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), s), surfaces_.end());
        if (primary_ == s)
            primary_ = nullptr;
    }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        DisplayLock lock;
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!out)
            return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (!(iid == IID_IUnknown || iid == IID_IDirectDraw || iid == IID_IDirectDraw2))
            return E_NOINTERFACE;
        DD_INJECT("QueryInterface");
        ++refs_;
        *out = static_cast<IDirectDraw2*>(this);
        return DD_OK;
    }
    ULONG AddRef() override {
        DisplayLock lock;
        return released() ? 0 : ++refs_;
    }
    ULONG Release() override {
        DisplayLock lock;
        if (released())
            return 0;
        if (--refs_ > 0)
            return refs_;
        // Its surfaces go with it.
        std::vector<Surface*> all = surfaces_;
        for (Surface* s : all) s->ForceRelease();
        return 0;
    }

    HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, IUnknown* outer) override {
        DisplayLock lock;
        DD_INJECT("CreateClipper");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!out || outer || flags != 0)
            return DDERR_INVALIDPARAMS;
        *out = Keep(std::make_unique<Clipper>());
        return DD_OK;
    }
    HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** out,
                          IUnknown* outer) override {
        DisplayLock lock;
        DD_INJECT("CreatePalette");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!out || outer || !entries || !(flags & DDPCAPS_8BIT))
            return DDERR_INVALIDPARAMS;
        *out = Keep(std::make_unique<Palette>(flags, entries));
        return DD_OK;
    }
    HRESULT CreateSurface(LPDDSURFACEDESC desc, IDirectDrawSurface** out, IUnknown* outer) override;
    HRESULT EnumDisplayModes(DWORD flags, LPDDSURFACEDESC filter, LPVOID context,
                             LPDDENUMMODESCALLBACK callback) override {
        DisplayLock lock;
        DD_INJECT("EnumDisplayModes");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!callback || (flags & ~DDEDM_STANDARDVGAMODES) ||
            (filter && filter->dwSize != sizeof(DDSURFACEDESC)))
            return DDERR_INVALIDPARAMS;
        for (const Mode& m : Modes()) {
            if (filter) {
                if ((filter->dwFlags & DDSD_WIDTH) && filter->dwWidth != m.width)
                    continue;
                if ((filter->dwFlags & DDSD_HEIGHT) && filter->dwHeight != m.height)
                    continue;
                if ((filter->dwFlags & DDSD_PIXELFORMAT) && filter->ddpfPixelFormat.dwRGBBitCount != m.bpp)
                    continue;
            }
            DDSURFACEDESC d;
            DescribeMode(m, &d);
            if (callback(&d, context) == DDENUMRET_CANCEL)
                break;
        }
        return DD_OK;
    }
    HRESULT FlipToGDISurface() override {
        DisplayLock lock;
        DD_INJECT("FlipToGDISurface");
        if (released())
            return DDERR_INVALIDOBJECT;
        // The front buffer is what the host shows already; nothing to swap.
        return DD_OK;
    }
    HRESULT GetCaps(LPDDCAPS driverCaps, LPDDCAPS helCaps) override {
        DisplayLock lock;
        DD_INJECT("GetCaps");
        if (released())
            return DDERR_INVALIDOBJECT;
        if ((!driverCaps && !helCaps) || (driverCaps && driverCaps->dwSize != sizeof(DDCAPS)) ||
            (helCaps && helCaps->dwSize != sizeof(DDCAPS)))
            return DDERR_INVALIDPARAMS;
        for (DDCAPS* c : {driverCaps, helCaps}) {
            if (!c)
                continue;
            std::memset(c, 0, sizeof(*c));
            c->dwSize = sizeof(DDCAPS);
            // A software driver: no hardware at all, blits and fills and source keys in emulation.
            c->dwCaps = DDCAPS_NOHARDWARE | DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_COLORKEY;
            c->dwCKeyCaps = DDCKEYCAPS_SRCBLT;
            c->dwPalCaps = DDPCAPS_8BIT;
            c->dwVidMemTotal = 0;
            c->dwVidMemFree = 0;
            c->ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP |
                                DDSCAPS_COMPLEX | DDSCAPS_BACKBUFFER | DDSCAPS_SYSTEMMEMORY | DDSCAPS_PALETTE;
        }
        return DD_OK;
    }
    HRESULT GetDisplayMode(LPDDSURFACEDESC desc) override {
        DisplayLock lock;
        DD_INJECT("GetDisplayMode");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (!desc || desc->dwSize != sizeof(DDSURFACEDESC))
            return DDERR_INVALIDPARAMS;
        DescribeMode(mode_, desc);
        return DD_OK;
    }
    HRESULT RestoreDisplayMode() override {
        DisplayLock lock;
        if (released())
            return DDERR_INVALIDOBJECT;
        mode_ = kDesktop;
        return DD_OK;
    }
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override {
        DisplayLock lock;
        DD_INJECT("SetCooperativeLevel");
        if (released())
            return DDERR_INVALIDOBJECT;
        constexpr DWORD kKnown = DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_NOWINDOWCHANGES | DDSCL_NORMAL |
                                 DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX;
        // Either the shared desktop or the whole screen to ourselves, never a mix.
        const bool normal = flags & DDSCL_NORMAL;
        const DWORD fullBits = flags & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
        const bool exclusive = fullBits == (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
        if ((flags & ~kKnown) || (normal && fullBits != 0) || (!normal && !exclusive))
            return DDERR_INVALIDPARAMS;
        if (exclusive && !hwnd)
            return DDERR_INVALIDPARAMS;
        hwnd_ = hwnd;
        coopFlags_ = flags;
        return DD_OK;
    }
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp) override {
        return SetDisplayMode(width, height, bpp, 0, 0);
    }
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refreshRate, DWORD flags) override {
        DisplayLock lock;
        DD_INJECT("SetDisplayMode");
        if (released())
            return DDERR_INVALIDOBJECT;
        if (coopFlags_ == 0)
            return DDERR_NOCOOPERATIVELEVELSET;
        if ((flags & ~DDSDM_STANDARDVGAMODE) || (refreshRate != 0 && refreshRate != 60))
            return DDERR_INVALIDPARAMS;
        if ((flags & DDSDM_STANDARDVGAMODE) && !(width == 320 && height == 200 && bpp == 8))
            return DDERR_INVALIDPARAMS;
        auto it = std::find_if(Modes().begin(), Modes().end(), [&](const Mode& m) {
            return m.width == width && m.height == height && m.bpp == bpp;
        });
        if (it == Modes().end())
            return DDERR_INVALIDMODE;
        // Surfaces here are 8-bit byte arrays; deeper modes are listed but cannot be drawn.
        if (bpp != 8)
            return DDERR_UNSUPPORTEDMODE;
        if (it->width != mode_.width || it->height != mode_.height) {
            // The old screen memory is gone.
            if (primary_) {
                primary_->MarkLost();
                for (Surface* s : primary_->chain_) s->MarkLost();
            }
        }
        mode_ = *it;
        return DD_OK;
    }

    void AddSurface(Surface* s) { surfaces_.push_back(s); }

  private:
    static constexpr Mode kDesktop = {640, 480, 8};
    static void DescribeMode(const Mode& m, DDSURFACEDESC* d) {
        std::memset(d, 0, sizeof(*d));
        d->dwSize = sizeof(DDSURFACEDESC);
        d->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
        d->dwWidth = m.width;
        d->dwHeight = m.height;
        d->lPitch = static_cast<LONG>(m.width * (m.bpp / 8));
        d->dwRefreshRate = 60;
        FillPixelFormat(&d->ddpfPixelFormat, m.bpp);
    }

    ULONG refs_ = 1;
    HWND hwnd_ = nullptr;
    DWORD coopFlags_ = 0;
    Mode mode_ = kDesktop;
    Surface* primary_ = nullptr;
    std::vector<Surface*> surfaces_;
};

// ---- surface methods that need the DirectDraw object ------------------------------------------------

const PALETTEENTRY* Surface::DcPalette() const {
    if (palette_ && !palette_->released())
        return palette_->entries();
    // Without its own palette a surface's indexes mean what they mean on the screen.
    if (!owner_->released()) {
        Surface* p = owner_->primary();
        if (p && p != this && p->palette_ && !p->palette_->released())
            return p->palette_->entries();
    }
    return DefaultPalette();
}

void Surface::Destroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    refs_ = 0;
    if (dc_) {
        gdi::DeleteSurfaceDC(dc_);
        dc_ = nullptr;
    }
    if (palette_)
        palette_->Release();
    if (clipper_)
        clipper_->Release();
    palette_ = nullptr;
    clipper_ = nullptr;
    pixels_.Release();
    LiveSurfaces().erase(this);
    owner_->Forget(this);
    for (Surface* s : chain_) s->Destroy();
    chain_.clear();
}

// The rows of a box between two pixel buffers that do not overlap, as CopyBox describes them. Apart
// from the surfaces, so that its loops read no member through a surface (each such read is a check in
// the sanitizer builds) and keep their variables in registers.
void CopyBoxRows(uint8_t* to, int64_t toPitch, const uint8_t* from, int64_t fromPitch, int64_t w, int64_t h,
                 const DDCOLORKEY* srcKey, const DDCOLORKEY* destKey, bool inside) {
    if (destKey && KeyBand(*destKey).empty)
        return;  // no destination pixel is in the key: nothing may be written
    if (!srcKey && !destKey) {
        if (w == toPitch && fromPitch == toPitch) {
            // Whole rows on both sides (a page copied to a page) lie end to end: one copy.
            std::memcpy(to, from, static_cast<size_t>(w * h));
            return;
        }
        CopyPlainRows(to, toPitch, from, fromPitch, w, h, inside);
        return;
    }
    if (!destKey) {
        const KeyBand key(*srcKey);
        for (int64_t r = 0; r < h; ++r)
            CopyRowKeyed<false>(to + r * toPitch, from + r * fromPitch, w, key, inside);
        return;
    }
    if (!srcKey) {
        const KeyBand key(*destKey);
        for (int64_t r = 0; r < h; ++r)
            CopyRowKeyed<true>(to + r * toPitch, from + r * fromPitch, w, key, inside);
        return;
    }
    for (int64_t r = 0; r < h; ++r) {
        const uint8_t* s = from + r * fromPitch;
        uint8_t* d = to + r * toPitch;
        for (int64_t c = 0; c < w; ++c) {
            if (InKeyRange(s[c], *srcKey))
                continue;
            if (!InKeyRange(d[c], *destKey))
                continue;
            d[c] = s[c];
        }
    }
}

// The same within one buffer: the box is read whole before any of it is written.
void CopyBoxRowsThroughCopy(uint8_t* to, int64_t toPitch, const uint8_t* from, int64_t fromPitch, int64_t w,
                            int64_t h, const DDCOLORKEY* srcKey, const DDCOLORKEY* destKey, bool inside) {
    std::vector<uint8_t> temp(static_cast<size_t>(w * h));
    for (int64_t r = 0; r < h; ++r)
        std::memcpy(temp.data() + r * w, from + r * fromPitch, static_cast<size_t>(w));
    CopyBoxRows(to, toPitch, temp.data(), w, w, h, srcKey, destKey, inside);
}

void Surface::CopyBox(Surface* src, const Box& b, int64_t x, int64_t y, const DDCOLORKEY* srcKey,
                      const DDCOLORKEY* destKey) {
    const int64_t w = b.width(), h = b.height();
    const int64_t fromPitch = src->pitch_;
    // Read through the const view: reading the source leaves its all-zero mark as it was.
    const uint8_t* fromBase = std::as_const(src->pixels_).data();
    const uint8_t* from = fromBase + b.top * fromPitch + b.left;
    uint8_t* toBase = pixels_.data();
    uint8_t* to = toBase + y * pitch_ + x;
    // A key whose range holds no index keys nothing.
    if (srcKey && KeyBand(*srcKey).empty)
        srcKey = nullptr;
    // Within one surface the box is read into a temporary by memcpy, which the sanitizer checks itself.
    const bool toInside = pixelrows::RowsInside(to, pitch_, w, h, toBase, pixels_.size());
    if (src == this)
        CopyBoxRowsThroughCopy(to, pitch_, from, fromPitch, w, h, srcKey, destKey, toInside);
    else
        CopyBoxRows(to, pitch_, from, fromPitch, w, h, srcKey, destKey,
                    toInside && pixelrows::RowsInside(from, fromPitch, w, h, fromBase, src->pixels_.size()));
}

HRESULT Surface::BltFast(DWORD x, DWORD y, IDirectDrawSurface* srcI, LPRECT srcRect, DWORD flags) {
    DisplayLock lock;
    DD_INJECT("BltFast");
    auto* src = static_cast<Surface*>(srcI);
    if (released() || (src && src->released()))
        return DDERR_INVALIDOBJECT;
    if (lost() || (src && src->lost()))
        return DDERR_SURFACELOST;
    if (busy() || (src && src->busy()))
        return DDERR_SURFACEBUSY;
    constexpr DWORD kKnown = DDBLTFAST_SRCCOLORKEY | DDBLTFAST_DESTCOLORKEY | DDBLTFAST_WAIT;
    const bool srcKeyed = flags & DDBLTFAST_SRCCOLORKEY, destKeyed = flags & DDBLTFAST_DESTCOLORKEY;
    if (!src || (flags & ~kKnown) || (srcKeyed && destKeyed))
        return DDERR_INVALIDPARAMS;
    // A fast copy never clips; a surface with a clipper wants Blt.
    if (clipper_)
        return DDERR_BLTFASTCANTCLIP;
    const Box b = ToBox(srcRect, src->width_, src->height_);
    if (!BoxFits(b, src->width_, src->height_))
        return DDERR_INVALIDRECT;
    const Box dest{int64_t{x}, int64_t{y}, int64_t{x} + b.width(), int64_t{y} + b.height()};
    if (!BoxFits(dest, width_, height_))
        return DDERR_INVALIDRECT;
    if ((srcKeyed && !src->hasSrcKey_) || (destKeyed && !hasDestKey_))
        return DDERR_NOCOLORKEY;
    const DDCOLORKEY* srcKey = srcKeyed ? &src->srcKey_ : nullptr;
    const DDCOLORKEY* destKey = destKeyed ? &destKey_ : nullptr;
    if (!srcKey && !destKey && src != this && SameShape(src) && b.width() == width_ &&
        b.height() == height_) {
        TakeWhole(src);
    } else {
        CopyBox(src, b, dest.left, dest.top, srcKey, destKey);
        const DDCOLORKEY* key = srcKey ? srcKey : destKey;
        Derive(dest, 1, src,
               {static_cast<uint64_t>(b.left), static_cast<uint64_t>(b.top), static_cast<uint64_t>(b.right),
                static_cast<uint64_t>(b.bottom), static_cast<uint64_t>(dest.left),
                static_cast<uint64_t>(dest.top),
                srcKey    ? 1u
                : destKey ? 2u
                          : 0u,
                key ? key->dwColorSpaceLowValue : 0u, key ? key->dwColorSpaceHighValue : 0u});
    }
    PresentIfVisible();
    return DD_OK;
}

HRESULT Surface::Blt(LPRECT destRect, IDirectDrawSurface* srcI, LPRECT srcRect, DWORD flags, LPDDBLTFX fx) {
    DisplayLock lock;
    DD_INJECT("Blt");
    auto* src = static_cast<Surface*>(srcI);
    if (released() || (src && src->released()))
        return DDERR_INVALIDOBJECT;
    if (lost() || (src && src->lost()))
        return DDERR_SURFACELOST;
    if (busy() || (src && src->busy()))
        return DDERR_SURFACEBUSY;
    constexpr DWORD kKnown = DDBLT_COLORFILL | DDBLT_KEYSRC | DDBLT_WAIT;
    const bool fill = flags & DDBLT_COLORFILL, keyed = flags & DDBLT_KEYSRC;
    if (flags & ~kKnown)
        return DDERR_INVALIDPARAMS;
    if (fill && (src || keyed || !fx || fx->dwSize != sizeof(DDBLTFX)))
        return DDERR_INVALIDPARAMS;
    if (!fill && !src)
        return DDERR_INVALIDPARAMS;
    const Box whole = ToBox(destRect, width_, height_);  // before clipping: the source maps onto this
    Box dest = whole;
    if (clipper_) {
        // The window covers the whole display here: clipping is to the surface.
        dest.left = std::max<int64_t>(dest.left, 0);
        dest.top = std::max<int64_t>(dest.top, 0);
        dest.right = std::min<int64_t>(dest.right, width_);
        dest.bottom = std::min<int64_t>(dest.bottom, height_);
    }
    if (!BoxFits(dest, width_, height_))
        return DDERR_INVALIDRECT;
    if (fill) {
        const auto value = static_cast<uint8_t>(fx->dwFillColor);
        if (value == 0 && pixels_.zeros()) {
            // A clear to 0 of pixels that are all zeros leaves them so, and touches no page (the
            // start-up clears pages that are drawn on only later; most new surfaces are cleared).
        } else if (dest.width() == pitch_) {
            // Whole rows (a page cleared) lie end to end: one run.
            std::memset(pixels_.data() + dest.top * pitch_, value,
                        static_cast<size_t>(dest.height() * pitch_));
        } else {
            for (int64_t r = dest.top; r < dest.bottom; ++r)
                std::memset(pixels_.data() + r * pitch_ + dest.left, value,
                            static_cast<size_t>(dest.width()));
        }
        Derive(dest, 2, nullptr,
               {static_cast<uint64_t>(dest.left), static_cast<uint64_t>(dest.top),
                static_cast<uint64_t>(dest.right), static_cast<uint64_t>(dest.bottom), value});
        PresentIfVisible();
        return DD_OK;
    }
    const Box b = ToBox(srcRect, src->width_, src->height_);
    if (!BoxFits(b, src->width_, src->height_))
        return DDERR_INVALIDRECT;
    if (keyed && !src->hasSrcKey_)
        return DDERR_NOCOLORKEY;
    const DDCOLORKEY* key = keyed ? &src->srcKey_ : nullptr;
    const uint64_t keyParams[3] = {key ? 1u : 0u, key ? key->dwColorSpaceLowValue : 0u,
                                   key ? key->dwColorSpaceHighValue : 0u};
    if (whole.width() == b.width() && whole.height() == b.height()) {
        // What the clipper cut from the destination is cut from the source too.
        const Box part{b.left + (dest.left - whole.left), b.top + (dest.top - whole.top),
                       b.left + (dest.right - whole.left), b.top + (dest.bottom - whole.top)};
        if (!key && src != this && SameShape(src) && part.width() == width_ && part.height() == height_) {
            TakeWhole(src);
        } else {
            CopyBox(src, part, dest.left, dest.top, key, nullptr);
            Derive(dest, 3, src,
                   {static_cast<uint64_t>(part.left), static_cast<uint64_t>(part.top),
                    static_cast<uint64_t>(part.right), static_cast<uint64_t>(part.bottom),
                    static_cast<uint64_t>(dest.left), static_cast<uint64_t>(dest.top), keyParams[0],
                    keyParams[1], keyParams[2]});
        }
    } else {
        // Scaled: each destination pixel takes the source pixel its place in the whole (unclipped)
        // destination maps to. Both offsets are below 2^33 and the source below 2^31 wide.
        std::vector<uint8_t> from(static_cast<size_t>(b.width() * b.height()));
        for (int64_t r = 0; r < b.height(); ++r)
            std::memcpy(from.data() + r * b.width(), src->pixels_.data() + (b.top + r) * src->pitch_ + b.left,
                        static_cast<size_t>(b.width()));
        auto map = [](int64_t at, int64_t start, int64_t length, int64_t srcLength) {
            return static_cast<int64_t>(static_cast<uint64_t>(at - start) * static_cast<uint64_t>(srcLength) /
                                        static_cast<uint64_t>(length));
        };
        for (int64_t r = 0; r < dest.height(); ++r) {
            const uint8_t* s =
                from.data() + map(dest.top + r, whole.top, whole.height(), b.height()) * b.width();
            uint8_t* d = pixels_.data() + (dest.top + r) * pitch_ + dest.left;
            for (int64_t c = 0; c < dest.width(); ++c) {
                uint8_t v = s[map(dest.left + c, whole.left, whole.width(), b.width())];
                if (!key || !InKeyRange(v, *key))
                    d[c] = v;
            }
        }
        Derive(dest, 4, src,
               {static_cast<uint64_t>(b.left), static_cast<uint64_t>(b.top), static_cast<uint64_t>(b.right),
                static_cast<uint64_t>(b.bottom), static_cast<uint64_t>(whole.left),
                static_cast<uint64_t>(whole.top), static_cast<uint64_t>(whole.right),
                static_cast<uint64_t>(whole.bottom), static_cast<uint64_t>(dest.left),
                static_cast<uint64_t>(dest.top), static_cast<uint64_t>(dest.right),
                static_cast<uint64_t>(dest.bottom), keyParams[0], keyParams[1], keyParams[2]});
    }
    PresentIfVisible();
    return DD_OK;
}

HRESULT Surface::Flip(IDirectDrawSurface* target, DWORD flags) {
    DisplayLock lock;
    DD_INJECT("Flip");
    if (released())
        return DDERR_INVALIDOBJECT;
    if (!hasChain())
        return DDERR_NOTFLIPPABLE;
    Surface* back = chain_[0];
    if (lost() || back->lost())
        return DDERR_SURFACELOST;
    if (busy() || back->busy())
        return DDERR_SURFACEBUSY;
    if ((flags & ~DDFLIP_WAIT) ||
        (target && std::find(chain_.begin(), chain_.end(), static_cast<Surface*>(target)) == chain_.end()))
        return DDERR_INVALIDPARAMS;
    // The front buffer takes the composed frame and the back buffer keeps it, so a flip with nothing
    // new drawn shows the same frame again.
    TakeWhole(back);
    g_flipCount.fetch_add(1, std::memory_order_relaxed);
    Queue();
    return DD_OK;
}

HRESULT DirectDraw::CreateSurface(LPDDSURFACEDESC desc, IDirectDrawSurface** out, IUnknown* outer) {
    DisplayLock lock;
    DD_INJECT("CreateSurface");
    if (released())
        return DDERR_INVALIDOBJECT;
    if (!out || outer || !desc || desc->dwSize != sizeof(DDSURFACEDESC))
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    const DWORD caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : 0;
    const bool isPrimary = caps & DDSCAPS_PRIMARYSURFACE;
    const bool flip = caps & DDSCAPS_FLIP;
    if ((desc->dwFlags & DDSD_PIXELFORMAT) && desc->ddpfPixelFormat.dwRGBBitCount != 8)
        return DDERR_INVALIDPIXELFORMAT;
    if (caps & DDSCAPS_BACKBUFFER)
        return DDERR_INVALIDCAPS;

    int width, height;
    DWORD backBuffers = 0;
    if (isPrimary) {
        if (coopFlags_ == 0)
            return DDERR_NOCOOPERATIVELEVELSET;
        if (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT))
            return DDERR_INVALIDPARAMS;
        if (primary_)
            return DDERR_PRIMARYSURFACEALREADYEXISTS;
        if (flip) {
            if (!(caps & DDSCAPS_COMPLEX) || !(desc->dwFlags & DDSD_BACKBUFFERCOUNT) ||
                desc->dwBackBufferCount < 1 || desc->dwBackBufferCount > 8)
                return DDERR_INVALIDPARAMS;
            if (!(coopFlags_ & DDSCL_EXCLUSIVE))
                return DDERR_NOEXCLUSIVEMODE;
            backBuffers = desc->dwBackBufferCount;
        }
        width = static_cast<int>(mode_.width);
        height = static_cast<int>(mode_.height);
    } else {
        if (flip)
            return DDERR_INVALIDCAPS;
        if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) ||
            desc->dwWidth == 0 || desc->dwHeight == 0)
            return DDERR_INVALIDPARAMS;
        // Bounded so sizes and offsets stay far inside 32 bits.
        if (desc->dwWidth > 16384 || desc->dwHeight > 16384 ||
            uint64_t{desc->dwWidth} * desc->dwHeight > (1u << 26))
            return DDERR_TOOBIGSIZE;
        width = static_cast<int>(desc->dwWidth);
        height = static_cast<int>(desc->dwHeight);
    }

    // Everything lives in system memory: this driver has no video memory.
    DWORD made = (caps & ~DDSCAPS_VIDEOMEMORY) | DDSCAPS_SYSTEMMEMORY;
    if (isPrimary)
        made |= DDSCAPS_FRONTBUFFER | DDSCAPS_VISIBLE;
    else
        made |= DDSCAPS_OFFSCREENPLAIN;
    try {
        auto surface = std::make_unique<Surface>(this, made, width, height);
        std::vector<std::unique_ptr<Surface>> backs;
        for (DWORD i = 0; i < backBuffers; ++i)
            backs.push_back(std::make_unique<Surface>(
                this, DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_SYSTEMMEMORY, width,
                height));
        Surface* s = Keep(std::move(surface));
        s->SetKeysFrom(*desc);
        AddSurface(s);
        for (auto& b : backs) {
            Surface* back = Keep(std::move(b));
            // The primary holds the back buffers; they have no reference of the caller's.
            back->refs_ = 0;
            AddSurface(back);
            s->AttachBackBuffer(back);
        }
        if (isPrimary)
            primary_ = s;
        *out = s;
    } catch (const std::bad_alloc&) {
        return DDERR_OUTOFMEMORY;
    }
    return DD_OK;
}

}  // namespace

// ---- entry points -------------------------------------------------------------------------------------

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, LPVOID context) {
    DisplayLock lock;
    DD_INJECT("DirectDrawEnumerateA");
    if (!callback)
        return DDERR_INVALIDPARAMS;
    char description[] = "Primary Display Driver";
    char name[] = "display";
    callback(nullptr, description, name, context);
    return DD_OK;
}

HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, IUnknown* outer) {
    DisplayLock lock;
    DD_INJECT("DirectDrawCreate");
    if (!out || outer)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (guid == DDCREATE_HARDWAREONLY)
        return DDERR_NODIRECTDRAWHW;
    if (guid && guid != DDCREATE_EMULATIONONLY)
        return DDERR_INVALIDDIRECTDRAWGUID;
    *out = Keep(std::make_unique<DirectDraw>());
    return DD_OK;
}

namespace ddraw::test {

void LoseAllSurfaces() {
    DisplayLock lock;
    for (Surface* s : LiveSurfaces()) s->MarkLost();
}

void FailNextCall(const char* method, HRESULT result, int afterCalls) {
    DisplayLock lock;
    Failures()[method] = Failure{result, afterCalls};
}

void ClearFailures() {
    DisplayLock lock;
    Failures().clear();
}

uint64_t FlipCount() {
    return g_flipCount.load(std::memory_order_relaxed);
}

uint64_t PixelsLookedAtByWholeCopies() {
    DisplayLock lock;
    return g_pixelsLookedAt;
}

size_t LiveSurfaceCount() {
    DisplayLock lock;
    return LiveSurfaces().size();
}

}  // namespace ddraw::test

// Basic Windows types, messages and the USER/kernel calls the game makes, over our own host layer.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using ULONG = uint32_t;
using HRESULT = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;

#ifndef TRUE
// TRUE and FALSE are defined only when no other header has defined them already.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Each handle is a pointer to a struct that is never defined, so HWND, HDC, HMENU and the others
// are distinct types that cannot be mixed without a cast. window.cpp builds an HWND from a counter
// value, so the pointer is only a key into its table.
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HANDLE = void*;
struct HDC__;
using HDC = HDC__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
struct HMENU__;
using HMENU = HMENU__*;

// This is -1 turned into a pointer, which keeps it apart from nullptr.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
// INFINITE is the timeout that means no limit. The three WAIT_ values are what
// WaitForSingleObject's result is compared against.
#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
// right and bottom lie one past the last pixel. CreateWindowHandle stores x + cx, so x = 10 with
// cx = 640 gives left 10 and right 650, and GetClientRect reports a width of 650 - 10 = 640.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPPOINT = POINT*;

// PostMessage fills time with the scheduler clock in milliseconds, cut to 32 bits, and always
// leaves pt at {0, 0}.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// PALETTEENTRY stores red first, while RGBQUAD below stores blue first, so the two cannot be
// copied into each other byte for byte.
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
using LPPALETTEENTRY = PALETTEENTRY*;

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

using COLORREF = DWORD;
// Red goes in the low byte and blue in bits 16 to 23. RGB(0x12, 0x34, 0x56) gives 0x563412, and
// GetRValue of that gives 0x12 back. Each argument is cut to a BYTE first, so RGB(256, 0, 0) has
// red 0.
#define RGB(r, g, b)                                                                                 \
    (static_cast<COLORREF>((static_cast<BYTE>(r)) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>((c)&0xFF))
#define GetGValue(c) (static_cast<BYTE>(((c) >> 8) & 0xFF))
#define GetBValue(c) (static_cast<BYTE>(((c) >> 16) & 0xFF))

// Both go through DWORD_PTR and mask to 16 bits, so on a 64-bit build only bits 0 to 31 of the
// value matter.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFF))
// a becomes the low word and b the high word. MAKELONG(0x1234, 0x5678) is 0x56781234.
#define MAKELONG(a, b)                                            \
    (static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(a)) | \
                       (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// The value passes through DWORD, so a high word of 0x8000 gives a positive LPARAM on a 64-bit
// build instead of a sign-extended one.
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// Each half is cast to short, so a coordinate left of or above the origin comes back negative. A
// LOWORD of 0xFFFF gives an x of -1.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCMOUSEMOVE 0x00A0
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_COMMAND 0x0111
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_USER 0x0400

// ShowWindow sends WA_ACTIVE as the wParam of WM_ACTIVATE when it shows a top-level window.
#define WA_INACTIVE 0
#define WA_ACTIVE 1

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002

// PeekMessage tests only the PM_REMOVE bit. Without it, the message stays at the head of the
// queue.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// ShowWindow treats every value other than SW_HIDE as a request to show.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION 0x00000040u
#define MB_SYSTEMMODAL 0x00001000u
#define IDOK 1
#define IDCANCEL 2

// CreateWindowHandle counts a window as top-level only when it has no parent and its style lacks
// WS_CHILD.
#define WS_OVERLAPPED 0x00000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_POPUP 0x80000000u
#define WS_OVERLAPPEDWINDOW 0x00CF0000u
#define FWS_ADDTOTITLE 0x00008000u

#define THREAD_PRIORITY_NORMAL 0

// The fields keep the Windows order, with cy before cx and y before x. CreateWindowHandle reads x,
// y, cx, cy, style and lpszName.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using CREATESTRUCT = CREATESTRUCTA;

// ---- Windows and the message queue ----------------------------------------------------------------
// A window is a handle in our own table; its procedure is any object that answers messages.
class WindowTarget {
  public:
    virtual ~WindowTarget() = default;
    // Calls arrive directly from SendMessage, DispatchMessage, ShowWindow, UpdateWindow and
    // DestroyWindow, never with the window table's lock held. The handler may therefore call back
    // into these functions.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Returns a fresh handle. The first top-level window created while no main window exists becomes
// the main window, and the host is told about it.
HWND CreateWindowHandle(WindowTarget* target, HWND parent, const CREATESTRUCT& cs);
WindowTarget* WindowTargetOf(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL UpdateWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
BOOL GetClientRect(HWND hwnd, LPRECT rect);

// Both ignore the window and filter arguments: they take from the one queue in order.
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the target's HandleMessage at once on the caller's thread. It returns 0 when the handle is
// unknown.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DispatchMessage(const MSG* msg);
// Does nothing and returns FALSE, so no WM_CHAR is produced from key messages.
BOOL TranslateMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
// WM_CLOSE destroys the window and WM_ERASEBKGND returns 1. Every other message returns 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_F10 0x79
// High bit set while the key is down.
short GetKeyState(int vk);

int ShowCursor(BOOL show);
// text and caption are CP950 bytes, as every text of the system.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void OutputDebugStringA(LPCSTR text);
// Nonzero when something takes the debug lines OutputDebugStringA sends (here the host's log); without
// it every such line goes nowhere.
BOOL IsDebuggerPresent();

// ---- Time, threads, synchronisation ---------------------------------------------------------------
void Sleep(DWORD ms);
DWORD GetTickCount();

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
HANDLE CreateThread(void* security, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    LPDWORD threadId);
HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);
BOOL CloseHandle(HANDLE handle);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD code);
BOOL SetThreadPriority(HANDLE thread, int priority);

// The struct holds a single opaque pointer. It must go through InitializeCriticalSection before
// the first EnterCriticalSection, and through DeleteCriticalSection after the last
// LeaveCriticalSection.
struct CRITICAL_SECTION {
    void* impl;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);

// ---- String resources ------------------------------------------------------------------------------
// The program registers its string table (UTF-8 in the source, CP950 at run time) once at start.
struct StringResource {
    // id is the number LoadStringA is asked for, and utf8 is that string's text.
    UINT id;
    const char* utf8;
};
void RegisterStringResources(const StringResource* table, size_t count);
// Copies the CP950 text of string `id` into buffer (NUL-terminated, cut to size); returns its length
// or 0 when there is no such string.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferSize);

// ---- Resources of other kinds ---------------------------------------------------------------------
// A program's bitmap resources (a packed DIB each), registered by the program; none by default.
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;
// The type is an integer identifier carried in a pointer, not text, so it must never be read as a
// string.
#define RT_BITMAP (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(2)))
void RegisterBitmapResource(const char* name, const void* packedDib, size_t size);
// Used in a chain: FindResourceA finds the registered bitmap, LoadResource and LockResource give
// its packed DIB bytes, and SizeofResource gives their count.
HRSRC FindResourceA(HINSTANCE module, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HINSTANCE module, HRSRC resource);

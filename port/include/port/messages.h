// Windows-style messages on Qt's event loop: message-only windows with a window procedure,
// posted and sent messages from any thread, window timers with caller-chosen numbers,
// registered message numbers and the tick count. Message numbers keep their Windows values.
#pragma once

#include "port/types.h"
#include "port/visibility.h"

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// The lParam of WM_COPYDATA.
struct COPYDATASTRUCT {
  std::uintptr_t dwData;
  DWORD cbData;
  void* lpData;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

inline constexpr int GWLP_USERDATA = -21;

// Creates a hidden message-only window on the calling thread, whose event loop then runs
// its window procedure. The procedure receives WM_CREATE before this returns.
ZV_API HWND CreateMessageWindow(const char16_t* className, WNDPROC proc, void* userData = nullptr);
// Sends WM_DESTROY, kills the window's timers and forgets the handle; later posts to it are
// dropped. Must be called on the window's thread.
ZV_API BOOL DestroyWindow(HWND window);
ZV_API BOOL IsWindow(HWND window);
// The first live message-only window of a class, or null.
ZV_API HWND FindMessageWindow(const char16_t* className);

ZV_API std::intptr_t GetWindowLongPtr(HWND window, int index);
ZV_API std::intptr_t SetWindowLongPtr(HWND window, int index, std::intptr_t value);

// Queues the message for the window's thread; FALSE when the window does not exist.
ZV_API BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the window procedure and returns its result. On the window's own thread the call is
// direct; from another thread it waits until the window's thread has run it (0 when the
// window is gone before that).
ZV_API LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Starts or restarts window timer `id` of the window: WM_TIMER (wParam = id) every `elapse`
// ms, or `proc` when given. Returns `id`, or 0 on failure (no window, id 0, wrong thread).
ZV_API UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
ZV_API BOOL KillTimer(HWND window, UINT_PTR id);

// Numbers in 0xC000..0xFFFF, the same for the same name (case-insensitive) within the process.
ZV_API UINT RegisterWindowMessage(const char16_t* name);

// Milliseconds since an arbitrary start, wrapping at 2^32.
ZV_API DWORD GetTickCount();
ZV_API DWORD GetCurrentThreadId();

// For the hand-driven clock of tests (testing/manual_clock.h).
namespace port {
// GetTickCount answers `tick` until released; afterwards it runs on from the last held value.
ZV_API void HoldTickCount(DWORD tick);
ZV_API void ReleaseTickCount();
// Runs the procedures for the messages posted so far to the calling thread's windows, as the
// thread's message loop would; other events stay queued.
ZV_API void DeliverPostedMessages();
}  // namespace port

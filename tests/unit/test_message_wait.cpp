// labels: tsan
// The UI thread's message wait: with its queue empty, PeekMessage and GetMessage let the host sleep
// until something arrives (no polling), and a message posted from another thread ends that sleep.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host/host.h"
#include "platform/win32/queue_internal.h"
#include "platform/win32/win32.h"
#include "support/fake_host.h"

namespace {

// Sleeps in PumpEvents until a message is posted, as the window host sleeps in its event wait. The
// sleep is bounded so that a missing wake-up fails the test instead of hanging it.
class SleepingHost final : public testhost::FakeHost {
  public:
    void PumpEvents(uint32_t waitMs) override {
        std::unique_lock<std::mutex> lock(m_);
        waits_.push_back(waitMs);
        sleeping_ = true;
        cv_.notify_all();
        woken_ = cv_.wait_for(lock, std::chrono::seconds(10), [this] { return posted_; });
        posted_ = false;
        sleeping_ = false;
    }
    void MessagePosted() override {
        std::lock_guard<std::mutex> lock(m_);
        posted_ = true;
        cv_.notify_all();
    }
    // Waits until the UI thread sleeps in PumpEvents.
    bool WaitUntilSleeping() {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [this] { return sleeping_; });
    }
    std::vector<uint32_t> Waits() {
        std::lock_guard<std::mutex> lock(m_);
        return waits_;
    }
    bool Woken() {
        std::lock_guard<std::mutex> lock(m_);
        return woken_;
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<uint32_t> waits_;
    bool sleeping_ = false;
    bool posted_ = false;
    bool woken_ = false;
};

struct WaitCase {
    const char* name;
    std::function<BOOL(MSG*)> wait;  // the UI thread's call on an empty queue
    std::function<void()> post;      // another thread's post while it sleeps
    UINT message;                    // what the call returns
    BOOL result;
};

}  // namespace

TEST(MessageWait, AnEmptyQueueSleepsInTheHostUntilAnotherThreadPosts) {
    const WaitCase cases[] = {
        {"peek, then a posted message", [](MSG* m) { return PeekMessage(m, nullptr, 0, 0, PM_REMOVE); },
         [] { PostMessage(nullptr, WM_USER + 7, 0, 0); }, WM_USER + 7, TRUE},
        {"get, then a posted message", [](MSG* m) { return GetMessage(m, nullptr, 0, 0); },
         [] { PostMessage(nullptr, WM_USER + 8, 0, 0); }, WM_USER + 8, TRUE},
        {"get, then the quit message", [](MSG* m) { return GetMessage(m, nullptr, 0, 0); },
         [] { PostQuitMessage(3); }, WM_QUIT, FALSE},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        win32::ResetWindowsForTest();
        auto owned = std::make_unique<SleepingHost>();
        SleepingHost* h = owned.get();
        host::Install(std::move(owned));
        std::thread poster([&] {
            if (h->WaitUntilSleeping())
                c.post();
        });
        MSG msg{};
        BOOL result = c.wait(&msg);
        poster.join();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(msg.message, c.message);
        EXPECT_TRUE(h->Woken()) << "the post did not end the host's sleep";
        // The host was asked to sleep until something arrives, not to poll.
        std::vector<uint32_t> waits = h->Waits();
        ASSERT_FALSE(waits.empty());
        EXPECT_EQ(waits.front(), host::Host::kWaitForever);
        host::Uninstall();
    }
    win32::ResetWindowsForTest();
}

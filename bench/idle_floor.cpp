// The floor under the idle window's CPU share: two threads that wake 60 times a second and do
// nothing else, as the idle game's frame loop (paced at 60 Hz) and its 16 ms tick must. What this
// costs on a machine is what the game cannot go below there. Prints the CPU share of one core.
//
//   ./idle_floor [seconds]
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

int main(int argc, char** argv) {
    using namespace std::chrono;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int wakes = static_cast<int>(seconds * 60);
    // One sleeps to absolute deadlines, as the frame pacing does; one waits on a condition with a
    // deadline, as the periodic timer does.
    auto body = [wakes](bool condition) {
        std::mutex m;
        std::condition_variable cv;
        auto next = steady_clock::now();
        for (int i = 0; i < wakes; ++i) {
            next += microseconds(16667);
            if (condition) {
                std::unique_lock<std::mutex> lock(m);
                cv.wait_until(lock, next, [] { return false; });
            } else {
                std::this_thread::sleep_until(next);
            }
        }
    };
    auto t0 = steady_clock::now();
    std::clock_t c0 = std::clock();
    std::thread a(body, true), b(body, false);
    a.join();
    b.join();
    double cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    double wall = duration<double>(steady_clock::now() - t0).count();
    std::printf("%.2f\n", 100.0 * cpu / wall);
    return 0;
}

#include "cli/stop_signals.h"

#include <csignal>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <thread>
#endif

#ifdef _WIN32

namespace {

// The POSIX numbers of the signals that the console's events stand for, so
// that the exit status says the same on every system.
constexpr int kHangUp = 1;
constexpr int kInterrupt = 2;

}  // namespace

// The console calls its handlers on a thread of its own, with no context: the
// one StopSignals of the process is found here.
struct StopSignals::Watcher {
    static inline std::atomic<StopSignals*> current{nullptr};
    static inline std::atomic<bool> done{false};
    static inline std::atomic<int> event{-1};

    static BOOL WINAPI Handle(DWORD type) {
        StopSignals* signals = current.load();
        if (signals == nullptr) return FALSE;
        const bool closing = type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT;
        if (signals->Stopped()) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(signals->ExitStatus()));
        event = static_cast<int>(type);
        signals->Stop(closing ? kHangUp : kInterrupt);
        // Windows ends the process as soon as the handler of a close returns:
        // hold it until the program has finished (Windows waits 5 s at most).
        while (closing && !done.load()) Sleep(10);
        return TRUE;
    }
};

StopSignals::StopSignals() : watcher_(std::make_unique<Watcher>()) {
    Watcher::current = this;
    SetConsoleCtrlHandler(&Watcher::Handle, TRUE);
}

StopSignals::~StopSignals() {
    Watcher::done = true;
    SetConsoleCtrlHandler(&Watcher::Handle, FALSE);
    Watcher::current = nullptr;
}

std::string StopSignals::Name() const {
    switch (Watcher::event.load()) {
        case CTRL_C_EVENT:
            return "Ctrl-C";
        case CTRL_BREAK_EVENT:
            return "Ctrl-Break";
        case CTRL_CLOSE_EVENT:
            return "the console's closing";
        case CTRL_LOGOFF_EVENT:
            return "the user's logging off";
        case CTRL_SHUTDOWN_EVENT:
            return "the system's shutting down";
        default:
            return {};
    }
}

#else

// A thread of its own takes the signals, so that no other thread is ever
// interrupted and the stop is requested from an ordinary thread.
struct StopSignals::Watcher {
    sigset_t signals{};
    sigset_t previous_mask{};
    std::atomic<bool> quitting{false};
    std::thread thread;
};

StopSignals::StopSignals() : watcher_(std::make_unique<Watcher>()) {
    Watcher& watcher = *watcher_;
    sigemptyset(&watcher.signals);
    int wake = 0;  // a signal of the set, to wake the thread when it is no longer needed
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        if (sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
        sigaddset(&watcher.signals, number);
        wake = number;
    }
    if (wake == 0) return;
    pthread_sigmask(SIG_BLOCK, &watcher.signals, &watcher.previous_mask);
    watcher.thread = std::thread([this, &watcher] {
        for (;;) {
            int number = 0;
            if (sigwait(&watcher.signals, &number) != 0 || watcher.quitting) return;
            if (!Stopped()) {
                Stop(number);
                continue;
            }
            // The second: end as the signal would have without us.
            std::signal(number, SIG_DFL);
            sigset_t only{};
            sigemptyset(&only);
            sigaddset(&only, number);
            pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
            raise(number);
            std::_Exit(128 + number);
        }
    });
}

StopSignals::~StopSignals() {
    Watcher& watcher = *watcher_;
    if (!watcher.thread.joinable()) return;
    watcher.quitting = true;
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        if (sigismember(&watcher.signals, number) == 1) {
            pthread_kill(watcher.thread.native_handle(), number);
            break;
        }
    }
    watcher.thread.join();
    pthread_sigmask(SIG_SETMASK, &watcher.previous_mask, nullptr);
}

std::string StopSignals::Name() const {
    switch (signal_.load()) {
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "signal " + std::to_string(signal_.load());
    }
}

#endif

void StopSignals::Stop(int signal) {
    int none = 0;
    if (signal_.compare_exchange_strong(none, signal)) source_.request_stop();
}

int StopSignals::ExitStatus() const { return 128 + signal_.load(); }

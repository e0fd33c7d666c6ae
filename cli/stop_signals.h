#pragma once

#include <atomic>
#include <memory>
#include <stop_token>
#include <string>

// Stop requests from the user and the system: SIGINT (Ctrl-C), SIGTERM and
// SIGHUP (a closed terminal); in a Windows console Ctrl-C, Ctrl-Break and the
// console's close, log-off and shut-down events. The first one requests a
// stop through Token(), for the program to end cleanly; a second one ends the
// process at once, as the signal alone would have. A signal that was ignored
// when the program started (nohup, a background job of a script) stays
// ignored.
//
// Create it before any other thread starts: on POSIX systems the signals are
// then blocked in every thread but one of its own, which waits for them.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    std::stop_token Token() const { return source_.get_token(); }
    bool Stopped() const { return signal_.load() != 0; }
    // Once stopped: what asked ("SIGINT", "Ctrl-C"), and the exit status that
    // says so, 128 + the signal's number (130, 143, 129).
    std::string Name() const;
    int ExitStatus() const;

    struct Watcher;

private:
    void Stop(int signal);

    std::stop_source source_;
    std::atomic<int> signal_{0};
    std::unique_ptr<Watcher> watcher_;
};

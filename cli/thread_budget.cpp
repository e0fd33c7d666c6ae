/*
 * Settles how many threads a run gets, so that its window of frames stays within half of the
 * memory limit. ChooseThreads tries the requested count, then searches for the largest one that
 * fits, and decides by whether the count was explicit and whether the caller insists. A run that
 * goes ahead on changed or excessive terms carries a notice, a refused one an error.
 */
#include "cli/thread_budget.h"

#include <cstdio>

namespace {

std::string Threads(int count) { return std::to_string(count) + (count == 1 ? " thread" : " threads"); }

}  // namespace

// Units are decimal: 250000000 gives "250 MB" and 1500000000 gives "1.5 GB".
std::string MemorySize(uint64_t bytes) {
    char text[32];
    if (bytes < 1'000'000'000) {
        std::snprintf(text, sizeof(text), "%.0f MB", static_cast<double>(bytes) / 1e6);
    } else {
        std::snprintf(text, sizeof(text), "%.1f GB", static_cast<double>(bytes) / 1e9);
    }
    return text;
}

ThreadChoice ChooseThreads(int requested, bool explicit_count, const MemoryLimit& memory,
                           const std::function<uint64_t(int)>& window_bytes, const std::string& frames,
                           bool insist) {
    ThreadChoice choice;
    choice.threads = requested < 1 ? 1 : requested;
    // A limit of 0 bytes sets no bound, so the requested count stands.
    if (memory.bytes == 0) return choice;
    const uint64_t budget = memory.bytes / 2;
    auto fits = [&](int threads) { return window_bytes(threads) <= budget; };
    if (fits(choice.threads)) return choice;

    // The binary search relies on the window not shrinking as threads are added. The requested
    // count is already known not to fit, so the range ends one below it. With 8 requested and 5
    // fitting, 4 fits, 6 does not, 5 does. The result stays 0 when not even one thread fits.
    int most = 0;  // the most threads whose window fits
    for (int low = 1, high = choice.threads - 1; low <= high;) {
        const int middle = low + (high - low) / 2;
        if (fits(middle)) {
            most = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    const std::string half = "half of the " + MemorySize(memory.bytes) + " " + memory.name;
    const std::string insisted = std::string(" (") + kInsistOption + ")";
    // An explicit count above 1 is not lowered: it runs as asked or is refused. An explicit 1 goes
    // on to the next case, where its empty search range has left most at 0.
    if (explicit_count && choice.threads > 1) {
        const std::string over = "--threads " + std::to_string(choice.threads) + " needs about " +
                                 MemorySize(window_bytes(choice.threads)) + " of memory for its window of " +
                                 frames + ", more than " + half;
        if (insist) {
            choice.notice = over + insisted;
        } else {
            choice.error = over + " (" +
                           (most > 0 ? "at most --threads " + std::to_string(most) + " fits"
                                    : std::string("not even one thread fits; ") + kInsistOption + " runs it anyway") +
                           ")";
        }
        return choice;
    }
    if (most == 0) {
        const std::string over = "even one thread's window of " + frames + " needs about " +
                                 MemorySize(window_bytes(1)) + ", more than " + half;
        if (!insist) {
            choice.error = over + ": nothing was written; " + kInsistOption +
                           " runs it anyway, and if memory runs out the frames before are kept";
            return choice;
        }
        const std::string lowered =
            choice.threads > 1 ? "1 thread instead of " + std::to_string(choice.threads) + ": " : "";
        choice.notice = lowered + over + insisted;
        choice.threads = 1;
        return choice;
    }
    // The message quotes the requested count, so choice.threads is overwritten only after it is
    // built.
    choice.notice = Threads(most) + " instead of " + std::to_string(choice.threads) + ", so that the window of " +
                    frames + " fits in " + half + " (" + std::to_string(choice.threads) + " would need about " +
                    MemorySize(window_bytes(choice.threads)) + ")";
    choice.threads = most;
    return choice;
}

#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

// Things of one kind that frame calls take and give back (buffers, pyramids,
// scratch), kept for the calls to come so that a call does not map, fault in
// and clear fresh memory. The one given back last is taken first (its memory
// is the most likely in the processor's caches). How many are kept follows
// the calls, with a delay: Trim lets those go beyond the number the owner
// names, oldest first, but only the ones unused for longer than the owner
// says, so that calls coming in waves (many at once, then few) use the same
// ones again while an owner whose calls stopped or thinned lets them go.
template <typename Thing>
class Spares {
public:
    using Clock = std::chrono::steady_clock;
    // A spare, or an empty Thing when there is none.
    Thing Take() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (free_.empty()) return Thing();
        Thing thing = std::move(free_.back().thing);
        free_.pop_back();
        return thing;
    }

    void GiveBack(Thing thing, Clock::time_point now = Clock::now()) {
        if (thing == nullptr) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back({std::move(thing), now});
    }

    // Lets go of the spares beyond `keep` that have been unused for longer
    // than `idle` at `now` (with `idle` 0, of every one beyond `keep`).
    void Trim(size_t keep, Clock::duration idle, Clock::time_point now = Clock::now()) {
        std::vector<Thing> let_go;  // after the lock
        const std::lock_guard<std::mutex> lock(mutex_);
        while (free_.size() > keep && now - free_.front().since >= idle) {
            let_go.push_back(std::move(free_.front().thing));
            free_.pop_front();
        }
    }

    size_t Count() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return free_.size();
    }

private:
    struct Spare {
        Thing thing;
        Clock::time_point since;  // given back
    };
    mutable std::mutex mutex_;
    std::deque<Spare> free_;
};

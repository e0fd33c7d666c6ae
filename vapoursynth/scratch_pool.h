#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "frame_host/neighbours.h"

// The motion search's buffers and aligned neighbours, one set for each frame
// call that runs at once: a call takes a set and gives it back, so that the
// sets, once sized by the first frames, are used again; the spares kept are
// as many as the owner says it needs (KeepAtMost).
class ScratchPool {
public:
    std::unique_ptr<NeighbourScratch> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (free_.empty()) return std::make_unique<NeighbourScratch>();
        std::unique_ptr<NeighbourScratch> scratch = std::move(free_.back());
        free_.pop_back();
        return scratch;
    }

    void GiveBack(std::unique_ptr<NeighbourScratch> scratch) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(scratch));
    }

    void KeepAtMost(size_t spares) {
        std::vector<std::unique_ptr<NeighbourScratch>> let_go;
        std::lock_guard<std::mutex> lock(mutex_);
        while (free_.size() > spares) {
            let_go.push_back(std::move(free_.back()));
            free_.pop_back();
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<NeighbourScratch>> free_;
};

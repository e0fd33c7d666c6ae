#include "cli/frame_pipeline.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "cli/frame_window.h"
#include "frame_host/field_judgement.h"

namespace {

// The pictures of one frame call. A frame holds a set from its conversion
// until no frame call can read its picture any more, which is usually long
// before the frame's turn to be written comes.
struct FrameImages {
    std::unique_ptr<PixelYC[]> picture;  // stays unfiltered: the frame calls read it
    PictureLuma luma;                    // the picture's luma pyramids, with motion
    ChromaRows chroma_rows = ChromaRows::kFrame;  // as its own frame call wants them
    bool in_use = false;
};

// One frame of the window, from its bytes as read to its bytes as written.
// The samples are rewritten in place with the filter's changes.
struct Slot {
    int64_t frame = -1;  // the frame held, -1 when free
    int images = -1;     // its set of pictures, -1 when it holds none
    bool converting = false;
    bool converted = false;  // the pictures hold the unfiltered frame
    bool filtering = false;
    bool filtered = false;   // `samples` hold the output frame
    bool failed = false;     // the filter returned 0
    FieldDecision decision;  // whole or by field, and why; made when it is converted
    RepairCounts repaired;
    bool written = false;
    FrameTags tags;
    std::unique_ptr<uint8_t[]> samples;  // frame_bytes long once the slot was first used
};

// How an error names the frame it stopped at, and what was written before it.
std::string FrameName(int64_t frame) { return "frame " + std::to_string(frame) + " (counting from 0)"; }
std::string WrittenBefore(int64_t frames) {
    return frames == 1 ? "the 1 frame before it was written"
                       : "the " + std::to_string(frames) + " frames before it were written";
}

class Pipeline {
public:
    Pipeline(const FilterHost& host, const FrameCodec& codec, FrameSource& source, FrameSink& sink, int threads,
             const FrameChoices& choices, const FrameChooser& choose)
        : host_(host), codec_(codec), source_(source), sink_(sink), window_(WindowFor(codec, threads)),
          choices_(choices), choose_(choose), slots_(window_.slots), images_(window_.picture_sets) {}

    PipelineResult Run(const ProgressCall& progress, const std::stop_token& stop) {
        const std::stop_callback on_stop(stop, [this] {
            std::lock_guard lock(mutex_);
            stop_requested_ = true;
            changed_.notify_all();
        });
        std::thread reader;
        std::vector<std::thread> workers;
        try {
            reader = std::thread([this] { ReadFrames(); });
            for (size_t i = 0; i < window_.workers; ++i) workers.emplace_back([this] { Work(); });
        } catch (const std::exception& error) {
            // Fewer workers than asked still filter every frame; none cannot.
            if (!reader.joinable() || workers.empty()) {
                std::lock_guard lock(mutex_);
                error_ = std::string("cannot start the threads: ") + error.what();
                reader_done_ = !reader.joinable();
            }
        }
        if (error_.empty()) {
            try {
                WriteFrames(progress);
            } catch (const std::bad_alloc&) {
                std::lock_guard lock(mutex_);
                error_ = FrameName(frames_written_) + ": out of memory while writing it; " +
                         WrittenBefore(frames_written_);
            }
        }

        std::unique_lock lock(mutex_);
        stop_ = true;
        changed_.notify_all();
        lock.unlock();
        for (std::thread& worker : workers) worker.join();

        // The reader either sees the stop and returns, or sits in a read that
        // may never return (an idle pipe): then it is left to the process end.
        lock.lock();
        changed_.wait(lock, [&] { return reader_done_ || reading_; });
        PipelineResult result;
        result.frames_written = frames_written_;
        result.frames_as_fields = frames_as_fields_;
        result.frames_judged = frames_judged_;
        result.frames_judged_combed = frames_judged_combed_;
        result.repaired = repaired_;
        // A stop before the frame the input failed at leaves that failure unreached.
        result.error = !error_.empty() ? error_ : stopped_ ? std::string() : input_error_;
        result.stopped = stopped_;
        result.reader_running = !reader_done_;
        lock.unlock();
        if (result.reader_running) {
            reader.detach();
        } else if (reader.joinable()) {
            reader.join();
        }
        return result;
    }

private:
    Slot& SlotOf(int64_t frame) { return slots_[static_cast<size_t>(frame) % slots_.size()]; }
    bool Holds(int64_t frame) { return frame >= 0 && SlotOf(frame).frame == frame; }
    bool Filtered(int64_t frame) { return frame < frames_written_ || (Holds(frame) && SlotOf(frame).filtered); }

    // A frame's pictures are given back once no frame call can still read
    // them: the frame and both its neighbours are filtered (or there is no
    // next frame). Its slot is free again once it is also written.
    void ReleaseFinishedSlots() {
        for (Slot& slot : slots_) {
            if (slot.frame < 0) continue;
            if (slot.images >= 0 && slot.filtered && (slot.frame == 0 || Filtered(slot.frame - 1))) {
                const int64_t next = slot.frame + 1;
                if (next < frames_read_ ? Filtered(next) : input_ended_) {
                    images_[static_cast<size_t>(slot.images)].in_use = false;
                    slot.images = -1;
                }
            }
            if (!slot.written || slot.images >= 0) continue;
            slot.frame = -1;
            slot.converting = slot.converted = slot.filtering = slot.filtered = false;
            slot.failed = slot.written = false;
            slot.decision = {};
            slot.repaired = {};
        }
    }

    // A set of pictures nobody holds, or -1. Under the lock.
    int FreeImages() {
        for (size_t i = 0; i < images_.size(); ++i) {
            if (!images_[i].in_use) return static_cast<int>(i);
        }
        return -1;
    }

    const PictureLuma& Luma(int64_t frame) { return images_[static_cast<size_t>(SlotOf(frame).images)].luma; }

    const PixelYC* Picture(int64_t frame) {
        return images_[static_cast<size_t>(SlotOf(frame).images)].picture.get();
    }

    ChromaRows ChromaRowsOfPicture(int64_t frame) {
        return images_[static_cast<size_t>(SlotOf(frame).images)].chroma_rows;
    }

    void ReadFrames() {
        for (int64_t frame = 0;; ++frame) {
            Slot& slot = SlotOf(frame);
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return Halted() || slot.frame == -1; });
                if (Halted()) break;
                reading_ = true;
            }
            // The slot is free: nobody else touches it until it is published.
            FrameTags tags;
            FrameReadResult read;
            try {
                if (!slot.samples) slot.samples = std::make_unique_for_overwrite<uint8_t[]>(codec_.frame_bytes);
                read = frame < INT32_MAX - 1 ? source_.Read(slot.samples.get(), &tags)
                                             : FrameReadResult{FrameRead::kMalformed, {}, "too many frames"};
            } catch (const std::bad_alloc&) {
                std::lock_guard lock(mutex_);
                reading_ = false;
                OutOfMemory(frame, "reading");
                break;
            }
            std::lock_guard lock(mutex_);
            reading_ = false;
            if (read.status != FrameRead::kFrame) {
                input_ended_ = true;
                if (read.status != FrameRead::kEnd) {
                    input_error_ = FrameName(frame) + ": " + read.message + "; " + WrittenBefore(frame);
                }
                break;
            }
            slot.tags = std::move(tags);
            slot.frame = frame;
            frames_read_ = frame + 1;
            changed_.notify_all();
        }
        std::lock_guard lock(mutex_);
        reader_done_ = true;
        ReleaseFinishedSlots();
        changed_.notify_all();
    }

    struct Task {
        int64_t frame;
        bool filter;  // else convert
        FramePictures pictures;
    };

    // The oldest frame that can be converted or filtered now. Frames take
    // their pictures in order, so that the frames holding pictures always
    // include one that can be filtered. Under the lock.
    std::optional<Task> NextTask() {
        if (stop_requested_ || failed_frame_ >= 0) return std::nullopt;
        for (int64_t frame = frames_written_; frame < frames_read_; ++frame) {
            Slot& slot = SlotOf(frame);
            if (slot.frame != frame) continue;
            if (!slot.converted) {
                if (slot.converting) continue;
                slot.images = FreeImages();
                if (slot.images < 0) continue;  // and none for a later frame either
                images_[static_cast<size_t>(slot.images)].in_use = true;
                slot.converting = true;
                return Task{frame, false, {}};
            }
            if (slot.filtering || slot.filtered) continue;
            const bool has_next = frame + 1 < frames_read_;
            const bool previous_ready = frame == 0 || SlotOf(frame - 1).converted;
            const bool next_ready = has_next ? SlotOf(frame + 1).converted : input_ended_;
            if (!previous_ready || !next_ready) continue;
            slot.filtering = true;
            Task task{frame, true, {}};
            const PixelYC* self = Picture(frame);
            task.pictures.previous = frame == 0 ? self : Picture(frame - 1);
            task.pictures.current = self;
            task.pictures.next = has_next ? Picture(frame + 1) : self;
            task.pictures.luma[0] = &Luma(frame == 0 ? frame : frame - 1);
            task.pictures.luma[1] = &Luma(frame);
            task.pictures.luma[2] = &Luma(has_next ? frame + 1 : frame);
            task.pictures.chroma_rows[0] = ChromaRowsOfPicture(frame == 0 ? frame : frame - 1);
            task.pictures.chroma_rows[1] = ChromaRowsOfPicture(frame);
            task.pictures.chroma_rows[2] = ChromaRowsOfPicture(has_next ? frame + 1 : frame);
            task.pictures.width = codec_.width;
            task.pictures.height = codec_.height;
            task.pictures.frame = frame;
            // Enough to tell the filter whether this is the last frame.
            task.pictures.frame_count = frames_read_;
            return task;
        }
        return std::nullopt;
    }

    void Work() {
        // The worker's own edit and temp images for the frame call: the
        // filter reads the frame's picture and writes into these.
        std::unique_ptr<PixelYC[]> edit;
        std::unique_ptr<PixelYC[]> temp;
        NeighbourScratch neighbours;      // and its buffers for aligning the neighbours
        while (true) {
            std::optional<Task> task;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || (task = NextTask()).has_value(); });
                if (!task) return;
                ++running_tasks_;
            }
            Slot& slot = SlotOf(task->frame);
            // The slot's set of pictures is its own until the task is done.
            FrameImages& images = images_[static_cast<size_t>(slot.images)];
            bool ok = true;
            try {
                if (task->filter) {
                    if (!edit) edit = std::make_unique_for_overwrite<PixelYC[]>(Pixels());
                    if (!temp) temp = std::make_unique_for_overwrite<PixelYC[]>(Pixels());
                    ok = Filter(*task, slot, images, edit.get(), temp.get(), &neighbours);
                } else {
                    if (!images.picture) images.picture = std::make_unique_for_overwrite<PixelYC[]>(Pixels());
                    PixelYC* const picture = images.picture.get();
                    slot.decision = ConvertAndDecide(host_, choose_(slot.tags), choices_.chroma_shift_y, codec_.width,
                                                     codec_.height, picture, nullptr,
                                                     [&](ChromaRows rows, const ConvertedRows& converted) {
                                                         codec_.to_picture(slot.samples.get(), picture, nullptr, rows,
                                                                           converted);
                                                     });
                    images.chroma_rows = ChromaRowsOf(slot.decision);
                    // Built once here, not by each of the three frame calls that align with this picture.
                    if (choices_.motion) {
                        const LumaSource luma = codec_.luma_source ? codec_.luma_source(slot.samples.get())
                                                                   : LumaSource::Pixels(picture, codec_.width);
                        BuildPictureLuma(luma, codec_.width, codec_.height, slot.decision.by_field,
                                         choices_.motion_settings, &images.luma);
                    }
                }
            } catch (const std::bad_alloc&) {
                // The task stays unfinished; the writer stops at the first frame not filtered.
                std::lock_guard lock(mutex_);
                --running_tasks_;
                OutOfMemory(task->frame, task->filter ? "filtering" : "converting");
                changed_.notify_all();
                continue;
            }
            std::lock_guard lock(mutex_);
            --running_tasks_;
            if (task->filter) {
                slot.filtering = false;
                slot.filtered = true;
                slot.failed = !ok;
                ReleaseFinishedSlots();
            } else {
                slot.converting = false;
                slot.converted = true;
            }
            changed_.notify_all();
        }
    }

    // Under the lock: nothing more is to be read.
    bool Halted() const { return stop_ || stop_requested_ || failed_frame_ >= 0; }

    // Under the lock: an allocation failed in the task of `frame`. No task
    // starts any more.
    void OutOfMemory(int64_t frame, const char* task) {
        if (failed_frame_ >= 0 && failed_frame_ <= frame) return;
        failed_frame_ = frame;
        failed_task_ = task;
    }

    size_t Pixels() const { return static_cast<size_t>(codec_.width) * static_cast<size_t>(codec_.height); }

    bool Filter(const Task& task, Slot& slot, const FrameImages& images, PixelYC* edit, PixelYC* temp,
                NeighbourScratch* neighbours) {
        FrameChoices choices = choices_;
        choices.fields = slot.decision.by_field;
        choices.judged_not_combed = JudgedNotCombed(slot.decision);
        choices.comb_hits = CombHitsOf(slot.decision);
        // The store reads the changed chunks alone.
        choices.changed_chunks_read = true;
        const PixelYC* const original = images.picture.get();
        uint8_t* const samples = slot.samples.get();
        // A band that comes back as it went in has nothing to store.
        const auto store = [&](int32_t row_begin, int32_t row_end, const PixelYC* picture,
                               const ChangedChunks* changed) {
            if (changed != nullptr) {
                codec_.store(original, picture, samples, row_begin, row_end, images.chroma_rows, changed);
            }
        };
        const FrameResult result = RepairFrame(host_, task.pictures, choices, edit, temp, neighbours, store);
        if (result.picture == nullptr) return false;
        slot.repaired = result.repaired;
        return true;
    }

    void WriteFrames(const ProgressCall& progress) {
        for (int64_t frame = 0;; ++frame) {
            Slot& slot = SlotOf(frame);
            {
                std::unique_lock lock(mutex_);
                const auto ready = [&] { return frame < frames_read_ && slot.frame == frame && slot.filtered; };
                // After a failure, the frames that can still be written are
                // those filtered once no task is running any more.
                changed_.wait(lock, [&] {
                    return ready() || (input_ended_ && frame >= frames_read_) || stop_requested_ ||
                           (failed_frame_ >= 0 && running_tasks_ == 0);
                });
                if (stop_requested_) {
                    stopped_ = true;
                    return;
                }
                if (!ready()) {
                    if (failed_frame_ >= 0) {
                        error_ = FrameName(frame) + ": out of memory while " + failed_task_ +
                                 (failed_frame_ == frame ? " it" : " frame " + std::to_string(failed_frame_)) +
                                 "; " + WrittenBefore(frame);
                    }
                    return;
                }
                if (slot.failed) {
                    error_ = FrameName(frame) + ": the filter failed (out of memory?); " + WrittenBefore(frame);
                    return;
                }
            }
            if (std::string refused = sink_.Write(slot.tags, slot.samples.get()); !refused.empty()) {
                std::lock_guard lock(mutex_);
                error_ = std::move(refused);
                return;
            }
            // The slot is free for another frame once it is written: what the progress call reads goes first.
            const WrittenFrame written{frame, progress ? slot.tags : FrameTags{}, slot.repaired, slot.decision};
            {
                std::lock_guard lock(mutex_);
                slot.written = true;
                frames_written_ = frame + 1;
                frames_as_fields_ += slot.decision.by_field;
                frames_judged_ += slot.decision.reason == FieldReason::kPicture;
                frames_judged_combed_ += slot.decision.reason == FieldReason::kPicture && slot.decision.by_field;
                repaired_ += slot.repaired.samples;
                ReleaseFinishedSlots();
            }
            changed_.notify_all();
            if (progress) progress(written);
        }
    }

    const FilterHost& host_;
    const FrameCodec& codec_;
    FrameSource& source_;
    FrameSink& sink_;
    const FrameWindow window_;
    const FrameChoices choices_;
    const FrameChooser& choose_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;      // frame n lives in slots_[n % size]
    std::vector<FrameImages> images_;
    int64_t frames_read_ = 0;      // frames 0 .. frames_read_ - 1 have been read
    int64_t frames_written_ = 0;
    int64_t frames_as_fields_ = 0;  // of the frames written
    int64_t frames_judged_ = 0;
    int64_t frames_judged_combed_ = 0;
    int64_t repaired_ = 0;          // luma samples repaired in the frames written
    bool input_ended_ = false;
    bool reader_done_ = false;
    bool reading_ = false;         // the reader is inside a read
    bool stop_ = false;
    bool stop_requested_ = false;  // the user or the system asked rokina to stop
    bool stopped_ = false;         // and writing ended early for it
    int running_tasks_ = 0;        // conversions and frame calls under way
    int64_t failed_frame_ = -1;    // the earliest frame whose task ran out of memory
    std::string failed_task_;      // "converting", "filtering" or "reading"
    std::string input_error_;      // why the input ended early, naming the frame
    std::string error_;            // why writing stopped
};

}  // namespace

PipelineResult RunPipeline(const FilterHost& host, const FrameCodec& codec, FrameSource& source, FrameSink& sink,
                           int threads, const FrameChoices& choices, const FrameChooser& choose,
                           const ProgressCall& progress, const std::stop_token& stop) {
    auto pipeline = std::make_unique<Pipeline>(host, codec, source, sink, std::max(threads, 1), choices, choose);
    PipelineResult result = pipeline->Run(progress, stop);
    // A reader left in a read keeps reading into its slot until the process
    // ends: the pipeline stays allocated for it.
    if (result.reader_running) static_cast<void>(pipeline.release());
    return result;
}

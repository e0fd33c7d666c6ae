#include "vapoursynth/repair_filter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "engine/thresholds.h"
#include "frame_host/field_judgement.h"
#include "frame_host/filter_host.h"
#include "frame_host/repair_frame.h"
#include "vapoursynth/clip_format.h"
#include "vapoursynth/picture_cache.h"
#include "vapoursynth/repair_arguments.h"
#include "video/repair_mask.h"
#include "video/streaming_copy.h"

namespace {

// One Repair call: its clip, its settings, its own thresholds, and the
// pictures and buffers its frame calls share.
struct RepairInstance {
    RepairInstance(VSNode* clip, const VSVideoInfo& clip_info, const RepairSettings& chosen,
                   size_t cached_pictures)
        : node(clip),
          info(clip_info),
          output_format(clip_info.format),
          format(ClipFormatOf(clip_info)),
          settings(chosen),
          memory(static_cast<size_t>(clip_info.width) * static_cast<size_t>(clip_info.height)),
          buffers(&memory),
          edits(&memory),
          pictures(cached_pictures, clip_info.numFrames, &buffers) {}

    VSNode* node;
    VSVideoInfo info;
    VSVideoFormat output_format;  // the clip's, or GRAY of its depth for mask=True
    ClipFormat format;
    RepairSettings settings;
    FrameChoices choices;  // all but the field mode, which may follow each frame
    FilterHost host;
    PagePictures memory;  // before the buffers, which go back to it
    BufferPool buffers;  // pictures and temp images; before the cache, which gives its pictures back to it
    // Edit images, apart: the linked filter reads the frame's picture as it
    // is and, with one pass, never writes its edit image, whose pages then
    // never take memory. (Of its temp image it writes only the chunks it
    // changed, whose pages, scattered over the picture, soon are most of
    // them: the temp images share the pictures' buffers, whose pages are in
    // memory already.)
    BufferPool edits;
    PictureCache pictures;
    Spares<std::unique_ptr<NeighbourScratch>> neighbour_scratch;  // with motion
    std::atomic<int> calls_running{0};
    std::atomic<int> frames_asked{0};  // asked for and not yet made, or failed
    std::atomic<int> last_asked{-2};   // the frame asked for last
    std::atomic<int64_t> call_nanoseconds{0};  // how long a frame call takes lately (a running mean)
};

// Picture-sized buffers a frame call takes besides its edit image: its temp
// image and the picture of the frame after.
constexpr size_t kBuffersPerCall = 2;

// After each frame call, what the Repair keeps beyond the pictures that
// calls hold: the spares of one call for each call still running (this one
// counted, as the next call takes its place), and for the time of two calls
// those of calls that ran lately, as far as the frames asked for and not yet
// made may take them, so that calls coming in waves (many at once, then few)
// map no fresh memory while a Repair that is asked for no frames holds the
// spares of one call at most. (At 720 x 480, 20 Repair calls chained one on
// another on 15 threads held about 39 MB each so, 48 MB with 100 ms instead
// of two calls' time, 30 MB with no while at all, which at 1080p cost a third
// more system time.) When the core's frames and the Repair's buffers together
// pass core.max_cache_size, it keeps no spares and lets go every picture that
// nobody holds (calls to come convert them again): only what running calls
// hold stays.
void KeepWithinMeans(RepairInstance* d, size_t calls_running, size_t frames_asked, VSCore* core,
                     const VSAPI* vsapi) {
    VSCoreInfo core_info{};
    vsapi->getCoreInfo(core, &core_info);
    const bool over = core_info.usedFramebufferSize + static_cast<int64_t>(d->memory.Bytes()) >
                      core_info.maxFramebufferSize;
    if (over) d->pictures.LetUnheldGo();
    using Duration = BufferPool::Clock::duration;
    const struct {
        size_t calls;
        Duration idle;
    } trims[] = {
        {over ? 0 : calls_running + frames_asked, Duration{}},
        {calls_running, 2 * std::chrono::nanoseconds(d->call_nanoseconds.load(std::memory_order_relaxed))},
    };
    for (const auto& trim : trims) {
        d->buffers.Trim(kBuffersPerCall * trim.calls, trim.idle);
        d->edits.Trim(trim.calls, trim.idle);
        d->pictures.TrimLumas(trim.calls, trim.idle);
        d->neighbour_scratch.Trim(trim.calls, trim.idle);
    }
}

// The most pictures the cache keeps for `threads` frame calls at once: each
// holds three, most of them shared with the calls beside it. A picture goes
// once the calls of its frame and the frames beside it have had it, so the
// cache holds this many only when frames are asked for out of order. (Every
// frame was converted once on 1 to 15 threads with this many.)
size_t CachedPictures(int threads) { return static_cast<size_t>(2 * std::max(threads, 1) + 4); }

const VSMap* Properties(const VSFrame* frame, const VSAPI* vsapi) {
    return vsapi->getFramePropertiesRO(frame);
}

// _ColorRange 0 is full range; limited without the property.
const FrameScales& ScalesOf(const ClipFormat& format, const VSFrame* frame, const VSAPI* vsapi) {
    int error = 0;
    const int64_t range = vsapi->mapGetInt(Properties(frame, vsapi), "_ColorRange", 0, &error);
    return error == 0 && range == 0 ? format.full : format.limited;
}

// The frame's _FieldBased property: 1 bottom field first, 2 top field
// first, 0 progressive; -1 without one.
int64_t FieldBased(const VSFrame* frame, const VSAPI* vsapi) {
    int error = 0;
    const int64_t field_based = vsapi->mapGetInt(Properties(frame, vsapi), "_FieldBased", 0, &error);
    return error == 0 ? field_based : -1;
}

// How a frame goes to the filter: as fields= says, or with 'auto' as its
// _FieldBased says where that is 1 or 2, and as its picture says where it is
// 0 or missing (sources set 0 when they do not know). With the comb map
// every frame goes whole: the map judges whole frames.
FieldRequest RequestOf(const RepairSettings& settings, int64_t field_based) {
    switch (settings.fields) {
        case FieldMode::kTopFirst:
        case FieldMode::kBottomFirst:
            return {FieldRule::kByField, FieldReason::kOption};
        case FieldMode::kOff:
            return {FieldRule::kWhole, FieldReason::kOption};
        case FieldMode::kAuto:
            break;
    }
    if (CheckIsOn(settings.check[kCheckShowCombMap])) return {FieldRule::kWhole, FieldReason::kOption};
    if (field_based == 1 || field_based == 2) return {FieldRule::kByField, FieldReason::kTag};
    return {FieldRule::kFromPicture, FieldReason::kPicture};
}

ReadPlanes PlanesOf(const VSFrame* frame, int planes, const VSAPI* vsapi) {
    ReadPlanes rows;
    for (int p = 0; p < planes; ++p) {
        rows.rows[p] = vsapi->getReadPtr(frame, p);
        rows.stride[p] = vsapi->getStride(frame, p);
    }
    return rows;
}

WritePlanes WritablePlanesOf(VSFrame* frame, int planes, const VSAPI* vsapi) {
    WritePlanes rows;
    for (int p = 0; p < planes; ++p) {
        rows.rows[p] = vsapi->getWritePtr(frame, p);
        rows.stride[p] = vsapi->getStride(frame, p);
    }
    return rows;
}

// The frame before, the frame itself and the frame after, each the nearest
// frame inside the clip.
struct NeighbourFrames {
    std::array<int, 3> numbers;
};

NeighbourFrames NeighboursOf(int n, const VSVideoInfo& info) {
    return {{std::max(n - 1, 0), n, std::min(n + 1, info.numFrames - 1)}};
}

// Converts `frame` into `picture`, builds its pyramids into `luma` with
// motion, and decides how it goes: a function of the frame alone, whichever
// call makes it.
FieldDecision ConvertFrame(const RepairInstance* d, const VSFrame* frame, PixelYC* picture, PictureLuma* luma,
                           const VSAPI* vsapi) {
    const ClipFormat& format = d->format;
    const FrameScales& scales = ScalesOf(format, frame, vsapi);
    const ReadPlanes planes = PlanesOf(frame, format.planes, vsapi);
    const FieldDecision decision = ConvertAndDecide(
        d->host, RequestOf(d->settings, FieldBased(frame, vsapi)), format.layout.chroma_shift_y, d->info.width,
        d->info.height, picture, nullptr,
        [&](ChromaRows rows, const ConvertedRows& converted) {
            SamplesToPicture(format.layout, scales, planes, picture, nullptr, rows, converted);
        });
    // Built once here, for the three frame calls that align this picture, as
    // the frame's own field mode wants them, from the frame's luma samples.
    if (d->choices.motion) {
        const SearchLumaMap& search =
            &scales == &format.full ? format.full_search_luma : format.limited_search_luma;
        const LumaSource source{nullptr, planes.rows[0], planes.stride[0],
                                static_cast<int>(format.layout.bytes_per_sample), &search};
        BuildPictureLuma(source, d->info.width, d->info.height, decision.by_field, d->choices.motion_settings,
                         luma);
    }
    return decision;
}

// Whether the call of frame `n` asks for the frame after its next too and
// converts it on a thread of its own while it filters, as rokina reads and
// converts frames ahead of its frame calls: when frames are asked for in
// order, and the host's threads leave cores idle (with every core busy the
// thread would only take a call's place). The call of the frame after then
// finds its newest neighbour made. (Not under Windows: there, in VapourSynth's
// core for Windows under Wine, a thread that ends can wait forever to finish
// ending.)
bool ConvertsAhead(RepairInstance* d, int n, int threads) {
#ifdef _WIN32
    static_cast<void>(d), static_cast<void>(n), static_cast<void>(threads);
    return false;
#else
    const bool in_order = d->last_asked.exchange(n) == n - 1;
    const unsigned cores = std::thread::hardware_concurrency();
    return in_order && n + 2 < d->info.numFrames && 2 * static_cast<unsigned>(std::max(threads, 1)) <= cores;
#endif
}

// A frame call's frame data when it converts the frame after its next.
char converts_ahead;

// The frame after the next one, converted into the cache on a thread of its
// own while the call filters; joined when the call ends.
class ConversionAhead {
public:
    ConversionAhead(RepairInstance* d, int frame, VSFrameContext* frame_ctx, const VSAPI* vsapi)
        : vsapi_(vsapi), frame_(vsapi->getFrameFilter(frame, d->node, frame_ctx)) {
        try {
            thread_ = std::thread([this, d, frame] {
                try {
                    d->pictures.ConvertAhead(frame, [&](PixelYC* picture, PictureLuma* luma) {
                        return ConvertFrame(d, frame_, picture, luma, vsapi_);
                    });
                } catch (const std::exception&) {
                    // Nothing made: the call of the frame converts it itself.
                }
            });
        } catch (const std::system_error&) {
            // No thread: the call of the frame converts it itself.
        }
    }
    ConversionAhead(const ConversionAhead&) = delete;
    ConversionAhead& operator=(const ConversionAhead&) = delete;
    ~ConversionAhead() {
        if (thread_.joinable()) thread_.join();
        vsapi_->freeFrame(frame_);
    }

private:
    const VSAPI* const vsapi_;
    const VSFrame* const frame_;
    std::thread thread_;
};

const VSFrame* RepairFrameOf(RepairInstance* d, int n, bool ahead, VSFrameContext* frame_ctx, VSCore* core,
                             const VSAPI* vsapi) {
    const NeighbourFrames neighbours = NeighboursOf(n, d->info);
    const VSFrame* frames[3] = {};
    for (int i = 0; i < 3; ++i) {
        frames[i] = vsapi->getFrameFilter(neighbours.numbers[i], d->node, frame_ctx);
    }
    struct Release {
        const VSFrame* const (&frames)[3];
        const VSAPI* vsapi;
        ~Release() {
            for (const VSFrame* frame : frames) vsapi->freeFrame(frame);
        }
    } const release{frames, vsapi};

    // Before this call's own pictures, which the calls before it made
    // already when they converted ahead.
    std::optional<ConversionAhead> conversion_ahead;
    if (ahead) conversion_ahead.emplace(d, n + 2, frame_ctx, vsapi);
    FrameChoices choices = d->choices;
    const ClipFormat& format = d->format;
    std::array<CachedFrame, 3> pictures = d->pictures.GetForCall(
        neighbours.numbers,
        [&](int i, PixelYC* picture, PictureLuma* luma) { return ConvertFrame(d, frames[i], picture, luma, vsapi); });
    // The filter reads the frame's picture as it is and writes into these.
    PictureBuffer edit = d->edits.Take();
    PictureBuffer temp = d->buffers.Take();

    FramePictures around;
    around.previous = pictures[0].picture.get();
    around.current = pictures[1].picture.get();
    around.next = pictures[2].picture.get();
    around.width = d->info.width;
    around.height = d->info.height;
    around.frame = n;
    around.frame_count = d->info.numFrames;
    if (choices.motion) {
        for (int i = 0; i < 3; ++i) around.luma[i] = pictures[i].luma.get();
    }
    for (int i = 0; i < 3; ++i) around.chroma_rows[i] = ChromaRowsOf(pictures[i].decision);
    choices.fields = pictures[1].decision.by_field;
    choices.judged_not_combed = JudgedNotCombed(pictures[1].decision);
    // The conversion counted the comb hits of a whole frame: the filter
    // judges from them instead of measuring the picture again.
    choices.comb_hits = CombHitsOf(pictures[1].decision);
    // The result goes into a new frame with the input's properties, band by
    // band while its rows are in the cache. Repairs change luma alone, so
    // the new frame shares the input's chroma planes, and its luma plane is
    // the input's, copied a band at a time with stores that bypass the cache
    // (of the copy, only the few repaired samples are touched again), with
    // the repaired samples rewritten. The new frame is made at the first band
    // the filter changed (the bands before it copied then): a frame it did
    // not change, as most frames of a tape are, shares every plane of the
    // input, with no luma plane to allocate and copy. Only the comb map and
    // the tuning view write chroma.
    // With mask=True the new frame is the mask alone, written band by band too.
    const bool mask = d->settings.mask;
    const bool chroma_written = format.planes == 3 && (CheckIsOn(d->settings.check[kCheckShowCombMap]) ||
                                                       d->settings.show_repairs);
    // The store below reads the result only in the chunks that the filter
    // changed (the mask reads all of it), so the filter writes no more than
    // those.
    choices.changed_chunks_read = !mask;
    const VSFrame* plane_sources[3] = {nullptr, frames[1], frames[1]};
    const int plane_numbers[3] = {0, 1, 2};
    VSFrame* output = mask             ? vsapi->newVideoFrame(&d->output_format, d->info.width, d->info.height,
                                                              frames[1], core)
                      : chroma_written ? vsapi->copyFrame(frames[1], core)
                                       : nullptr;
    WritePlanes planes = output != nullptr ? WritablePlanesOf(output, chroma_written ? 3 : 1, vsapi) : WritePlanes{};
    const uint16_t mask_maximum = static_cast<uint16_t>((1u << d->output_format.bitsPerSample) - 1);
    const uint8_t* const input_luma = vsapi->getReadPtr(frames[1], 0);
    const ptrdiff_t input_stride = vsapi->getStride(frames[1], 0);
    FrameLayout layout = format.layout;
    if (!chroma_written) layout.chroma_width = 0;
    const size_t luma_row_bytes = static_cast<size_t>(layout.width) * layout.bytes_per_sample;
    // Rows [row_begin, row_end) of the input's luma into the new frame's.
    auto copy_input_luma = [&](int32_t row_begin, int32_t row_end) {
        CopyRowsStreaming(input_luma + row_begin * input_stride, input_stride,
                          planes.rows[0] + row_begin * planes.stride[0], planes.stride[0], luma_row_bytes,
                          row_end - row_begin);
    };
    const FrameScales& scales = ScalesOf(format, frames[1], vsapi);
    std::unique_ptr<NeighbourScratch> scratch;
    if (choices.motion) {
        scratch = d->neighbour_scratch.Take();
        if (scratch == nullptr) scratch = std::make_unique<NeighbourScratch>();
    }
    const FrameResult result = RepairFrame(
        d->host, around, choices, edit.get(), temp.get(), scratch.get(),
        [&](int32_t row_begin, int32_t row_end, const PixelYC* picture, const ChangedChunks* changed) {
            if (mask) {
                const size_t first = static_cast<size_t>(row_begin) * static_cast<size_t>(layout.width);
                WriteRepairMask(around.current + first, picture + first, layout.width, row_end - row_begin,
                                choices.lifts_are_repairs, layout.bytes_per_sample, mask_maximum,
                                planes.rows[0] + row_begin * planes.stride[0], planes.stride[0]);
                return;
            }
            if (!chroma_written) {
                if (output == nullptr) {
                    if (changed == nullptr) return;
                    output = vsapi->newVideoFrame2(&d->info.format, d->info.width, d->info.height, plane_sources,
                                                   plane_numbers, frames[1], core);
                    planes = WritablePlanesOf(output, 1, vsapi);
                    copy_input_luma(0, row_begin);
                }
                copy_input_luma(row_begin, row_end);
            }
            // A band the filter did not change is the input's already; in a
            // changed one only the chunks it names are compared.
            if (changed == nullptr) return;
            StoreChangedSamples(layout, scales, around.current, picture, planes, row_begin, row_end,
                                around.chroma_rows[1], changed);
        });
    if (result.picture != nullptr) {
        if (output == nullptr) output = vsapi->copyFrame(frames[1], core);  // no band changed
        VSMap* properties = vsapi->getFramePropertiesRW(output);
        vsapi->mapSetInt(properties, "RokinaRepaired", result.repaired.samples, maReplace);
        vsapi->mapSetInt(properties, "RokinaStreaks", result.repaired.streaks, maReplace);
        vsapi->mapSetInt(properties, "RokinaFields", choices.fields ? 1 : 0, maReplace);
    } else {
        vsapi->freeFrame(output);  // (null: nothing made)
        output = nullptr;
        vsapi->setFilterError(("Repair: no memory for the filter's scratch at frame " +
                               std::to_string(n)).c_str(),
                              frame_ctx);
    }
    d->edits.GiveBack(std::move(edit));
    d->buffers.GiveBack(std::move(temp));
    d->neighbour_scratch.GiveBack(std::move(scratch));
    return output;
}

const VSFrame* VS_CC RepairGetFrame(int n, int activation_reason, void* instance_data, void** frame_data,
                                    VSFrameContext* frame_ctx, VSCore* core, const VSAPI* vsapi) {
    auto* d = static_cast<RepairInstance*>(instance_data);
    const NeighbourFrames neighbours = NeighboursOf(n, d->info);
    if (activation_reason == arInitial) {
        // The cache follows the thread count in force, which a script may
        // raise or lower after Repair was called.
        VSCoreInfo core_info{};
        vsapi->getCoreInfo(core, &core_info);
        d->pictures.SetCapacity(CachedPictures(core_info.numThreads));
        ++d->frames_asked;
        const bool ahead = ConvertsAhead(d, n, core_info.numThreads);
        *frame_data = ahead ? &converts_ahead : nullptr;
        for (int i = neighbours.numbers[0]; i <= neighbours.numbers[2] + (ahead ? 1 : 0); ++i) {
            vsapi->requestFrameFilter(i, d->node, frame_ctx);
        }
        return nullptr;
    }
    if (activation_reason == arError) {
        const int frames_asked = --d->frames_asked;
        KeepWithinMeans(d, static_cast<size_t>(d->calls_running.load()), static_cast<size_t>(std::max(frames_asked, 0)),
                        core, vsapi);
    }
    if (activation_reason != arAllFramesReady) return nullptr;
    ++d->calls_running;
    const auto start = std::chrono::steady_clock::now();
    const VSFrame* output = nullptr;
    try {
        output = RepairFrameOf(d, n, *frame_data == &converts_ahead, frame_ctx, core, vsapi);
    } catch (const std::exception& e) {
        vsapi->setFilterError(("Repair: frame " + std::to_string(n) + ": " + e.what()).c_str(),
                              frame_ctx);
    }
    // (Calls that end at once may each miss the other's update: a mean still.)
    const int64_t took =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    const int64_t mean = d->call_nanoseconds.load(std::memory_order_relaxed);
    d->call_nanoseconds.store(mean + (took - mean) / 8, std::memory_order_relaxed);
    // The call's pictures are let go by now.
    const int frames_asked = --d->frames_asked;
    KeepWithinMeans(d, static_cast<size_t>(d->calls_running--), static_cast<size_t>(std::max(frames_asked, 0)), core,
                    vsapi);
    return output;
}

void VS_CC RepairFree(void* instance_data, VSCore*, const VSAPI* vsapi) {
    auto* d = static_cast<RepairInstance*>(instance_data);
    vsapi->freeNode(d->node);
    delete d;
}

// The settings of the call's arguments, or the message that refuses one.
std::string SettingsOf(const VSMap* in, const VSAPI* vsapi, RepairSettings* settings) {
    *settings = DefaultRepairSettings();
    for (const RepairArgument& argument : kRepairArguments) {
        const std::string key(argument.name);
        ArgumentValue value;
        int error = 0;
        if (argument.kind == ArgumentKind::kFields) {
            const char* text = vsapi->mapGetData(in, key.c_str(), 0, &error);
            if (error == 0) {
                value.given = true;
                value.text = std::string_view(
                    text, static_cast<size_t>(vsapi->mapGetDataSize(in, key.c_str(), 0, nullptr)));
            }
        } else {
            value.integer = vsapi->mapGetInt(in, key.c_str(), 0, &error);
            value.given = error == 0;
        }
        std::string refused = ApplyArgument(argument, value, settings);
        if (!refused.empty()) return refused;
    }
    return CheckCombination(*settings);
}

FrameChoices ChoicesOf(const RepairSettings& settings, const ClipFormat& format) {
    FrameChoices choices;
    choices.keep_footroom = !settings.lift_below_black;
    choices.lifts_are_repairs = settings.lift_below_black;
    choices.paint_repairs = settings.show_repairs;
    choices.chroma_shift_x = format.layout.chroma_shift_x;
    choices.chroma_shift_y = format.layout.chroma_shift_y;
    choices.motion = settings.motion;
#ifdef _WIN32
    // VapourSynth runs frame calls on all of its threads already. Under Wine,
    // in a process with VapourSynth's core for Windows, a thread that ends
    // can wait forever to finish ending, so a frame call that started one for
    // the next neighbour would never return: the call aligns both itself.
    choices.motion_settings.next_on_own_thread = false;
#endif
    return choices;
}

}  // namespace

void VS_CC CreateRepair(const VSMap* in, VSMap* out, void*, VSCore* core, const VSAPI* vsapi) {
    auto refuse = [&](const std::string& message) {
        vsapi->mapSetError(out, ("Repair: " + message).c_str());
    };
    RepairSettings settings;
    if (std::string refused = SettingsOf(in, vsapi, &settings); !refused.empty()) {
        return refuse(refused);
    }
    VSNode* node = vsapi->mapGetNode(in, "clip", 0, nullptr);
    const VSVideoInfo* info = vsapi->getVideoInfo(node);
    std::string refused = RefusedFormat(*info, vsapi);
    if (refused.empty() && settings.show_repairs && info->format.colorFamily == cfGray) {
        refused = "show_repairs=True paints the repaired pixels' chroma, and a GRAY clip has none";
    }
    if (!refused.empty()) {
        vsapi->freeNode(node);
        return refuse(refused);
    }
    try {
        VSCoreInfo core_info{};
        vsapi->getCoreInfo(core, &core_info);
        auto instance =
            std::make_unique<RepairInstance>(node, *info, settings, CachedPictures(core_info.numThreads));
        instance->choices = ChoicesOf(settings, instance->format);
        ConnectEngine(settings.track, settings.check, &instance->host);
        VSVideoInfo output_info = *info;
        if (settings.mask) {
            vsapi->queryVideoFormat(&output_info.format, cfGray, stInteger, info->format.bitsPerSample, 0, 0, core);
            instance->output_format = output_info.format;
        }
        const VSFilterDependency dependencies[] = {{node, rpGeneral}};
        vsapi->createVideoFilter(out, "Repair", &output_info, RepairGetFrame, RepairFree, fmParallel,
                                 dependencies, 1, instance.release(), core);
    } catch (const std::exception& e) {
        vsapi->freeNode(node);
        refuse(e.what());
    }
}

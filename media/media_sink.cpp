/*
 * Writes the output file: repaired frames go through an encoder, and the input's other streams are
 * passed on as packets. Open checks the container, codec, pixel format and streams first, then
 * opens the encoder, lays out the output streams and creates the file last. Each Write first
 * empties the source's queue of copied packets, then copies the samples into a frame, converts it
 * if needed and encodes it. Finish empties the queue once more, drains the encoder and writes the
 * trailer. The first error is kept in State and returned by later calls.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "media/pixel_formats.h"
#include "media/source_state.h"

// Everything one output needs. Open fills it step by step and may return at any point, in which
// case the destructor and the owning pointers release what exists so far. The source is held by
// reference, not owned, so it must stay alive until Finish has returned.
struct LibavSink::State {
    ~State();

    LibavSource::State& source;
    std::string path;
    AVFormatContext* output = nullptr;
    bool header_written = false;
    bool finished = false;
    CodecContextPointer encoder;
    AVStream* video = nullptr;
    std::vector<int> stream_map;  // input stream index -> output stream index, -1 left out
    int copied_streams = 0;
    FramePointer planes;          // a frame's samples as the filter gave them
    FramePointer converted;       // and in the encoder's format, where that differs
    ScalerPointer scaler;
    PacketPointer packet;
    std::map<int64_t, int64_t> durations;  // by pts, for encoders that do not carry them to their packets
    std::string error;                     // the first write error; the file is finished regardless

    explicit State(LibavSource::State& from) : source(from) {}
    std::string WritePacket(AVPacket* packet);
    std::string WriteCopiedPackets();
    std::string Encode(const AVFrame* frame);
};

namespace {


std::string ContainerName(const AVOutputFormat* format) {
    return format->long_name != nullptr ? format->long_name : format->name;
}

// A codec without a format list has not said what it takes, so it counts as taking any format
// here, and avcodec_open2 has the last word. Otherwise the list is walked up to its
// AV_PIX_FMT_NONE end mark.
bool Takes(const AVCodec* codec, AVPixelFormat format) {
    if (codec->pix_fmts == nullptr) return true;
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == format) return true;
    }
    return false;
}

std::string FormatsOf(const AVCodec* codec) {
    std::string names;
    // The null test belongs to the loop condition, so a codec without a list gives an empty
    // string.
    for (const AVPixelFormat* f = codec->pix_fmts; f != nullptr && *f != AV_PIX_FMT_NONE; ++f) {
        if (!names.empty()) names += ' ';
        names += PixelFormatName(*f);
    }
    return names;
}

// A QuickTime timecode track ('tmcd'): a data stream with no codec of
// libav's, which the MOV muxer copies as a timecode track.
bool IsTimecodeTrack(const AVStream* stream) {
    return stream->codecpar->codec_type == AVMEDIA_TYPE_DATA && stream->codecpar->codec_id == AV_CODEC_ID_NONE &&
           stream->codecpar->codec_tag == MKTAG('t', 'm', 'c', 'd');
}

// The muxers for .mov and .mp4 have different names, so an .mp4 output does not pass this test.
bool HoldsTimecodeTracks(const AVOutputFormat* container) { return std::string_view(container->name) == "mov"; }

bool Contains(const std::vector<int>& list, int value) {
    for (const int item : list) {
        if (item == value) return true;
    }
    return false;
}

}  // namespace

// avformat_free_context does not close the file, so pb is closed first. After Finish pb is already
// null and only the context is left to free. No trailer is written here; that is the work of
// Finish.
LibavSink::State::~State() {
    if (output != nullptr) {
        if (output->pb != nullptr) avio_closep(&output->pb);
        avformat_free_context(output);
    }
}

// The muxer may hold packets back to interleave the streams by time. It takes over the data of a
// reference-counted packet, and the unref leaves the packet blank in either case, so Encode can
// use the same one again. An empty string means success.
std::string LibavSink::State::WritePacket(AVPacket* written) {
    const int code = av_interleaved_write_frame(output, written);
    av_packet_unref(written);
    return code < 0 ? "cannot write " + path + ": " + AvError(code) : std::string();
}

std::string LibavSink::State::WriteCopiedPackets() {
    std::deque<PacketPointer> packets;
    {
        // The queue is shared with the source, so it is swapped into a local one under the lock
        // and written after the lock is released. Slow output then does not block whoever fills
        // the queue.
        std::lock_guard lock(source.mutex);
        packets.swap(source.copied);
    }
    for (PacketPointer& copied : packets) {
        const int from = copied->stream_index;
        const int to = stream_map[static_cast<size_t>(from)];
        // Packets of a stream left out of the output are dropped here; they are freed with the
        // local queue.
        if (to < 0) continue;
        av_packet_rescale_ts(copied.get(), source.input->streams[from]->time_base, output->streams[to]->time_base);
        copied->stream_index = to;
        // The byte position belonged to the input file and means nothing in the output; -1 marks
        // it unknown.
        copied->pos = -1;
        if (std::string failed = WritePacket(copied.get()); !failed.empty()) return failed;
    }
    return {};
}

// Sends one frame, or null to start the final flush, then takes every packet the encoder has
// ready. An encoder may hold frames back, so a call can yield no packet or several. EAGAIN means
// it wants more input, and AVERROR_EOF that the flush is complete; both are the normal ways out.
std::string LibavSink::State::Encode(const AVFrame* frame) {
    int code = avcodec_send_frame(encoder.get(), frame);
    if (code < 0) return "the " + std::string(encoder->codec->name) + " encoder failed: " + AvError(code);
    while (true) {
        code = avcodec_receive_packet(encoder.get(), packet.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return {};
        if (code < 0) return "the " + std::string(encoder->codec->name) + " encoder failed: " + AvError(code);
        // The lookup must come before the rescaling below, because the map's keys are in the
        // encoder's time base. A duration the encoder set itself is kept. The entry is erased
        // either way, so that the map does not grow with the length of the tape.
        if (const auto known = durations.find(packet->pts); known != durations.end()) {
            if (packet->duration <= 0) packet->duration = known->second;
            durations.erase(known);
        }
        // The muxer may have chosen another time base for the stream than the encoder's. With
        // 1/30000 in the encoder and 1/1000 in the stream, a pts of 1001 becomes 33.
        av_packet_rescale_ts(packet.get(), encoder->time_base, video->time_base);
        packet->stream_index = video->index;
        if (std::string failed = WritePacket(packet.get()); !failed.empty()) return failed;
    }
}

// Returns null with *error filled on failure. The checks that need only the options and the
// input's headers come first, and the output file is not touched until the encoder is open and the
// streams are laid out.
std::unique_ptr<MediaSink> LibavSink::Open(const std::string& path, MediaSource& from,
                                           const MediaWriteOptions& options, MediaError* error) {
    LibavSource::State& source = *static_cast<LibavSource&>(from).state_;
    auto state = std::make_unique<State>(source);
    state->path = path;
    if (avformat_alloc_output_context2(&state->output, nullptr, nullptr, path.c_str()) < 0 ||
        state->output == nullptr) {
        *error = OptionError("cannot tell a container from the name " + path +
                             " (name it .mkv, .avi, .mov, .mp4 or .nut)");
        return nullptr;
    }
    AVFormatContext* output = state->output;
    const AVOutputFormat* container = output->oformat;

    const AVCodec* codec = avcodec_find_encoder_by_name(options.codec.c_str());
    if (codec == nullptr || codec->type != AVMEDIA_TYPE_VIDEO) {
        *error = OptionError("--codec " + options.codec + ": no such video encoder in this libavcodec");
        return nullptr;
    }
    // Only a plain 0 is a refusal. A negative answer means that the muxer cannot tell, and then
    // avformat_write_header decides.
    if (avformat_query_codec(container, codec->id, FF_COMPLIANCE_NORMAL) == 0) {
        *error = OptionError(ContainerName(container) + " (" + path + ") cannot hold " + codec->name +
                             " video; choose another --codec or container");
        return nullptr;
    }

    // The samples go out as they came unless --pixel-format says otherwise.
    const AVPixelFormat planes = source.planes_format;
    // Without --pixel-format there are two candidates: the name WithoutFullRangeName gives, then
    // the source's own format. Neither counts as a conversion, so no scaler is set up for them
    // below. A format named by the user must be one the encoder takes; it is not replaced by
    // another.
    AVPixelFormat target = WithoutFullRangeName(planes);
    if (!options.pixel_format.empty()) {
        target = av_get_pix_fmt(options.pixel_format.c_str());
        if (target == AV_PIX_FMT_NONE) {
            *error = OptionError("--pixel-format " + options.pixel_format + ": no such pixel format");
            return nullptr;
        }
        if (!Takes(codec, target)) {
            *error = OptionError("--pixel-format " + options.pixel_format + ": " + codec->name + " takes " +
                                 FormatsOf(codec));
            return nullptr;
        }
    } else if (!Takes(codec, target) && !Takes(codec, planes)) {
        *error = OptionError(std::string(codec->name) + " cannot take " + PixelFormatName(planes) +
                             " as it is; name the format to convert to with --pixel-format (it takes " +
                             FormatsOf(codec) + "), knowing that a change of depth or subsampling loses detail");
        return nullptr;
    } else if (!Takes(codec, target)) {
        target = planes;
    }

    for (const int dropped : options.drop_streams) {
        // Valid indices run from 0 to nb_streams - 1: with 3 streams, 2 is accepted and 3 is
        // refused.
        if (dropped < 0 || dropped >= static_cast<int>(source.input->nb_streams)) {
            *error = OptionError("--drop-stream " + std::to_string(dropped) + ": " + source.path + " has " +
                                 std::to_string(source.input->nb_streams) + " streams");
            return nullptr;
        }
        if (dropped == source.video->index) {
            *error = OptionError("--drop-stream " + std::to_string(dropped) + " is the video stream rokina repairs");
            return nullptr;
        }
    }
    for (unsigned i = 0; i < source.input->nb_streams; ++i) {
        const AVStream* stream = source.input->streams[i];
        if (stream == source.video || Contains(options.drop_streams, static_cast<int>(i))) continue;
        if (IsTimecodeTrack(stream)) {
            // A timecode track has no codec id to ask the container about, so it is settled here
            // and never reaches the codec query below.
            if (HoldsTimecodeTracks(container)) continue;
            const AVDictionaryEntry* timecode = av_dict_get(source.video->metadata, "timecode", nullptr, 0);
            *error = OptionError(ContainerName(container) + " (" + path + ") cannot hold " + StreamName(stream) +
                                 ", the timecode track of " + source.path + " (a .mov output holds it); leave it out "
                                 "with --drop-stream " + std::to_string(i) +
                                 (timecode != nullptr ? std::string(", and the video keeps its start timecode ") +
                                                            timecode->value + " as a tag"
                                                      : std::string()));
            return nullptr;
        }
        // Attachments (fonts, cover pictures) are no codec a container lists; the header takes them or not.
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_ATTACHMENT &&
            avformat_query_codec(container, stream->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 0) {
            *error = OptionError(ContainerName(container) + " (" + path + ") cannot hold " + StreamName(stream) +
                                 " of " + source.path + "; leave it out with --drop-stream " + std::to_string(i) +
                                 ", or write another container (.mkv holds nearly anything)");
            return nullptr;
        }
    }

    // The encoder, with the video stream's every tag.
    const AVStream* in_video = source.video;
    const AVCodecContext* decoder = source.decoder.get();
    state->packet.reset(av_packet_alloc());
    state->planes.reset(av_frame_alloc());
    if (!state->packet || !state->planes) {
        *error = FileError("out of memory");
        return nullptr;
    }
    const AVRational aspect = av_guess_sample_aspect_ratio(source.input, const_cast<AVStream*>(in_video), nullptr);
    // FFV1 with 16 slices, the archival count, where the encoder can cut the
    // frame into 16 (FFmpeg 5.1's cannot for most odd widths of subsampled
    // chroma), else with as many as it chooses, unless --codec-option says.
    const bool ffv1 = options.codec == "ffv1";
    bool slices_given = false;
    for (const auto& option : options.codec_options) slices_given = slices_given || option.first == "slices";
    AVDictionary* settings = nullptr;
    int code = 0;
    // The first pass serves every codec; the second runs only for ffv1 when the user gave no slice
    // count and the first open failed. Each pass allocates a new context, since one whose opening
    // failed cannot be relied on for another try. With slices=4 from the user there is a single
    // pass, and its failure is final.
    for (const bool sixteen_slices : {true, false}) {
        if (!sixteen_slices && (!ffv1 || slices_given)) break;
        state->encoder.reset(avcodec_alloc_context3(codec));
        if (!state->encoder) {
            *error = FileError("out of memory");
            return nullptr;
        }
        AVCodecContext* encoder = state->encoder.get();
        encoder->width = source.format.width;
        encoder->height = source.format.height;
        encoder->pix_fmt = target;
        encoder->time_base = in_video->time_base;
        encoder->framerate = source.frame_rate;
        encoder->sample_aspect_ratio = aspect;
        // The field order comes from the first place that knows it: the container, the decoder,
        // then the source's format. Mixed material stays unknown here, and the flags Write sets on
        // each frame tell the fields apart.
        encoder->field_order = in_video->codecpar->field_order != AV_FIELD_UNKNOWN ? in_video->codecpar->field_order
                                                                                   : decoder->field_order;
        if (encoder->field_order == AV_FIELD_UNKNOWN && source.format.interlace != Y4mInterlace::kUnknown &&
            source.format.interlace != Y4mInterlace::kMixed) {
            encoder->field_order = source.format.interlace == Y4mInterlace::kTopFirst      ? AV_FIELD_TT
                                   : source.format.interlace == Y4mInterlace::kBottomFirst ? AV_FIELD_BB
                                                                                           : AV_FIELD_PROGRESSIVE;
        }
        encoder->color_range = source.format.full_range ? AVCOL_RANGE_JPEG : decoder->color_range;
        encoder->color_primaries = decoder->color_primaries;
        encoder->color_trc = decoder->color_trc;
        encoder->colorspace = decoder->colorspace;
        encoder->chroma_sample_location = decoder->chroma_sample_location;
        encoder->thread_count = options.threads;
        // Containers with this flag keep the codec's headers in their own header instead of in the
        // packets. The encoder has to know before it is opened.
        if ((container->flags & AVFMT_GLOBALHEADER) != 0) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

        av_dict_free(&settings);
        if (ffv1) {
            // The archival settings: version 3, slices with their own CRCs.
            av_dict_set(&settings, "level", "3", 0);
            if (sixteen_slices) av_dict_set(&settings, "slices", "16", 0);
            av_dict_set(&settings, "slicecrc", "1", 0);
        }
        // These come after the ffv1 defaults because av_dict_set replaces an existing key: a
        // user's slices=4 overwrites the 16, and among repeated options the last one wins.
        for (const auto& [key, value] : options.codec_options) av_dict_set(&settings, key.c_str(), value.c_str(), 0);
        // A refusal of the 16 slices is no news when the encoder's own count follows.
        const bool fallback_follows = ffv1 && sixteen_slices && !slices_given;
        encoder->opaque = fallback_follows ? QuietEncoderMark() : nullptr;
        code = avcodec_open2(encoder, codec, &settings);
        encoder->opaque = nullptr;
        if (code >= 0) break;
    }
    AVCodecContext* encoder = state->encoder.get();
    if (code < 0) {
        av_dict_free(&settings);
        *error = OptionError("cannot open the " + std::string(codec->name) + " encoder for " +
                             std::to_string(encoder->width) + "x" + std::to_string(encoder->height) + " " +
                             PixelFormatName(target) + (options.codec_options.empty() ? "" : " with the options given") +
                             ": " + AvError(code));
        return nullptr;
    }
    // avcodec_open2 removes the options it used, so whatever remains was not recognised: a
    // misspelt slics=4 would still be there. The key belongs to the dictionary, so the message is
    // built before the dictionary is freed.
    if (const AVDictionaryEntry* unused = av_dict_get(settings, "", nullptr, AV_DICT_IGNORE_SUFFIX)) {
        *error = OptionError("--codec-option " + std::string(unused->key) + ": the " + codec->name +
                             " encoder has no such option");
        av_dict_free(&settings);
        return nullptr;
    }
    av_dict_free(&settings);

    // The output's streams in the input's order, the video where it was.
    state->stream_map.assign(source.input->nb_streams, -1);
    for (unsigned i = 0; i < source.input->nb_streams; ++i) {
        const AVStream* in = source.input->streams[i];
        if (in != source.video && Contains(options.drop_streams, static_cast<int>(i))) continue;
        AVStream* out = avformat_new_stream(output, nullptr);
        if (out == nullptr) {
            *error = FileError("out of memory");
            return nullptr;
        }
        // Output indices close up over dropped streams. With video 0, audio 1 and subtitles 2,
        // dropping 1 gives the map 0, -1, 1. WriteCopiedPackets relies on the -1.
        state->stream_map[i] = out->index;
        if (in == source.video) {
            state->video = out;
            code = avcodec_parameters_from_context(out->codecpar, encoder);
            // This is only a proposal: avformat_write_header may change the stream's time base.
            // Packets are therefore rescaled to the value found in the stream when they are
            // written.
            out->time_base = encoder->time_base;
            out->avg_frame_rate = in->avg_frame_rate;
            out->r_frame_rate = in->r_frame_rate;
            out->sample_aspect_ratio = aspect;
        } else {
            code = avcodec_parameters_copy(out->codecpar, in->codecpar);
            // A timecode track is known by its tag alone; every other stream gets the output's own.
            if (!IsTimecodeTrack(in)) out->codecpar->codec_tag = 0;
            out->time_base = in->time_base;
            out->avg_frame_rate = in->avg_frame_rate;
            out->r_frame_rate = in->r_frame_rate;
            out->sample_aspect_ratio = in->sample_aspect_ratio;
            ++state->copied_streams;
        }
        if (code < 0) {
            *error = FileError("out of memory");
            return nullptr;
        }
        out->disposition = in->disposition;
        av_dict_copy(&out->metadata, in->metadata, 0);
    }
    av_dict_copy(&output->metadata, source.input->metadata, 0);
    if (source.input->nb_chapters > 0) {
        // The array and its chapters belong to the output context and are freed with it. They must
        // come from libav's allocator, and nb_chapters grows only as a chapter is stored, so an
        // early return leaves a count that matches the array.
        output->chapters = static_cast<AVChapter**>(av_calloc(source.input->nb_chapters, sizeof(AVChapter*)));
        if (output->chapters == nullptr) {
            *error = FileError("out of memory");
            return nullptr;
        }
        for (unsigned i = 0; i < source.input->nb_chapters; ++i) {
            const AVChapter* in = source.input->chapters[i];
            auto* out = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
            if (out == nullptr) {
                *error = FileError("out of memory");
                return nullptr;
            }
            out->id = in->id;
            out->time_base = in->time_base;
            out->start = in->start;
            out->end = in->end;
            av_dict_copy(&out->metadata, in->metadata, 0);
            output->chapters[output->nb_chapters++] = out;
        }
    }

    // A scaler exists only for a real change of format. The size is the same on both sides, and
    // Write tests this pointer to decide whether to convert.
    if (target != WithoutFullRangeName(planes) && target != planes) {
        state->scaler.reset(sws_getContext(encoder->width, encoder->height, planes, encoder->width, encoder->height,
                                           target, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                           nullptr, nullptr));
        state->converted.reset(av_frame_alloc());
        if (!state->scaler || !state->converted) {
            *error = OptionError("cannot convert " + PixelFormatName(planes) + " to " + PixelFormatName(target));
            return nullptr;
        }
    }

    // Only now is the file created; a header it refuses leaves nothing behind.
    // A regular file of the name (through a link, the file it names) is kept
    // as it was until the muxer has taken the streams: the header goes into a
    // new file beside it, which then takes its place.
    std::error_code ignored;
    std::filesystem::path replaced;
    // For a new name, or something that is no regular file such as a pipe, replaced stays empty
    // and the output is opened directly under the path given.
    if (std::filesystem::is_regular_file(path, ignored)) {
        replaced = std::filesystem::canonical(path, ignored);
        if (ignored) replaced = path;
    }
    // A file that may not be written is not replaced either.
    if (!replaced.empty() && access(replaced.c_str(), W_OK) != 0) {
        *error = FileError("cannot open output " + path + ": " + std::strerror(errno));
        return nullptr;
    }
    // The temporary file sits in the same folder, so that the rename stays within one file system.
    // Process 4321 replacing /tapes/a.mkv writes to /tapes/.a.mkv.rokina-4321 first.
    std::string opened =
        replaced.empty() ? path
                         : (replaced.parent_path() / ("." + replaced.filename().string() + ".rokina-" +
                                                      std::to_string(getpid()))).string();
    code = avio_open(&output->pb, opened.c_str(), AVIO_FLAG_WRITE);
    if (code < 0 && !replaced.empty()) {
        // A folder that takes no new file: the old file is written over, as any output was.
        replaced.clear();
        opened = path;
        code = avio_open(&output->pb, opened.c_str(), AVIO_FLAG_WRITE);
    }
    if (code < 0) {
        *error = FileError("cannot open output " + path + ": " + AvError(code));
        return nullptr;
    }
    code = avformat_write_header(output, nullptr);
    if (code >= 0 && !replaced.empty()) {
        // The new file takes on the old one's permissions before it takes its name; the rename
        // alone would leave it with the defaults of a fresh file. A failure here is ignored.
        std::filesystem::permissions(opened, std::filesystem::status(replaced, ignored).permissions(), ignored);
        std::error_code failed;
        // The file stays open across the rename. The open descriptor follows the file and not its
        // name, so later packets land in the renamed file.
        std::filesystem::rename(opened, replaced, failed);
        if (failed) {
            // avio_closep also sets pb to null, so the destructor does not close it a second time
            // when state is released on return.
            avio_closep(&output->pb);
            std::filesystem::remove(opened, ignored);
            *error = FileError("cannot replace " + path + ": " + failed.message());
            return nullptr;
        }
    }
    if (code < 0) {
        avio_closep(&output->pb);
        std::filesystem::remove(opened, ignored);
        std::string streams;
        for (unsigned i = 0; i < source.input->nb_streams; ++i) {
            if (state->stream_map[i] < 0) continue;
            if (!streams.empty()) streams += ", ";
            streams += StreamName(source.input->streams[i]);
        }
        *error = OptionError(ContainerName(container) + " (" + path + ") refused the streams of " + source.path +
                             " (" + streams + "): " + AvError(code) +
                             "; --drop-stream N leaves one out, or write another container");
        return nullptr;
    }
    state->header_written = true;
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<MediaSink>(new LibavSink(std::move(state)));
}

LibavSink::LibavSink(std::unique_ptr<State> state) : state_(std::move(state)) {}
LibavSink::~LibavSink() = default;

std::string LibavSink::Describe() const {
    const State& state = *state_;
    std::string described = std::string(state.encoder->codec->name) + " " + PixelFormatName(state.encoder->pix_fmt) +
                            " into " + ContainerName(state.output->oformat);
    described += "; " + std::to_string(state.copied_streams) +
                 (state.copied_streams == 1 ? " other stream copied" : " other streams copied");
    return described;
}

// Takes one frame's samples, packed plane after plane without padding, and returns an empty string
// or the error. After a failure each further call returns the same message and writes nothing.
std::string LibavSink::Write(const FrameTags& tags, const uint8_t* samples) {
    State& state = *state_;
    if (!state.error.empty()) return state.error;
    // Copied packets go out before the frame, so that the other streams keep pace with the video
    // and the queue does not pile up.
    if (std::string failed = state.WriteCopiedPackets(); !failed.empty()) return state.error = failed;

    AVFrame* frame = state.planes.get();
    // The buffer is allocated on the first call and reused afterwards. The encoder may still hold
    // a reference to the previous picture, and av_frame_make_writable then gives this frame a
    // buffer of its own, so the held picture is not overwritten.
    if (frame->data[0] == nullptr) {
        frame->format = state.source.planes_format;
        frame->width = state.source.format.width;
        frame->height = state.source.format.height;
        if (av_frame_get_buffer(frame, 0) < 0) return state.error = "out of memory";
    } else if (av_frame_make_writable(frame) < 0) {
        return state.error = "out of memory";
    }
    const FrameLayout& layout = state.source.layout;
    const int count = state.source.format.has_chroma ? 3 : 1;
    for (int p = 0; p < count; ++p) {
        const int32_t width = p == 0 ? layout.width : layout.chroma_width;
        const int32_t height = p == 0 ? layout.height : layout.chroma_height;
        const auto row_bytes = static_cast<int>(width * static_cast<int32_t>(layout.bytes_per_sample));
        // The frame's rows may be padded, so linesize can exceed row_bytes and the plane is copied
        // row by row. At 720x480 with 360x480 chroma and one byte per sample, the planes start at
        // 0, 345600 and 518400 in samples.
        av_image_copy_plane(frame->data[p], frame->linesize[p], samples, row_bytes, row_bytes, height);
        samples += static_cast<size_t>(row_bytes) * static_cast<size_t>(height);
    }
    AVFrame* sent = frame;
    if (state.scaler) {
        AVFrame* converted = state.converted.get();
        if (converted->data[0] == nullptr) {
            converted->format = state.encoder->pix_fmt;
            converted->width = frame->width;
            converted->height = frame->height;
            if (av_frame_get_buffer(converted, 0) < 0) return state.error = "out of memory";
        } else if (av_frame_make_writable(converted) < 0) {
            return state.error = "out of memory";
        }
        sws_scale(state.scaler.get(), frame->data, frame->linesize, 0, frame->height, converted->data,
                  converted->linesize);
        sent = converted;
    }
    // The pts passes through unchanged, so it has to be in the encoder's time base, which Open
    // took from the input's video stream.
    sent->pts = tags.pts;
    sent->pkt_duration = tags.duration;
    // Only a definite field order marks the frame interlaced; any other value of tags.interlace
    // clears both flags.
    sent->interlaced_frame = tags.interlace == Y4mInterlace::kTopFirst || tags.interlace == Y4mInterlace::kBottomFirst;
    sent->top_field_first = tags.interlace == Y4mInterlace::kTopFirst;
    sent->sample_aspect_ratio = state.encoder->sample_aspect_ratio;
    sent->color_range = state.encoder->color_range;
    sent->color_primaries = state.encoder->color_primaries;
    sent->color_trc = state.encoder->color_trc;
    sent->colorspace = state.encoder->colorspace;
    sent->chroma_location = state.encoder->chroma_sample_location;
    // Recorded before encoding, because Encode may return this very frame's packet at once. An
    // unknown duration of 0 or less is not stored.
    if (tags.duration > 0) state.durations[tags.pts] = tags.duration;
    if (std::string failed = state.Encode(sent); !failed.empty()) return state.error = failed;
    return {};
}

// Ends the file once; a second call only returns the first result. The order matters: remaining
// copied packets, the frames still inside the encoder, the trailer, then the close.
std::string LibavSink::Finish() {
    State& state = *state_;
    if (state.finished) return state.error;
    state.finished = true;
    // Whatever went wrong before, the frames written so far get their index and trailer.
    std::string failed = state.WriteCopiedPackets();
    // The flush sits in the if's initialiser, so it runs even when failed is already set; only its
    // message is then passed over in favour of the earlier one.
    if (std::string flushed = state.Encode(nullptr); failed.empty()) failed = flushed;
    const int code = av_write_trailer(state.output);
    if (code < 0 && failed.empty()) failed = "cannot finish " + state.path + ": " + AvError(code);
    // Closing writes out what is still buffered, so a full disk may show up only here.
    const int closed = avio_closep(&state.output->pb);
    if (closed < 0 && failed.empty()) failed = "cannot write " + state.path + ": " + AvError(closed);
    // An error from an earlier Write came first and is the one reported.
    if (state.error.empty()) state.error = failed;
    return state.error;
}

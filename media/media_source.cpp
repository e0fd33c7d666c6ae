/*
 * Reads one video stream of a media file through libav and hands out its frames as tightly packed
 * planar samples with time and field tags. Open picks the stream, sets up the decoder and decodes
 * one frame ahead to learn size and format; Read then takes frames from the queue that DecodeOne
 * fills, mends timestamps, converts where needed and copies. Packets of other streams are set
 * aside for the sink under the state's mutex. Decoding errors come from return codes, frame flags
 * and lines libav logs, and meet in one list that TakeDecodingErrors empties.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "media/pixel_formats.h"
#include "media/source_state.h"
#include "video/y4m_interlace.h"

namespace {

// The field orders are grouped by the first letter of the pair. Whatever is not listed,
// AV_FIELD_UNKNOWN included, becomes kUnknown, which Open takes as the sign to ask its next
// source.
Y4mInterlace FieldOrderOf(AVFieldOrder order) {
    switch (order) {
        case AV_FIELD_PROGRESSIVE:
            return Y4mInterlace::kProgressive;
        case AV_FIELD_TT:
        case AV_FIELD_TB:
            return Y4mInterlace::kTopFirst;
        case AV_FIELD_BB:
        case AV_FIELD_BT:
            return Y4mInterlace::kBottomFirst;
        default:
            return Y4mInterlace::kUnknown;
    }
}

// Judges a single frame by its own flags, so a stream that mixes progressive and interlaced
// pictures gets the right tag on each. The top_field_first flag counts only once the frame is
// known to be interlaced.
Y4mInterlace FrameFields(const AVFrame& frame) {
    if (frame.interlaced_frame == 0) return Y4mInterlace::kProgressive;
    return frame.top_field_first != 0 ? Y4mInterlace::kTopFirst : Y4mInterlace::kBottomFirst;
}


}  // namespace

LibavSource::State::~State() {
    // Members are destroyed in reverse order of declaration, so without this reset the mutex and
    // decoder_line would be gone before the decoder, whose last messages still lock and fill them.
    decoder.reset();  // before what its log reaches
    if (input != nullptr) {
        input->opaque = nullptr;  // what closing logs is no damage of the file
        avformat_close_input(&input);
    }
}

// Shifts by the stream's start, then scales: with a time base of 1/25 and a start of 10, pts 22
// gives (22 - 10) / 25 = 0.48. A missing timestamp gives -1, and a stream without a start time
// counts from 0.
double LibavSource::State::Seconds(int64_t pts) const {
    if (pts == AV_NOPTS_VALUE) return -1;
    const int64_t start = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    return static_cast<double>(pts - start) * av_q2d(video->time_base);
}

void LibavSource::State::ReportDecodingError(std::string report) {
    std::lock_guard lock(mutex);
    errors.push_back(std::move(report));
    ++decoding_errors;
}

// Libav may log one line in several calls, so pieces are joined until one ends in a newline, and
// only then does a report go out. "error at " followed by "block 3\n" makes one report, not two.
void LibavSource::State::DecoderSaid(const char* text) {
    std::lock_guard lock(mutex);
    decoder_line += text;
    if (decoder_line.empty() || decoder_line.back() != '\n') return;
    decoder_line.pop_back();
    // The report is stored here by hand because ReportDecodingError would lock the same
    // non-recursive mutex again. The number and time are atomics since the decoder may log from
    // threads other than the one that sends packets.
    const int64_t pts = packet_pts.load();
    errors.push_back("frame " + std::to_string(packet_number.load()) + " (" + ClockTime(Seconds(pts)) +
                     "): decoding error: " + decoder_line + "; the frame is kept as decoded");
    ++decoding_errors;
    decoder_line.clear();
}

// Works like DecoderSaid, with a line buffer of its own so that a half-finished demuxer message
// cannot run into a decoder's. It names the count of video packets sent so far, as a reading error
// belongs to no particular frame.
void LibavSource::State::DemuxerSaid(const char* text) {
    std::lock_guard lock(mutex);
    demuxer_line += text;
    if (demuxer_line.empty() || demuxer_line.back() != '\n') return;
    demuxer_line.pop_back();
    errors.push_back("reading " + path + " after " + std::to_string(packet_number.load()) + " video packets: " +
                     demuxer_line + " (the file is damaged or cut short; every frame read is kept)");
    ++decoding_errors;
    demuxer_line.clear();
}

namespace {

char quiet_encoder = 0;

// One piece of a logged message, as text.
std::string Formatted(const char* format, va_list arguments) {
    char text[1024];
    // Formatting uses up a va_list, so a copy is spent and the caller's stays usable. A piece
    // longer than 1023 characters is cut to fit the buffer.
    va_list copy;
    va_copy(copy, arguments);
    std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    return text;
}

void LogCallback(void* object, int level, const char* format, va_list arguments) {
    // Libav's loggable structs begin with a pointer to their AVClass, which tells what the object
    // is. Lower levels are graver, so messages milder than an error leave `kind` null and fall
    // through to the default log.
    const AVClass* kind = object != nullptr && level <= AV_LOG_ERROR ? *static_cast<const AVClass**>(object) : nullptr;
    // The input of a MediaSource that is reading its packets carries the state in `opaque`.
    if (kind == avformat_get_class()) {
        const auto* context = static_cast<const AVFormatContext*>(object);
        // Muxing contexts share this class but have no iformat, so the test keeps an output's
        // messages from being taken for an input's. A null opaque marks an input that is still
        // being opened or is already closing.
        if (context->opaque != nullptr && context->iformat != nullptr) {
            static_cast<LibavSource::State*>(context->opaque)->DemuxerSaid(Formatted(format, arguments).c_str());
            return;
        }
    }
    // A decoder of a MediaSource carries its state in `opaque` (the threads' copies of it too).
    if (kind == avcodec_get_class()) {
        const auto* context = static_cast<const AVCodecContext*>(object);
        // The mark has to be tested before the cast below: it is the address of a single char, not
        // a State. Encoders and decoders share one AVClass, hence the check of the codec's kind as
        // well.
        if (context->opaque == QuietEncoderMark()) return;
        if (context->opaque != nullptr && av_codec_is_decoder(context->codec)) {
            static_cast<LibavSource::State*>(context->opaque)->DecoderSaid(Formatted(format, arguments).c_str());
            return;
        }
    }
    av_log_default_callback(object, level, format, arguments);
}

}  // namespace

// Only the address matters, since it can equal no State's; the char behind it is never read.
void* QuietEncoderMark() { return &quiet_encoder; }

void RouteDecoderErrors() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The level limits just libav's default callback, which LogCallback falls back on. An
        // installed callback gets messages of all levels, which is why LogCallback tests the level
        // itself.
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(LogCallback);
    });
}

namespace {

// "frame 12 (00:00:00.480)": the frame about to be handed out, at the time of
// the packet concerned.
std::string FrameAt(const LibavSource::State& state, int64_t frame, int64_t pts) {
    return "frame " + std::to_string(frame) + " (" + ClockTime(state.Seconds(pts)) + ")";
}

// Feeds the decoder until it gives a frame, copying the other streams'
// packets aside on the way. False at the end of the stream, or when reading
// must stop (read_error says why).
bool DecodeOne(LibavSource::State& state) {
    while (true) {
        FramePointer frame(av_frame_alloc());
        if (!frame) {
            state.read_error = "out of memory";
            return false;
        }
        // A frame is asked for before a packet is sent, so input goes in only after
        // AVERROR(EAGAIN), the decoder's answer that it needs more. A packet need not yield a
        // frame, as with reordered pictures, so the loop runs on until one comes out.
        const int received = avcodec_receive_frame(state.decoder.get(), frame.get());
        if (received == 0) {
            state.decoded.push_back(std::move(frame));
            return true;
        }
        if (received == AVERROR_EOF) {
            state.decoder_ended = true;
            return false;
        }
        if (received != AVERROR(EAGAIN)) {
            // The packet concerned is the last one sent.
            const std::string report = FrameAt(state, std::max<int64_t>(state.packet_number - 1, 0), state.packet_pts) +
                                       ": the decoder failed: " + AvError(received);
            // With stop_on_error the text travels in read_error, which Open or Read passes to the
            // caller. Otherwise it joins the list of decoding errors and decoding goes on.
            if (state.options.stop_on_error) {
                state.read_error = report;
                return false;
            }
            state.ReportDecodingError(report);
            continue;
        }
        if (state.packets_ended) {
            // Drained already, and nothing more will come.
            state.decoder_ended = true;
            return false;
        }
        AVPacket* packet = state.packet.get();
        const int read = av_read_frame(state.input, packet);
        if (read < 0) {
            // A failed read is handled as the end of the file: no more packets are read, but the
            // decoder is still drained, so pictures it holds back are not lost.
            state.packets_ended = true;
            if (read != AVERROR_EOF) {
                const std::string report = "reading " + state.path + " failed after " +
                                           std::to_string(state.frames_out + int64_t(state.decoded.size())) +
                                           " frames: " + AvError(read);
                if (state.options.stop_on_error) {
                    state.read_error = report;
                    return false;
                }
                state.ReportDecodingError(report + " (the frames decoded so far are kept)");
            }
            // A null packet puts the decoder into draining mode. The following rounds receive what
            // it still holds, then AVERROR_EOF.
            avcodec_send_packet(state.decoder.get(), nullptr);
            continue;
        }
        if (packet->stream_index != state.video->index) {
            PacketPointer copy(av_packet_alloc());
            if (!copy) {
                state.read_error = "out of memory";
                return false;
            }
            // The reference moves into the copy without duplicating the data and leaves `packet`
            // blank for the next read. The lock is needed because the sink takes from `copied` on
            // its own thread.
            av_packet_move_ref(copy.get(), packet);
            std::lock_guard lock(state.mutex);
            state.copied.push_back(std::move(copy));
            continue;
        }
        // Some containers give a packet only a decoding time. That is near enough to tell where an
        // error lies; the time handed out with a frame is worked out in Read.
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if ((packet->flags & AV_PKT_FLAG_CORRUPT) != 0) {
            state.ReportDecodingError(FrameAt(state, state.packet_number, pts) +
                               ": decoding error: the file marks its packet as damaged; decoded as it is");
        }
        // The time is set before sending and the number raised after it, so a message logged
        // during the call finds the values of this very packet. For the first packet DecoderSaid
        // sees number 0; after the call it is 1, hence the `- 1` in the report below.
        state.packet_pts = pts;
        const int sent = avcodec_send_packet(state.decoder.get(), packet);
        ++state.packet_number;
        // The decoder holds its own reference to what it accepted, so this one must be dropped
        // before the packet is filled again, or its buffer would leak.
        av_packet_unref(packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            const std::string report = FrameAt(state, state.packet_number - 1, pts) +
                                       ": the decoder could not decode its packet (" + AvError(sent) +
                                       "); the frame is missing from the output";
            if (state.options.stop_on_error) {
                state.read_error = report;
                return false;
            }
            state.ReportDecodingError(report);
        }
    }
}

}  // namespace

std::unique_ptr<MediaSource> LibavSource::Open(const std::string& path, const MediaReadOptions& options,
                                               MediaError* error) {
    // Comes before the file is opened so that the callback is in place for the first message.
    // Early returns below need no cleanup of their own: `state` owns what has been set up, and its
    // destructor closes the input.
    RouteDecoderErrors();
    auto state = std::make_unique<State>();
    state->options = options;
    state->path = path;
    int code = avformat_open_input(&state->input, path.c_str(), nullptr, nullptr);
    if (code < 0) {
        *error = FileError("cannot open " + path + ": " + AvError(code));
        return nullptr;
    }
    code = avformat_find_stream_info(state->input, nullptr);
    if (code < 0) {
        *error = FileError(path + ": cannot read its streams: " + AvError(code));
        return nullptr;
    }
    AVFormatContext* input = state->input;
    // A negative number means that no stream was asked for, and the first suitable one is taken. A
    // number that was given must exist and be video; there is no falling back to another stream.
    if (options.video_stream >= 0) {
        if (options.video_stream >= static_cast<int>(input->nb_streams)) {
            *error = OptionError("--video-stream " + std::to_string(options.video_stream) + ": " + path + " has " +
                                 std::to_string(input->nb_streams) + " streams (0 to " +
                                 std::to_string(int(input->nb_streams) - 1) + ")");
            return nullptr;
        }
        state->video = input->streams[options.video_stream];
        if (state->video->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
            *error = OptionError("--video-stream " + std::to_string(options.video_stream) + ": " +
                                 StreamName(state->video) + " is not a video stream");
            return nullptr;
        }
    } else {
        for (unsigned i = 0; i < input->nb_streams && state->video == nullptr; ++i) {
            AVStream* stream = input->streams[i];
            // Cover art is stored as a video stream holding a single picture. Skipping it keeps an
            // audio file's cover, or one placed ahead of the film, from being chosen.
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
                state->video = stream;
            }
        }
        if (state->video == nullptr) {
            *error = FileError(path + " has no video stream");
            return nullptr;
        }
    }
    AVStream* video = state->video;
    const AVCodec* decoder = avcodec_find_decoder(video->codecpar->codec_id);
    if (decoder == nullptr) {
        *error = FileError(path + ": no decoder for " + StreamName(video));
        return nullptr;
    }
    state->decoder.reset(avcodec_alloc_context3(decoder));
    state->packet.reset(av_packet_alloc());
    if (!state->decoder || !state->packet ||
        avcodec_parameters_to_context(state->decoder.get(), video->codecpar) < 0) {
        *error = FileError("out of memory");
        return nullptr;
    }
    // Tells the decoder the unit of the packets' timestamps, which the codec parameters do not
    // carry.
    state->decoder->pkt_timebase = video->time_base;
    state->decoder->thread_count = options.threads;
    // Slices, not frames: a damaged picture is reported while its packet is in the decoder.
    state->decoder->thread_type = FF_THREAD_SLICE;
    // Set before avcodec_open2 so that errors logged while opening are routed too. The pointer
    // stays good after Open returns, as moving the unique_ptr does not move the State.
    state->decoder->opaque = state.get();
    state->decoder->err_recognition |= AV_EF_CRCCHECK;
    code = avcodec_open2(state->decoder.get(), decoder, nullptr);
    if (code < 0) {
        *error = FileError(path + ": cannot open the decoder of " + StreamName(video) + ": " + AvError(code));
        return nullptr;
    }
    state->frame_rate = av_guess_frame_rate(input, video, nullptr);

    // From here on what the demuxer logs as an error is damage in the file (a
    // Matroska file cut short is only "File ended prematurely", then its end).
    state->input->opaque = state.get();
    // The first frame says what the frames are.
    if (!DecodeOne(*state)) {
        *error = FileError(path + ": " + (state->read_error.empty() ? StreamName(video) + " has no frame"
                                                                     : state->read_error));
        return nullptr;
    }
    // Only borrowed: the frame stays at the front of the queue, and the first Read hands it out.
    const AVFrame& first = *state->decoded.front();
    state->decoded_format = static_cast<AVPixelFormat>(first.format);
    std::string why;
    if (IsFilterPlanar(state->decoded_format, &why)) {
        state->planes_format = state->decoded_format;
    } else {
        state->planes_format = LosslessPlanar(state->decoded_format);
        if (state->planes_format == AV_PIX_FMT_NONE) {
            *error = OptionError(path + ": " + StreamName(video) + " decodes to " + why +
                                 "; convert it to planar YUV first (ffmpeg's -pix_fmt yuv422p, for one)");
            return nullptr;
        }
        // Size and subsampling are the same on both sides, so this only rearranges samples, and
        // point sampling is enough. The frame for the result gets its buffer at the first Read
        // that converts.
        state->to_planes.reset(sws_getContext(first.width, first.height, state->decoded_format, first.width,
                                              first.height, state->planes_format, SWS_POINT, nullptr, nullptr,
                                              nullptr));
        state->planes_frame.reset(av_frame_alloc());
        if (!state->to_planes || !state->planes_frame) {
            *error = FileError("cannot convert " + PixelFormatName(state->decoded_format) + " to " +
                               PixelFormatName(state->planes_format));
            return nullptr;
        }
    }
    // The product is taken in 64 bits, as two sides that each fit an int can multiply past its
    // range.
    if (first.width < 1 || first.height < 1 || first.width > kMaxFrameSide || first.height > kMaxFrameSide ||
        int64_t{first.width} * first.height > kMaxFramePixels) {
        *error = FileError(path + ": frame size " + std::to_string(first.width) + "x" +
                           std::to_string(first.height) + " is out of bounds");
        return nullptr;
    }
    // Full range is stated either by the frame's tag or by the format itself: yuvj420p maps to
    // yuv420p, and the difference gives it away.
    const bool full_range = first.color_range == AVCOL_RANGE_JPEG ||
                            WithoutFullRangeName(state->planes_format) != state->planes_format;
    state->format = PlanesFormat(state->planes_format, first.width, first.height, full_range);
    // The container is asked first, then the decoder. If neither knows but the first frame is
    // interlaced, the stream is called mixed and the tags of the single frames tell the rest.
    Y4mInterlace interlace = FieldOrderOf(video->codecpar->field_order);
    if (interlace == Y4mInterlace::kUnknown) interlace = FieldOrderOf(state->decoder->field_order);
    if (interlace == Y4mInterlace::kUnknown && first.interlaced_frame != 0) interlace = Y4mInterlace::kMixed;
    state->format.interlace = interlace;
    state->layout = LayoutOf(state->format);
    return std::unique_ptr<MediaSource>(new LibavSource(std::move(state)));
}

LibavSource::LibavSource(std::unique_ptr<State> state) : state_(std::move(state)) {}
LibavSource::~LibavSource() = default;

const Y4mFormat& LibavSource::Format() const { return state_->format; }

// Prefers the stream's own duration, in its time base, to the file's, which is in units of
// AV_TIME_BASE: 12500000 / 1000000 gives 12.5 seconds. The answer is -1 when neither is known.
double LibavSource::DurationSeconds() const {
    const AVStream* video = state_->video;
    if (video->duration != AV_NOPTS_VALUE && video->duration > 0) {
        return static_cast<double>(video->duration) * av_q2d(video->time_base);
    }
    if (state_->input->duration != AV_NOPTS_VALUE && state_->input->duration > 0) {
        return static_cast<double>(state_->input->duration) / AV_TIME_BASE;
    }
    return -1;
}

std::string LibavSource::Describe() const {
    const AVStream* video = state_->video;
    return "stream " + std::to_string(video->index) + " (" + avcodec_get_name(video->codecpar->codec_id) + ", " +
           PixelFormatName(state_->decoded_format) + ", " + std::to_string(state_->format.width) + "x" +
           std::to_string(state_->format.height) + ")";
}

// Leaves the list empty, so a report is taken once. The decoding_errors count is left as it is,
// and with stop_on_error Read goes on refusing after the reports are taken.
std::vector<std::string> LibavSource::TakeDecodingErrors() {
    std::lock_guard lock(state_->mutex);
    return std::exchange(state_->errors, {});
}

FrameReadResult LibavSource::Read(uint8_t* samples, FrameTags* tags) {
    State& state = *state_;
    FrameReadResult result;
    // Logged errors do not interrupt DecodeOne, so they take effect here, on the following call.
    // An error met while Open decoded the first frame already stops the first Read.
    if (state.options.stop_on_error && state.decoding_errors > 0) {
        result.status = FrameRead::kMalformed;
        result.message = "stopped at the decoding error named above (--stop-on-error)";
        return result;
    }
    // Queued frames go out first, even when the decoder has ended. DecodeOne runs only on an empty
    // queue, and not again once the decoder is drained.
    if (state.decoded.empty() && (state.decoder_ended || !DecodeOne(state))) {
        if (!state.read_error.empty()) {
            result.status = FrameRead::kMalformed;
            result.message = std::exchange(state.read_error, {});
        }
        return result;  // kEnd
    }
    FramePointer frame = std::move(state.decoded.front());
    state.decoded.pop_front();
    const int64_t number = state.frames_out++;
    // The layout and the scaler were made for the first frame, and the caller's buffer is filled
    // by that layout, so a frame of another shape is refused before anything is copied.
    if (frame->width != state.format.width || frame->height != state.format.height ||
        frame->format != state.decoded_format) {
        result.status = FrameRead::kMalformed;
        result.message = "the frames change from " + std::to_string(state.format.width) + "x" +
                         std::to_string(state.format.height) + " " + PixelFormatName(state.decoded_format) + " to " +
                         std::to_string(frame->width) + "x" + std::to_string(frame->height) + " " +
                         PixelFormatName(static_cast<AVPixelFormat>(frame->format)) +
                         " (rokina takes one size and format a stream)";
        return result;
    }
    int64_t pts = frame->best_effort_timestamp;
    int64_t duration = frame->pkt_duration;
    if (duration <= 0 && state.frame_rate.num > 0) {
        // One frame's time in the stream's units: at 25 frames a second and a time base of
        // 1/90000, 1/25 s becomes 3600.
        duration = av_rescale_q(1, av_inv_q(state.frame_rate), state.video->time_base);
    }
    // Keeps timestamps strictly rising. After pts 3600 with duration 3600, a frame with no time,
    // or with 3600 again, gets 7200. The step is at least 1 even when no duration is known, and a
    // first frame without a time gets 0.
    if (pts == AV_NOPTS_VALUE || (state.last_pts != AV_NOPTS_VALUE && pts <= state.last_pts)) {
        pts = state.last_pts == AV_NOPTS_VALUE ? 0 : state.last_pts + std::max<int64_t>(state.last_duration, 1);
    }
    state.last_pts = pts;
    state.last_duration = duration;
    if ((frame->flags & AV_FRAME_FLAG_CORRUPT) != 0 || frame->decode_error_flags != 0) {
        state.ReportDecodingError(FrameAt(state, number, pts) + ": decoding error: the decoder marks the picture as damaged; kept as decoded");
    }

    const AVFrame* planes = frame.get();
    if (state.to_planes) {
        AVFrame* converted = state.planes_frame.get();
        // The buffer is allocated once and overwritten by later frames, which is fine because the
        // samples are copied out before Read returns.
        if (converted->data[0] == nullptr) {
            converted->format = state.planes_format;
            converted->width = state.format.width;
            converted->height = state.format.height;
            if (av_frame_get_buffer(converted, 0) < 0) {
                result.status = FrameRead::kMalformed;
                result.message = "out of memory";
                return result;
            }
        }
        sws_scale(state.to_planes.get(), frame->data, frame->linesize, 0, frame->height, converted->data,
                  converted->linesize);
        planes = converted;
    }
    const FrameLayout& layout = state.layout;
    const int count = state.format.has_chroma ? 3 : 1;
    uint8_t* at = samples;
    for (int p = 0; p < count; ++p) {
        const int32_t width = p == 0 ? layout.width : layout.chroma_width;
        const int32_t height = p == 0 ? layout.height : layout.chroma_height;
        const auto row_bytes = static_cast<int>(width * static_cast<int32_t>(layout.bytes_per_sample));
        // Rows in a libav frame may be padded, so linesize can exceed the row; copying row by row
        // drops the padding. For 720x576 4:2:0 at 8 bits the planes take 414720, 103680 and 103680
        // bytes, and `samples` must have room for all 622080.
        av_image_copy_plane(at, row_bytes, planes->data[p], planes->linesize[p], row_bytes, height);
        at += static_cast<size_t>(row_bytes) * static_cast<size_t>(height);
    }
    // Taken from the decoded frame, not from `planes`: a converted frame receives only samples
    // from sws_scale, no field flags.
    tags->interlace = FrameFields(*frame);
    tags->pts = pts;
    tags->duration = duration;
    tags->seconds = state.Seconds(pts);
    result.status = FrameRead::kFrame;
    return result;
}

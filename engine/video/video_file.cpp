/*
 * Decoding pulls packets from the container, feeds them to a codec until a picture comes out, and
 * converts it to RGBA in the caller's buffer. Sound is decoded in one pass over a separately
 * opened input, so the picture position stays where it was. Encoding runs the other way: all
 * pictures, then the sound, go through one Encoder per stream into a shared muxer, under a
 * temporary name that is renamed at the end. Check turns FFmpeg's error codes into exceptions.
 */
#include "engine/video/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& what) {
    throw std::runtime_error(fmt::format("video {}: {}", path.string(), what));
}

// FFmpeg reports failure as a negative number; zero and positive results are successes and may
// carry a count, as swr_convert's does, so only those below zero throw.
void Check(int code, const std::filesystem::path& path, const char* what) {
    if (code < 0) Fail(path, fmt::format("{}: {}", what, AvError(code)));
}

// Closes the file as well as freeing the context, so it fits only inputs from avformat_open_input;
// WriteVideo's output context has its own deleter.
struct FormatDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

FormatPtr OpenInput(const std::filesystem::path& path) {
    AVFormatContext* raw = nullptr;
    // On failure avformat_open_input leaves raw null, so taking ownership after the check leaks
    // nothing.
    Check(avformat_open_input(&raw, path.c_str(), nullptr, nullptr), path, "cannot open");
    FormatPtr format(raw);
    // Some containers do not describe their streams fully in the header, so this reads ahead; the
    // packets it takes are buffered and still come out of av_read_frame later.
    Check(avformat_find_stream_info(raw, nullptr), path, "cannot read its streams");
    return format;
}

// The decoder of the best stream of `type`, or {-1, nullptr} when the file has none.
std::pair<int, CodecPtr> OpenStream(AVFormatContext* format, AVMediaType type, const std::filesystem::path& path) {
    const AVCodec* codec = nullptr;
    // The two -1 arguments ask for no particular or related stream. The result is also negative
    // when a stream exists but FFmpeg has no decoder for it, so callers see that as no stream.
    const int index = av_find_best_stream(format, type, -1, -1, &codec, 0);
    if (index < 0 || !codec) return {-1, nullptr};
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context) Fail(path, "out of memory");
    Check(avcodec_parameters_to_context(context.get(), format->streams[index]->codecpar), path, "bad stream");
    Check(avcodec_open2(context.get(), codec, nullptr), path, "cannot open its decoder");
    return {index, std::move(context)};
}

}  // namespace

struct VideoDecoder::Impl {
    std::filesystem::path path;
    FormatPtr format;
    int stream = -1;
    CodecPtr codec;
    FramePtr frame{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};
    SwsContext* scaler = nullptr;
    // Set when the end of the file has been signalled to the codec; no packet may be sent after
    // that.
    bool draining = false;
    double frameRate = 30.0;
    double duration = 0.0;
    // Pictures handed out so far; it times those that carry no timestamp.
    int framesOut = 0;

    // The scaler is a raw pointer, so it is freed here. Null is accepted, which covers a
    // constructor that throws before creating it.
    ~Impl() { sws_freeContext(scaler); }

    // The next decoded frame into `frame`; false at the end.
    bool Receive() {
        // A codec may need several packets before its first picture, and one packet may yield
        // several pictures. Asking for a picture first and reading only on EAGAIN ensures the
        // codec has room for the packet sent next.
        for (;;) {
            const int got = avcodec_receive_frame(codec.get(), frame.get());
            if (got == 0) return true;
            if (got == AVERROR_EOF) return false;
            if (got != AVERROR(EAGAIN)) Check(got, path, "cannot decode a picture");
            if (draining) return false;
            const int read = av_read_frame(format.get(), packet.get());
            if (read == AVERROR_EOF) {
                // The null packet makes the codec release pictures it held back for reordering;
                // without it the last ones could be lost. The loop then receives until
                // AVERROR_EOF.
                draining = true;
                Check(avcodec_send_packet(codec.get(), nullptr), path, "cannot finish decoding");
                continue;
            }
            Check(read, path, "cannot read");
            if (packet->stream_index == stream) {
                const int sent = avcodec_send_packet(codec.get(), packet.get());
                // The codec keeps its own reference to the data, so the packet can be emptied at
                // once for the next read.
                av_packet_unref(packet.get());
                Check(sent, path, "cannot decode a picture");
            } else {
                av_packet_unref(packet.get());
            }
        }
    }
};

VideoDecoder::VideoDecoder(const std::filesystem::path& path) : _impl(std::make_unique<Impl>()) {
    Impl& d = *_impl;
    d.path = path;
    if (!std::filesystem::is_regular_file(path)) Fail(path, "no such file");
    d.format = OpenInput(path);
    std::tie(d.stream, d.codec) = OpenStream(d.format.get(), AVMEDIA_TYPE_VIDEO, path);
    if (!d.codec) Fail(path, "no video stream");
    if (d.codec->width <= 0 || d.codec->height <= 0) Fail(path, "no picture size");
    const AVStream* stream = d.format->streams[d.stream];
    // A guess without a positive numerator and denominator is ignored, which keeps the default of
    // 30.
    const AVRational rate = av_guess_frame_rate(d.format.get(), const_cast<AVStream*>(stream), nullptr);
    if (rate.num > 0 && rate.den > 0) d.frameRate = av_q2d(rate);
    // The container counts in AV_TIME_BASE units, so 2500000 is 2.5 s. An unknown duration is
    // negative and falls through to the picture count: 75 pictures at 30 per second also give 2.5
    // s.
    if (d.format->duration > 0) {
        d.duration = static_cast<double>(d.format->duration) / AV_TIME_BASE;
    } else if (stream->nb_frames > 0) {
        d.duration = static_cast<double>(stream->nb_frames) / d.frameRate;
    }
    // Source and target sizes are equal, so only the pixel format changes.
    d.scaler = sws_getContext(d.codec->width, d.codec->height, d.codec->pix_fmt, d.codec->width, d.codec->height,
                              AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler) Fail(path, "cannot convert its pictures");
}

VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::Width() const { return _impl->codec->width; }
int VideoDecoder::Height() const { return _impl->codec->height; }
double VideoDecoder::FrameRate() const { return _impl->frameRate; }
double VideoDecoder::Duration() const { return _impl->duration; }

std::optional<double> VideoDecoder::NextFrame(std::uint32_t* rgba) {
    Impl& d = *_impl;
    if (!d.Receive()) return std::nullopt;
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(rgba), nullptr, nullptr, nullptr};
    // Rows are packed without padding, so the caller's buffer must hold exactly Width() * 4 bytes
    // per row.
    int strides[4] = {Width() * 4, 0, 0, 0};
    sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, Height(), planes, strides);
    const AVStream* stream = d.format->streams[d.stream];
    const std::int64_t pts = d.frame->best_effort_timestamp;
    // Subtracting the stream's start puts a clip whose timestamps begin late back at zero: with a
    // time base of 1/1000, a start of 100 and a timestamp of 600, the time is 0.5 s. Without a
    // timestamp the count decides, so the picture after 45 others at 30 per second is at 1.5 s.
    const double start = stream->start_time == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(stream->start_time);
    const double time = pts == AV_NOPTS_VALUE ? d.framesOut / d.frameRate
                                              : (static_cast<double>(pts) - start) * av_q2d(stream->time_base);
    av_frame_unref(d.frame.get());
    ++d.framesOut;
    return time;
}

ClipPtr VideoDecoder::DecodeAudio() const {
    const std::filesystem::path& path = _impl->path;
    FormatPtr format = OpenInput(path);
    auto [stream, codec] = OpenStream(format.get(), AVMEDIA_TYPE_AUDIO, path);
    if (!codec) return nullptr;
    // Mono stays mono; anything with more channels is mixed to stereo.
    const int channels = codec->ch_layout.nb_channels >= 2 ? 2 : 1;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    SwrContext* raw = nullptr;
    // The sample rate is the same on both sides, so only the sample format and channel layout
    // change.
    Check(swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, codec->sample_rate, &codec->ch_layout,
                              codec->sample_fmt, codec->sample_rate, 0, nullptr),
          path, "cannot convert its sound");
    std::unique_ptr<SwrContext, void (*)(SwrContext*)> resampler(raw, [](SwrContext* s) { swr_free(&s); });
    Check(swr_init(raw), path, "cannot convert its sound");

    std::vector<std::int16_t> samples;
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    auto drain = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            // The room is an upper bound, so the vector grows by it and is then trimmed to what
            // was made. In stereo, from 4096 values with room for 1024, it grows to 6144; if 1000
            // are made it shrinks to 6096. The output pointer is taken after the resize because
            // growing may move the data.
            const int room = swr_get_out_samples(raw, frame->nb_samples);
            const std::size_t at = samples.size();
            samples.resize(at + static_cast<std::size_t>(room * channels));
            uint8_t* out = reinterpret_cast<uint8_t*>(samples.data() + at);
            const int made = swr_convert(raw, &out, room, const_cast<const uint8_t**>(frame->extended_data),
                                         frame->nb_samples);
            Check(made, path, "cannot convert its sound");
            samples.resize(at + static_cast<std::size_t>(made * channels));
            av_frame_unref(frame.get());
        }
    };
    for (;;) {
        const int read = av_read_frame(format.get(), packet.get());
        if (read == AVERROR_EOF) break;
        Check(read, path, "cannot read");
        if (packet->stream_index == stream) {
            const int sent = avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
            Check(sent, path, "cannot decode its sound");
            // Emptying the decoder after each packet leaves it ready to accept the next one.
            drain();
        } else {
            av_packet_unref(packet.get());
        }
    }
    // Signals the end so that frames still inside the decoder come out in the last drain.
    avcodec_send_packet(codec.get(), nullptr);
    drain();
    return std::make_shared<AudioClip>(path.filename().string(), channels, codec->sample_rate, std::move(samples));
}

namespace {

// Borrows the path and the muxer, which must outlive it. The codec stays null when the track has
// no sound, and WriteVideo tests that before encoding any.
struct Encoder {
    const std::filesystem::path& path;
    AVFormatContext* format = nullptr;
    CodecPtr codec;
    AVStream* stream = nullptr;

    // One frame may give no packet or several. A null frame ends the stream and writes out what
    // the encoder still holds.
    void Send(AVFrame* frame) {
        Check(avcodec_send_frame(codec.get(), frame), path, "cannot encode");
        PacketPtr packet(av_packet_alloc());
        while (avcodec_receive_packet(codec.get(), packet.get()) == 0) {
            // The muxer may replace the stream's time base when the header is written, so
            // timestamps are converted here: picture 15 at 1/30 becomes 500 if the stream counts
            // in 1/1000.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Writing takes over the packet's data and leaves it blank, so it can be received into
            // again without an unref.
            Check(av_interleaved_write_frame(format, packet.get()), path, "cannot write");
        }
    }
};

}  // namespace

void WriteVideo(const std::filesystem::path& path, const VideoTrack& track) {
    // YUV420P stores colour at half size in both directions, hence the even width and height.
    if (track.width <= 0 || track.height <= 0 || track.width % 2 || track.height % 2 || track.frameCount <= 0)
        Fail(path, "needs an even picture size and at least one frame");
    const std::filesystem::path partial = path.string() + ".partial";
    AVFormatContext* raw = nullptr;
    // The format is named outright because the ".partial" ending would not tell FFmpeg which one
    // to use.
    Check(avformat_alloc_output_context2(&raw, nullptr, "matroska", partial.c_str()), path, "cannot create");
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(raw, [](AVFormatContext* f) {
        // The file is open only between avio_open and avio_closep; on other paths pb is null and
        // only the context is freed.
        if (f->pb) avio_closep(&f->pb);
        avformat_free_context(f);
    });

    Encoder video{path, raw};
    const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!mpeg4) Fail(path, "no MPEG-4 encoder");
    video.codec.reset(avcodec_alloc_context3(mpeg4));
    video.codec->width = track.width;
    video.codec->height = track.height;
    video.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one picture, so a picture's timestamp is simply its index.
    video.codec->time_base = AVRational{1, track.frameRate};
    video.codec->framerate = AVRational{track.frameRate, 1};
    video.codec->gop_size = track.frameRate;
    // Selects constant quality: the encoder follows global_quality, here quantiser 3, instead of a
    // target bit rate.
    video.codec->flags |= AV_CODEC_FLAG_QSCALE;
    video.codec->global_quality = FF_QP2LAMBDA * 3;
    // Formats with this flag keep the codec's headers in the container, and the encoder must know
    // that before it is opened.
    if (raw->oformat->flags & AVFMT_GLOBALHEADER) video.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(video.codec.get(), mpeg4, nullptr), path, "cannot open the video encoder");
    video.stream = avformat_new_stream(raw, nullptr);
    Check(avcodec_parameters_from_context(video.stream->codecpar, video.codec.get()), path, "bad video stream");
    video.stream->time_base = video.codec->time_base;

    Encoder audio{path, raw};
    if (!track.samples.empty()) {
        const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        audio.codec.reset(avcodec_alloc_context3(pcm));
        audio.codec->sample_fmt = AV_SAMPLE_FMT_S16;
        audio.codec->sample_rate = track.sampleRate;
        av_channel_layout_default(&audio.codec->ch_layout, track.channels);
        // One tick is one sample per channel, so a block's timestamp is its starting position.
        audio.codec->time_base = AVRational{1, track.sampleRate};
        Check(avcodec_open2(audio.codec.get(), pcm, nullptr), path, "cannot open the sound encoder");
        audio.stream = avformat_new_stream(raw, nullptr);
        Check(avcodec_parameters_from_context(audio.stream->codecpar, audio.codec.get()), path, "bad sound stream");
        audio.stream->time_base = audio.codec->time_base;
    }

    // The header describes the streams, so they are all added before it is written, and it must
    // precede the first packet.
    Check(avio_open(&raw->pb, partial.c_str(), AVIO_FLAG_WRITE), path, "cannot create");
    Check(avformat_write_header(raw, nullptr), path, "cannot write");

    FramePtr rgba(av_frame_alloc());
    FramePtr yuv(av_frame_alloc());
    yuv->format = AV_PIX_FMT_YUV420P;
    yuv->width = track.width;
    yuv->height = track.height;
    Check(av_frame_get_buffer(yuv.get(), 0), path, "out of memory");
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(track.width) * track.height);
    SwsContext* scaler = sws_getContext(track.width, track.height, AV_PIX_FMT_RGBA, track.width, track.height,
                                        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    std::unique_ptr<SwsContext, void (*)(SwsContext*)> scalerOwner(scaler, sws_freeContext);
    for (int i = 0; i < track.frameCount; ++i) {
        // The buffer is reused without clearing, so drawFrame finds the previous picture in it and
        // must overwrite what should change.
        track.drawFrame(i, pixels.data());
        const uint8_t* planes[4] = {reinterpret_cast<const uint8_t*>(pixels.data()), nullptr, nullptr, nullptr};
        const int strides[4] = {track.width * 4, 0, 0, 0};
        // The encoder may still hold the buffer of an earlier picture; this gives the frame a
        // fresh one in that case, so the conversion does not alter it.
        Check(av_frame_make_writable(yuv.get()), path, "out of memory");
        sws_scale(scaler, planes, strides, 0, track.height, yuv->data, yuv->linesize);
        yuv->pts = i;
        video.Send(yuv.get());
    }
    video.Send(nullptr);

    if (audio.codec) {
        const int block = 1024;
        // Counts samples per channel: 88200 stereo values are 44100 frames, sent as 43 blocks of
        // 1024 and a last one of 68.
        const std::size_t frames = track.samples.size() / static_cast<std::size_t>(track.channels);
        FramePtr sound(av_frame_alloc());
        for (std::size_t at = 0; at < frames; at += block) {
            const int count = static_cast<int>(std::min<std::size_t>(block, frames - at));
            // The unref at the end of each round clears these fields along with the buffer, so
            // they are set again every time.
            sound->format = AV_SAMPLE_FMT_S16;
            sound->sample_rate = track.sampleRate;
            sound->nb_samples = count;
            av_channel_layout_default(&sound->ch_layout, track.channels);
            Check(av_frame_get_buffer(sound.get(), 0), path, "out of memory");
            std::memcpy(sound->data[0], track.samples.data() + at * track.channels,
                        static_cast<std::size_t>(count * track.channels) * sizeof(std::int16_t));
            sound->pts = static_cast<std::int64_t>(at);
            audio.Send(sound.get());
            av_frame_unref(sound.get());
        }
        audio.Send(nullptr);
    }
    // The trailer completes the file, so it comes after both encoders have been flushed.
    Check(av_write_trailer(raw), path, "cannot write");
    // Closing writes out buffered bytes before the rename and nulls pb, so the deleter does not
    // close it again.
    avio_closep(&raw->pb);
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) Fail(path, "cannot replace: " + error.message());
}

}  // namespace engine

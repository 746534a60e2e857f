/*
 * Decodes video frames to RGB24 on demand and a whole sound track to 44100 Hz stereo in one go,
 * using FFmpeg. A file must be opened before frames can be read; each request then pulls packets
 * until the decoder yields a picture, converts it and works out its time. The sound is read
 * through a second, independent reader of the same file, so it can be decoded at any point without
 * moving the video's position. Shared setup code opens the container and picks a stream for both.
 */
#include "platform/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace platform::video {
namespace {
constexpr int kAudioRate = 44100;
constexpr int kMaxSide = 4096;
// Counts single int16 values, not stereo pairs: 44100 * 2 * 60 * 30 = 158,760,000.
constexpr size_t kMaxAudioSamples = size_t{kAudioRate} * 2 * 60 * 30;  // half an hour

// FFmpeg's free functions take a pointer's address and null it. Here that is the parameter, a
// local copy, which is enough because unique_ptr gives up the pointer itself.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;

FormatPtr openFormat(const std::string& file) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) return nullptr;
    // Ownership starts here, since avformat_open_input frees the context itself when it fails.
    FormatPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return nullptr;
    return format;
}

CodecPtr openCodec(AVFormatContext* format, AVMediaType type, int& streamIndex) {
    const AVCodec* codec = nullptr;
    // The two -1 arguments ask for no particular stream and no related one. A negative result
    // means that no usable stream of this type was found.
    streamIndex = av_find_best_stream(format, type, -1, -1, &codec, 0);
    if (streamIndex < 0 || !codec) return nullptr;
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context) return nullptr;
    if (avcodec_parameters_to_context(context.get(), format->streams[streamIndex]->codecpar) < 0) return nullptr;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    return context;
}
}  // namespace

// State of one opened file. flushing is set once the reader has no more packets, finished once the
// decoder has no more frames, and neither is reset; opening another file replaces the whole
// object.
struct VideoDecoder::Impl {
    std::string file;
    FormatPtr format;
    CodecPtr codec;
    int stream = -1;
    FramePtr frame{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};
    SwsContext* scaler = nullptr;
    bool flushing = false;
    bool finished = false;
    int64_t framesOut = 0;

    ~Impl() { sws_freeContext(scaler); }

    // One decoded frame into `frame`, or false at the end.
    bool receive() {
        while (!finished) {
            // The decoder is asked before it is fed, because one packet may yield several frames
            // or none. New data is sent after EAGAIN, when the decoder has room for it.
            int r = avcodec_receive_frame(codec.get(), frame.get());
            if (r == 0) return true;
            if (r == AVERROR_EOF) break;
            if (r != AVERROR(EAGAIN)) break;
            // After the flush no more input can follow, so asking for some ends the stream instead
            // of looping forever.
            if (flushing) break;
            // Feed the next packet of our stream.
            for (;;) {
                int rr = av_read_frame(format.get(), packet.get());
                if (rr < 0) {
                    flushing = true;
                    // A null packet makes the decoder hand out the frames it still holds back,
                    // which the outer loop then collects.
                    avcodec_send_packet(codec.get(), nullptr);
                    break;
                }
                // Noted before the unref, which resets the packet's fields. Packets of other
                // streams are dropped and reading goes on.
                bool ours = packet->stream_index == stream;
                if (ours) avcodec_send_packet(codec.get(), packet.get());
                av_packet_unref(packet.get());
                if (ours) break;
            }
        }
        finished = true;
        return false;
    }
};

VideoDecoder::VideoDecoder() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::open(const std::string& file) {
    // A fresh state drops the previous file along with its position and frame count.
    impl_ = std::make_unique<Impl>();
    // Kept because decodeAudio opens the file again by name.
    impl_->file = file;
    if (!impl_->frame || !impl_->packet) return false;
    impl_->format = openFormat(file);
    if (!impl_->format) return false;
    impl_->codec = openCodec(impl_->format.get(), AVMEDIA_TYPE_VIDEO, impl_->stream);
    if (!impl_->codec) return false;
    int w = impl_->codec->width, h = impl_->codec->height;
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}

int VideoDecoder::width() const { return impl_->codec ? impl_->codec->width : 0; }
int VideoDecoder::height() const { return impl_->codec ? impl_->codec->height : 0; }

double VideoDecoder::frameRate() const {
    if (!impl_->format || impl_->stream < 0) return 0.0;
    AVRational r = impl_->format->streams[impl_->stream]->avg_frame_rate;
    // The average rate is preferred and the stream's base rate is the fallback. A rate of
    // 30000/1001 comes out as about 29.97.
    if (r.num <= 0 || r.den <= 0) r = impl_->format->streams[impl_->stream]->r_frame_rate;
    return r.num > 0 && r.den > 0 ? av_q2d(r) : 0.0;
}

bool VideoDecoder::nextFrame(std::vector<uint8_t>& rgb, double& seconds) {
    Impl& d = *impl_;
    if (!d.codec || !d.receive()) return false;
    AVFrame* f = d.frame.get();
    int w = d.codec->width, h = d.codec->height;
    // The conversion and the RGB buffer are laid out for the codec's size, so a frame of another
    // size is refused.
    if (f->width != w || f->height != h) {
        av_frame_unref(f);
        return false;
    }
    // Reuses the scaler while size and pixel format stay the same and otherwise replaces it, so
    // the result must be stored back. The format comes from the frame itself.
    d.scaler = sws_getCachedContext(d.scaler, w, h, static_cast<AVPixelFormat>(f->format), w, h, AV_PIX_FMT_RGB24,
                                    SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler) {
        av_frame_unref(f);
        return false;
    }
    rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    uint8_t* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
    int strides[4] = {w * 3, 0, 0, 0};
    sws_scale(d.scaler, f->data, f->linesize, 0, h, planes, strides);

    AVStream* st = d.format->streams[d.stream];
    int64_t ts = f->best_effort_timestamp;
    double rate = frameRate();
    // With a time base of 1/15, timestamp 30 is 2.0 seconds, and a stream start of 15 brings it
    // down to 1.0 below. Without a timestamp the count of delivered frames over the rate is used,
    // which begins at 0 and needs no such shift.
    if (ts != AV_NOPTS_VALUE)
        seconds = static_cast<double>(ts) * av_q2d(st->time_base);
    else
        seconds = rate > 0 ? static_cast<double>(d.framesOut) / rate : 0.0;
    if (st->start_time != AV_NOPTS_VALUE && ts != AV_NOPTS_VALUE)
        seconds -= static_cast<double>(st->start_time) * av_q2d(st->time_base);
    ++d.framesOut;
    av_frame_unref(f);
    return true;
}

bool VideoDecoder::decodeAudio(std::vector<int16_t>& stereo) {
    stereo.clear();
    // A reader of its own, so the video's packets are not disturbed.
    FormatPtr format = openFormat(impl_->file);
    if (!format) return false;
    int stream = -1;
    CodecPtr codec = openCodec(format.get(), AVMEDIA_TYPE_AUDIO, stream);
    if (!codec) return false;

    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, 2);
    AVChannelLayout inLayout;
    if (codec->ch_layout.nb_channels > 0)
        av_channel_layout_copy(&inLayout, &codec->ch_layout);
    else
        av_channel_layout_default(&inLayout, 1);
    SwrContext* swr = nullptr;
    int ok = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, kAudioRate, &inLayout, codec->sample_fmt,
                                 codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (ok < 0 || !swr || swr_init(swr) < 0) {
        swr_free(&swr);
        return false;
    }
    FramePtr frame(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    bool failed = !frame || !packet;

    auto drain = [&](bool flush) {
        for (;;) {
            int r = avcodec_receive_frame(codec.get(), frame.get());
            if (r != 0) return;
            // An upper bound per channel, including what the resampler still holds. The vector
            // grows by twice that and is trimmed to what was written: room 2400 with got 2304 adds
            // 4800 values and keeps 4608.
            int room = swr_get_out_samples(swr, frame->nb_samples);
            // A frame that might pass the limit is left out, which bounds the memory used for a
            // long track.
            if (room > 0 && stereo.size() + static_cast<size_t>(room) * 2 <= kMaxAudioSamples) {
                size_t at = stereo.size();
                stereo.resize(at + static_cast<size_t>(room) * 2);
                uint8_t* out = reinterpret_cast<uint8_t*>(stereo.data() + at);
                int got = swr_convert(swr, &out, room, const_cast<const uint8_t**>(frame->extended_data),
                                      frame->nb_samples);
                stereo.resize(at + static_cast<size_t>(got > 0 ? got : 0) * 2);
            }
            av_frame_unref(frame.get());
        }
        (void)flush;
    };
    while (!failed && av_read_frame(format.get(), packet.get()) >= 0) {
        // Draining after each accepted packet leaves the decoder ready for the next one.
        if (packet->stream_index == stream && avcodec_send_packet(codec.get(), packet.get()) >= 0) drain(false);
        av_packet_unref(packet.get());
    }
    if (!failed) {
        // The decoder is emptied first, then the resampler, since the last decoded frames still
        // pass through it.
        avcodec_send_packet(codec.get(), nullptr);
        drain(true);
        int room = swr_get_out_samples(swr, 0);
        if (room > 0 && stereo.size() + static_cast<size_t>(room) * 2 <= kMaxAudioSamples) {
            size_t at = stereo.size();
            stereo.resize(at + static_cast<size_t>(room) * 2);
            uint8_t* out = reinterpret_cast<uint8_t*>(stereo.data() + at);
            // A null input flushes the samples the resampler kept back for its filter; without
            // this the end of the track would be cut short.
            int got = swr_convert(swr, &out, room, nullptr, 0);
            stereo.resize(at + static_cast<size_t>(got > 0 ? got : 0) * 2);
        }
    }
    swr_free(&swr);
    return !failed && !stereo.empty();
}

}  // namespace platform::video

/*
 * Encodes painted RGB frames and optional mono samples into an AVI through FFmpeg. Encoders and
 * streams are set up first, then the header is written, then all video, then all sound, then the
 * trailer, and each encoder is flushed with a null frame once its input ends. One object owns the
 * FFmpeg resources, so an early return releases whatever exists by then. The output grows under a
 * temporary name and gets its final name after it is complete and closed.
 */
#include "platform/video/AviWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <memory>

namespace platform::video {
namespace {

// Owns everything the export allocates. Members start out null and the free functions used in the
// destructor accept null, so the object can be destroyed at any stage of the setup. A null audio
// means the movie has no sound track.
struct Writer {
    AVFormatContext* out = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* audioFrame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    bool fileOpen = false;

    ~Writer() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&audioFrame);
        av_frame_free(&frame);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        // The file handle hangs off out, so it has to be closed before the context is freed.
        if (out && fileOpen) avio_closep(&out->pb);
        avformat_free_context(out);
    }

    bool drain(AVCodecContext* codec, AVStream* stream) {
        for (;;) {
            int r = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants another frame, EOF that a flush has delivered its
            // last packet. Both are normal ends.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // Writing the header may change the stream's time base, so timestamps are converted
            // for each packet. With a codec base of 1/15 and a stream base of 1/30, pts 3 becomes
            // 6.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank, so it can be
            // reused without an unref.
            if (av_interleaved_write_frame(out, packet) < 0) return false;
        }
    }

    bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* f) {
        // Draining after each send keeps the encoder's output empty, so the next send is not
        // refused with EAGAIN. A null f starts the flush, after which this codec takes no more
        // frames.
        return avcodec_send_frame(codec, f) >= 0 && drain(codec, stream);
    }
};

}  // namespace

bool writeAvi(const std::string& file, const AviMovie& movie, const FramePainter& draw, std::string& error) {
    // YUV420P stores colour at half the width and height, 160x120 for a 320x240 picture, hence the
    // even sides.
    if (movie.width <= 0 || movie.height <= 0 || movie.width % 2 || movie.height % 2 || movie.framesPerSecond <= 0 ||
        movie.frameCount <= 0) {
        error = "bad video size";
        return false;
    }
    std::string temp = file + ".part";
    Writer w;
    // The format is named outright because it could not be guessed from a name ending in ".part".
    if (avformat_alloc_output_context2(&w.out, nullptr, "avi", temp.c_str()) < 0 || !w.out) {
        error = "no AVI muxer";
        return false;
    }
    const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!vcodec) {
        error = "no MPEG-4 encoder";
        return false;
    }
    w.videoStream = avformat_new_stream(w.out, nullptr);
    w.video = avcodec_alloc_context3(vcodec);
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    if (!w.videoStream || !w.video || !w.frame || !w.packet) {
        error = "out of memory";
        return false;
    }
    w.video->width = movie.width;
    w.video->height = movie.height;
    // One tick per frame, which lets the frame index serve as the timestamp below.
    w.video->time_base = AVRational{1, movie.framesPerSecond};
    w.video->framerate = AVRational{movie.framesPerSecond, 1};
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    // At most one second between key frames, for instance 15 frames at 15 frames per second.
    w.video->gop_size = movie.framesPerSecond;
    // Without B-frames packets leave the encoder in display order.
    w.video->max_b_frames = 0;
    w.video->bit_rate = 600000;
    // The tag and the global header flag must be set before the encoder is opened and its
    // parameters are copied to the stream, or the file would not carry them.
    w.video->codec_tag = MKTAG('F', 'M', 'P', '4');
    if (w.out->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, vcodec, nullptr) < 0 ||
        avcodec_parameters_from_context(w.videoStream->codecpar, w.video) < 0) {
        error = "cannot open the video encoder";
        return false;
    }
    w.videoStream->time_base = w.video->time_base;

    // The sound stream has to exist before the header is written, as the header describes the
    // streams.
    if (!movie.monoAudio.empty()) {
        const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        w.audioStream = acodec ? avformat_new_stream(w.out, nullptr) : nullptr;
        w.audio = acodec ? avcodec_alloc_context3(acodec) : nullptr;
        w.audioFrame = av_frame_alloc();
        if (!w.audioStream || !w.audio || !w.audioFrame) {
            error = "no PCM encoder";
            return false;
        }
        w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        w.audio->sample_rate = movie.audioRate;
        av_channel_layout_default(&w.audio->ch_layout, 1);
        // One tick per sample, so a chunk's timestamp is the index of its first sample.
        w.audio->time_base = AVRational{1, movie.audioRate};
        if (avcodec_open2(w.audio, acodec, nullptr) < 0 ||
            avcodec_parameters_from_context(w.audioStream->codecpar, w.audio) < 0) {
            error = "cannot open the audio encoder";
            return false;
        }
        w.audioStream->time_base = w.audio->time_base;
    }

    if (avio_open(&w.out->pb, temp.c_str(), AVIO_FLAG_WRITE) < 0) {
        error = "cannot create " + temp;
        return false;
    }
    w.fileOpen = true;
    if (avformat_write_header(w.out, nullptr) < 0) {
        error = "cannot write the header";
        return false;
    }

    w.frame->format = AV_PIX_FMT_YUV420P;
    w.frame->width = movie.width;
    w.frame->height = movie.height;
    // The buffer is sized from the format, width and height set just above.
    if (av_frame_get_buffer(w.frame, 0) < 0) {
        error = "out of memory";
        return false;
    }
    w.scaler = sws_getContext(movie.width, movie.height, AV_PIX_FMT_RGB24, movie.width, movie.height, AV_PIX_FMT_YUV420P,
                              SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!w.scaler) {
        error = "no colour converter";
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(movie.width) * static_cast<size_t>(movie.height) * 3);
    for (int i = 0; i < movie.frameCount; ++i) {
        // The buffer is not cleared between frames, so pixels that draw leaves alone keep their
        // previous colour.
        draw(i, rgb.data(), movie.width, movie.height);
        // The encoder may still hold a reference to the last picture; in that case this gives the
        // frame a buffer of its own before it is overwritten.
        if (av_frame_make_writable(w.frame) < 0) {
            error = "frame not writable";
            return false;
        }
        const uint8_t* src[1] = {rgb.data()};
        int srcStride[1] = {movie.width * 3};
        sws_scale(w.scaler, src, srcStride, 0, movie.height, w.frame->data, w.frame->linesize);
        w.frame->pts = i;
        if (!w.encode(w.video, w.videoStream, w.frame)) {
            error = "video encoding failed";
            return false;
        }
    }
    if (!w.encode(w.video, w.videoStream, nullptr)) {
        error = "video encoding failed";
        return false;
    }

    if (w.audio) {
        const int chunk = 1024;
        size_t total = movie.monoAudio.size();
        for (size_t at = 0; at < total; at += chunk) {
            // 2500 samples go out as chunks of 1024, 1024 and 452.
            int n = static_cast<int>(total - at < chunk ? total - at : chunk);
            // Unref drops the previous buffer and resets the fields, so format, rate, layout and
            // count are set again for each chunk.
            av_frame_unref(w.audioFrame);
            w.audioFrame->format = AV_SAMPLE_FMT_S16;
            w.audioFrame->sample_rate = movie.audioRate;
            av_channel_layout_default(&w.audioFrame->ch_layout, 1);
            w.audioFrame->nb_samples = n;
            if (av_frame_get_buffer(w.audioFrame, 0) < 0) {
                error = "out of memory";
                return false;
            }
            auto* dst = reinterpret_cast<int16_t*>(w.audioFrame->data[0]);
            for (int k = 0; k < n; ++k) dst[k] = movie.monoAudio[at + static_cast<size_t>(k)];
            w.audioFrame->pts = static_cast<int64_t>(at);
            if (!w.encode(w.audio, w.audioStream, w.audioFrame)) {
                error = "audio encoding failed";
                return false;
            }
        }
        if (!w.encode(w.audio, w.audioStream, nullptr)) {
            error = "audio encoding failed";
            return false;
        }
    }

    if (av_write_trailer(w.out) < 0) {
        error = "cannot finish the file";
        return false;
    }
    // Closing flushes the buffered bytes and must come before the rename. The cleared flag tells
    // the destructor that the file is done.
    avio_closep(&w.out->pb);
    w.fileOpen = false;
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "cannot rename " + temp;
        return false;
    }
    return true;
}

}  // namespace platform::video

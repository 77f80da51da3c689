/*
 * Finds a clip's size, duration and container through libavformat, loaded at run time. The first
 * probe resolves the library's functions into one shared table; each probe then opens the file,
 * reads its stream information, copies out what it needs and closes it again. A result is ok only
 * when both a video size and a duration were found.
 */
#include "platform/media/ClipProbe.h"

#include <dlfcn.h>

#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
}

namespace engine {

namespace {

// The few entry points a probe needs, resolved once.
struct AvFormat {
    int (*open)(AVFormatContext**, const char*, const AVInputFormat*, AVDictionary**) = nullptr;
    int (*findStreamInfo)(AVFormatContext*, AVDictionary**) = nullptr;
    void (*close)(AVFormatContext**) = nullptr;
    void (*setLogLevel)(int) = nullptr;
    std::string error;

    // The log function is left out: a probe works without it, only with FFmpeg's own messages
    // showing.
    bool ok() const { return open && findStreamInfo && close; }
};

const AvFormat& avformat() {
    static AvFormat lib;
    static std::once_flag once;
    // Runs once even when several threads probe at the same time. A failure is kept too, so later
    // probes give the same error without trying to load again. The handles stay open because the
    // function pointers lead into the libraries.
    std::call_once(once, [] {
        void* format = dlopen("libavformat.so.59", RTLD_NOW | RTLD_LOCAL);
        void* util = dlopen("libavutil.so.57", RTLD_NOW | RTLD_LOCAL);
        if (!format) {
            const char* why = dlerror();
            lib.error = std::string("libavformat could not be loaded: ") + (why ? why : "unknown reason");
            return;
        }
        lib.open = reinterpret_cast<decltype(lib.open)>(dlsym(format, "avformat_open_input"));
        lib.findStreamInfo = reinterpret_cast<decltype(lib.findStreamInfo)>(dlsym(format, "avformat_find_stream_info"));
        lib.close = reinterpret_cast<decltype(lib.close)>(dlsym(format, "avformat_close_input"));
        if (util) lib.setLogLevel = reinterpret_cast<decltype(lib.setLogLevel)>(dlsym(util, "av_log_set_level"));
        // Damaged files are our callers' to report, with the file's name; FFmpeg's own lines go.
        if (lib.setLogLevel) lib.setLogLevel(AV_LOG_QUIET);
        if (!lib.ok()) lib.error = "libavformat lacks the probing functions";
    });
    return lib;
}

}  // namespace

ClipInfo probeClip(const std::filesystem::path& file) {
    ClipInfo info;
    const AvFormat& lib = avformat();
    if (!lib.ok()) {
        info.error = lib.error;
        return info;
    }
    AVFormatContext* context = nullptr;
    // When opening fails, avformat_open_input frees the context itself, so there is nothing to
    // close on this path.
    if (lib.open(&context, file.c_str(), nullptr, nullptr) < 0) {
        info.error = "not a clip libavformat can read";
        return info;
    }
    if (lib.findStreamInfo(context, nullptr) < 0) {
        // The file is open from here on, so each way out has to close the context first.
        lib.close(&context);
        info.error = "no stream information";
        return info;
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVCodecParameters* codec = context->streams[i]->codecpar;
        if (codec && codec->codec_type == AVMEDIA_TYPE_VIDEO) {
            info.width = codec->width;
            info.height = codec->height;
            break;
        }
    }
    // The container's duration counts in units of 1/AV_TIME_BASE second: 12500000 becomes 12.5 s.
    // An unknown duration leaves 0, which is refused below.
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        info.duration = static_cast<double>(context->duration) / AV_TIME_BASE;
    if (context->iformat && context->iformat->name) info.container = context->iformat->name;
    lib.close(&context);
    // The fields found so far stay filled in beside the error, so a caller has to look at ok and
    // not at the size.
    if (info.width <= 0 || info.height <= 0) {
        info.error = "no video stream";
        return info;
    }
    if (info.duration <= 0) {
        info.error = "no duration";
        return info;
    }
    info.ok = true;
    return info;
}

}  // namespace engine

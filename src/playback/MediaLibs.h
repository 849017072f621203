#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

// The decoding and filtering libraries, opened at the first playback instead of at start:
// with what they link they are over a hundred shared libraries, most of the dynamic linking
// before the window shows and tens of megabytes that browsing the library never uses. The
// player calls them only through Av(); utilities and scaling stay linked as usual.
// clang-format off
#define ORVANE_MEDIA_FUNCTIONS(X)                                                              \
  X(av_packet_alloc) X(av_packet_free) X(av_packet_unref)                                      \
  X(avcodec_find_decoder) X(avcodec_alloc_context3) X(avcodec_free_context)                    \
  X(avcodec_parameters_alloc) X(avcodec_parameters_free) X(avcodec_parameters_to_context)      \
  X(avcodec_open2) X(avcodec_send_packet) X(avcodec_receive_frame) X(avcodec_flush_buffers)    \
  X(avfilter_get_by_name) X(avfilter_graph_alloc) X(avfilter_graph_alloc_filter)               \
  X(avfilter_init_str) X(avfilter_link) X(avfilter_graph_config) X(avfilter_graph_free)        \
  X(avfilter_graph_send_command) X(av_buffersrc_add_frame_flags) X(av_buffersink_get_frame)
// clang-format on

struct MediaLibs {
#define ORVANE_MEDIA_MEMBER(f) decltype(&::f) f = nullptr;
  ORVANE_MEDIA_FUNCTIONS(ORVANE_MEDIA_MEMBER)
#undef ORVANE_MEDIA_MEMBER

  // Opens the libraries (once per process, from any thread); false when they or one of the
  // functions cannot be found, with the loader's reason in Error().
  static bool Load();
  static const char* Error();

  // The same from libraries of other names: tests of the failure.
  static bool Open(MediaLibs& into, const char* codecs, const char* filters, std::string* error);
};

// The loaded functions. Only after Load() returned true: every path into decoding checks it.
const MediaLibs& Av();

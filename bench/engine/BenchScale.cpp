// What the video graph's slice threads buy: the painter surface's chain (bicubic scale with
// the aspect kept, then rgb32) run on synthetic yuv420p pictures of common sizes into common
// surface sizes, with 1, 2 and 4 slice threads. For each, the wall time of one picture through
// the graph (the latency a playback sees per picture) and the process CPU time it costs, both
// medians over the pictures of a round, the rounds interleaved by thread count.
//   scale_bench [pictures] [rounds]
// Prints one line per case: source, surface, threads, wall ms, CPU ms per picture, and the
// CPU against one thread.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace {

double Now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Graph {
  AVFilterGraph* graph = nullptr;
  AVFilterContext* in = nullptr;
  AVFilterContext* out = nullptr;
  ~Graph() { avfilter_graph_free(&graph); }
};

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "scale_bench: %s failed\n", what);
  std::exit(1);
}

// The engine's chain (src/playback/DecoderGraphs.cpp) with the given slice threads.
void Build(Graph& g, int w, int h, int sw, int sh, int threads) {
  g.graph = avfilter_graph_alloc();
  if (!g.graph) Die("avfilter_graph_alloc");
  g.graph->thread_type = AVFILTER_THREAD_SLICE;
  g.graph->nb_threads = threads;
  const std::string args = "video_size=" + std::to_string(w) + "x" + std::to_string(h) +
                           ":pix_fmt=" + std::to_string(int(AV_PIX_FMT_YUV420P)) +
                           ":time_base=1/30:pixel_aspect=1/1";
  if (avfilter_graph_create_filter(&g.in, avfilter_get_by_name("buffer"), "in", args.c_str(),
                                   nullptr, g.graph) < 0)
    Die("buffer");
  if (avfilter_graph_create_filter(&g.out, avfilter_get_by_name("buffersink"), "out", nullptr,
                                   nullptr, g.graph) < 0)
    Die("buffersink");
  AVFilterContext* scale = nullptr;
  AVFilterContext* format = nullptr;
  const std::string sargs = "w=" + std::to_string(sw) + ":h=" + std::to_string(sh) +
                            ":force_original_aspect_ratio=decrease:flags=bicubic";
  if (avfilter_graph_create_filter(&scale, avfilter_get_by_name("scale"), "scale", sargs.c_str(),
                                   nullptr, g.graph) < 0)
    Die("scale");
  if (avfilter_graph_create_filter(&format, avfilter_get_by_name("format"), "format",
                                   "pix_fmts=rgb32", nullptr, g.graph) < 0)
    Die("format");
  if (avfilter_link(g.in, 0, scale, 0) < 0 || avfilter_link(scale, 0, format, 0) < 0 ||
      avfilter_link(format, 0, g.out, 0) < 0 || avfilter_graph_config(g.graph, nullptr) < 0)
    Die("graph");
}

// A picture with some detail, so that no case is flattered by constant planes.
AVFrame* Picture(int w, int h, int n) {
  AVFrame* f = av_frame_alloc();
  if (!f) Die("av_frame_alloc");
  f->format = AV_PIX_FMT_YUV420P;
  f->width = w;
  f->height = h;
  if (av_frame_get_buffer(f, 0) < 0) Die("av_frame_get_buffer");
  for (int p = 0; p < 3; ++p) {
    const int pw = p ? w / 2 : w, ph = p ? h / 2 : h;
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x)
        f->data[p][y * f->linesize[p] + x] = uint8_t((x * (p + 1) + y * 3 + n * 7) ^ (x >> 3));
  }
  return f;
}

struct Case {
  int w, h, sw, sh;
};

}  // namespace

int main(int argc, char** argv) {
  const int pictures = argc > 1 ? std::atoi(argv[1]) : 90;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const Case cases[] = {
      {1280, 720, 1280, 720},   {1920, 1080, 1280, 720},  {1920, 1080, 1920, 1080},
      {3840, 2160, 1280, 720},  {3840, 2160, 1920, 1080}, {3840, 2160, 3840, 2160},
      {854, 480, 1920, 1080},
  };
  const int threads[] = {1, 2, 4};
  std::printf("%-10s %-10s %7s %9s %9s %9s\n", "source", "surface", "threads", "wall_ms",
              "cpu_ms", "cpu_vs_1");
  for (const Case& c : cases) {
    std::vector<AVFrame*> frames;
    for (int i = 0; i < 8; ++i) frames.push_back(Picture(c.w, c.h, i));
    std::vector<double> wall[3], cpu[3];
    for (int r = 0; r < rounds; ++r) {
      for (int t = 0; t < 3; ++t) {
        Graph g;
        Build(g, c.w, c.h, c.sw, c.sh, threads[t]);
        AVFrame* got = av_frame_alloc();
        for (int i = 0; i < pictures; ++i) {
          AVFrame* in = av_frame_clone(frames[size_t(i) % frames.size()]);
          in->pts = i;
          const double w0 = Now(CLOCK_MONOTONIC), c0 = Now(CLOCK_PROCESS_CPUTIME_ID);
          if (av_buffersrc_add_frame(g.in, in) < 0 || av_buffersink_get_frame(g.out, got) < 0)
            Die("filtering");
          wall[t].push_back(Now(CLOCK_MONOTONIC) - w0);
          cpu[t].push_back(Now(CLOCK_PROCESS_CPUTIME_ID) - c0);
          av_frame_unref(got);
          av_frame_free(&in);
        }
        av_frame_free(&got);
      }
    }
    const double cpu1 = Median(cpu[0]);
    for (int t = 0; t < 3; ++t)
      std::printf("%4dx%-5d %4dx%-5d %7d %9.2f %9.2f %9.2f\n", c.w, c.h, c.sw, c.sh, threads[t],
                  Median(wall[t]), Median(cpu[t]), Median(cpu[t]) / cpu1);
    for (AVFrame*& f : frames) av_frame_free(&f);
  }
  return 0;
}

#include "playback/MediaLibs.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace {

#define ORVANE_SONAME(lib, major) "lib" lib ".so." AV_STRINGIFY(major)

struct Loaded {
  MediaLibs libs;
  std::string error;
  bool ok = false;
};

const Loaded& Once() {
  static const Loaded loaded = [] {
    Loaded l;
    l.ok = MediaLibs::Open(l.libs, ORVANE_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
                           ORVANE_SONAME("avfilter", LIBAVFILTER_VERSION_MAJOR), &l.error);
    return l;
  }();
  return loaded;
}

std::string Reason() {
  const char* text = dlerror();
  return text ? text : "unknown reason";
}

}  // namespace

bool MediaLibs::Open(MediaLibs& into, const char* codecs, const char* filters, std::string* error) {
  // Local: nothing else in the process should bind to these by accident. The handles stay open
  // for the process's life, as linked libraries would.
  void* c = dlopen(codecs, RTLD_NOW | RTLD_LOCAL);
  void* f = c ? dlopen(filters, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!c || !f) {
    *error = Reason();
    return false;
  }
  bool all = true;
  auto bind = [&](auto& fn, const char* name) {
    void* p = dlsym(c, name);
    if (!p) p = dlsym(f, name);
    if (!p && all) {
      all = false;
      *error = Reason();
    }
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(p);
  };
#define ORVANE_MEDIA_BIND(fn) bind(into.fn, #fn);
  ORVANE_MEDIA_FUNCTIONS(ORVANE_MEDIA_BIND)
#undef ORVANE_MEDIA_BIND
  return all;
}

bool MediaLibs::Load() {
  return Once().ok;
}

const char* MediaLibs::Error() {
  return Once().error.c_str();
}

const MediaLibs& Av() {
  const Loaded& l = Once();
  if (!l.ok) {
    // A path that skipped Load(): calling through a null table would crash less clearly.
    std::fprintf(stderr, "orvane: the media libraries are not loaded: %s\n", l.error.c_str());
    std::abort();
  }
  return l.libs;
}

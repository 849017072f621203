// A libFuzzer target that fails on purpose, so that `fuzz/run --self-check` can show the
// runner reports each kind of failure. FUZZ_SELF_CHECK picks it for every input:
//   overflow  a heap read past the end (AddressSanitizer)
//   trap      a failed check, as FuzzKivo's CHECK ends
//   hang      never returns (it sleeps: a spin would only burn the shared cores)
//   oom       one allocation of 1 GiB, beyond the limit the self-check sets
//   leak      loses a small allocation
//   (unset)   returns at once: a clean run

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

char* volatile kept;  // the compiler may drop an allocation nothing can see

const char* Mode() {
  static const char* mode = std::getenv("FUZZ_SELF_CHECK");
  return mode ? mode : "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* mode = Mode();
  if (std::strcmp(mode, "overflow") == 0) {
    uint8_t* copy = new uint8_t[size + 1];
    std::memcpy(copy, data, size);
    volatile uint8_t past = copy[size + 1];
    (void)past;
    delete[] copy;
  }
  if (std::strcmp(mode, "trap") == 0) __builtin_trap();
  if (std::strcmp(mode, "hang") == 0) {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  if (std::strcmp(mode, "oom") == 0) {
    kept = new char[size_t(1) << 30];
    delete[] kept;
  }
  if (std::strcmp(mode, "leak") == 0) kept = new char[size + 16];
  return 0;
}

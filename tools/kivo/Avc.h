#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// H.264 byte-stream helpers for packing: Annex B start codes to length prefixes, the avcC
// decoder configuration record, and the IDR test.
class Avc {
public:
  using Bytes = std::vector<uint8_t>;

  // True when data starts like a configuration record rather than a start code.
  static bool IsRecord(const uint8_t* data, size_t size);

  // The NAL length width (1, 2 or 4) a configuration record declares; 0 if it is unusable.
  static int LengthSize(const uint8_t* record, size_t size);

  // Walks an Annex B buffer, calling f(nal, size) for each NAL unit (start codes removed).
  template <class F>
  static void Units(const uint8_t* p, size_t n, F f) {
    size_t start = Start(p, n, 0);
    while (start < n) {
      size_t next = Start(p, n, start);
      size_t end = next == n ? n : next - 3;
      // Zero bytes before a start code (a 4-byte start code, trailing zeros) are no payload.
      while (next != n && end > start && p[end - 1] == 0) --end;
      if (end > start) f(p + start, end - start);
      start = next;
    }
  }

  // Annex B to 4-byte length prefixes; SPS and PPS units seen are remembered for Record.
  // Returns false when the buffer holds no start code.
  bool Convert(const uint8_t* p, size_t n, Bytes& out);

  // Collects SPS and PPS units from an Annex B configuration (extradata).
  void Collect(const uint8_t* p, size_t n);

  // The avcC record for the units collected; empty when an SPS or a PPS is missing.
  Bytes Record() const;

  // True when a length-prefixed packet holds an IDR slice.
  static bool HasIdr(const uint8_t* p, size_t n, int lengthSize);

private:
  // Index of the first byte after the next start code at or after from, or n.
  static size_t Start(const uint8_t* p, size_t n, size_t from);
  void Remember(const uint8_t* nal, size_t size);

  std::vector<Bytes> sps, pps, spsExt;
};

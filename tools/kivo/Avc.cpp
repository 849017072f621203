/*
 * Rewrites H.264 between its two packet forms and builds the decoder configuration from the
 * parameter sets met on the way. Convert and Collect split a buffer through Units, and both feed
 * Remember, which fills the three lists that Record reads. Record is therefore complete only once
 * the last buffer has gone through one of them. HasIdr works on the length-prefixed form and needs
 * no stored state.
 */
#include "Avc.h"

#include <algorithm>

namespace {

// Reads an SPS payload bit by bit, with emulation prevention bytes removed.
class Bits {
public:
  Bits(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      // After two zeros a 3 is only an escape byte: 00 00 03 01 is kept as 00 00 01.
      if (zeros >= 2 && p[i] == 3) {
        zeros = 0;
        continue;
      }
      zeros = p[i] == 0 ? zeros + 1 : 0;
      rbsp.push_back(p[i]);
    }
  }
  // Reads past the end give zeros but still move pos, so one check after several reads catches
  // them all.
  bool ok() const { return pos <= rbsp.size() * 8; }
  unsigned U(int n) {
    unsigned v = 0;
    for (int i = 0; i < n; ++i, ++pos)
      v = v << 1 | (pos < rbsp.size() * 8 ? (rbsp[pos / 8] >> (7 - pos % 8)) & 1 : 0);
    return v;
  }
  unsigned Ue() {
    // The code 00101 has two leading zeros, so the value is (1 << 2) - 1 plus the next two bits,
    // 01: 3 + 1 = 4.
    int lead = 0;
    while (U(1) == 0 && lead < 32 && ok()) ++lead;
    return lead >= 32 ? 0 : (1u << lead) - 1 + U(lead);
  }

private:
  std::vector<uint8_t> rbsp;
  size_t pos = 0;
  int zeros = 0;
};

void Put16(Avc::Bytes& out, size_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

}  // namespace

bool Avc::IsRecord(const uint8_t* data, size_t size) {
  return size >= 7 && data[0] == 1;
}

int Avc::LengthSize(const uint8_t* record, size_t size) {
  if (!IsRecord(record, size)) return 0;
  int n = (record[4] & 3) + 1;
  return n == 3 ? 0 : n;
}

size_t Avc::Start(const uint8_t* p, size_t n, size_t from) {
  for (size_t i = from; i + 3 <= n; ++i) {
    if (p[i + 2] > 1) {
      i += 2;  // no start code can begin at i, i+1 or i+2
    } else if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
      return i + 3;
    }
  }
  return n;
}

void Avc::Remember(const uint8_t* nal, size_t size) {
  std::vector<Bytes>* list = nullptr;
  switch (nal[0] & 0x1f) {
    case 7:
      list = &sps;
      break;
    case 8:
      list = &pps;
      break;
    case 13:
      list = &spsExt;
      break;
    default:
      return;
  }
  Bytes unit(nal, nal + size);
  // A repeated unit is stored once; 31 is the most that the five-bit SPS count in Record can hold.
  if (std::find(list->begin(), list->end(), unit) == list->end() && list->size() < 31)
    list->push_back(std::move(unit));
}

bool Avc::Convert(const uint8_t* p, size_t n, Bytes& out) {
  out.clear();
  if (Start(p, n, 0) == n) return false;
  Units(p, n, [&](const uint8_t* nal, size_t size) {
    Remember(nal, size);
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(size >> s));
    out.insert(out.end(), nal, nal + size);
  });
  return !out.empty();
}

void Avc::Collect(const uint8_t* p, size_t n) {
  Units(p, n, [&](const uint8_t* nal, size_t size) { Remember(nal, size); });
}

Avc::Bytes Avc::Record() const {
  Bytes r;
  if (sps.empty() || pps.empty() || sps[0].size() < 4) return r;
  const Bytes& s = sps[0];
  // The low two bits of 0xff declare four-byte lengths, which is what Convert writes.
  r = {1, s[1], s[2], s[3], 0xff, uint8_t(0xe0 | sps.size())};
  for (const Bytes& u : sps) {
    Put16(r, u.size());
    r.insert(r.end(), u.begin(), u.end());
  }
  r.push_back(uint8_t(pps.size()));
  for (const Bytes& u : pps) {
    Put16(r, u.size());
    r.insert(r.end(), u.begin(), u.end());
  }
  // High profiles carry chroma format and bit depths after the parameter sets.
  const int profile = s[1];
  if (profile == 100 || profile == 110 || profile == 122 || profile == 144) {
    Bits b(s.data() + 4, s.size() - 4);
    b.Ue();  // seq_parameter_set_id
    unsigned chroma = b.Ue();
    if (chroma == 3) b.U(1);
    unsigned luma = b.Ue(), chromaDepth = b.Ue();
    // Values out of range leave out the extra fields, not the whole record.
    if (b.ok() && chroma <= 3 && luma <= 7 && chromaDepth <= 7) {
      r.push_back(uint8_t(0xfc | chroma));
      r.push_back(uint8_t(0xf8 | luma));
      r.push_back(uint8_t(0xf8 | chromaDepth));
      r.push_back(uint8_t(spsExt.size()));
      for (const Bytes& u : spsExt) {
        Put16(r, u.size());
        r.insert(r.end(), u.begin(), u.end());
      }
    }
  }
  return r;
}

bool Avc::HasIdr(const uint8_t* p, size_t n, int lengthSize) {
  size_t i = 0;
  while (i + size_t(lengthSize) < n) {
    size_t len = 0;
    for (int k = 0; k < lengthSize; ++k) len = len << 8 | p[i + k];
    i += size_t(lengthSize);
    // A zero length or one that overruns the packet ends the search as no IDR.
    if (len == 0 || len > n - i) return false;
    if ((p[i] & 0x1f) == 5) return true;
    i += len;
  }
  return false;
}

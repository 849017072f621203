#pragma once

#include <QImage>

#include <list>
#include <unordered_map>

// The decoded previews of one media, by the seek point they show, within a bound on the bytes
// their pixels take: a new picture pushes out the ones used longest ago. A picture larger than
// the whole bound is not kept. No locking: one thread owns it.
class PreviewCache {
public:
  explicit PreviewCache(qint64 bound) : bound(bound) {}

  // The picture of seek point key, now the most recently used; null when it is not held.
  QImage Find(int key);
  // Keeps picture for key (replacing one held for it), then evicts down to the bound.
  void Put(int key, const QImage& picture);
  void Clear();

  bool Has(int key) const { return index.count(key) != 0; }
  int Count() const { return int(index.size()); }
  qint64 Bytes() const { return bytes; }
  qint64 Bound() const { return bound; }

private:
  struct Held {
    int key;
    QImage picture;
  };
  void Drop(std::list<Held>::iterator it);

  qint64 bound;
  qint64 bytes = 0;
  std::list<Held> order;  // most recently used first
  std::unordered_map<int, std::list<Held>::iterator> index;
};

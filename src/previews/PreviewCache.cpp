/*
 * Keeps a list in order of use and a hash index of its iterators in step.
 */
#include "previews/PreviewCache.h"

QImage PreviewCache::Find(int key) {
  auto it = index.find(key);
  if (it == index.end()) return QImage();
  // Splicing relinks the node, so the iterator in index stays valid.
  order.splice(order.begin(), order, it->second);
  return it->second->picture;
}

void PreviewCache::Put(int key, const QImage& picture) {
  auto it = index.find(key);
  if (it != index.end()) Drop(it->second);
  const qint64 size = picture.sizeInBytes();
  // A refused picture still leaves key without its old one.
  if (picture.isNull() || size > bound) return;
  order.push_front({key, picture});
  index[key] = order.begin();
  bytes += size;
  while (bytes > bound) Drop(std::prev(order.end()));
}

void PreviewCache::Clear() {
  index.clear();
  order.clear();
  bytes = 0;
}

void PreviewCache::Drop(std::list<Held>::iterator it) {
  bytes -= it->picture.sizeInBytes();
  // The key lives in the list node, so the node goes last.
  index.erase(it->key);
  order.erase(it);
}

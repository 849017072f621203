#pragma once

#include <QString>

// Whether a cache file holds its whole media: exactly the declared size, and a kivo file whose
// header and index read and whose packets all end within it. Reads the header and the index
// only, through a handle of its own.
class KivoCheck {
public:
  static bool Whole(const QString& path, qint64 size);
};

#pragma once

#include "Fault.h"

#include <QTest>

Q_DECLARE_METATYPE(svc::Fault)

// Answers that a downloader must not write, as the stand-in plays them: a test's _data table
// with the columns "fault" (svc::Fault) and "present" (the bytes the file holds before).
// `size` is the media's size. Each row fails the transfer the same way every time it is asked.
inline void RefusedAnswers(qint64 size) {
  QTest::addColumn<svc::Fault>("fault");
  QTest::addColumn<int>("present");
  const qint64 part = size / 3;
  // A captive portal: every request answered "200 OK" with the same page of about 1 KB.
  svc::Fault portal;
  portal.status = 200;
  portal.body = "<!DOCTYPE html><html><head><title>Sign in to the network</title></head><body>" +
                QByteArray(900, ' ') + "<form action=\"/login\"></form></body></html>";
  portal.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  QTest::newRow("portal, empty file") << portal << 0;
  QTest::newRow("portal, part of the file") << portal << int(part);
  // The same page without a type: at offset 0 it does not start as a kivo file.
  svc::Fault bare = portal;
  bare.headers.clear();
  QTest::newRow("page without a type, empty file") << bare << 0;
  // A server that ignores the offset and sends the whole file from byte 0.
  svc::Fault whole;
  whole.whole = true;
  QTest::newRow("offset ignored") << whole << int(part);
  // The same without a length, in small steps: its bytes are written until they run past the
  // file's size, then taken back.
  svc::Fault unsized = whole;
  unsized.unsized = true;
  unsized.throttle = 4 * size;
  QTest::newRow("offset ignored, no length") << unsized << int(part);
  // A body that declares less than the file lacks.
  svc::Fault brief;
  brief.status = 200;
  brief.body = QByteArray(100, 'x');
  brief.headers = {{"Content-Type", "application/octet-stream"}};
  QTest::newRow("short length") << brief << int(part);
}

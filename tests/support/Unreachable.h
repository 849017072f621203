#pragma once

#include "Service.h"

#include <QNetworkProxy>
#include <QTcpServer>
#include <QTest>

// The ways no download host answers at all, for a test's _data table with the columns "way"
// (Unreachable::Way) and the status text the player then gives.
namespace Unreachable {

enum Way { NoName, ClosedProxy, Reset };

inline void Rows(const char* statusColumn) {
  QTest::addColumn<int>("way");
  QTest::addColumn<QString>(statusColumn);
  // No proxy: the hosts' names, under a reserved domain, resolve nowhere.
  QTest::newRow("no name resolves") << int(NoName) << "You are offline";
  // Qt reports a refused proxy port as a refused connection, not as a missing network.
  QTest::newRow("unknown proxy port") << int(ClosedProxy) << "The course service cannot be reached";
  QTest::newRow("connection reset") << int(Reset) << "The course service cannot be reached";
}

// Makes the hosts unreachable in that way; the caller puts the stand-in's proxy back and clears
// its faults when the network is to return.
inline void Apply(int way, svc::Service& stand) {
  if (way == NoName) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  } else if (way == ClosedProxy) {
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", port));
  } else {
    svc::Fault reset;
    reset.reset = true;
    stand.AddFault("dl*", "*", reset);
  }
}

}  // namespace Unreachable

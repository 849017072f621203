#pragma once

#include "Certs.h"
#include "Content.h"
#include "Fault.h"
#include "Handler.h"
#include "Journal.h"

namespace svc {

// What every connection of one running stand-in shares. All members are thread-safe.
struct Context {
  Context(const QString& root, const QString& certs)
      : content(root),
        certificates(certs),
        hosts(Hosts::Built()),
        handler(content, journal, hosts) {}

  Content content;
  Journal journal;
  FaultPlan faults;
  Certs certificates;
  Hosts hosts;
  Handler handler;
};

}  // namespace svc

/*
 * Holds the rules for spoiling answers and hands out the fault for each request. Take walks the
 * rules in order under the lock, uses up one count of the rule it picks, and turns to the chaos
 * only when no rule fits. The lock matters because even a lookup changes the counts.
 */
#include "Fault.h"

#include "Chaos.h"

#include <QMutexLocker>
#include <QStringList>

namespace svc {

QString Fault::Describe() const {
  QStringList words;
  if (status > 0) words << QString("status %1").arg(status);
  for (const auto& header : headers)
    words << QString("%1 %2").arg(QString::fromLatin1(header.first.toLower()),
                                  QString::fromLatin1(header.second));
  if (whole) words << "whole";
  if (!type.isEmpty()) words << "type " + QString::fromLatin1(type);
  if (size >= 0) words << QString("size %1").arg(size);
  if (unsized) words << "unsized";
  if (delay > 0) words << QString("delay %1").arg(delay);
  if (throttle > 0) words << QString("throttle %1").arg(throttle);
  if (cut >= 0) words << QString("cut %1").arg(cut);
  if (reset) words << "reset";
  if (stall) words << "stall";
  return words.join(' ');
}

FaultPlan::FaultPlan() = default;
FaultPlan::~FaultPlan() = default;

void FaultPlan::Add(const QString& host, const QString& path, const Fault& fault) {
  QMutexLocker guard(&lock);
  rules.append({host.toLower(), path, fault});
}

void FaultPlan::Clear() {
  QMutexLocker guard(&lock);
  rules.clear();
}

void FaultPlan::SetChaos(quint64 seed, int percent) {
  QMutexLocker guard(&lock);
  // Each call starts a new generator, so the same seed begins its draws again.
  chaos = percent > 0 ? std::make_unique<Chaos>(seed, percent) : nullptr;
}

std::optional<Fault> FaultPlan::Take(const QString& host, const QString& path,
                                     const QString& query) {
  QMutexLocker guard(&lock);
  for (Rule& rule : rules) {
    if (rule.fault.times == 0 || !Match(rule.host, host.toLower())) continue;
    // A tunnel needs the exact path, so a rule for "*" does not catch it.
    if (path == Tunnel ? rule.path != Tunnel : !Match(rule.path, path)) continue;
    if (path != Tunnel && !Match(rule.fault.query, query)) continue;
    // A used-up rule stays in the list with 0 and is skipped from then on; a negative count never
    // runs down.
    if (rule.fault.times > 0) --rule.fault.times;
    return rule.fault;
  }
  if (chaos) return chaos->Draw(path == Tunnel);
  return std::nullopt;
}

bool FaultPlan::Match(const QString& pattern, const QString& text) {
  // Greedy glob with one backtrack point: enough for '*' as the only wildcard.
  int p = 0, t = 0, star = -1, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star >= 0) {
      // Lets the last star swallow one more character and tries again. With "a*bc" on "abbc" the
      // first "b" fits but "c" does not, so the star takes that "b" and "bc" matches the rest.
      p = star + 1;
      t = ++mark;
    } else
      return false;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace svc

#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QVector>

#include <cmath>

// Records what a PulseAudio null sink plays, from its monitor, as 48 kHz mono samples.
class Sink {
public:
  static bool Available() {
    QProcess p;
    p.start("pactl", {"info"});
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }

  // From the monitor of the sink named, by default the one scripts/test starts.
  void Start(const QString& sink = "test_sink") {
    rec.start("parecord", {"-d", sink + ".monitor", "--rate=48000", "--channels=1",
                           "--format=s16le", "--raw", dir.filePath("out.raw")});
    rec.waitForStarted();
  }

  QVector<float> Stop() {
    rec.terminate();
    rec.waitForFinished();
    QFile f(dir.filePath("out.raw"));
    f.open(QIODevice::ReadOnly);
    QByteArray raw = f.readAll();
    QVector<float> out(raw.size() / 2);
    const auto* s = reinterpret_cast<const qint16*>(raw.constData());
    for (int i = 0; i < out.size(); ++i) out[i] = s[i] / 32768.0f;
    return out;
  }

  // Relative power of `freq` in the samples (Goertzel), 0..1 for a pure tone.
  static double Tone(const QVector<float>& x, double freq, double rate = 48000) {
    double k = 2 * std::cos(2 * M_PI * freq / rate), s1 = 0, s2 = 0, energy = 0;
    for (float v : x) {
      double s0 = v + k * s1 - s2;
      s2 = s1;
      s1 = s0;
      energy += double(v) * v;
    }
    double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return energy > 0 ? 2 * power / (x.size() * energy) : 0;
  }

  // Samples louder than the threshold, as seconds at 48 kHz.
  static double Loud(const QVector<float>& x, float threshold = 0.05f) {
    int n = 0;
    for (float v : x) n += std::fabs(v) > threshold;
    return n / 48000.0;
  }

  // The frequency from lo to hi Hz (1 Hz steps) with the most power: the pitch of a tone.
  static double Dominant(const QVector<float>& x, int lo, int hi, double rate = 48000) {
    int best = lo;
    double most = -1;
    for (int f = lo; f <= hi; ++f) {
      double p = Tone(x, f, rate);
      if (p > most) most = p, best = f;
    }
    return best;
  }

  // Root mean square from the first to the last sample louder than the threshold: the level
  // of a steady tone, whatever silence surrounds it.
  static double Level(const QVector<float>& x, float threshold = 0.02f) {
    int a = 0, b = x.size();
    while (a < b && std::fabs(x[a]) <= threshold) ++a;
    while (b > a && std::fabs(x[b - 1]) <= threshold) --b;
    double sum = 0;
    for (int i = a; i < b; ++i) sum += double(x[i]) * x[i];
    return b > a ? std::sqrt(sum / (b - a)) : 0;
  }

private:
  QTemporaryDir dir;
  QProcess rec;
};

// A second null sink beside the one scripts/test starts, for as long as it lives; the default
// sink stays what it was.
class OtherSink {
public:
  OtherSink() : name("orvane_other_" + QString::number(QCoreApplication::applicationPid())) {
    QProcess p;
    p.start("pactl",
            {"load-module", "module-null-sink", "sink_name=" + name, "rate=48000", "norewinds=1"});
    if (p.waitForFinished(5000) && p.exitCode() == 0) module = p.readAll().trimmed();
  }
  ~OtherSink() {
    if (module.isEmpty()) return;
    QProcess p;
    p.start("pactl", {"unload-module", QString::fromLatin1(module)});
    p.waitForFinished(5000);
  }
  const QString name;
  QByteArray module;
};

#include "AudioOutputs.h"

#include <QAudioDeviceInfo>

namespace AudioOutputs {

QStringList Names() {
  QStringList names;
  for (const QAudioDeviceInfo& d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
    // A name listed twice would select the same device either way.
    if (d.realm() == QLatin1String("default") && !names.contains(d.deviceName()))
      names << d.deviceName();
  return names;
}

}  // namespace AudioOutputs

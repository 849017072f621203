#pragma once

#include <QStringList>

// The audio output devices a user may choose: those of the "default" realm, by the names the
// playback engine matches "adevice" against (Decoder::Device), in the platform's order.
namespace AudioOutputs {

QStringList Names();

}  // namespace AudioOutputs

#pragma once

#include <QString>
#include <QVector>

// The window's keyboard shortcuts as one table: the keys, what they do and the description the
// shortcut sheet shows. The window's dispatch and the sheet both read it, so a key cannot work
// without being listed, nor be listed without working. No widgets here.
namespace Keys {

enum Act {
  FullOff,  // leaves full screen
  FullTog,  // full screen on or off
  Back,     // ten seconds back
  Forward,  // ten seconds forward
  Louder,   // volume slider one step up
  Softer,   // volume slider one step down
  PlayTog,
  Slower,  // speed slider one step down
  Faster,  // speed slider one step up
  Sheet,   // the shortcut sheet
  // The media keys, through the desktop's media controls (src/platform/Mpris.h).
  MediaPlayPause,
  MediaPause,
  MediaStop,
  MediaNext,
  MediaPrevious,
  MediaLouder,
  MediaSofter,
};

// Where a key acts: Player keys only while the keyboard focus is not in the side panel (whose
// lists and fields use the arrows, Space and Return themselves); Window keys wherever it is.
enum Scope { Player, Window };

struct Key {
  QVector<int> keys;  // Qt::Key values; modifiers are not looked at
  Act act;
  Scope scope;
  // A source text of the "Keys" translation context.
  const char* text;
};

// Every shortcut, in the order the sheet lists them.
const QVector<Key>& Table();
// The entry with this key; nullptr when the window does not handle it.
const Key* Find(int key);
// A key's name on the sheet, translated; arrows are shown as arrows in every language.
QString Name(int key);
// The entry's description, translated.
QString Text(const Key& k);

}  // namespace Keys

/*
 * Holds the shortcut table and the lookups on it. Find turns a key code into its table entry,
 * while Name and Text turn keys and entries into words to display. The table itself stores
 * untranslated source texts; translation happens at each call of Name or Text, so the translator
 * installed at that moment decides the language.
 */
#include "Keys.h"

#include <QCoreApplication>
#include <QKeySequence>

namespace Keys {

// Built on the first call and kept until the program ends, so references and pointers into it stay
// valid. QT_TRANSLATE_NOOP only marks a text for the translation tools and leaves the source
// string in the entry.
const QVector<Key>& Table() {
  // One shortcut a line.
  // clang-format off
  static const QVector<Key> table{
      {{Qt::Key_Space}, PlayTog, Player, QT_TRANSLATE_NOOP("Keys", "Play or pause")},
      {{Qt::Key_Left}, Back, Player, QT_TRANSLATE_NOOP("Keys", "Ten seconds back")},
      {{Qt::Key_Right}, Forward, Player, QT_TRANSLATE_NOOP("Keys", "Ten seconds forward")},
      {{Qt::Key_Up}, Louder, Player, QT_TRANSLATE_NOOP("Keys", "Volume up")},
      {{Qt::Key_Down}, Softer, Player, QT_TRANSLATE_NOOP("Keys", "Volume down")},
      {{Qt::Key_BracketLeft}, Slower, Player, QT_TRANSLATE_NOOP("Keys", "Slower")},
      {{Qt::Key_BracketRight}, Faster, Player, QT_TRANSLATE_NOOP("Keys", "Faster")},
      // U+0628 is on the F key of a Farsi keyboard.
      {{Qt::Key_F, 0x0628, Qt::Key_Return, Qt::Key_Enter}, FullTog, Player, QT_TRANSLATE_NOOP("Keys", "Full screen on or off")},
      // Not used by the side panel's rows and fields: it leaves full screen from there too.
      {{Qt::Key_Escape}, FullOff, Window, QT_TRANSLATE_NOOP("Keys", "Leave full screen")},
      // U+061F is the question mark of a Farsi keyboard.
      {{Qt::Key_Question, 0x061F, Qt::Key_F1}, Sheet, Window, QT_TRANSLATE_NOOP("Keys", "These keyboard shortcuts")},
      {{Qt::Key_MediaTogglePlayPause, Qt::Key_MediaPlay}, MediaPlayPause, Window, QT_TRANSLATE_NOOP("Keys", "Play or pause")},
      {{Qt::Key_MediaPause}, MediaPause, Window, QT_TRANSLATE_NOOP("Keys", "Pause")},
      {{Qt::Key_MediaStop}, MediaStop, Window, QT_TRANSLATE_NOOP("Keys", "Stop")},
      {{Qt::Key_MediaNext}, MediaNext, Window, QT_TRANSLATE_NOOP("Keys", "Next content")},
      {{Qt::Key_MediaPrevious}, MediaPrevious, Window, QT_TRANSLATE_NOOP("Keys", "Previous content")},
      {{Qt::Key_VolumeUp}, MediaLouder, Window, QT_TRANSLATE_NOOP("Keys", "Volume up by 5%")},
      {{Qt::Key_VolumeDown}, MediaSofter, Window, QT_TRANSLATE_NOOP("Keys", "Volume down by 5%")},
  };
  // clang-format on
  return table;
}

// The first entry that holds the key wins: a key added to two rows would only ever reach the upper
// one. The scope is not looked at here, so the caller has to check it. The loop variable must stay
// a reference, since the address returned is that of the table's own entry.
const Key* Find(int key) {
  for (const Key& k : Table())
    if (k.keys.contains(key)) return &k;
  return nullptr;
}

// Qt has separate codes for Return and the keypad's Enter, so each gets its own name.
QString Name(int key) {
  switch (key) {
    case Qt::Key_Left:
      return QStringLiteral("←");
    case Qt::Key_Right:
      return QStringLiteral("→");
    case Qt::Key_Up:
      return QStringLiteral("↑");
    case Qt::Key_Down:
      return QStringLiteral("↓");
    case Qt::Key_Space:
      return QCoreApplication::translate("Keys", "Space");
    case Qt::Key_Return:
      return QCoreApplication::translate("Keys", "Return");
    case Qt::Key_Enter:
      return QCoreApplication::translate("Keys", "Enter");
    case Qt::Key_Escape:
      return QCoreApplication::translate("Keys", "Esc");
    case Qt::Key_MediaPlay:
      return QCoreApplication::translate("Keys", "Media Play");
    case Qt::Key_MediaTogglePlayPause:
      return QCoreApplication::translate("Keys", "Media Play/Pause");
    case Qt::Key_MediaPause:
      return QCoreApplication::translate("Keys", "Media Pause");
    case Qt::Key_MediaStop:
      return QCoreApplication::translate("Keys", "Media Stop");
    case Qt::Key_MediaNext:
      return QCoreApplication::translate("Keys", "Media Next");
    case Qt::Key_MediaPrevious:
      return QCoreApplication::translate("Keys", "Media Previous");
    case Qt::Key_VolumeUp:
      return QCoreApplication::translate("Keys", "Volume Up");
    case Qt::Key_VolumeDown:
      return QCoreApplication::translate("Keys", "Volume Down");
    // A letter given by its code point, such as 0x0628, comes out as that letter.
    default:
      // Printable keys and function keys name themselves ("[", "?", "F1").
      return QKeySequence(key).toString(QKeySequence::NativeText);
  }
}

// The context has to be the same "Keys" the table's texts are marked with, or the lookup finds
// nothing and gives back the source text.
QString Text(const Key& k) {
  return QCoreApplication::translate("Keys", k.text);
}

}  // namespace Keys

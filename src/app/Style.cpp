/*
 * Gives the application its look in two parts that rely on each other: a style sheet as one text,
 * and a palette for text fields. The sheet sets the font, border and background of QLineEdit but
 * leaves out its colour, so the colours of typed text and placeholder come from the palette that
 * Field() returns. Neither function keeps state or applies anything itself: the caller has to set
 * both results, and may ask for them in any order. A colour rule added to the sheet for QLineEdit
 * would override what Field() sets up.
 */
#include "Style.h"

namespace Style {

// Selectors without a # match class names, subclasses included, and those with one match object
// names, such as the "head" and "btns" that WDialog sets. Renaming a class or an object therefore
// drops its rules without any error. The more specific selector wins wherever it stands: "#course
// #name" beats "#name". Between equals the later rule wins, so the black text of QTextBrowser has
// to stay below the grey of QTextEdit, its base class.
QString Sheet() {
  // The QSS delimiter lets the text hold quotes and brackets freely; only the closing bracket
  // followed by QSS and a quote ends it. Some numbers in it belong together: a radio indicator is
  // 10 px wide plus a 2 px border on both sides, 14 px in all, so its radius of 7 makes a circle.
  // The slider's handle has no size until the mouse is over it, then 12 px with a radius of 6,
  // again a circle. Change a size and its radius together.
  return QStringLiteral(R"QSS(
Win { background: #000; border: none; }
WSide { background: #414141; }
#SHead { background: #369ecc; }
#SHead QLabel { color: white; font-size: 17px; font-weight: bold; }

QToolTip { font-family: kvfont; font-size: 12px; background: #222; color: white; padding: 2px; }

QLabel, QPushButton, QCheckBox, QRadioButton {
  color: #999; font-family: kvfont; font-size: 14px;
  padding: 0; border: none; outline: none; margin: 0;
}
QCheckBox::indicator, QRadioButton::indicator {
  width: 10px; height: 10px; border: 2px solid #999; background: #EEE;
}
QCheckBox::indicator { border-radius: 3px; }
QRadioButton::indicator { border-radius: 7px; background: white; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: #369ecc; }

QGroupBox { border: none; padding: 0; margin: 0; }

/* No "color" for the fields: it would colour their placeholders too (Style::Field). */
QLineEdit, QTextEdit, QTimeEdit {
  font-family: kvfont; font-size: 14px; background: transparent;
  border: 1px solid #777; border-radius: 3px;
}
QTextEdit, QTimeEdit { color: #999; }
QLineEdit:focus, QTextEdit:focus, QTimeEdit:focus { border: 1px solid #369ecc; }
QLineEdit#search {
  border: none; border-bottom: 1px solid white; border-radius: 0; padding-bottom: 5px;
}
QLineEdit#search:focus { border: none; border-bottom: 1px solid white; }

QComboBox {
  font-size: 14px; padding: 4px; border: 1px solid #999; background: white; color: #444;
}
QComboBox:disabled { background: #CCC; color: #777; }
QComboBox::drop-down { width: 28px; height: 28px; border: none; }
QComboBox::down-arrow { image: url(:/img/arrow_b.svg); width: 12px; height: 12px; }
QComboBox QAbstractItemView { selection-background-color: #369ecc; selection-color: white; }

QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }
QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }

QScrollBar:vertical { width: 2px; background: transparent; border: none; margin: 0; }
QScrollBar:horizontal { height: 2px; background: transparent; border: none; margin: 0; }
QScrollBar::handle { background: #777; border: none; }
QTextBrowser QScrollBar::handle { background: #369ecc; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

/* The text view fills the player area: its text starts below the head bar (70 px) and its
   window buttons, which lie over the view's top. */
QTextBrowser { background: white; color: black; border: none; padding-top: 70px; }

QSlider { height: 12px; }
QSlider::groove:horizontal { height: 2px; background: #777; }
QSlider::handle:horizontal {
  width: 0; height: 0; margin: -5px 0; border-radius: 6px;
  background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #d7e6f1, stop:1 #60aad2);
}
QSlider::handle:horizontal:hover { width: 12px; height: 12px; }

QDialog { background: #222; }
QDialog #head { padding: 7px; border-bottom: 1px solid black; }
QDialog #btns { background: black; padding-top: 1px; }
QDialog #btns QPushButton { color: white; background: #222; padding: 7px 0 10px; }
QDialog #btns QPushButton:disabled { color: #AAA; }

QListWidget {
  border: none; outline: none; font-family: kvfont; font-size: 15px; color: white;
  background: transparent;
}
QListWidget::item { height: 35px; padding-left: 7px; }
QListWidget::item:selected { background: #369ecc; color: white; }

QMenu { background: #222; padding: 1px; }
QMenu QLabel, QMenu::item { color: white; font-family: kvfont; padding: 4px 50px 6px 5px; }
QMenu QLabel:hover, QMenu::item:selected { background: #369ecc; }

QSizeGrip { image: url(:/img/grip.svg); width: 16px; height: 16px; }

MError, MLoad { background: rgba(0, 0, 0, 204); }
MError #Foot, MLoad #Foot { border-radius: 5px; background: #DDD; }
MError #Btns, MLoad #Btns { border-radius: 5px; background: black; }
MError QPushButton, MLoad QPushButton { font-size: 13px; background: #DDD; color: black; }
MError QPushButton { padding-top: 3px; padding-bottom: 5px; }

#reset {
  font-weight: bold; color: white; background: #cccccc; border-radius: 5px;
  padding-top: 3px; padding-bottom: 6px; margin-top: 15px;
}

#main QLabel { color: white; }
#sect {
  font-size: 16px; font-weight: bold; color: white; border-bottom: 1px solid #777;
  margin-bottom: 5px;
}
#name { font-size: 14px; color: white; }
#time { font-size: 11px; color: #999; }
#desc { font-size: 13px; color: #999; }
#course #name { font-size: 14px; font-weight: bold; }
#size { font-size: 13px; font-weight: bold; color: #999; }
WSegHead #name { font-size: 15px; font-weight: bold; }
WSegHead #count, #course #watched { font-size: 12px; color: #999; }

/* Where the keyboard is: the accent colour, only on the widget that has the focus. Rows keep a
   clear border so that the ring does not move their contents. */
QPushButton:focus {
  border: 1px solid #369ecc; border-radius: 3px; background: rgba(54, 158, 204, 0.3);
}
#SHead QPushButton:focus { border-color: white; background: rgba(255, 255, 255, 0.25); }
QDialog #btns QPushButton:focus { background: #369ecc; border: none; border-radius: 0; }
MError QPushButton:focus, MLoad QPushButton:focus { background: #369ecc; color: white; }
QCheckBox:focus, QRadioButton:focus { color: white; }
QCheckBox::indicator:focus, QRadioButton::indicator:focus { border-color: #369ecc; }
QComboBox:focus { border: 1px solid #369ecc; }
WCourse, WSegHead, WContent, WDownload { border: 1px solid transparent; border-radius: 3px; }
WCourse:focus, WSegHead:focus, WContent:focus, WDownload:focus {
  border-color: #369ecc; background: rgba(54, 158, 204, 0.18);
}
BLoad:focus { border: 2px solid #369ecc; }

#keys #cap {
  color: white; background: #444; border: 1px solid #666; border-radius: 3px;
  padding: 1px 6px 2px; font-size: 13px;
}
#keys #what { color: #DDD; }
#keys #sect { font-size: 14px; margin-top: 8px; }
)QSS");
}

// Works on its own copy of the palette and overwrites two roles, Text and PlaceholderText, in the
// three colour groups; the other roles stay as the application set them.
QPalette Field(QPalette pal) {
  // Active and Inactive get the same colours, so a field does not change its look when its window
  // loses the focus.
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(group, QPalette::Text, Qt::white);
    pal.setColor(group, QPalette::PlaceholderText, QColor(0x77, 0x77, 0x77));
  }
  // A disabled field is dimmer, yet its text still stands out from its hint: 0x99 (153) against
  // 0x66 (102), where an enabled one has white against 0x77 (119).
  pal.setColor(QPalette::Disabled, QPalette::Text, QColor(0x99, 0x99, 0x99));
  pal.setColor(QPalette::Disabled, QPalette::PlaceholderText, QColor(0x66, 0x66, 0x66));
  return pal;
}

}  // namespace Style

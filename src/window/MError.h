#pragma once

#include <QFrame>
#include <QPixmap>

class QLabel;
class QPushButton;
class QUrl;

// The panel that takes over the player area when something stops the user from going on: the
// message of an error code with its icon, the actions it offers and a link to the matching page
// of the online help. The main window connects the actions.
class MError : public QFrame {
  Q_OBJECT

public:
  // Buttons of a display, as bits.
  enum { RETRY = 4, REDOWNLOAD = 8, EXAM = 16 };

  explicit MError(QWidget* parent);

  // The display of an error triple: code 0 hides the panel; text is a ready message for codes
  // without a row of their own, and the volume's name for code 14.
  void Show(int code, int sub, const QString& text);
  // A message with buttons (bits of RETRY, REDOWNLOAD, EXAM) and a link to the help page
  // anchor.
  void Show(const QString& message, const QString& anchor, int buttons, const QString& linkText);
  // A newer version of the application, with the link to its download.
  void ShowUp(const QString& message);
  // Keeps the present display until the program ends (a version no longer supported): later
  // displays and hides are refused.
  void Hold();
  void setVisible(bool visible) override;
  // Opens the help page of the last display's anchor.
  void Link();
  // The address of a help page.
  static QUrl Help(const QString& anchor);

  QWidget* foot;
  QLabel* message;
  QLabel* icon;
  QPushButton* retry;
  QPushButton* redownload;
  QPushButton* toExam;
  QPushButton* link;
  QString anchor;
  QPixmap error;
  QPixmap warning;

private:
  bool held = false;
  // A message with the button row and the given buttons, without a link.
  void Buttons(const QString& text, int buttons);
  // A message alone: no button row.
  void Text(const QString& text);
};

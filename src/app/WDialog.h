#pragma once

#include <QDialog>
#include <QPoint>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The program's one message box: frameless, dark, application-modal, with an optional head,
// a rich-text message (or any widget in its place) and a row of buttons. Built in a chain:
//   (new WDialog(this))->Button(tr("Yes"), act)->Message(text, true);
// Opened at once it deletes itself once closed, by a button or by Escape.
class WDialog : public QDialog {
  Q_OBJECT

public:
  explicit WDialog(QWidget* parent);

  WDialog* Button(const QString& text, const std::function<void()>& action);
  WDialog* Message(const QString& text, bool open);
  // Puts w in the body's place (the message label or a caller's own widget).
  WDialog* Body(QWidget* w);

  QWidget* body;
  QLabel* head;
  QVBoxLayout* layout;
  QHBoxLayout* btns;

protected:
  bool event(QEvent* e) override;

private:
  bool drag = false;
  QPoint anchor;
};

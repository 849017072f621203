#pragma once

#include <QPoint>
#include <QString>

#include <functional>

class QKeyEvent;
class QWidget;

// The keyboard of the side panel's list rows (courses, segment heads, contents): a row is a Tab
// stop with a name for assistive technology; the up and down arrows move through the visible
// rows of its list (the page's scroll area) in the order they are shown, Home and End to the
// first and last; Return, Enter and Space open it; the menu key and Shift+F10 open its menu.
namespace Rows {

// Makes w a row named name (plain text).
void Make(QWidget* row, const QString& name);
// Handles a key pressed on a row; menu may be empty. true when the key was taken.
bool Key(QWidget* row, QKeyEvent* e, const std::function<void()>& open,
         const std::function<void(const QPoint&)>& menu);
// The row step rows after (positive) or before (negative) row among the visible rows of its
// list, stopping at either end; row itself when there is none.
QWidget* Step(QWidget* row, int step);

}  // namespace Rows

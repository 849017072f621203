#pragma once

class QWidget;

// The Tab order of widgets made at different times. A widget joins its window's Tab chain at
// the end when it is made or moved into the window, so a part built later (the player's bars
// after the side panel's pages, an exam's questions) would come after everything else.
namespace TabOrder {

// Moves the Tab stops of root (root included) to follow after, keeping their own order.
// Returns the last of them (after when root has none), for the next call.
QWidget* Follow(QWidget* after, QWidget* root);

}  // namespace TabOrder

/*
 * Lays out the skeleton that derived pages fill: a fixed head above a scroll area, both in one
 * vertical layout. The public members are the attachment points: buttons go into rowLayout,
 * further lines of the head into headLayout, the body into content. contentLayout is not set here,
 * so it stays null until a page assigns it.
 */
#include "WPane.h"

#include "app/Configs.h"
#include "window/BButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScroller>
#include <QScrollerProperties>
#include <QVBoxLayout>

WPane::WPane() {
  // An explicit hide sticks: putting the page into the layout of a visible parent does not show
  // it, only its own show() does.
  hide();
  layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* head = new QFrame;
  head->setObjectName("SHead");
  headLayout = new QVBoxLayout(head);
  headLayout->setContentsMargins(10, 14, 10, 16);
  row = new QWidget;
  rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(0);
  back = new BButton(CONFS->ltr ? "a1l" : "a1r", tr("Back to Courses"), 18, 30);
  title = new QLabel;
  // Course names come from the network: markup in them is shown, never rendered.
  title->setTextFormat(Qt::PlainText);
  title->setContentsMargins(0, 0, 0, 0);
  rowLayout->addWidget(back);
  rowLayout->addSpacing(3);
  rowLayout->addWidget(title);
  rowLayout->addStretch();
  headLayout->addWidget(row);
  layout->addWidget(head);

  scroll = new QScrollArea;
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setWidgetResizable(true);
  content = new QWidget;
  scroll->setWidget(content);
  QScroller::grabGesture(scroll, QScroller::LeftMouseButtonGesture);
  // scrollerProperties() returns a copy, so the changes below count only once they are set back on
  // the scroller. With overshoot off, a drag stops at the body's edge.
  QScrollerProperties props = QScroller::scroller(scroll)->scrollerProperties();
  props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                        QScrollerProperties::OvershootAlwaysOff);
  props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                        QScrollerProperties::OvershootAlwaysOff);
  QScroller::scroller(scroll)->setScrollerProperties(props);
  layout->addWidget(scroll);
}

#pragma once

#include <QProxyStyle>

// Lets a left click on a slider's groove put the handle straight where the user clicked.
class SClickable : public QProxyStyle {
public:
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
};

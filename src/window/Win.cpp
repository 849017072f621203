#include "Win.h"

#include "app/Configs.h"
#include "app/WDialog.h"

Win::Win() {
  hide();
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  setWindowModality(Qt::NonModal);
  setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
  setFocusPolicy(Qt::ClickFocus);
  setLayoutDirection(Qt::LeftToRight);
  setMinimumSize(352, 198);
  resize(900, 600);
  show();
}

bool Win::DbError(const QSqlError& err) {
  if (err.type() == QSqlError::NoError) return false;
  dberr = err;
  (new WDialog(this))
      ->Button(tr("Reset APP"), [] { CONFS->Reset(); })
      ->Message("<p>" + tr("DB %1 Error.").arg(int(err.type())) + "</p><p>" +
                    err.text().toHtmlEscaped() + "</p>",
                true);
  return true;
}

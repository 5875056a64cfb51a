#pragma once
#include "app/core/Session.h"

#include <QDialog>

namespace pqx {

// Login window. exec() returns QDialog::Accepted after a successful login (the user is then in
// session.LM_USERNAME) and 2, the cancel result, when the user gives up.
class TFrmSplash : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSplash(AppContext &ctx, QWidget *parent = nullptr);
    int exec() override;

private:
    AppContext &m_ctx;
};

} // namespace pqx

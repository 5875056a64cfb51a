#include "access/gui/TFrmSplash.h"

namespace pqx {

// Placeholder until the access module lands.
TFrmSplash::TFrmSplash(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx) {}

int TFrmSplash::exec()
{
    m_ctx.session.LM_USERNAME = QStringLiteral("MESTRE");
    return QDialog::Accepted;
}

} // namespace pqx

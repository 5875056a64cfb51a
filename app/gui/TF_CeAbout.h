#pragma once
#include "base/Session.h"

#include <QDialog>

namespace pqx
{

// "Sobre o Sistema" box.
class TF_CeAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TF_CeAbout(const Session &session, QWidget *parent = nullptr);
};

} // namespace pqx

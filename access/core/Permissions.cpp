#include "access/core/Permissions.h"

namespace pqx {

// Placeholder until the access module lands: grants everything.
Permissions Permissions::load(Transaction &, const QString &)
{
    Permissions p;
    p.m_all = true;
    return p;
}

bool Permissions::grants(const QString &, const QString &, const QString &) const { return m_all; }

} // namespace pqx

#pragma once
// How the program's large windows open.
class QWidget;

namespace pqx
{

// Opens w maximised; where no window manager maximises it (a bare X server, a kiosk session) it
// still fills the work area of its screen, instead of a size below what its controls need.
void Maximiza(QWidget &w);

} // namespace pqx

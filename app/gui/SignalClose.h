#pragma once
// SIGINT and SIGTERM close the program as its close box does: open dialogs are dismissed, then
// the main window closes (rolling back and disconnecting) and the program ends with 128 + signal.
class QWidget;

namespace pqx
{

// Installs the stop (Instala_Parada_Por_Sinal must have run first, at the start of main).
void Instala_Fechamento_Por_Sinal(QWidget *mainWindow);

} // namespace pqx

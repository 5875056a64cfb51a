#pragma once
// Qt's own texts (file and print dialogs, standard buttons, context menus) in Brazilian Portuguese.
class QCoreApplication;

namespace pqx
{

// Installs Qt's Brazilian Portuguese translation into the application; false when the translation
// files are not installed (the dialogs then stay in English).
bool Instala_Traducao_Qt(QCoreApplication &app);

} // namespace pqx

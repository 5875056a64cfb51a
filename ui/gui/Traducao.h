#pragma once
// Qt's own texts (file and print dialogs, standard buttons, context menus) in Brazilian Portuguese.
class QCoreApplication;

namespace pqx
{

// Before the application is made: Qt reads the system locale once from the environment, and the
// program speaks Brazilian Portuguese whatever the machine's language (dates of the file dialog,
// Qt's own texts). Character set and number conventions of the machine stay as they are.
void Idioma_Do_Programa();

// Installs Qt's Brazilian Portuguese translation into the application; false when the translation
// files are not installed (the dialogs then stay in English).
bool Instala_Traducao_Qt(QCoreApplication &app);

} // namespace pqx

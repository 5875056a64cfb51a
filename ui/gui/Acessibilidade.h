#pragma once
// What a screen reader hears of the program's controls beyond Qt's defaults.

namespace pqx
{

// Combo boxes are announced by their label (their buddy, or their accessible name) and their
// chosen item as the value: Qt on Linux would announce the chosen item as the name, so a list
// of competences reads "201203" with nothing saying what it is for. Installed once; later calls
// do nothing.
void Instala_Acessibilidade();

} // namespace pqx

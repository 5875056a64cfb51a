/*
 * Runs an action and shows each exception it throws as a dialog, returning true only when the
 * action returned normally. The outer catch swallows any other exception type, and any exception
 * thrown while a dialog is being shown, so nothing leaves the noexcept function.
 */
#include "ui/gui/Acao.h"
#include "base/Money.h"

#include <new>

namespace pqx
{

bool Executa_Acao(Dialogs &dialogs, const std::function<void()> &acao) noexcept
{
    try {
        try {
            acao();
            return true;
        } catch (const Cancelado &) {
        } catch (const Falha &f) {
            dialogs.falha(f);
        } catch (const AmountError &e) {
            dialogs.error(e.message());
        } catch (const std::bad_alloc &) {
            dialogs.error(QStringLiteral("Memória insuficiente para concluir a operação."));
        } catch (const std::exception &e) {
            dialogs.error(QString::fromLocal8Bit(e.what()));
        }
    } catch (...) { // the message box itself failed: nothing more can be shown
    }
    return false;
}

} // namespace pqx

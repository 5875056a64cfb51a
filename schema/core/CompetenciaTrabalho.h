#pragma once
// The working competence (CTR_MVM of the control record S_CTR): the only code that reads and writes
// it, below the session so that the status bar and every subsystem ask the same owner. It works in
// the transaction it is given and never commits.
#include <QString>
#include <optional>

namespace pqx
{

class Transaction;
struct AppContext;

// The control record as the session shows it.
struct RegistroControle {
    QString competencia;  // CTR_MVM
    QString municipio;    // CTR_MN
    QString tipo;         // CTR_TIPO
    QString versaoTabela; // CTR_TAB
    QString nomeGestor;   // CTR_NOME
};

class CompetenciaTrabalho
{
public:
    explicit CompetenciaTrabalho(Transaction &tr) : m_tr(tr) {}

    // "" without a control record. Throws DbError.
    QString le();
    // Makes cmp the working competence (the control record is created when there is none).
    void define(const QString &cmp);
    // The whole record; nullopt without one. Throws DbError.
    std::optional<RegistroControle> registro();

private:
    Transaction &m_tr;
};

// The working competence read in the shared transaction, which is committed when it was not
// active before; "" without a control record or on a database error.
QString Competencia_Trabalho(AppContext &ctx);

} // namespace pqx

#pragma once
// How logic reports what went wrong to the window or the command line that called it. A Falha
// holds a sentence in Portuguese that a manager can act on (naming the file or line) and, after
// it, the technical text (the engine's, the backup tool's, the operating system's) for support.
// A Cancelado says the user stopped the work; it is no failure and carries no text.
#include <QString>
#include <stdexcept>

namespace pqx
{

class Falha : public std::runtime_error
{
public:
    explicit Falha(const QString &frase, const QString &detalhe = {});
    // What the user reads first.
    const QString &frase() const { return m_frase; }
    // The technical text; empty when the sentence says it all.
    const QString &detalhe() const { return m_detalhe; }
    // The sentence, then the technical text on a line of its own: what a box or the command line shows.
    const QString &message() const { return m_texto; }

private:
    QString m_frase, m_detalhe, m_texto;
};

// The work cannot be done for a reason the user can mend (nothing to import, no table for the
// competence); shown as a warning rather than an error.
class Recusa : public Falha
{
public:
    using Falha::Falha;
};

// The work was stopped (a button, Ctrl-C, a signal) before it ended; nothing it had not
// committed stays.
class Cancelado : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelado"; }
};

enum class OperacaoArquivo { Leitura, Gravacao };

// The sentence for an operating-system failure (an errno value) reading or writing path:
// missing file or folder, a folder given as a file, no permission, read-only disk, disk full.
QString Frase_Erro_Arquivo(OperacaoArquivo op, const QString &path, int erro);
// The same as a Falha, with the system's own text as the detail.
Falha Falha_Arquivo(OperacaoArquivo op, const QString &path, int erro);
// For a file that could not be opened where no errno is at hand (Qt's file classes): the cause
// is looked up on the file system.
Falha Falha_Abrir_Arquivo(OperacaoArquivo op, const QString &path, const QString &detalhe = {});

} // namespace pqx

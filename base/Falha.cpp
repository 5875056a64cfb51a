/*
 * Builds the program's failure exception and turns a failed file read or write into a Portuguese
 * sentence with an optional technical detail. Frase_Erro_Arquivo maps an errno value to the
 * sentence. Falha_Arquivo pairs that sentence with the system's text for the value, and
 * Falha_Abrir_Arquivo, which is given no errno, probes the path with access() to find one.
 */
#include "base/Falha.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace pqx
{

// what() joins the sentence and the detail with a bare newline, while the shown text labels the
// detail. With an empty sentence, only the detail is shown.
Falha::Falha(const QString &frase, const QString &detalhe)
    : std::runtime_error((detalhe.isEmpty() ? frase : frase + QStringLiteral("\n") + detalhe).toStdString()),
      m_frase(frase), m_detalhe(detalhe)
{
    if (m_frase.isEmpty())
        m_texto = m_detalhe;
    else if (m_detalhe.isEmpty())
        m_texto = m_frase;
    else
        m_texto = m_frase + QStringLiteral("\nDetalhe técnico: ") + m_detalhe;
}

QString Frase_Erro_Arquivo(OperacaoArquivo op, const QString &path, int erro)
{
    const QString nome = QDir::toNativeSeparators(path);
    const bool le = op == OperacaoArquivo::Leitura;
    switch (erro) {
    // The same code is read as a missing file when reading and as a missing folder when writing.
    case ENOENT:
        return le ? QStringLiteral("O arquivo %1 não foi encontrado.").arg(nome)
                  : QStringLiteral("A pasta onde gravar %1 não existe.").arg(nome);
    case ENOTDIR:
        return QStringLiteral("O caminho de %1 passa por um arquivo como se fosse uma pasta.").arg(nome);
    case EISDIR:
        return QStringLiteral("%1 é uma pasta, não um arquivo.").arg(nome);
    case EACCES:
    case EPERM:
        return le ? QStringLiteral("Sem permissão para ler o arquivo %1.").arg(nome)
                  : QStringLiteral("Sem permissão para gravar o arquivo %1.").arg(nome);
    case EROFS:
        return QStringLiteral("Não é possível gravar %1: o disco ou a pasta é somente de leitura.").arg(nome);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("O disco está cheio: não foi possível gravar %1. Libere espaço e tente novamente.")
            .arg(nome);
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("O arquivo %1 está em uso por outro programa.").arg(nome);
    case EIO:
        return QStringLiteral("Erro do disco ao %1 o arquivo %2.")
            .arg(le ? QStringLiteral("ler") : QStringLiteral("gravar"), nome);
    // Zero and any unlisted code land here.
    default:
        return le ? QStringLiteral("Não foi possível ler o arquivo %1.").arg(nome)
                  : QStringLiteral("Não foi possível gravar o arquivo %1.").arg(nome);
    }
}

Falha Falha_Arquivo(OperacaoArquivo op, const QString &path, int erro)
{
    // With erro 0 the detail stays empty, so only the sentence is shown.
    return Falha(Frase_Erro_Arquivo(op, path, erro), erro ? QString::fromLocal8Bit(std::strerror(erro)) : QString());
}

Falha Falha_Abrir_Arquivo(OperacaoArquivo op, const QString &path, const QString &detalhe)
{
    // Ask the system again for the cause: Qt's file classes keep only its text.
    const QFileInfo f(path);
    int erro = 0;
    if (f.isDir()) {
        erro = EISDIR;
    } else if (op == OperacaoArquivo::Leitura || f.exists()) {
        if (::access(QFile::encodeName(path).constData(), op == OperacaoArquivo::Leitura ? R_OK : W_OK) != 0)
            erro = errno;
    } else if (::access(QFile::encodeName(f.absolutePath()).constData(), W_OK) != 0) {
        erro = errno;
    }
    // When access succeeds, erro stays 0 and the general sentence is used. A caller's detail
    // always takes the place of the system's text.
    return Falha(Frase_Erro_Arquivo(op, path, erro),
                 detalhe.isEmpty() && erro ? QString::fromLocal8Bit(std::strerror(erro)) : detalhe);
}

} // namespace pqx

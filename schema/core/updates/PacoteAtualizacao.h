#pragma once
// Reading of the update packages (password-protected standard ZIP archives) and of the update
// files they carry (one record a line, fields separated by ";"). Nothing here touches the
// database: the loaders check a whole file with these before they write a row.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace pqx
{

struct MembroPacote {
    QString nome;
    QByteArray dados;
};

// Every file of the package read into memory, so that a wrong password or a damaged member
// leaves nothing half extracted. "" on success, else why (Portuguese); out is then incomplete.
QString Le_Pacote(const QString &path, const QByteArray &senha, QList<MembroPacote> &out);

enum class ArquivoAtualizacao { ComplementoInicial, ComplementoUF, IncrementoEstab, ProcIncremento };

struct LeituraAtualizacao {
    QList<QStringList> linhas; // fields of every line that is not blank, in order
    QString erro;              // why the file is refused ("linha N: ..."); the lines are then empty
};
LeituraAtualizacao Le_Arquivo_Atualizacao(const QByteArray &raw, ArquivoAtualizacao tipo);

// Field k of a line, trimmed; a line with fewer fields reads the missing ones as empty.
QString Campo_Atualizacao(const QStringList &campos, int k);

} // namespace pqx

#pragma once
// Text files of lines: reading one for the viewers (the read-me beside the program and any file the
// user picks), and writing the listings the other programs read.
#include <QString>
#include <QStringList>

namespace pqx
{

struct TextFileRead {
    QStringList lines;
    QString message; // empty when read to its end
};

// Missing: "Arquivo <path> não encontrado" and no lines. A failure while opening or reading:
// "Erro na abertura/leitura do LEIA-ME", with the lines read so far. Windows-1252 text.
TextFileRead readTextFile(const QString &path);

// Lines in Windows-1252, each ended by CR LF, through the output writer: the file is replaced only
// when complete. Throws OutputError.
void writeTextFile(const QString &path, const QStringList &lines);

// The read-me beside the executables.
QString leiamePath(const QString &programFolder);

} // namespace pqx

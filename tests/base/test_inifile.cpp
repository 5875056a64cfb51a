#include "base/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace pqx;

namespace
{

QByteArray conteudo(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void grava(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// A file written by a Windows installation holds Windows-1252 text; UTF-8 files and a byte-order
// mark read too. Writing another key keeps every other line's bytes as they were (a folder with
// an accent used to come back as replacement characters).
TEST(IniFile, ReadsEachLineInItsEncodingAndKeepsTheOthersWhenWriting)
{
    const struct {
        QByteArray file;
        QString banco;
    } casos[] = {
        {QByteArray("[IB]\r\nBANCO=C:\\Sa\xfa"
                    "de\\PQX\r\n[PQX]\r\nFONTE=9\r\n"),
         QStringLiteral("C:\\Saúde\\PQX")},
        {QByteArray("[IB]\nBANCO=/dados/sa\xc3\xba"
                    "de\n[PQX]\nFONTE=9\n"),
         QStringLiteral("/dados/saúde")},
        {QByteArray("\xef\xbb\xbf[IB]\nBANCO=/dados\n[PQX]\nFONTE=9\n"), QStringLiteral("/dados")},
    };
    for (const auto &c : casos) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PQXZEL.ini"));
        grava(path, c.file);
        IniFile ini(path);
        EXPECT_EQ(ini.read(QStringLiteral("ib"), QStringLiteral("banco")), c.banco) << c.file.constData();
        const QByteArray linhaBanco = c.file.split('\n').at(1);
        ASSERT_TRUE(ini.write(QStringLiteral("PQX"), QStringLiteral("FONTE"), QStringLiteral("10")));
        EXPECT_TRUE(conteudo(path).contains(linhaBanco.endsWith('\r') ? linhaBanco.chopped(1) : linhaBanco));
        EXPECT_EQ(ini.read(QStringLiteral("IB"), QStringLiteral("BANCO")), c.banco);
        EXPECT_EQ(ini.read(QStringLiteral("PQX"), QStringLiteral("FONTE")), QStringLiteral("10"));
        ASSERT_TRUE(ini.write(QStringLiteral("IB"), QStringLiteral("PASTA"), QStringLiteral("Relatórios")));
        EXPECT_EQ(ini.read(QStringLiteral("IB"), QStringLiteral("PASTA")), QStringLiteral("Relatórios"));
        EXPECT_EQ(ini.read(QStringLiteral("IB"), QStringLiteral("BANCO")), c.banco);
    }
}

// PQXZEL_INI naming a FIFO blocked the program at start-up; a folder read as an empty file.
TEST(IniFile, WhatIsNotARegularFileIsNotOpenedAndSaysWhy)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("PQXZEL.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {fifo, dir.path()}) {
        const IniFile ini(path);
        EXPECT_EQ(ini.read(QStringLiteral("IB"), QStringLiteral("BANCO"), QStringLiteral("x")), QStringLiteral("x"));
        EXPECT_TRUE(ini.problem().contains(path)) << ini.problem().toStdString();
    }
    EXPECT_TRUE(IniFile(dir.filePath(QStringLiteral("novo.ini"))).problem().isEmpty());
}

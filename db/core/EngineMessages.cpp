/*
 * Turns an engine or backup-tool status into a Portuguese sentence by testing its codes in a fixed
 * order, the first match deciding: a file already opened elsewhere, operating-system I/O errors, a
 * bad file format, repeated keys, truncation, arithmetic overflow, lock conflicts, login,
 * privileges, network and shutdown, then the backup tool's file errors. Anything else yields an
 * empty text. The caller's file name is used only where the status names none.
 */
#include "db/core/EngineMessages.h"
#include "base/Falha.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <ibase.h>

namespace pqx
{

namespace
{
// True when any of the given codes appears anywhere in the status, not only as its first code.
bool tem(const StatusMotor &s, std::initializer_list<long> codigos)
{
    for (const long c : codigos)
        if (s.codigos.contains(c)) return true;
    return false;
}

// An I/O error names the operation ("open", "open O_CREAT", "write", "lock", ...) then the file.
struct ErroEs {
    QString operacao, arquivo;
};
// Takes the status's first two string arguments as operation and file, and only when an
// isc_io_error is present; otherwise both stay empty.
ErroEs erroEs(const StatusMotor &s)
{
    if (!tem(s, {isc_io_error}) || s.textos.size() < 2) return {};
    return {s.textos.at(0), s.textos.at(1)};
}

QString nativo(const QString &p) { return QDir::toNativeSeparators(p); }

// The backup tool says only that it could not open the file; the file system says why.
QString causaArquivoBackup(const QString &arquivo)
{
    // Checked in this order: a folder gives EISDIR as a read; a missing parent folder gives ENOENT
    // as a write; a missing file gives ENOENT as a read; otherwise a general sentence.
    const QFileInfo f(arquivo);
    if (f.isDir()) return Frase_Erro_Arquivo(OperacaoArquivo::Leitura, arquivo, EISDIR);
    if (!QFileInfo(f.absolutePath()).isDir()) return Frase_Erro_Arquivo(OperacaoArquivo::Gravacao, arquivo, ENOENT);
    if (!f.exists()) return Frase_Erro_Arquivo(OperacaoArquivo::Leitura, arquivo, ENOENT);
    return QStringLiteral("Não foi possível abrir o arquivo de backup %1.").arg(nativo(arquivo));
}
} // namespace

QString Frase_Status_Motor(const StatusMotor &s, const QString &arquivo)
{
    const ErroEs es = erroEs(s);
    if (tem(s, {isc_already_opened})) {
        // The file of the I/O error wins over the caller's; the hint names its folder in the
        // "localhost:" form that routes through the server.
        const QString banco = es.arquivo.isEmpty() ? arquivo : es.arquivo;
        return QStringLiteral("O banco de dados %1 está aberto por outro programa (isql, outro Firebird) que não o "
                              "compartilha. Feche esse programa, ou use o banco através do servidor, informando a "
                              "pasta como localhost:%2.")
            .arg(nativo(banco), nativo(QFileInfo(banco).absolutePath()));
    }
    if (!es.arquivo.isEmpty() && s.erroSistema) {
        // The operation text decides the direction: "open O_CREAT" contains CREAT, so it is a
        // write failure, while a plain "open" is a read.
        const bool grava =
            es.operacao.startsWith(QLatin1String("write")) || es.operacao.contains(QLatin1String("CREAT")) ||
            es.operacao.startsWith(QLatin1String("create")) || es.operacao.startsWith(QLatin1String("flush")) ||
            es.operacao.startsWith(QLatin1String("fsync"));
        return Frase_Erro_Arquivo(grava ? OperacaoArquivo::Gravacao : OperacaoArquivo::Leitura, es.arquivo,
                                  s.erroSistema);
    }
    // A "read" I/O error reaches here only without an errno, and is taken as a damaged file; the
    // name falls back from the I/O file to the first text, then to the caller's file.
    if (tem(s, {isc_bad_db_format}) || (!es.arquivo.isEmpty() && es.operacao == QLatin1String("read")))
        return QStringLiteral("O arquivo %1 não é um banco de dados do programa, ou está danificado.")
            .arg(nativo(es.arquivo.isEmpty() ? (s.textos.isEmpty() ? arquivo : s.textos.first()) : es.arquivo));
    if (tem(s, {isc_unique_key_violation, isc_no_dup})) {
        const QString chave =
            s.textos.size() >= 2 ? QStringLiteral(" (%1 da tabela %2)").arg(s.textos.at(0), s.textos.at(1)) : QString();
        return QStringLiteral("Registro repetido: já existe um registro com a mesma chave%1.").arg(chave);
    }
    if (tem(s, {isc_string_truncation})) {
        // The numbers of isc_trunc_limits sit at the same index in numeros as the code in codigos;
        // numbers {10, 25} give "accepts 10 characters and the value has 25".
        const qsizetype limites = s.codigos.indexOf(isc_trunc_limits);
        if (limites >= 0 && limites < s.numeros.size() && s.numeros.at(limites).size() >= 2)
            return QStringLiteral("Valor longo demais para o seu campo: o campo aceita %1 caracteres e o valor tem %2.")
                .arg(s.numeros.at(limites).at(0))
                .arg(s.numeros.at(limites).at(1));
        return QStringLiteral("Valor longo demais para o seu campo.");
    }
    if (tem(s, {isc_arith_except})) return QStringLiteral("Valor grande demais para o seu campo.");
    if (tem(s, {isc_lock_conflict, isc_deadlock, isc_update_conflict}))
        return QStringLiteral("Os registros estão sendo alterados por outro usuário. Tente novamente mais tarde.");
    if (tem(s, {isc_login})) return QStringLiteral("Usuário ou senha do banco de dados recusados.");
    // On an office server each person's account holds their roles' privileges only.
    if (tem(s, {isc_no_priv}) && s.textos.size() >= 3) {
        // The first two texts are the operation and the object kind, the third the object's name;
        // creating a database gets the hint to restore on the server itself.
        if (s.textos.at(0) == QLatin1String("CREATE") && s.textos.at(1) == QLatin1String("DATABASE"))
            return QStringLiteral("O servidor não deixa este usuário criar o banco de dados %1: num servidor de "
                                  "escritório a restauração é feita no próprio servidor, como root "
                                  "(PQXZEL_INI=/etc/pqxzel/servidor.ini pqxzel-cli restore ARQUIVO).")
                .arg(s.textos.at(2));
        return QStringLiteral("Este usuário não tem permissão no servidor para %1 em %2: peça a quem cadastra os "
                              "usuários o acesso a esta opção.")
            .arg(s.textos.at(0), s.textos.at(2));
    }
    if (tem(s, {isc_net_read_err, isc_net_write_err}))
        return QStringLiteral("A conexão com o servidor do banco de dados foi perdida.");
    if (tem(s, {isc_network_error}))
        return QStringLiteral("Não foi possível alcançar o servidor do banco de dados%1.")
            .arg(s.textos.isEmpty() ? QString() : QStringLiteral(" em ") + s.textos.first());
    if (tem(s, {isc_conn_lost, isc_shutdown, isc_att_shutdown}))
        return QStringLiteral("A conexão com o banco de dados foi interrompida.");
    // The backup tool.
    if (tem(s, {isc_gbak_disk_space_ex})) return Frase_Erro_Arquivo(OperacaoArquivo::Gravacao, arquivo, ENOSPC);
    // The caller's file is used when given; the status's first text only fills in when the caller
    // gave none.
    if (tem(s, {isc_gbak_open_bkup_error, isc_gbak_open_error}))
        return causaArquivoBackup(!arquivo.isEmpty() || s.textos.isEmpty() ? arquivo : s.textos.first());
    if (tem(s, {isc_gbak_unexp_eof, isc_gbak_missing_bkup_desc, isc_gbak_inv_bkup_ver, isc_gbak_inv_bkup_ver2,
                isc_gbak_bkup_corrupt, isc_gbak_read_error}))
        return Frase_Backup_Danificado(arquivo);
    return {};
}

QString Frase_Backup_Danificado(const QString &arquivo)
{
    return QStringLiteral("O arquivo %1 não é um backup do banco de dados, ou está incompleto ou danificado.")
        .arg(nativo(arquivo));
}

} // namespace pqx

#pragma once
// The local values of procedures of one competence as the values window holds them: the grid of
// texts, the competence lock, the checks and the save, the updates that only touch the grid.
#include "base/Competencia.h"
#include "base/Session.h"
#include "programming/core/RecalculaProgramacao.h"
#include "db/core/UnitOfWork.h"
#include "values/core/ArmazemValores.h"
#include "values/core/FederalRules.h"
#include "values/core/ValuesFile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace pqx
{

class Progress;

// Financing shown in column 2 ("PAB", "MAC", "FAEC") by PA_CTF.
QString Financiamento_Valor(const QString &ctf, bool antesCorte);
// "JAN" -> "01" ... "DEZ" -> "12"; "" otherwise.
QString Numero_Mes(const QString &mes);
// "202401" <-> "JAN/2024".
QString Rotulo_Cmp(const QString &cmp);
QString Cmp_Do_Rotulo(const QString &rotulo);
// Titles of the 24 grid columns.
QStringList Titulos_Valores();
// The first row, from `desde` on and then from the top, that the text finds: digits find the
// row whose code starts with them (marks such as "." and "-" ignored), words a row whose
// description holds every one of them (case and accents ignored); -1 when none does.
int Procura_Linha_Valor(const QList<QStringList> &linhas, const QString &texto, int desde = 0);

inline const QString MSG_SEM_TABELA_VALORES =
    QStringLiteral("Não foram encontrados procedimentos na tabela, por favor, importe a base KWT");
// A save refused because another user is saving one of its procedures.
inline const QString MSG_VALORES_BLOQUEADOS =
    QStringLiteral("A Programação dessa competencia está sendo realizada por outro usuário!\r\r"
                   "                    Enquanto isso a ficha ficará BLOQUEADA.");
// A save refused because another station saved a procedure this window changed too (%1: its code).
inline const QString MSG_VALORES_ALTERADOS =
    QStringLiteral("Os valores do procedimento %1 foram gravados por outro usuário depois que esta tabela foi "
                   "aberta. Nada foi gravado: pesquise a competência novamente e refaça a alteração.");

class ValoresVigentes
{
public:
    enum class Resultado { Ok, SemProcedimentos, Erro };

    explicit ValoresVigentes(AppContext &ctx);

    // Competences of the national table, latest first; empty when there is none (the caller says
    // MSG_SEM_TABELA_VALORES).
    QStringList competencias();

    // Loads the competence's grid (locking nothing: the save locks the procedures it changes).
    // What the search tells the user (no procedures, unreadable keys, consultation only) comes
    // back in mensagem().
    Resultado procura(const QString &cmp);
    // The grid only, without locking (command line, Excel, CSV); an Erro leaves its reason in
    // mensagem().
    Resultado carrega(const QString &cmp);
    // The message of the last procura, carrega, grava or copiaDe, to be shown as it is; empty text
    // when none.
    const Aviso &mensagem() const { return m_mensagem; }

    const QString &competencia() const { return m_cmp; }
    bool antesCorte() const { return m_antesCorte; }
    bool somenteConsulta() const { return m_consulta; }
    QList<QStringList> &linhas() { return m_rows; }
    const QList<QStringList> &linhas() const { return m_rows; }

    // Cell rules of the grid.
    bool podeEditar(int col, int row) const;
    void editou(int col, int row); // keeps column 14 = 12 + 13
    // The row of a procedure ("010101001", "010101001-1", "0101010011"); -1 when it is not listed.
    int linhaDoCodigo(const QString &codigo) const;
    // A cell set as typing it would; false when the cell may not be edited.
    bool defineValor(int col, int row, Money valor);
    enum class Cor { Branco, Aqua, Amarelo, Prata, Vermelho };
    Cor cor(int row) const;
    enum class Legenda { Eletiva, Faec, Mac };
    QString legenda(Legenda l) const;
    bool faecHabilitado() const { return Competencia::de(m_cmp) > Calendario::inicioEletivasFederais; }

    // First refused row and its message, in the order of the save's checks.
    struct Recusa {
        int row;
        QString texto;
    };
    std::optional<Recusa> valida() const;
    // Checks, writes the competence in one transaction, commits, re-prices the programming;
    // false when nothing was written. Its ending (the refusal, the failure, "Valores gravados!" or
    // the passes left to run) is left in mensagem(); a cancel leaves none.
    bool grava(Progress &progress);
    // What the passes after the last save did.
    const ResultadoRecalculo &recalculo() const { return m_recalculo; }
    void desfaz(); // rolls back the open transaction, which releases the lock

    // Grid-only updates (nothing is written until grava).
    // Asks first; false when declined. The window then says how to keep or drop the change.
    bool igualaReferencia(bool pab, bool mac, bool faec);
    // Asks first (after its refusals); its refusal, failure or ending is left in mensagem().
    bool copiaDe(const QString &origem);
    // Percentages on elective rows; the codes whose maximum percentage is not a number come back.
    QStringList aplicaPercentuais(const PercentuaisFederais &p, const ListaPercentuais &lista);

private:
    AppContext &m_ctx;
    QString m_cmp;
    bool m_antesCorte = false;
    bool m_consulta = false;
    QList<QStringList> m_rows;
    ResultadoRecalculo m_recalculo;
    // The procedures saved whose items are not yet re-priced (another user held some): the next
    // save re-prices them with its own, as its warning promises.
    QString m_cmpPendente;
    QStringList m_pendentes;
    Aviso m_mensagem{MsgKind::Information, {}, {}};
    // The competence's values stay locked from procura until grava commits them or desfaz.
    std::optional<UnitOfWork> m_edicao;
    // What the search read, to tell at the save a row this window changed from one another station
    // changed meanwhile: the stored rows by procedure, and each grid row's values as first shown.
    QHash<QString, ValoresLocais> m_banco;
    QHash<QString, ValoresLocais> m_lidos;
    QString corte() const;
    Resultado carregaLinhas(const QString &cmp);
    Resultado carregaGrade(const QString &cmp);
    ValoresLocais valoresDaLinha(const QStringList &r) const;
};

// The grid as an Excel 2.1 worksheet and as ";"-separated text with the grid's titles. The
// extension of path becomes ".xls" for the worksheet; the written name comes back (empty on error).
QString Exporta_Excel_Valores(const QList<QStringList> &rows, const QString &path, QString *erro = nullptr);
bool Exporta_Csv_Valores(const QList<QStringList> &rows, const QString &path, QString *erro = nullptr);
// The worksheet's bytes.
QByteArray Planilha_Biff2(const QList<QStringList> &rows);

} // namespace pqx

#include "imports/core/RegistryImport.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "base/Encoding.h"
#include "db/core/Query.h"
#include "imports/core/DbfTable.h"
#include "imports/core/ImportError.h"
#include "programming/core/RulesCache.h"
#include "ui/core/Dialogs.h"
#include "values/core/Municipio.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <map>

namespace pqx
{

QString Tipo_Prestador(const QString &e, const QString &r)
{
    if (e == QLatin1String("04") && (r == QLatin1String("14") || r == QLatin1String("16"))) return QStringLiteral("20");
    if (e == QLatin1String("04") && r == QLatin1String("13")) return QStringLiteral("22");
    if (r == QLatin1String("10")) {
        if (e == QLatin1String("01")) return QStringLiteral("30");
        if (e == QLatin1String("02")) return QStringLiteral("40");
        if (e == QLatin1String("03")) return QStringLiteral("50");
    }
    if (e == QLatin1String("04") && r == QLatin1String("12")) return QStringLiteral("60");
    if (e == QLatin1String("04") && r == QLatin1String("11")) return QStringLiteral("61");
    if (e == QLatin1String("04") && r == QLatin1String("15")) return QStringLiteral("80");
    return QStringLiteral("00");
}

namespace
{

struct Cancelado {
};

// Lines of a text file; a line shorter than its layout reads the missing positions as blanks.
class Linhas
{
public:
    Linhas(const QString &path, bool pulaCabecalho) : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw ImportError(QStringLiteral("Arquivo ") + path +
                              QStringLiteral(" com acesso negado! (somente leitura?)"));
        if (pulaCabecalho) next();
    }
    bool next()
    {
        if (m_file.atEnd()) return false;
        QByteArray l = m_file.readLine();
        while (l.endsWith('\n') || l.endsWith('\r'))
            l.chop(1);
        m_line = fromAnsi(l);
        return true;
    }
    // Positions first to last (1-based), untrimmed.
    QString at(int first, int last) const
    {
        return m_line.mid(first - 1, last - first + 1).leftJustified(last - first + 1);
    }
    QString t(int first, int last) const { return at(first, last).trimmed(); }
    const QString &line() const { return m_line; }

private:
    QFile m_file;
    QString m_line;
};

int inteiro(const QString &s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

qint64 contaLinhas(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    qint64 n = 0;
    while (!f.atEnd()) {
        f.readLine();
        ++n;
    }
    return n;
}

struct Emu {
    qint64 n = 0, amb = 0, out = 0;
};

} // namespace

bool Importa_Registro_RZOL(AppContext &ctx, const QString &folder, ImportGauges g, bool *recusada)
{
    if (recusada) *recusada = false;
    const QString C = Competencia_Trabalho(ctx);
    if (C.isEmpty()) {
        ctx.dialogs.error(QStringLiteral("Informe a Competência Atual!"));
        return false;
    }
    QStringList nomes{QStringLiteral("CVMUX000.txt"), QStringLiteral("LVMUX004.txt"), QStringLiteral("LVMUX006.txt"),
                      QStringLiteral("LVMUX021.txt"), QStringLiteral("LVMUX032.txt"), QStringLiteral("NVMUX041.TXT"),
                      QStringLiteral("LVMUX045.TXT"), QStringLiteral("NVMUX005.TXT")};
    if (C < QLatin1String("201407"))
        nomes << QStringLiteral("LVMUXKWT1.DBF") << QStringLiteral("LVMUXKWT2.DBF") << QStringLiteral("LVMUXKWT3.DBF");
    else
        nomes << QStringLiteral("PROFTERC.TXT");
    QHash<QString, QString> arq;
    for (const QString &n : nomes) {
        const QString p = Arquivo_Na_Pasta(folder, n);
        if (p.isEmpty()) {
            ctx.dialogs.error(QStringLiteral("Arquivo ") + QDir::toNativeSeparators(folder + QLatin1Char('/') + n) +
                              QStringLiteral(" não encontrado!"));
            return false;
        }
        arq.insert(n.toUpper(), p);
    }

    QString V;
    {
        Linhas c(arq.value(QStringLiteral("CVMUX000.TXT")), false);
        c.next();
        g.total.setText(QStringLiteral("competência"));
        if (c.at(1, 6) != C) {
            if (recusada) *recusada = true;
            ctx.dialogs.error(QStringLiteral("A competência do arquivo txt do RZOL é diferente do PQX-Zel.!\n"
                                             "                  Importação cancelada!"));
            return false;
        }
        for (QChar ch : c.at(7, 10))
            if (ch.isDigit()) V += ch;
    }
    const int v = V.toInt();
    const bool cabecalho = v >= 2240;
    const QByteArray cb = C.toLatin1();
    Transaction &tr = ctx.dm.tx();
    qint64 feito = 0;
    auto passo = [&](Linhas &, const QString &rotulo) {
        ++feito;
        if ((feito & 1023) == 0) {
            if (g.cancelled()) throw Cancelado{};
            g.total.setValue(feito);
            g.arquivo.setText(rotulo);
        }
    };
    try {
        qint64 total = 0;
        for (const char *n : {"LVMUX004.TXT", "LVMUX006.TXT", "LVMUX021.TXT", "LVMUX032.TXT", "NVMUX041.TXT",
                              "NVMUX005.TXT", "LVMUX045.TXT"})
            total += contaLinhas(arq.value(QLatin1String(n)));
        g.total.setRange(total);
        if (tr.active()) tr.rollback();
        tr.start();

        // Municipalities.
        g.total.setText(QStringLiteral("Municipios"));
        {
            Linhas l(arq.value(QStringLiteral("NVMUX005.TXT")), cabecalho);
            Query q(tr);
            q.add(QStringLiteral(
                "UPDATE OR INSERT INTO CADMUN (CODUF, CODMUNIC, NOME, PACTO, PLENO_ORIG, ENVIA, CIB_KJS, "
                "ENVIA_RZOL, TP_MAC, INI_PACTO, FIM_PACTO, INICIB_KJS, FIMCIB_KJS)"));
            q.add(QStringLiteral("VALUES (:UF, :MUN, :NOME, :P, :PO, :E, :CIB, :ER, :MAC, :IP, :FP, :IC, :FC) "
                                 "MATCHING (CODUF, CODMUNIC)"));
            auto anoMes = [](const QString &mmyyyy) { return mmyyyy.mid(2, 4) + mmyyyy.left(2); };
            while (l.next()) {
                passo(l, QStringLiteral("Municipio : ") + l.t(67, 68) + QLatin1Char(' ') + l.t(1, 6));
                q.bind(QStringLiteral("UF"), l.at(1, 2)).bind(QStringLiteral("MUN"), l.at(3, 6));
                q.bind(QStringLiteral("NOME"), Tira_Acentos(l.at(7, 36)).trimmed());
                q.bind(QStringLiteral("P"), l.at(70, 70)).bind(QStringLiteral("PO"), l.at(71, 71));
                q.bind(QStringLiteral("E"), l.at(72, 72)).bind(QStringLiteral("CIB"), l.at(73, 73));
                q.bind(QStringLiteral("ER"), l.at(74, 74)).bind(QStringLiteral("MAC"), l.at(75, 75));
                q.bind(QStringLiteral("IP"), anoMes(l.at(76, 81))).bind(QStringLiteral("FP"), anoMes(l.at(82, 87)));
                q.bind(QStringLiteral("IC"), anoMes(l.at(88, 93))).bind(QStringLiteral("FC"), anoMes(l.at(94, 99)));
                q.exec();
            }
        }

        // Establishments; unit identifier -> establishment code and flag of the working competence.
        QHash<QString, QString> estab;
        QSet<QString> pt511;
        g.total.setText(QStringLiteral("Estabelecimentos"));
        {
            Linhas l(arq.value(QStringLiteral("LVMUX004.TXT")), cabecalho);
            const bool novo = C >= QLatin1String("201511");
            Query q(tr), dsrv(tr), demu(tr);
            q.add(
                QStringLiteral("UPDATE OR INSERT INTO S_UPS (UPS_CMP, UPS_ID, UPS_UNIDADE_ID, UPS_IN_FJ, UPS_RZSC, "
                               "UPS_NMFN, UPS_LOGR, UPS_NUM, UPS_COMPL, UPS_BAIRRO, UPS_CEP, UPS_RS, UPS_DS, UPS_TELE, "
                               "UPS_CGCCPF, UPS_TP, UPS_NH, UPS_MN, UPS_PT511)"));
            q.add(
                QStringLiteral("VALUES (:CMP, :ID, :UNID, :FJ, :RZSC, :NMFN, :LOGR, :NUM, :COMPL, :BAIRRO, :CEP, :RS, "
                               ":DS, :TELE, :CGC, :TP, :NH, :MN, 'N') MATCHING (UPS_CMP, UPS_ID)"));
            dsrv.setSql(QStringLiteral("DELETE FROM S_SRV WHERE SRV_CMP = :CMP AND SRV_UID = :ID"));
            demu.setSql(QStringLiteral("DELETE FROM S_EMU WHERE EMU_CMP = :CMP AND EMU_UID = :ID"));
            const QString b = QStringLiteral(" ");
            while (l.next()) {
                const QString id = l.at(32, 38), unid = l.t(1, 31);
                passo(l, QStringLiteral("RZOL : ") + id);
                q.bind(QStringLiteral("CMP"), C).bind(QStringLiteral("ID"), id).bind(QStringLiteral("UNID"), unid);
                q.bind(QStringLiteral("FJ"), l.at(53, 53));
                if (novo) {
                    q.bind(QStringLiteral("RZSC"), Tira_Acentos(l.t(54, 113)));
                    q.bind(QStringLiteral("NMFN"), Tira_Acentos(l.t(114, 173)));
                    for (const char *c : {"LOGR", "NUM", "COMPL", "BAIRRO", "CEP", "RS", "DS", "TELE"})
                        q.bind(QLatin1String(c), b);
                    q.bind(QStringLiteral("CGC"), l.t(185, 198)).bind(QStringLiteral("TP"), QStringLiteral("00"));
                    q.bind(QStringLiteral("NH"), QStringLiteral("00")).bind(QStringLiteral("MN"), l.at(203, 208));
                } else {
                    q.bind(QStringLiteral("RZSC"), Tira_Acentos(l.t(62, 121)));
                    q.bind(QStringLiteral("NMFN"), Tira_Acentos(l.t(122, 181)));
                    q.bind(QStringLiteral("LOGR"), Tira_Acentos(l.t(182, 221)))
                        .bind(QStringLiteral("NUM"), l.t(222, 231));
                    q.bind(QStringLiteral("COMPL"), Tira_Acentos(l.t(232, 251)));
                    q.bind(QStringLiteral("BAIRRO"), Tira_Acentos(l.t(252, 271)));
                    q.bind(QStringLiteral("CEP"), l.t(272, 279)).bind(QStringLiteral("RS"), l.at(280, 283));
                    q.bind(QStringLiteral("DS"), l.at(290, 293)).bind(QStringLiteral("TELE"), l.t(298, 310));
                    q.bind(QStringLiteral("CGC"), l.t(365, 378));
                    q.bind(QStringLiteral("TP"), Tipo_Prestador(l.at(379, 380), l.at(383, 384)));
                    bool ok = false;
                    const int nh = l.t(430, 431).toInt(&ok);
                    q.bind(QStringLiteral("NH"),
                           ok ? QStringLiteral("%1").arg(nh, 2, 10, QLatin1Char('0')) : QStringLiteral("00"));
                    q.bind(QStringLiteral("MN"), l.at(439, 444));
                }
                q.exec();
                for (Query *d : {&dsrv, &demu}) {
                    d->bind(QStringLiteral("CMP"), C).bind(QStringLiteral("ID"), id);
                    d->exec();
                }
                estab.insert(unid, id);
            }
        }

        // Attendance to the public system.
        g.total.setText(QStringLiteral("Atend.Prestado"));
        {
            QHash<QString, bool> qualificado;
            const QString p073 = Arquivo_Na_Pasta(folder, QStringLiteral("nvmux073.txt"));
            if (!p073.isEmpty()) {
                Linhas n(p073, false);
                while (n.next())
                    if (n.at(33, 33) != QLatin1String("0")) qualificado.insert(n.t(1, 31), true);
            }
            Linhas l(arq.value(QStringLiteral("LVMUX006.TXT")), cabecalho);
            Query marca(
                tr, QStringLiteral("UPDATE S_UPS SET UPS_PT511 = 'S' WHERE UPS_CMP = :CMP AND UPS_UNIDADE_ID = :U"));
            Query apaga(tr, QStringLiteral("DELETE FROM S_UPS WHERE UPS_CMP = :CMP AND UPS_UNIDADE_ID = :U"));
            static const QStringList tipos{QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                                           QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07")};
            QString unid;
            bool atende = false, tem = false;
            auto fecha = [&] {
                if (!tem || atende) return;
                Query &q = qualificado.contains(unid) ? marca : apaga;
                q.bind(QStringLiteral("CMP"), C).bind(QStringLiteral("U"), unid);
                q.exec();
                if (&q == &marca)
                    pt511.insert(unid);
                else
                    estab.remove(unid);
            };
            while (l.next()) {
                passo(l, l.t(1, 31));
                const QString u = l.t(1, 31);
                if (!tem || u != unid) {
                    fecha();
                    unid = u;
                    atende = false;
                    tem = true;
                }
                if (l.at(34, 35) == QLatin1String("01") && tipos.contains(l.at(32, 33))) atende = true;
            }
            fecha();
        }

        // Professionals by occupation, grouped per unit and consecutive occupation.
        g.total.setText(QStringLiteral("CBO´s"));
        std::map<std::pair<QString, QString>, Emu> emu;
        {
            Linhas l(arq.value(QStringLiteral("LVMUX021.TXT")), cabecalho);
            int cbo1 = 48, cbo2 = 52, out1 = 55, amb1 = 58;
            if (v == 217)
                out1 = 60, amb1 = 63;
            else if (v >= 218)
                cbo2 = 53, out1 = 61, amb1 = 64;
            static const QStringList r201307{QStringLiteral("232120"), QStringLiteral("422205"),
                                             QStringLiteral("422210"), QStringLiteral("422215"),
                                             QStringLiteral("422220")};
            while (l.next()) {
                passo(l, l.t(1, 31));
                const auto it = estab.constFind(l.t(1, 31));
                if (it == estab.cend()) continue;
                const QString cbo = l.t(cbo1, cbo2);
                int amb = inteiro(l.at(amb1, amb1 + 2));
                const int out = inteiro(l.at(out1, out1 + 2));
                if (C == QLatin1String("201307") && amb == 0 && r201307.contains(cbo)) amb = out;
                Emu &e = emu[{*it, cbo}];
                ++e.n;
                e.amb += amb;
                e.out += out;
            }
        }
        auto somaEmu = [&](const QString &id, const QString &cbo, qint64 n, qint64 amb, qint64 out) {
            Query u(tr, QStringLiteral("UPDATE S_EMU SET EMU_QT_PR = COALESCE(EMU_QT_PR, 0) + :N, EMU_QT_HR = "
                                       "COALESCE(EMU_QT_HR, 0) + :A, EMU_QT_HR_OUT = COALESCE(EMU_QT_HR_OUT, 0) + :O "
                                       "WHERE EMU_UID = :ID AND EMU_CMP = :CMP AND EMU_CBO = :CBO"));
            u.bind(QStringLiteral("N"), n).bind(QStringLiteral("A"), amb).bind(QStringLiteral("O"), out);
            u.bind(QStringLiteral("ID"), id).bind(QStringLiteral("CMP"), C).bind(QStringLiteral("CBO"), cbo);
            u.exec();
            if (u.rowsAffected() > 0) return;
            execSql(tr,
                    QStringLiteral("INSERT INTO S_EMU (EMU_UID, EMU_CMP, EMU_CBO, EMU_QT_PR, EMU_QT_HR, EMU_QT_HR_OUT) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {id, C, cbo, n, amb, out});
        };
        for (const auto &[k, e] : emu)
            somaEmu(k.first, k.second, e.n, e.amb, e.out);

        // Services.
        g.total.setText(QStringLiteral("Serviço/Class."));
        {
            Linhas l(arq.value(QStringLiteral("LVMUX032.TXT")), cabecalho);
            Query q(tr,
                    QStringLiteral("UPDATE OR INSERT INTO S_SRV (SRV_UID, SRV_CMP, SRV_SR, SRV_CSF, SRV_TERC) "
                                   "VALUES (:ID, :CMP, :SR, :CSF, :TERC) MATCHING (SRV_UID, SRV_CMP, SRV_SR, SRV_CSF, "
                                   "SRV_TERC)"));
            while (l.next()) {
                passo(l, l.t(1, 31));
                const QString unid = l.t(1, 31);
                const auto it = estab.constFind(unid);
                if (it == estab.cend()) continue;
                const QString srv = l.at(32, 34);
                const bool sus = l.at(39, 39) == QLatin1String("1");
                if (!sus && !(pt511.contains(unid) && (srv == QLatin1String("121") || srv == QLatin1String("122"))))
                    continue;
                q.bind(QStringLiteral("ID"), *it).bind(QStringLiteral("CMP"), C).bind(QStringLiteral("SR"), srv);
                q.bind(QStringLiteral("CSF"), l.at(64, 66)).bind(QStringLiteral("TERC"), l.t(67, 80));
                q.exec();
            }
        }

        // Service and classification by occupation.
        g.total.setText(QStringLiteral("Serviço/Class. X CBO"));
        {
            execSql(tr, QStringLiteral("DELETE FROM NVMUX041"));
            Linhas l(arq.value(QStringLiteral("NVMUX041.TXT")), cabecalho);
            Query q(tr, QStringLiteral("UPDATE OR INSERT INTO NVMUX041 (CD_SERV, CD_CLASS, SEQUENCIAL, CD_CBO) VALUES "
                                       "(:S, :C, :N, :CBO) MATCHING (CD_SERV, CD_CLASS, SEQUENCIAL, CD_CBO)"));
            while (l.next()) {
                passo(l, l.at(1, 6));
                q.bind(QStringLiteral("S"), l.at(1, 3)).bind(QStringLiteral("C"), l.at(4, 6));
                q.bind(QStringLiteral("N"), inteiro(l.at(7, 12))).bind(QStringLiteral("CBO"), l.t(13, 18));
                q.exec();
            }
        }

        // Habilitations.
        g.total.setText(QStringLiteral("Habilitações"));
        {
            execSql(tr, QStringLiteral("DELETE FROM S_UPSHA"));
            Linhas l(arq.value(QStringLiteral("LVMUX045.TXT")), cabecalho);
            Query q(tr,
                    QStringLiteral("UPDATE OR INSERT INTO S_UPSHA (UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM) VALUES "
                                   "(:U, :H, :I, :F) MATCHING (UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM)"));
            while (l.next()) {
                const auto it = estab.constFind(l.t(1, 31));
                if (it == estab.cend()) continue;
                passo(l, QStringLiteral("RZOL/HABILITAÇÃO : ") + it->left(6) + QLatin1Char('/') + l.at(32, 35));
                q.bind(QStringLiteral("U"), it->left(6)).bind(QStringLiteral("H"), l.at(32, 35));
                q.bind(QStringLiteral("I"), l.at(36, 41)).bind(QStringLiteral("F"), l.at(42, 47));
                q.exec();
            }
        }

        // Contracted providers and their professionals.
        g.total.setText(QStringLiteral("Terceiros Ondavia"));
        execSql(tr, QStringLiteral("DELETE FROM LVMUXKWT1"));
        execSql(tr, QStringLiteral("DELETE FROM S_PROFTERC"));
        QSet<QString> terceiros;
        {
            Query t(tr, QStringLiteral("SELECT DISTINCT SRV_TERC FROM S_SRV WHERE SRV_CMP = :CMP AND SRV_TERC <> ''"));
            t.bind(QStringLiteral("CMP"), C);
            t.open();
            while (t.next())
                terceiros.insert(t.str(QStringLiteral("SRV_TERC")).trimmed());
        }
        if (C >= QLatin1String("201407")) {
            Linhas l(arq.value(QStringLiteral("PROFTERC.TXT")), true);
            Query q(tr, QStringLiteral(
                            "INSERT INTO S_PROFTERC (COD_RZOL, COD_CNS, COD_CBO, ORIGEM, CGHORAOUTR, CG_HORAAMB, "
                            "DT_INIATIV, DT_FIMATIV, CG_OUT, CG_AMB) VALUES (:R, :CNS, :CBO, :O, :HO, :HA, "
                            ":DI, :DF, :CO, :CA)"));
            while (l.next()) {
                const QString cod = l.t(1, 7);
                passo(l, QStringLiteral("Terceiro : ") + cod);
                if (!terceiros.contains(cod)) continue;
                const QString ini = l.at(36, 43), fim = l.at(44, 51);
                const int amb = inteiro(l.at(33, 35));
                // Blank dates sort before every competence, so a line without an end is not taken.
                if (ini.left(6) > C || C > fim.left(6) || amb <= 0) continue;
                q.bind(QStringLiteral("R"), l.at(1, 7)).bind(QStringLiteral("CNS"), l.at(8, 22));
                q.bind(QStringLiteral("CBO"), l.t(23, 28)).bind(QStringLiteral("O"), l.at(29, 29));
                q.bind(QStringLiteral("HO"), l.at(30, 32)).bind(QStringLiteral("HA"), l.at(33, 35));
                q.bind(QStringLiteral("DI"), ini).bind(QStringLiteral("DF"), fim);
                q.bind(QStringLiteral("CO"), inteiro(l.at(30, 32))).bind(QStringLiteral("CA"), amb);
                q.exec();
            }
        } else {
            DbfTable t(arq.value(QStringLiteral("LVMUXKWT1.DBF")));
            Query u(tr, QStringLiteral("UPDATE LVMUXKWT1 SET QTD_PROF = QTD_PROF + :P, QTD_HORAS = QTD_HORAS + :H "
                                       "WHERE CNPJ_PREST = :C AND COD_CBO = :CBO"));
            Query i(tr, QStringLiteral("INSERT INTO LVMUXKWT1 (CNPJ_PREST, COD_CBO, NOME_PREST, QTD_PROF, QTD_HORAS) "
                                       "VALUES (:C, :CBO, :N, :P, :H)"));
            while (t.next()) {
                const QString cnpj = t.text(4).trimmed();
                if (!terceiros.contains(cnpj)) continue;
                const int p = inteiro(t.text(6)), h = inteiro(t.text(7));
                u.bind(QStringLiteral("P"), p).bind(QStringLiteral("H"), h).bind(QStringLiteral("C"), cnpj);
                u.bind(QStringLiteral("CBO"), t.text(3).trimmed());
                u.exec();
                if (u.rowsAffected() > 0) continue;
                i.bind(QStringLiteral("C"), cnpj).bind(QStringLiteral("CBO"), t.text(3).trimmed());
                i.bind(QStringLiteral("N"), Tira_Acentos(t.text(5)).trimmed()).bind(QStringLiteral("P"), p);
                i.bind(QStringLiteral("H"), h);
                i.exec();
            }
        }

        g.total.setText(QStringLiteral("Agregando Profissionais"));
        g.arquivo.setText(QStringLiteral("Agregando Terceiros"));
        {
            struct Soma {
                QString id, cbo;
                qint64 n, h;
            };
            std::vector<Soma> somas;
            Query s(tr);
            s.add(QStringLiteral(
                "SELECT S.SRV_UID, S.SRV_TERC, N.CD_CBO, E.EMU_QT_PR, E.EMU_QT_HR, K.QTD_PROF, K.QTD_HORAS"));
            s.add(QStringLiteral("FROM S_SRV S JOIN NVMUX041 N ON N.CD_SERV = S.SRV_SR AND N.CD_CLASS = S.SRV_CSF"));
            s.add(QStringLiteral(
                "LEFT JOIN S_EMU E ON E.EMU_UID = S.SRV_TERC AND E.EMU_CMP = S.SRV_CMP AND E.EMU_CBO = N.CD_CBO"));
            s.add(QStringLiteral("LEFT JOIN LVMUXKWT1 K ON K.CNPJ_PREST = S.SRV_TERC AND K.COD_CBO = N.CD_CBO"));
            s.add(QStringLiteral("WHERE S.SRV_CMP = :CMP AND S.SRV_TERC <> ''"));
            s.add(QStringLiteral("ORDER BY S.SRV_UID, S.SRV_SR, S.SRV_CSF, S.SRV_TERC, N.SEQUENCIAL"));
            s.bind(QStringLiteral("CMP"), C);
            s.open();
            while (s.next()) {
                const qint64 en = s.integer(QStringLiteral("EMU_QT_PR")), eh = s.integer(QStringLiteral("EMU_QT_HR"));
                const qint64 kn = s.integer(QStringLiteral("QTD_PROF")), kh = s.integer(QStringLiteral("QTD_HORAS"));
                const QString id = s.str(QStringLiteral("SRV_UID")), cbo = s.str(QStringLiteral("CD_CBO"));
                if (en > 0 && eh > 0)
                    somas.push_back({id, cbo, en, eh});
                else if (kn >= 1 && kh >= 1)
                    somas.push_back({id, cbo, kn, kh});
            }
            s.close();
            for (const Soma &x : somas)
                somaEmu(x.id, x.cbo, x.n, x.h, 0);
        }
        if (g.cancelled()) throw Cancelado{};
        g.total.setValue(total);
        tr.commit();
    } catch (const Cancelado &) {
        tr.rollbackSilently();
        ctx.dialogs.warning(QStringLiteral("Importação cancelada"));
        return false;
    } catch (const ImportError &e) {
        tr.rollbackSilently();
        ctx.dialogs.error(QStringLiteral("Importação cancelada: ") + e.message());
        return false;
    } catch (const DbError &e) {
        tr.rollbackSilently();
        ctx.dialogs.error(QStringLiteral("Importação cancelada: ") + e.message());
        return false;
    }
    RulesCache::invalidate();
    ctx.dialogs.info(QStringLiteral("Importação Concluida!"));
    return true;
}

} // namespace pqx

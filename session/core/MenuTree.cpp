/*
 * Builds the main menu's items once from a fixed table, giving each caption an Alt letter that is
 * unique among its siblings. It answers which items exist, which are children of a given item, and
 * which a user may open. Each flag of a row becomes one boolean of MenuItem. The list and a
 * name-to-position index are built on first use and kept for the life of the process. An item is
 * allowed only when it and every ancestor are enabled; enabled means always on, or granted by the
 * GrantFn for its modulo, rotina and funcao.
 */
#include "session/core/MenuTree.h"
#include "base/Session.h"

#include <QHash>
#include <QSet>

namespace pqx
{
namespace
{

// Bits are combined per row with |, and build tests each with & to set the matching MenuItem flag.
enum Flags : unsigned {
    None = 0,
    Always = 1,    // never gated
    Catalogue = 2, // named by an APLICAC row
    Details = 4,   // needs Verifica_Detalhes_CMP
    Rollback = 8,  // roll back after its window
    Menu = 16,     // a menu of items
    ShownOff = 32, // visible while not granted
};

struct Row {
    // Empty strings stand for no parent or no modulo/rotina/funcao. parent is another row's name,
    // or empty for the menu bar.
    const char *name, *caption, *hint, *parent, *modulo, *rotina, *funcao;
    unsigned flags;
};

// clang-format off
const Row kRows[] = {
    {"CON", "CONFIGURAÇÃO", "", "", "CON", "", "", Catalogue | Menu},
    {"CONGES", "PERFIL DO USUÁRIO", "O usuário define as caracteristicas do local onde o sistema está instalado", "CON", "CON", "GES", "", Catalogue},
    {"CONFIN", "LIMITE FINANCEIRO", "O usuário cadastra os limites financeiros por tipo de financiamento (PAB, MAC e FAEC)", "CON", "CON", "FIN", "", Catalogue},
    {"CONUSU", "USUÁRIOS", "O usuário cadastra os operadores do sistema, cada um com seu nível de acesso", "CON", "CON", "USU", "", Catalogue},
    {"CONSEN", "ALTERAR SENHA", "O usuário tem a possibilidade de alterar sua senha de acesso ao sistema", "CON", "CON", "SEN", "", Catalogue},
    {"UTL", "MANUTENÇÃO", "", "", "UTL", "", "", Catalogue | Menu},
    {"UTLCMP", "ALTERAR COMPETÊNCIA", "\"VIRA\" a competência de trabalho. Esta opção copia a PQX para a competência seguinte", "UTL", "UTL", "CMP", "", Catalogue},
    {"UTLKWT", "IMPORTAR TABELAS NACIONAIS DO KWT", "Importa as tabelas do KWT que estão no Kit mensal do sistema KWTSUS", "UTL", "UTL", "KWT", "", Catalogue},
    {"UTLCNS", "IMPORTAR TERCEIROS ONDAVIA - BASE PADRÃO TXT DO RZOL", "Importa informações de cadastro  dos TXTs gerados pelo sistema VMUX", "UTL", "UTL", "CNS", "", Catalogue},
    {"UTLIMP", "IMPORTAR ACOMPANHAMENTO FÍSICO ORÇAMENTÁRIO DO KWT", "Importa informações de Produção geradas pelo sistema KWTSUS", "UTL", "UTL", "IMP", "", Catalogue},
    {"UTLVAL", "VALORES VIGENTES DOS PROCEDIMENTOS", "Cadastra Valores Locais de Procedimentos. Será exportado para o KWT", "UTL", "UTL", "VAL", "", Catalogue | Details | Rollback},
    {"UTLBKP", "BACKUP/RESTAURAÇÃO DA BASE", "Backup e Restore da Base de Dados. Pode ser feito a qualquer momento", "UTL", "UTL", "BKP", "", Catalogue},
    {"UTLBCO", "BANCO DE DADOS", "", "UTL", "UTL", "BCO", "", Catalogue},
    {"UTLCONS", "CONSISTÊNCIA", "", "UTL", "UTLCONS", "", "", Details},
    {"UTLEXC", "EXCLUIR PROGRAMAÇÃO DE ESTABELECIMENTO SEM CADASTRO", "Excluir a programação de RZOL inexistentes!", "UTL", "UTLEXC", "", "", None},
    {"UTLCOR", "CORRIGE PROGRAMAÇÃO DE ACORDO COM O TIPO DE FINANCIAMENTO DE CADA PROCEDIMENTO", "Corrige a programação!", "UTL", "UTLCOR", "", "", None},
    {"UTLEPR", "EXCLUI PROGRAMAÇÃO DE PROCEDIMENTOS INEXISTENTES NA TABELA", "Exclui a programação de procedimentos excluidos do BDKWT (WOKLIB)", "UTL", "UTLEPR", "", "", None},
    {"UTLVTP", "EXPORTAR VALORES - PQX/KWT/ZORH", "Gera arquivo de valores (VTP) para o KWT/ZORH e PQX", "UTL", "UTLVTP", "", "", None},
    {"UTLITP", "IMPORTAR VALORES - PQX", "Importa arquivo de valores VTP gerado pelo PQX", "UTL", "UTLITP", "", "", None},
    {"UTLCOPIA", "COPIA DE VALORES FEDERAIS PARA COMPETENCIAS PASSADAS", "", "UTL", "UTLCOPIA", "", "", None},
    {"UTLNVL", "CORRIGE PROGRAMAÇÃO DE NIVEL DE APURACAO COM SOBRA DE PROCEDIMENTO SEM VALOR", "Corrige a programação!", "UTL", "UTLNVL", "", "", None},
    {"UTLHIS", "HISTÓRICO DE ALTERAÇÕES", "Quem alterou a programação e os valores da competência, quando e de que para quê", "UTL", "UTLHIS", "", "", None},
    {"ORC", "PROGRAMAÇÃO", "", "", "ORC", "", "", Catalogue | Menu},
    {"ORCCAD", "ELABORAR PQX", "Tela de Manutenção da Programação de um Estabelecimento", "ORC", "ORC", "CAD", "", Catalogue | Details | Rollback},
    {"ORCIMP", "IMPORTAR PQX", "Importar Programação Gerada pelo próprio PQX Zelvano ou outro Aplicativo seguindo Lay-out publicado na PT KJS 469", "ORC", "ORC", "IMP", "", Catalogue},
    {"ORCEXP", "EXPORTAR PQX", "Exportar Programação para o próprio PQX Zelvano ou outro Aplicativo seguindo Lay-out publicado na PT KJS 469", "ORC", "ORC", "EXP", "", Catalogue | Details},
    {"ORCKWT", "EXPORTAR PQX PARA O KWT", "Exporta a PQX e a Tabela Local de Valores para o KWTSUS", "ORC", "ORC", "KWT", "", Catalogue},
    {"REL", "RELATÓRIOS", "", "", "REL", "", "", Catalogue | Menu},
    {"RELLFP", "LIMITE FINANCEIRO x PROGRAMAÇÃO", "Comparativo do que foi programado com o Limite Financeiro, por Tipo de Financiamento", "REL", "REL", "LFP", "", Catalogue},
    {"RELESP", "ESPELHO DA PQX", "Lista a Programação Cadastrada de cada estabelecimento", "REL", "REL", "ESP", "", Catalogue},
    {"RELACO", "ACOMPANHAMENTO FÍSICO ORÇAMENTÁRIO", "Lista as colunas Qtd, Valor Unit. e Valor Total PROGRAMADO x PRODUZIDO x APROVADO pelo KWT ", "REL", "REL", "ACO", "", Catalogue},
    {"CONSISTNCIAENTRETABELASNACIONALELOCALDEVALORESDEPROCEDIMENTO1", "CONSISTÊNCIA ENTRE TABELAS NACIONAL E LOCAL DE VALORES DE PROCEDIMENTO", "", "REL", "CONSISTNCIAENTRETABELASNACIONALELOCALDEVALORESDEPROCEDIMENTO1", "", "", None},
    {"COMPARATIVOENTRETABELADEPROCEDIMENTODESTACOMPETENCIAEDACOMPETENCIAANTERIOR1", "COMPARATIVO ENTRE TABELA DE PROCEDIMENTO DE DUAS COMPETENCIAS DISTINTAS", "", "REL", "COMPARATIVOENTRETABELADEPROCEDIMENTODESTACOMPETENCIAEDACOMPETENCIAANTERIOR1", "", "", None},
    {"HLP", "AJUDA", "", "", "HLP", "", "", Catalogue | Menu | ShownOff},
    {"SobreoSistema1", "SOBRE", "", "HLP", "", "", "", Always},
    {"HLPCON", "CONSULTAS", "", "HLP", "HLP", "CON", "", Catalogue | Menu},
    {"HLPCONUPS", "RZOL", "", "HLPCON", "HLPCONUPS", "", "", None},
    {"HLPCONTAB", "TABELAS NACIONAIS", "", "HLPCON", "HLP", "CON", "TAB", Catalogue | Menu},
    {"TIPODEPRESTADOR1", "TIPO DE PRESTADOR", "", "HLPCONTAB", "", "", "", Always},
    {"PROCEDIMENTO1", "PROCEDIMENTO", "", "HLPCONTAB", "", "", "", Always},
    {"SERVIO1", "SERVIÇO", "", "HLPCONTAB", "", "", "", Always},
    {"CLASSSERVIO1", "CLASS.SERVIÇOS", "", "HLPCONTAB", "", "", "", Always},
    {"ATIVIDADEAMBULATORIAL1", "CBO", "", "HLPCONTAB", "", "", "", Always},
    {"NIVELHIERARQUICO1", "NIVEL HIERARQUICO", "", "HLPCONTAB", "", "", "", Always},
    {"MUNICIPIOS2", "MUNICIPIOS", "", "HLPCONTAB", "", "", "", Always},
    {"COMPLEXIDADE1", "COMPLEXIDADE", "", "HLPCONTAB", "", "", "", Always},
    {"TIPODEFINANCIAMENTO1", "TIPO DE FINANCIAMENTO", "", "HLPCONTAB", "", "", "", Always},
    {"LEIAME1", "LEIA-ME", "", "HLP", "", "", "", Always},
    {"LerArquivotexto1", "Ler Arquivo texto", "", "HLP", "", "", "", Always},
    // On the menu bar itself, so that a user without the help menu can still leave.
    {"Sair1", "&Sair", "", "", "", "", "", Always},
};
// clang-format on

// The letter a caption's "&" marks, upper case; null when it has none.
QChar marked(const QString &caption)
{
    // The letter after the first "&": "&Sair" gives 'S'. A trailing "&" with nothing after it
    // gives null.
    const qsizetype i = caption.indexOf(QLatin1Char('&'));
    return i >= 0 && i + 1 < caption.size() ? caption.at(i + 1).toUpper() : QChar();
}

// Marks a letter no sibling uses: the first letter of a word first, then any plain letter.
// Accented letters are skipped, as not every keyboard types them with Alt.
QString withMnemonic(const QString &caption, QSet<QChar> &used)
{
    // A caption already marked keeps its own letter; assignMnemonics has already reserved that
    // letter in the sibling set.
    if (!marked(caption).isNull()) return caption;
    auto plain = [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); };
    QList<qsizetype> order;
    // First pass collects word starts: a plain character at the start or after a character that is
    // neither letter nor digit. The second pass appends the remaining plain characters in order.
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (plain(caption.at(i)) && (i == 0 || !caption.at(i - 1).isLetterOrNumber())) order << i;
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (plain(caption.at(i)) && !order.contains(i)) order << i;
    // The first candidate no sibling holds wins and is reserved. Under RELATÓRIOS, "COMPARATIVO
    // ENTRE TABELA..." finds C taken by "CONSISTÊNCIA..." and E taken by "ESPELHO DA PQX", so it
    // becomes "COMPARATIVO ENTRE &TABELA...". When every candidate is taken, the caption is left
    // unmarked.
    for (const qsizetype i : order) {
        const QChar c = caption.at(i).toUpper();
        if (used.contains(c)) continue;
        used.insert(c);
        return caption.left(i) + QLatin1Char('&') + caption.mid(i);
    }
    return caption;
}

void assignMnemonics(QList<MenuItem> &items)
{
    QHash<QString, QSet<QChar>> used; // by parent
    // Pre-marked letters are reserved per parent first, so the automatic marks never collide with
    // them, whatever the table order.
    for (const MenuItem &m : items)
        if (const QChar c = marked(m.caption); !c.isNull()) used[m.parent].insert(c);
    // Then marks are assigned in table order, so an earlier sibling gets first pick of the
    // letters.
    for (MenuItem &m : items)
        m.shown = withMnemonic(m.caption, used[m.parent]);
}

QList<MenuItem> build()
{
    QList<MenuItem> items;
    for (const Row &r : kRows) {
        MenuItem m;
        m.name = QString::fromUtf8(r.name);
        m.caption = QString::fromUtf8(r.caption);
        m.hint = QString::fromUtf8(r.hint);
        m.parent = QString::fromUtf8(r.parent);
        m.modulo = QString::fromUtf8(r.modulo);
        m.rotina = QString::fromUtf8(r.rotina);
        m.funcao = QString::fromUtf8(r.funcao);
        m.alwaysOn = r.flags & Always;
        m.inCatalogue = r.flags & Catalogue;
        m.needsDetails = r.flags & Details;
        m.rollbackAfter = r.flags & Rollback;
        m.isMenu = r.flags & Menu;
        m.visibleUngranted = r.flags & ShownOff;
        items << m;
    }
    assignMnemonics(items);
    return items;
}

const QHash<QString, qsizetype> &index()
{
    // Maps each name to its position in menuTree. If a name were repeated, the later row would
    // win.
    static const QHash<QString, qsizetype> idx = [] {
        QHash<QString, qsizetype> h;
        const auto &t = menuTree();
        for (qsizetype i = 0; i < t.size(); ++i)
            h.insert(t[i].name, i);
        return h;
    }();
    return idx;
}

} // namespace

const QList<MenuItem> &menuTree()
{
    // Built once, on the first call; initialisation of a function-local static is thread-safe.
    // findMenuItem hands out pointers into this list, and they stay valid.
    static const QList<MenuItem> items = build();
    return items;
}

const MenuItem *findMenuItem(const QString &name)
{
    const auto it = index().constFind(name);
    // Null for an unknown name.
    return it == index().constEnd() ? nullptr : &menuTree()[*it];
}

QStringList menuChildren(const QString &parent)
{
    QStringList out;
    for (const MenuItem &m : menuTree())
        if (m.parent == parent) out << m.name;
    return out;
}

bool menuItemEnabled(const GrantFn &grants, const Session &session, const QString &itemName)
{
    const MenuItem *m = findMenuItem(itemName);
    // Unknown names are never enabled. Always items skip the grant check, and a null grants
    // function grants nothing.
    if (!m) return false;
    if (m->alwaysOn) return true;
    // UTLCOPIA is enabled only while the session's competence is exactly "201212", whatever the
    // grants.
    if (m->name == QLatin1String("UTLCOPIA") && session.Competencia_Atual != QLatin1String("201212")) return false;
    return grants && grants(m->modulo, m->rotina, m->funcao);
}

bool menuItemAllowed(const GrantFn &grants, const Session &session, const QString &itemName)
{
    // Walks from the item up through its parents, and one disabled link blocks it.
    // "TIPODEPRESTADOR1" is Always, yet it is allowed only when HLPCONTAB, HLPCON and HLP are all
    // enabled, since visibleUngranted plays no part here. A parent name missing from the table
    // ends the walk.
    for (const MenuItem *m = findMenuItem(itemName); m; m = m->parent.isEmpty() ? nullptr : findMenuItem(m->parent))
        if (!menuItemEnabled(grants, session, m->name)) return false;
    // Catches the unknown name, for which the loop never ran.
    return findMenuItem(itemName) != nullptr;
}

QStringList allowedMenuItems(const GrantFn &grants, const Session &session)
{
    QStringList out;
    // Results come in table order. Each item walks its own parents, so shared ancestors are
    // checked again for every child.
    for (const MenuItem &m : menuTree())
        if (menuItemAllowed(grants, session, m.name)) out << m.name;
    return out;
}

} // namespace pqx

#pragma once
// Program-wide values, owned by the main window (or the command line) and handed to the
// windows and the logic that read them.
#include <QString>

namespace pqx
{

class DataModule;
class Dialogs;

struct Session {
    QString Versao_Sistema = QStringLiteral("03.00");
    QString Modo_Consistencia = QStringLiteral("CONS");
    QString Pasta_Banco;
    QString Competencia_Atual; // AAAAMM
    QString Mes_Atual;         // MM
    QString Ano_Atual;         // AAAA
    QString Municipio_Instalacao;
    QString Tipo_Gestao;
    QString Condicao_Gestao;
    QString Competencia_Corte_Compl;
    QString Estado_Sistema; // table version of the database (CTR_TAB)
    QString Versao_BDKWT;   // description of the national-table kit version
    QString LM_USERNAME;    // logged-in user
    QString Nome_Gestor;
    QString AnoMes = QStringLiteral("XXX/XXXX"); // status-bar competence ("MAR/2006"); "XXX/XXXX" when unreadable
};

// What a window or an operation needs: the database, the dialogs and the program-wide values.
struct AppContext {
    DataModule &dm;
    Dialogs &dialogs;
    Session &session;
};

} // namespace pqx

// The start-up sequence of the main window, run once at its first activation.
#include "access/core/ContasServidor.h"
#include "access/core/Permissions.h"
#include "access/gui/TF_GASISPAS.h"
#include "access/gui/TFrmSplash.h"
#include "base/Formats.h"
#include "base/IniFile.h"
#include "app/core/Startup.h"
#include "session/core/Settings.h"
#include "session/core/StatusValues.h"
#include "app/gui/TDir_param.h"
#include "app/gui/TF_GAMENU.h"
#include "schema/core/CreateDatabase.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/UnitOfWork.h"
#include "schema/core/upgrade/Upgrade.h"
#include "ui/core/Dialogs.h"

#include <QCoreApplication>
#include <QLabel>

namespace pqx
{

bool TF_GAMENU::FormActivate()
{
    if (m_started) return !m_ended;
    m_started = true;
    // The frame is drawn before the first message box can cover it.
    repaint();
    QCoreApplication::processEvents();
    aplicaFormatos();
    centraPainel();
    m_ctx.session.Modo_Consistencia = QStringLiteral("CONS");
    mostraStatus();

    IniFile ini(iniFilePath());
    if (const QString problem = ini.problem(); !problem.isEmpty()) {
        m_ctx.dialogs.error(problem);
        encerra(1);
        return false;
    }
    // An office's station: the person's own account opens the database, so the login comes first.
    const QString pastaEscritorio = lePastaConfigurada(ini).folder;
    const bool escritorio = modoEscritorio(pastaEscritorio);
    if (escritorio) {
        if (const QString aviso = avisoSenhaNaEstacao(); !aviso.isEmpty()) m_ctx.dialogs.warning(aviso);
        if (m_stopBeforeLogin) {
            encerra(0);
            return false;
        }
        TFrmSplash login(m_ctx, this);
        login.setEscritorio(pastaEscritorio);
        if (login.exec() != QDialog::Accepted) {
            encerra(0);
            return false;
        }
    }
    // A database created now says what it needs once, after its upgrade (below).
    const ConexaoInicial conexao = Conexao_Inicial(m_ctx, ini, defaultTemplatePath());
    if (!conexao.conectado) {
        mostra(m_ctx.dialogs, conexao.avisos); // why no database could be made
        {
            TDir_param dlg(m_ctx, this);
            dlg.exec();
        }
        if (!m_ctx.dm.Conecta_Banco()) {
            encerra(1);
            return false;
        }
    }

    Muda_Label_CMP();
    if (m_stopBeforeLogin) {
        encerra(0);
        return false;
    }

    if (!escritorio) {
        TFrmSplash login(m_ctx, this);
        if (login.exec() != QDialog::Accepted) {
            encerra(0);
            return false;
        }
    } else if (!trocaSenhaProvisoria()) {
        encerra(0);
        return false;
    }
    mostraStatus();

    mostraPainel(QStringLiteral("Aguarde alguns segundos... verificando integridade do Banco de Dados"));
    const QString versaoAntes = m_ctx.session.Estado_Sistema;
    bool atualizado = false;
    const QList<Aviso> depois = Atualiza_Banco_Inicial(
        m_ctx, m_upgrade, conexao.criado, conexao.avisos,
        [this](const AvisoAtualizacao &a) { mostra(m_ctx.dialogs, {a}); }, &atualizado);
    // The "wait" panel goes before the summary, which would otherwise stand half over it.
    m_panel->setText(QString(52, QLatin1Char(' ')));
    m_panel->hide();
    mostra(m_ctx.dialogs, depois);
    if (!atualizado) {
        m_ctx.dialogs.error(QStringLiteral("Problemas para Atualizar Banco de Dados\nO programa será finalizado"));
        encerra(1);
        return false;
    }
    // The condition label depends on the table version the upgrade has just written.
    if (m_ctx.session.Estado_Sistema != versaoAntes) Atualiza_Condicao_Gestao(m_ctx);
    mostraStatus();

    m_ctx.session.Versao_BDKWT = Descricao_Versao_BDKWT(m_ctx);
    mostraStatus();
    QCoreApplication::processEvents();

    try {
        // A read of our own does not keep the shared transaction open.
        ReadScope leitura(m_ctx.dm.tx());
        aplicaPermissoes(Permissions::load(m_ctx.dm.tx(), m_ctx.session.LM_USERNAME));
    } catch (const DbError &e) {
        m_ctx.dialogs.error(QStringLiteral("Erro ao ler as permissões do usuário: ") + e.message());
    }
    atualizaPainel();
    return true;
}

// A one-time password (the accounts' migration) is changed before anything else.
bool TF_GAMENU::trocaSenhaProvisoria()
{
    try {
        if (!precisaTrocarSenha(m_ctx.dm.tx())) return true;
    } catch (const DbError &e) {
        m_ctx.dialogs.error(e.message());
        return false;
    }
    m_ctx.dialogs.info(QStringLiteral("Sua senha é provisória: escolha agora uma senha nova."));
    TF_GASISPAS troca(m_ctx, this);
    return troca.exec() == QDialog::Accepted;
}

} // namespace pqx

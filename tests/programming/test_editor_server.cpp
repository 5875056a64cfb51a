// Two stations on one database through the Firebird server ("localhost:"), as an office shares it.
// Skipped when no server answers; scripts/firebird-test-server.sh start runs one.
#include "EditorFixture.h"

namespace pqx::test
{
namespace
{

class TwoStations : public EditorDb
{
protected:
    struct Station {
        Station(std::unique_ptr<DataModule> d, const Session &s) : dm(std::move(d)), session(s) {}
        std::unique_ptr<DataModule> dm;
        ScriptedDialogs dialogs;
        Session session;
        AppContext ctx{*dm, dialogs, session};
        QString texts() const { return dialogs.texts().join(QLatin1Char('|')); }
    };

    void SetUp() override
    {
        EditorDb::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(t.dm().Desconecta_Banco()); // the server needs the file to itself
        for (auto *s : {&a, &b}) {
            auto dm = std::make_unique<DataModule>(serverCredentials());
            dm->Define_Pasta_Banco(QStringLiteral("localhost:") + t.folder());
            if (!dm->Conecta_Banco()) GTEST_SKIP() << "no Firebird server answers: " << dm->lastError().toStdString();
            *s = std::make_unique<Station>(std::move(dm), t.session());
        }
    }

    // Opens the establishment, types a quantity into the row of a procedure and saves.
    void saveQuantity(Station &s, int g, const QString &proc, const QString &qt)
    {
        EditorPQX ed(s.ctx);
        load(ed);
        ASSERT_TRUE(ed.carregado()) << s.texts().toStdString();
        const int r = ed.grade(g).findRow(proc);
        ASSERT_GT(r, 0);
        ed.selecionaCelula(g, C_FISICO, r);
        type(ed, g, qt);
        s.dialogs.queueAnswer(true);
        ed.Grava();
        ASSERT_TRUE(ed.fechar) << s.texts().toStdString();
    }
    QString quantity(Station &s, int g, const QString &proc)
    {
        EditorPQX ed(s.ctx);
        load(ed);
        const QString q = ed.grade(g).cell(C_FISICO, ed.grade(g).findRow(proc));
        s.dm->rollbackOpenWork(); // the window closes without saving
        return q;
    }

    std::unique_ptr<Station> a, b;
};

TEST_F(TwoStations, SecondUserIsRefusedWhileTheFirstEditsAndEachSeesTheOthersSavedWork)
{
    {
        EditorPQX first(a->ctx);
        load(first);
        ASSERT_TRUE(first.carregado()) << a->texts().toStdString();

        // The lock does not wait: were it to, this call would never return while the first holds it.
        EditorPQX second(b->ctx);
        second.procuraUps = [] { return QString(); };
        load(second);
        EXPECT_EQ(b->dialogs.texts(),
                  (QStringList{QStringLiteral("A Programação desse estabelecimento está sendo alterada por outro "
                                              "usuário!\n\n               Enquanto isso a ficha orçamentária "
                                              "ficará BLOQUEADA.(1)"),
                               QStringLiteral("Por favor, clique em OK e selecione outro estabelecimento")}));
        EXPECT_FALSE(second.carregado());
        b->dm->rollbackOpenWork();
        a->dm->rollbackOpenWork(); // the first closes without saving: the lock goes with it
    }
    b->dialogs.clearEntries();

    saveQuantity(*a, G_MAC, QStringLiteral("040101001"), QStringLiteral("7"));
    EXPECT_EQ(quantity(*b, G_MAC, QStringLiteral("040101001")), QStringLiteral("7"));
    saveQuantity(*b, G_PAB, QStringLiteral("030101001"), QStringLiteral("12"));
    EXPECT_EQ(quantity(*a, G_PAB, QStringLiteral("030101001")), QStringLiteral("12"));
    EXPECT_EQ(quantity(*a, G_MAC, QStringLiteral("040101001")), QStringLiteral("7"));
}

} // namespace
} // namespace pqx::test

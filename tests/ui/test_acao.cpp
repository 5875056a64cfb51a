// A window's action shows what its logic throws inside the handler, so that no exception crosses
// Qt's frames on its way to the application's notify.
#include "base/Money.h"
#include "ui/gui/Acao.h"

#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace pqx;

namespace
{

TEST(Acao, EachFailureIsShownTheStandardWay)
{
    // Each case names what the action throws, whether a message must be shown, its kind and its
    // text; an empty text means any non-empty text is accepted.
    const struct {
        const char *caso;
        std::function<void()> lanca;
        bool mostra;
        MsgKind tipo;
        QString texto;
    } casos[] = {
        {"falha", [] { throw Falha(QStringLiteral("não deu")); }, true, MsgKind::Error, QStringLiteral("não deu")},
        {"recusa", [] { throw Recusa(QStringLiteral("recusado")); }, true, MsgKind::Warning,
         QStringLiteral("recusado")},
        {"valor", [] { (void)(Money::fromRaw(INT64_MAX) + Money::fromRaw(1)); }, true, MsgKind::Error, {}},
        {"outro", [] { throw std::runtime_error("quebrou"); }, true, MsgKind::Error, QStringLiteral("quebrou")},
        {"cancelado", [] { throw Cancelado(); }, false, MsgKind::Error, {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        ScriptedDialogs d;
        // Every case throws, so Executa_Acao returns false whether or not anything is shown.
        EXPECT_FALSE(Executa_Acao(d, c.lanca));
        // Only the Cancelado case shows nothing.
        ASSERT_EQ(d.entries().size(), c.mostra ? 1 : 0);
        if (!c.mostra) continue;
        EXPECT_EQ(d.entries().first().kind, c.tipo);
        // The overflow case has no fixed text: raw INT64_MAX plus 1 must throw, and only a
        // non-empty message is required.
        if (!c.texto.isEmpty())
            EXPECT_EQ(d.lastText(), c.texto);
        else
            EXPECT_FALSE(d.lastText().isEmpty());
    }
    // An action that throws nothing returns true and shows no message.
    ScriptedDialogs d;
    EXPECT_TRUE(Executa_Acao(d, [] {}));
    EXPECT_TRUE(d.entries().isEmpty());
}

// A click that fails shows the failure and the button goes on answering.
TEST(Acao, AClickedButtonThatThrowsShowsItAndStaysUsable)
{
    struct Janela : QWidget {
        int vezes = 0;
        void clique()
        {
            ++vezes;
            throw Recusa(QStringLiteral("não pode"));
        }
    } janela;
    ScriptedDialogs d;
    auto *b = new QPushButton(&janela);
    Conecta_Acao(b, &QPushButton::clicked, &janela, d, &Janela::clique);
    b->click();
    // The second click proves the connection still answers after the first throw.
    b->click();
    EXPECT_EQ(janela.vezes, 2);
    // One message per throw, each with the Recusa's text.
    EXPECT_EQ(d.texts(), (QStringList{QStringLiteral("não pode"), QStringLiteral("não pode")}));
}

// Signals with arguments: the action takes all of them, the first of them, or none.
TEST(Acao, ActionsTakeTheSignalsArgumentsAndStillShowWhatTheyThrow)
{
    struct Janela : QWidget {
        QList<int> linhas;
        void celula(int linha)
        {
            linhas << linha;
            throw Falha(QStringLiteral("linha %1").arg(linha));
        }
    } janela;
    ScriptedDialogs d;
    auto *grade = new QTableWidget(3, 2, &janela);
    // Three actions on one signal: the member takes only the row, the next lambda takes row and
    // column, the last takes none.
    Conecta_Acao(grade, &QTableWidget::cellDoubleClicked, &janela, d, &Janela::celula);
    int soma = -1;
    Conecta_Acao(grade, &QTableWidget::cellDoubleClicked, &janela, d, [&](int linha, int coluna) {
        soma = linha + coluna;
        throw std::runtime_error("duas");
    });
    bool semArgumentos = false;
    Conecta_Acao(grade, &QTableWidget::cellDoubleClicked, &janela, d, [&] { semArgumentos = true; });
    // Row 2, column 1: the member records 2 and the lambda's sum is 2 + 1 = 3.
    emit grade->cellDoubleClicked(2, 1);
    EXPECT_EQ(janela.linhas, QList<int>{2});
    EXPECT_EQ(soma, 3);
    EXPECT_TRUE(semArgumentos);
    // The argument-free action throws nothing, so only two messages appear, in connection order.
    EXPECT_EQ(d.texts(), (QStringList{QStringLiteral("linha 2"), QStringLiteral("duas")}));
}

} // namespace

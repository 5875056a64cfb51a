/*
 * Holds the shared machinery of the command-line program: a list of commands with their options,
 * the parsing of one command's arguments, the help texts, and the Env helpers that connect, read
 * options and turn failures into exit statuses. parseCommand first takes out options of several
 * words into env.taken, then hands the rest to env.parser. It must run before Env::option, values,
 * flag and filtro, which read env.command, env.taken and env.parser as it left them. The results
 * are statuses: Done, Failed and Usage, or one derived from a received signal by statusCancelado.
 */
#include "cli/Cli.h"
#include "session/core/CopiaSeguranca.h"
#include "base/InputText.h"
#include "db/core/Attachments.h"
#include "db/core/StopSignals.h"
#include "session/core/Settings.h"

namespace pqx::cli
{
namespace
{

// "--estab" becomes "estab"; a name without the two dashes is returned unchanged.
QString bare(const QString &name) { return name.startsWith(QLatin1String("--")) ? name.mid(2) : name; }

// "--estab <CODIGO>", "--filtro <TIPO> <CODIGO>", "--estab <CODIGO>..." (as Qt's own help writes values).
QString optionColumn(const Command::Option &o)
{
    // name "filtro", valueName "TIPO CODIGO" and words 2 give "--filtro <TIPO> <CODIGO>". A
    // negative word count adds "..." for an open list.
    QString s = QStringLiteral("--") + o.name;
    for (const QString &w : o.valueName.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        s += QStringLiteral(" <") + w + QLatin1Char('>');
    if (o.words < 0) s += QStringLiteral("...");
    return s;
}

// "  left   text" lines with the texts in one column.
QString table(const QList<QPair<QString, QString>> &rows)
{
    // width is the longest left text, and every left text is padded to width + 2. With "--yes" and
    // "--db <PASTA>" (12 characters), "--yes" is padded to 14, so the descriptions line up.
    qsizetype width = 0;
    for (const auto &r : rows)
        width = std::max(width, r.first.size());
    QString s;
    for (const auto &r : rows)
        s += QStringLiteral("  ") + r.first.leftJustified(width + 2) + r.second + QLatin1Char('\n');
    return s;
}

// These three are added to every command's options by parseCommand and commandHelp. Zero words
// makes them flags with no value.
const Command::Option kYes{QStringLiteral("yes"), QString(), QStringLiteral("responde Sim às perguntas"), 0};
const Command::Option kNo{QStringLiteral("no"), QString(), QStringLiteral("responde Não às perguntas"), 0};
const Command::Option kHelp{QStringLiteral("help"), QString(), QStringLiteral("mostra esta ajuda"), 0};

} // namespace

// checkRegularFile reports a bad path by throwing a Falha; it is shown through the dialogs and
// turned into false.
bool entradaComum(Env &env, const QString &path)
{
    try {
        checkRegularFile(path);
    } catch (const Falha &f) {
        falhou(env, f);
        return false;
    }
    return true;
}

int statusCancelado()
{
    // With no recorded signal, the status is an ordinary Failed.
    const int sig = Sinal_Recebido();
    return sig ? Status_Sinal(sig) : Failed;
}

// The message kind comes from the failure itself; antes and depois frame its text.
int falhou(Env &env, const Falha &f, const QString &antes, const QString &depois)
{
    env.dialogs.message(tipoDaFalha(f), antes + f.message() + depois);
    return Failed;
}

int falhou(Env &env, const OutputError &e)
{
    env.dialogs.error(e.message());
    return Failed;
}

Command &Command::withFilter()
{
    options.append({QStringLiteral("todos"), QString(), QStringLiteral("todos os estabelecimentos"), 0});
    options.append({QStringLiteral("filtro"), QStringLiteral("TIPO CODIGO"),
                    QStringLiteral("ESTADO, REGIAO, MUNICIPIO, DISTRITO ou ESTAB e o código"), 2});
    return *this;
}

Command &Commands::add(const QString &name, const QString &arguments, const QString &summary, Fn run)
{
    Command c;
    c.name = name;
    c.arguments = arguments;
    c.summary = summary;
    c.run = std::move(run);
    m_all.append(std::move(c));
    // The reference is to the element held in m_all, so chained calls on it should finish before
    // the next add appends another command.
    return m_all.last();
}

const Command *Commands::find(const QString &name) const
{
    // Linear search; with duplicate names the first one added is returned, and null when none
    // matches.
    for (const Command &c : m_all)
        if (c.name == name) return &c;
    return nullptr;
}

// Returns Done when the arguments parsed or help was shown, with helped telling which, and Usage
// after printing an error.
int parseCommand(const Command &c, const QStringList &args, Env &env, bool *helped)
{
    *helped = false;
    env.command = &c;
    QList<Command::Option> all = c.options;
    all << kYes << kNo << kHelp;
    // Options of several words are taken out first; the parser sees one word per option.
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const Command::Option *o = nullptr;
        for (const Command::Option &x : all)
            if (x.words != 0 && a == QStringLiteral("--") + x.name) o = &x;
        // A one-word option with a value after it is left to the parser. Only as the last argument
        // is it handled here, where it collects no word and reports that a value is needed.
        if (o && o->words == 1 && i + 1 < args.size()) o = nullptr; // the parser takes the one word
        if (!o) {
            rest << a;
            continue;
        }
        QStringList words;
        // An open list takes words up to the next one starting with "--": "--estab 1 2 --yes"
        // stores ["1", "2"] and leaves "--yes" for the parser.
        if (o->words < 0) {
            while (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1String("--")))
                words << args.at(++i);
        } else {
            // A fixed count takes at most that many words. "--filtro ESTAB" at the end gets only
            // one word and fails the check below.
            while (words.size() < o->words && i + 1 < args.size())
                words << args.at(++i);
        }
        if (words.isEmpty() || words.size() < o->words) {
            env.err << "Erro: --" << o->name << " pede " << o->valueName << Qt::endl;
            return env.usage();
        }
        // A repeated option appends to the same list.
        env.taken[o->name] << words;
    }
    // A single dash before a word is read as a long option, so "-help" acts as "--help".
    env.parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Command::Option &o : all) {
        // Only flags and one-word options are registered; options of several words have already
        // been removed from rest.
        if (o.words != 0 && o.words != 1) continue;
        QStringList names{o.name};
        if (o.name == QLatin1String("help")) names.prepend(QStringLiteral("h"));
        env.parser.addOption(o.words == 0 ? QCommandLineOption(names, o.description)
                                          : QCommandLineOption(names, o.description, o.valueName));
    }
    // QCommandLineParser takes the first element as the program name, so one is put in front.
    rest.prepend(QStringLiteral("pqxzel-cli"));
    if (!env.parser.parse(rest)) {
        const QStringList unknown = env.parser.unknownOptionNames();
        // A one-letter unknown name is shown with a single dash, any longer one with two.
        if (!unknown.isEmpty())
            env.err << "Erro: opção desconhecida: " << (unknown.first().size() > 1 ? "--" : "-") << unknown.first()
                    << Qt::endl;
        else
            env.err << "Erro: " << env.parser.errorText() << Qt::endl;
        return env.usage();
    }
    if (env.parser.isSet(QStringLiteral("help"))) {
        env.out << commandHelp(c);
        *helped = true;
        return Done;
    }
    // When both --yes and --no are given, --no is applied last and wins.
    if (env.parser.isSet(QStringLiteral("yes"))) env.dialogs.setDefaultAnswer(true);
    if (env.parser.isSet(QStringLiteral("no"))) env.dialogs.setDefaultAnswer(false);
    // --sem-copia turns the safety copy off only for a command that declares it.
    for (const Command::Option &o : c.options)
        if (o.name == QLatin1String("sem-copia") && env.parser.isSet(o.name)) Define_Copia_Seguranca(false);
    env.args = env.parser.positionalArguments();
    return Done;
}

QString commandHelp(const Command &c)
{
    QString s = QStringLiteral("Uso: pqxzel-cli [opções globais] ") + c.name;
    if (!c.arguments.isEmpty()) s += QLatin1Char(' ') + c.arguments;
    s += QStringLiteral("\n\n") + c.summary + QStringLiteral("\n\nOpções:\n");
    QList<QPair<QString, QString>> rows;
    for (const Command::Option &o : c.options)
        rows.append({optionColumn(o), o.description});
    rows.append({optionColumn(kYes), kYes.description});
    rows.append({optionColumn(kNo), kNo.description});
    rows.append({QStringLiteral("-h, --help"), kHelp.description});
    return s + table(rows);
}

QString programHelp(const Commands &commands)
{
    QString s = QStringLiteral("Uso: pqxzel-cli [opções globais] COMANDO [ARGUMENTOS]\n\n"
                               "Executa as operações do PQX-ZEL sem janelas.\n\nOpções globais:\n");
    s += table(
        {{QStringLiteral("--db <PASTA>"), QStringLiteral("pasta do banco de dados (padrão: a gravada em PQXZEL.ini)")},
         {QStringLiteral("--user <NOME>"), QStringLiteral("usuário (ou PQXZEL_USER)")},
         {QStringLiteral("--password <SENHA>"),
          QStringLiteral("senha (ou PQXZEL_PASSWORD); recusada num servidor de escritório")},
         {QStringLiteral("--password-fd <N>"), QStringLiteral("lê a senha da primeira linha do descritor N")},
         {optionColumn(kYes), kYes.description},
         {optionColumn(kNo), kNo.description},
         {QStringLiteral("--sem-copia"),
          QStringLiteral("não faz a cópia de segurança do banco antes das operações que o substituem")},
         {QStringLiteral("-h, --help"), QStringLiteral("mostra esta ajuda; COMANDO --help mostra a do comando")},
         {QStringLiteral("--version"), QStringLiteral("mostra a versão do programa")}});
    s += QStringLiteral("\nComandos:\n");
    QList<QPair<QString, QString>> rows;
    for (const Command &c : commands.all())
        rows.append({c.name, c.summary});
    s += table(rows);
    s += QStringLiteral("\nSaída: 0 concluído, 1 falhou, 2 uso incorreto (e achados, onde o comando diz), "
                        "128 + número do sinal quando interrompido.\n");
    return s;
}

// Shows the warnings, then either the success text with Done, or a warning that says what remains
// and which commands finish it. With consistency and values both pending it reads: "feito, mas a
// consistência de valores não foi feita e não foram aplicados … na programação. Para concluir,
// execute pqxzel-cli consist-values e pqxzel-cli apply-values." The status comes from
// statusCancelado when consistency is pending or any step was cancelled, and is Failed otherwise.
int fimComRecalculo(Env &env, const QString &sucesso, const QString &feito, const ResultadoRecalculo &r,
                    bool consistenciaPendente)
{
    mostra(env.dialogs, r.avisos());
    const std::vector<Passo> pendentes = r.pendentes();
    if (pendentes.empty() && !consistenciaPendente) {
        env.dialogs.info(sucesso);
        return Done;
    }
    QStringList comandos;
    QStringList faltou;
    bool cancelado = consistenciaPendente;
    if (consistenciaPendente) {
        comandos << QStringLiteral("pqxzel-cli consist-values");
        faltou << QStringLiteral("a consistência de valores não foi feita");
    }
    for (const Passo p : pendentes) {
        comandos << QStringLiteral("pqxzel-cli ") + (p == Passo::Valores ? QStringLiteral("apply-values")
                                                     : p == Passo::TipoFinanciamento
                                                         ? QStringLiteral("apply-financing")
                                                         : QStringLiteral("apply-increments"));
        cancelado = cancelado || r.de(p).situacao == SituacaoPasso::Cancelado;
    }
    if (!pendentes.empty())
        faltou << QStringLiteral("não foram aplicados ") + r.textoPendentes() + QStringLiteral(" na programação");
    env.dialogs.warning(feito + QStringLiteral(", mas ") + faltou.join(QStringLiteral(" e ")) +
                        QStringLiteral(". Para concluir, execute ") + comandos.join(QStringLiteral(" e ")) +
                        QLatin1Char('.'));
    return cancelado ? statusCancelado() : Failed;
}

bool Env::connect()
{
    // An open connection is reused; the data module is created only once per Env.
    if (dm && dm->db().isOpen()) return true;
    if (!dm) dm = std::make_unique<DataModule>(loadCredentials());
    bool ok = false;
    if (!dbFolder.isEmpty()) {
        dm->Define_Pasta_Banco(dbFolder);
        ok = dm->Conecta_Banco();
        // A wait given up is not tried again through the server: the holder is the same.
        if (!ok && Sinal_Recebido()) return false;
        // An abandoned connection is reported as it is and not tried again through the server.
        if (!ok && Conexao_Abandonada())
            err << "Erro: ERRO ao conectar com o arquivo " << DataModule::databaseName(dbFolder) << ": "
                << dm->lastError() << Qt::endl;
        else if (!ok) {
            // The direct attempt's error is kept, so the message shows it even when the retry
            // through "localhost:" fails for another reason.
            const QString direct = dm->lastError();
            dm->Define_Pasta_Banco(QStringLiteral("localhost:") + dbFolder);
            ok = dm->Conecta_Banco();
            if (!ok)
                err << "Erro: ERRO ao conectar com o arquivo " << DataModule::databaseName(dbFolder) << ": " << direct
                    << Qt::endl;
        }
    } else {
        err << "Erro: pasta do banco de dados não informada (--db PASTA)" << Qt::endl;
    }
    if (ok) {
        // The session's folder and the loaded status are set only after a successful connection.
        session.Pasta_Banco = dbFolder;
        loadStatus(*this);
    }
    return ok;
}

// The login connects: in an office the attach itself needs the person's account.
bool Env::open(const QString &item)
{
    // menuItem is recorded only after the login succeeds.
    if (!login(*this, item)) return false;
    menuItem = item;
    return true;
}

// Options of several words never reach the parser.
static bool severalWords(const Command *c, const QString &name)
{
    // Only the command's declared options are searched, so yes, no and help, and any call with no
    // command, give false.
    if (c)
        for (const Command::Option &o : c->options)
            if (o.name == name) return o.words != 0 && o.words != 1;
    return false;
}

QString Env::option(const QString &name, const QString &def) const
{
    const QString n = bare(name);
    // Words are joined with spaces: "--filtro ESTAB 2000000" gives "ESTAB 2000000".
    if (severalWords(command, n)) return taken.contains(n) ? taken.value(n).join(QLatin1Char(' ')) : def;
    return parser.isSet(n) ? parser.value(n) : def;
}

QStringList Env::values(const QString &name) const
{
    const QString n = bare(name);
    if (severalWords(command, n)) return taken.value(n);
    return parser.isSet(n) ? parser.values(n) : QStringList();
}

bool Env::flag(const QString &name) const { return parser.isSet(bare(name)); }

std::optional<Filtro> Env::filtro()
{
    const bool todos = flag(QStringLiteral("todos"));
    const QStringList f = values(QStringLiteral("filtro"));
    if (todos == !f.isEmpty()) {
        err << "Erro: informe --todos ou --filtro TIPO CODIGO" << Qt::endl;
        return std::nullopt;
    }
    if (todos) return Filtro{};
    static const QStringList kinds = {QStringLiteral("ESTADO"), QStringLiteral("REGIAO"), QStringLiteral("MUNICIPIO"),
                                      QStringLiteral("DISTRITO"), QStringLiteral("ESTAB")};
    // f is not empty here, and parseCommand guarantees its two words. The match ignores case and
    // the index becomes the ItemFiltro: "estab" gives 4.
    const qsizetype k = kinds.indexOf(f.at(0).toUpper());
    if (k < 0) {
        err << "Erro: filtro inválido: " << f.at(0) << " (ESTADO, REGIAO, MUNICIPIO, DISTRITO ou ESTAB)" << Qt::endl;
        return std::nullopt;
    }
    return Filtro{ItemFiltro(k), f.at(1)};
}

// The "uso" line is printed only when a command is set, but Usage is returned either way.
int Env::usage()
{
    if (command) {
        err << "Erro: uso: pqxzel-cli " << command->name;
        if (!command->arguments.isEmpty()) err << ' ' << command->arguments;
        err << Qt::endl;
    }
    return Usage;
}

} // namespace pqx::cli

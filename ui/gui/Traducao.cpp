#include "ui/gui/Traducao.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pqx
{

namespace
{
// Texts of Qt's file dialog that its Brazilian translation lacks.
class Faltantes : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        static const struct {
            const char *context, *source, *texto;
        } kTextos[] = {
            {"QAbstractFileIconProvider", "Folder", "Pasta"},
            {"QAbstractFileIconProvider", "Drive", "Unidade"},
            {"QAbstractFileIconProvider", "File", "Arquivo"},
        };
        for (const auto &t : kTextos)
            if (qstrcmp(context, t.context) == 0 && qstrcmp(source, t.source) == 0) return QString::fromUtf8(t.texto);
        return QString();
    }
};
} // namespace

void Idioma_Do_Programa()
{
    // LC_ALL would override the categories below: its value becomes the general default.
    if (const QByteArray all = qgetenv("LC_ALL"); !all.isEmpty()) {
        qputenv("LANG", all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "pt_BR.UTF-8");
    qputenv("LC_MESSAGES", "pt_BR.UTF-8");
    qputenv("LANGUAGE", "pt_BR:pt");
}

bool Instala_Traducao_Qt(QCoreApplication &app)
{
    // Owned by the application, so it lives as long as the texts it translates.
    // Searched after Qt's own translation, which is installed last.
    QCoreApplication::installTranslator(new Faltantes(&app));
    auto *qt = new QTranslator(&app);
    if (!qt->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    return QCoreApplication::installTranslator(qt);
}

} // namespace pqx

#pragma once
// "Importa os valores da tabela local": the folder of the kit's S_VPA.DBF. Closes with OK on
// "Importa" (enabled only while the folder holds that file); folder() is the choice.
#include <QDialog>

class QPushButton;

namespace pqx
{

class FolderBrowser;

class TFImp_VPA : public QDialog
{
    Q_OBJECT
public:
    explicit TFImp_VPA(QWidget *parent = nullptr, const QString &start = {});
    QString folder() const;
    void setFolder(const QString &path);

private:
    FolderBrowser *m_browser;
    QPushButton *m_importa;
};

// Shows the dialog; the chosen folder, or "" when the user left with "&Saida".
QString Escolhe_Pasta_VPA(QWidget *parent, const QString &start = {});

} // namespace pqx

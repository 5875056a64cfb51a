#pragma once
// The findings of the consistency check, kept in a file of their own as they are found: a state's
// competence gives more than a million of them, so memory holds only where each page of them
// starts. The window pages through them, the command line and the rejections file read them in
// order. A copy shares the findings until one of the two grows.
#include <QList>
#include <QString>
#include <memory>
#include <stdexcept>

namespace pqx
{

struct Achado {
    QString financ;       // "PAB", "MAC", "FAEC", "ERR"; "" for a finding about a whole establishment or run
    QString unidade;      // establishment; for a values finding the manager's municipality
    QString procedimento; // code without check digit
    QString descricao;
    QString mensagem;
    bool aviso = false; // warning: the item is marked "A" and the finding stays out of the rejections file
    bool operator==(const Achado &) const = default;
};

// The findings' file could not be written (a full disk): the check stops and changes nothing.
class ErroAchados : public std::runtime_error
{
public:
    explicit ErroAchados(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

class ListaAchados
{
public:
    ListaAchados();
    void append(const Achado &a); // throws ErroAchados when the file cannot take it
    ListaAchados &operator<<(const Achado &a)
    {
        append(a);
        return *this;
    }

    qint64 size() const;
    bool isEmpty() const { return size() == 0; }
    qint64 avisos() const; // how many of them are warnings

    // Findings first to first + n - 1 (fewer at the end).
    QList<Achado> pagina(qint64 first, qint64 n) const;
    Achado at(qint64 i) const;
    Achado operator[](qint64 i) const { return at(i); }

    // Reading in order, a page at a time.
    class const_iterator
    {
    public:
        const_iterator(const ListaAchados *l, qint64 i) : m_l(l), m_i(i) {}
        const Achado &operator*() const;
        const Achado *operator->() const { return &**this; }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return m_i == o.m_i; }
        bool operator!=(const const_iterator &o) const { return m_i != o.m_i; }

    private:
        const ListaAchados *m_l;
        qint64 m_i;
        mutable QList<Achado> m_pagina;
        mutable qint64 m_inicio = -1;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Dados;
    std::shared_ptr<Dados> d;
};

} // namespace pqx

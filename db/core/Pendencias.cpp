#include "db/core/Pendencias.h"

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pqx
{

namespace
{

using Lista = std::vector<std::pair<const void *, std::unique_ptr<Pendencia>>>;

struct Registro {
    std::mutex m;
    std::unordered_map<const Transaction *, Lista> porTransacao;
};

Registro &registro()
{
    static Registro r;
    return r;
}

} // namespace

Pendencia &Pendencia_Da_Transacao(Transaction &tr, const void *chave,
                                  const std::function<std::unique_ptr<Pendencia>()> &cria)
{
    Registro &r = registro();
    {
        std::lock_guard<std::mutex> g(r.m);
        for (auto &[k, p] : r.porTransacao[&tr])
            if (k == chave) return *p;
    }
    // Made outside the lock: cria may read through the transaction.
    std::unique_ptr<Pendencia> nova = cria();
    std::lock_guard<std::mutex> g(r.m);
    Lista &l = r.porTransacao[&tr];
    for (auto &[k, p] : l)
        if (k == chave) return *p;
    l.emplace_back(chave, std::move(nova));
    return *l.back().second;
}

void Conclui_Pendencias(Transaction &tr)
{
    Registro &r = registro();
    // A task may leave another behind it; each is done once, outside the lock.
    for (size_t i = 0;; ++i) {
        Pendencia *p = nullptr;
        {
            std::lock_guard<std::mutex> g(r.m);
            const auto it = r.porTransacao.find(&tr);
            if (it == r.porTransacao.end() || i >= it->second.size()) return;
            p = it->second[i].second.get();
        }
        p->conclui(tr);
    }
}

void Descarta_Pendencias(const Transaction &tr)
{
    Registro &r = registro();
    Lista fora;
    {
        std::lock_guard<std::mutex> g(r.m);
        const auto it = r.porTransacao.find(&tr);
        if (it == r.porTransacao.end()) return;
        fora = std::move(it->second);
        r.porTransacao.erase(it);
    }
    // The tasks' statements are freed here, outside the lock.
}

} // namespace pqx

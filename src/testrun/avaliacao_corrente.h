#pragma once
// The evaluation the program works on, for its whole run: the current evaluation record
// (TDados) with its samples, the current protocol record (TProtocolo), the evaluator that new
// evaluations get and the two flags of the save. A new test fills it, the analysis saves it.
// The program state of the main window owns the one instance and hands references out; nothing
// here is a global.
#include "data/data_module.h"
#include "data/records.h"

#include <QString>
#include <memory>

class AvaliacaoCorrente
{
public:
    AvaliacaoCorrente()
        : m_dados(std::make_unique<TDados>()), m_protocolo(std::make_unique<TProtocolo>())
    {
    }
    AvaliacaoCorrente(const AvaliacaoCorrente &) = delete;
    AvaliacaoCorrente &operator=(const AvaliacaoCorrente &) = delete;

    TDados &dados() { return *m_dados; }
    const TDados &dados() const { return *m_dados; }
    TProtocolo &protocolo() { return *m_protocolo; }
    const TProtocolo &protocolo() const { return *m_protocolo; }

    // The evaluator of new evaluations: the memory copy of setting "Avaliador", changed by the
    // evaluator command and by a confirmed new-evaluation dialog.
    QString AvaliadorAtual;
    // A stored evaluation is being analysed again (edit flow); cleared at start.
    bool ModoEdicao = false;
    // In the edit flow: its stored row as read when the edit began; the save is refused when
    // another station changed it since.
    AvMestreLinha LinhaLida;
    // A save failed with a key violation and is to be repeated.
    bool RepetirGravacao = false;

private:
    // On the heap: an evaluation with its 1440 samples is too large for a stack frame.
    std::unique_ptr<TDados> m_dados;
    std::unique_ptr<TProtocolo> m_protocolo;
};

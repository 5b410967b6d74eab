#pragma once
// Editing a stored evaluation without the windows: what "Editar Avaliação" and "Editar Dados"
// load before their dialog or editor opens, the fields the edit dialog opens with, and the
// header edit of ventrix-cli, which changes fields as the dialog does (same checks and messages)
// and analyses the evaluation again with its stored test type and threshold.
//
// The dialog is the new-evaluation dialog's field set (testrun/nova_avaliacao_regras.h): the same
// leave-field rules for weight and body fat and the same checks 1 to 7 on "&Salvar".
#include "data/data_module.h"
#include "testrun/analise.h"
#include "testrun/nova_avaliacao_regras.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// After CarregarAmostras: whether the flow goes on.
enum class InicioEdicao {
    Pronta,      // the records hold the evaluation; `entrada` has its timing
    SemAmostras, // nothing to edit: the flow ends without a word
    Recusada,    // the samples give no sampling period: `erro` says so
};
struct PreparacaoEdicao {
    InicioEdicao inicio = InicioEdicao::Recusada;
    QString erro;
    EntradaAnalise entrada; // sampling timing and the stored acquisition mode
};
// Loads the header and protocol fields of the evaluation's row into the records whose samples
// CarregarAmostras just loaded (`amostras` of them), and the sampling timing.
PreparacaoEdicao PrepararEdicao(const AvMestreLinha &linha, int amostras, TDados &dados,
                                TProtocolo &protocolo);

// The fields the edit dialog opens with: the current evaluator, the person's code, age (as of
// `hoje`), sex and height (empty when the person no longer exists), the group's name
// ("INDIVIDUAL" for code 0; empty when the group no longer exists), the resting heart rate,
// weight and body fat through their leave-field rules, the category when it is one of the four,
// and the observations.
CamposNovaAvaliacao CamposIniciaisEdicao(const AvMestreLinha &linha,
                                         const std::optional<AvaliadoLinha> &pessoa,
                                         const QString &avaliadorAtual, const QDate &hoje);

// ventrix-cli edit: the header fields to change (an absent one keeps what the dialog opens
// with, except the evaluator, which keeps the stored one).
struct PedidoEdicao {
    int avaliacao = 0;
    std::optional<QString> peso;
    std::optional<int> fcRepouso;
    std::optional<QString> gordura;
    std::optional<QString> individuo;
    std::optional<QString> avaliador;
    std::optional<QString> obs;
};

// "As Observações aceitam no máximo 255 caracteres (...)": observations longer than the edit
// dialog accepts, `caracteres` long.
QString ObsAcimaDoLimite(qsizetype caracteres);

struct ResultadoEdicao {
    enum class Estado {
        Gravada,
        Recusada, // a field was refused (the dialog's message); nothing changed
        Erro,     // the evaluation could not be read, analysed or stored; nothing changed
    };
    Estado estado = Estado::Erro;
    QString mensagem;
    QStringList avisos; // the analysis's warnings
    double VO2Maximo = 0;
};

// Changes the header as "&Salvar" does and analyses the evaluation again in edit mode: its
// samples and row are replaced under its number in one transaction, unless another station
// changed or deleted it since it was read here (Erro, nothing changed).
ResultadoEdicao EditarAvaliacao(TfrmDM &dm, const PedidoEdicao &pedido);

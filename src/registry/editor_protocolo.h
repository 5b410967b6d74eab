#pragma once
// The protocol editor without its widgets: it owns the protocol being edited, the stage shown,
// and what every control of the editor shows and whether it is enabled. The window forwards each
// operator action to one method and then mirrors `tela()` into its controls. The editor's
// messages and questions go to the operator through the window's answers (Operador): the editor
// says what to tell and takes the answer as an input. Nothing reaches the tables before salvar().
//
// A stage edit is pending from the first change of a stage field until "Aplicar" or the stage's
// "Cancelar"; while it is pending the navigation buttons stay disabled.
#include "data/records.h"
#include "registry/protocolo_regras.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class EditorProtocolo
{
public:
    enum class Modo { Novo, Alterar };
    // Which control should take the keyboard focus after an action.
    enum class Campo {
        Nenhum,
        Nome,
        Duracao,
        UnidCarga,
        Carga,
        CargaIncr,
        Rpm,
        Inclinacao,
        InclinacaoIncr
    };

    // Everything the window shows. Spin values are already inside their ranges.
    struct Tela {
        QString caption;     // "Novo Protocolo" / "Alterar Protocolo"
        QString botaoSalvar; // "&Inserir" / "&Alterar"
        QString protocolo;   // the code as text
        QString nome;
        int ergometro = Protocolos::Ciclo; // 1 "Ciclo", 2 "Esteira"
        int numEstagios = 1;
        bool regulares = true;
        bool tipoEstagioHabilitado = false;
        int estagio = 1;
        int duracao = 1;
        bool duracaoHabilitada = true;
        QStringList unidades;
        QString unidade;
        bool unidadeHabilitada = true;
        QString rotuloCarga; // "Carga Inicial:" / "Carga:"
        QString carga, cargaIncr;
        bool cargaHabilitada = true, cargaIncrHabilitada = true;
        int rpm = 0;
        bool rpmVisivel = true, rpmHabilitado = true;
        QString rotuloInclinacao; // "Inclinação Inicial (%):" / "Inclinação (%):"
        QString inclinacao, inclinacaoIncr;
        bool inclinacaoVisivel = false, inclinacaoHabilitada = false,
             inclinacaoIncrHabilitada = false;
        bool anterior = false, proximo = false, aplicar = false, cancelar = false, inserir = false;
    };

    // Writes the protocol and its stages; false when the tables refused it (the writer has
    // told the operator).
    using Gravador = std::function<bool(const TProtocolo &, bool novo)>;

    // How the editor reaches the operator: `avisar` shows an error message; `perguntar` asks a
    // Yes/No question and returns true for Yes.
    struct Operador {
        std::function<void(const QString &mensagem)> avisar;
        std::function<bool(const QString &pergunta)> perguntar;
    };
    explicit EditorProtocolo(Operador operador) : m_operador(std::move(operador)) {}

    // Opening: takes the record (a new one from Protocolos::novoProtocolo or one loaded from
    // the tables) and shows stage 1.
    void abrir(const TProtocolo &protocolo, Modo modo);

    // Operator actions.
    void alterarNome(const QString &texto);
    void alterarErgometro(int tipo);
    void alterarNumEstagios(int m);
    void escolherRegulares();
    void escolherIrregulares();
    void alterarDuracao(int minutos);
    void alterarUnidade(const QString &unidade);
    void alterarCarga(const QString &texto);
    void alterarCargaIncr(const QString &texto);
    void alterarRpm(int rpm);
    void alterarInclinacao(const QString &texto);
    void alterarInclinacaoIncr(const QString &texto);
    // Leaving a numeric field: rewrites it, or shows its message and asks for the focus back.
    bool sairCampo(Protocolos::CampoNumerico campo);
    void aplicar();
    void cancelarEstagio();
    void anterior();
    void proximo();
    // "&Inserir"/"&Alterar": true when the protocol was written and the dialog may close.
    bool salvar(const Gravador &gravar);

    const Tela &tela() const { return m_tela; }
    const TProtocolo &protocolo() const { return m_p; }
    Modo modo() const { return m_modo; }
    bool edicaoPendente() const { return m_tela.aplicar || m_tela.cancelar; }
    // The shown duration was refused (the protocol would pass its limit): the stage can only be
    // corrected or cancelled.
    bool duracaoRecusada() const { return m_tela.cancelar && !m_tela.aplicar; }
    // The focus the last action asked for; reading it clears it.
    Campo tomarFoco();

private:
    void mostrarEstagio(int n);
    void montarErgometro(int tipo);
    void mostrarValoresEstagio();
    void regrasCampos();
    void marcarEditado();
    void navegacao();
    bool camposValidos();
    bool duracaoExcedida(int minutos) const;
    bool alterar() const { return m_modo == Modo::Alterar; }
    bool ultimoEstagio() const { return m_estagio >= m_p.NumEstagios; }

    TProtocolo m_p;
    Modo m_modo = Modo::Novo;
    int m_estagio = 1;              // CurrentStage
    bool m_navegacaoAberta = false; // NavigationOpen
    bool m_nomePedido = false;      // NamePrompted
    Campo m_foco = Campo::Nenhum;
    Tela m_tela;
    Operador m_operador;
};

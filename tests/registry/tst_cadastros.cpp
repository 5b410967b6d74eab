// Person and group registry rules: codes of new rows, record-dialog checks, the search.
#include "registry/busca.h"
#include "registry/cadastros.h"

#include <QtTest>

using namespace Cadastros;

// Tests the rule functions of Cadastros and Busca on their own, with no window and no database;
// each slot ending in _data supplies the rows for the slot of the same name.
class TstCadastros : public QObject
{
    Q_OBJECT

private slots:
    void codigoNovo_data();
    void codigoNovo();
    void avaliado_data();
    void avaliado();
    void avaliadoAceitoPreencheRegistro();
    void saidaData_data();
    void saidaData();
    void grupoSemNome();
    void mensagensDeExclusao();
    void buscaParaUmaVezEmCadaLinha();
    void buscaNovaPalavraRecomecaEGuardaMaiusculas();
    void estadoDeBuscaPorRegistro();
};

void TstCadastros::codigoNovo_data()
{
    // The column is an int, so -1 stands for a table with no rows; codigoNovo turns it into an
    // empty optional.
    QTest::addColumn<int>("ultimo"); // -1: empty table
    QTest::addColumn<int>("esperado");
    QTest::newRow("pessoas 1, 2, 7") << 7 << 8;
    QTest::newRow("tabela vazia") << -1 << 1;
    // A last code of 0 must give 1, the same result as an empty table but reached through a
    // present key.
    QTest::newRow("primeiro grupo (grupo 0 existe)") << 0 << 1;
}

void TstCadastros::codigoNovo()
{
    QFETCH(int, ultimo);
    QFETCH(int, esperado);
    // For example, ultimo 7 becomes optional(7) and must give 8, while -1 becomes nullopt and must
    // give 1.
    const std::optional<int> chave = ultimo < 0 ? std::nullopt : std::optional<int>(ultimo);
    QCOMPARE(proximoCodigo(chave), esperado);
}

// Input that validarAvaliado accepts; each row of avaliado_data changes only one field, so any
// failure belongs to that field.
static EntradaAvaliado entradaValida()
{
    EntradaAvaliado e;
    e.nome = QStringLiteral("João da Silva");
    e.nascimento = QStringLiteral("15/03/1990");
    e.sexo = Masculino;
    e.altura = QStringLiteral("1,75");
    return e;
}

void TstCadastros::avaliado_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valor");
    // In a row marked -1 as accepted, mensagem and foco are never read.
    QTest::addColumn<int>("tipo"); // -1: accepted
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<int>("foco");

    // The message kinds are stored as int so they fit the int column; avaliado casts back to int
    // before it compares.
    const int erro = int(MessageKind::Error), aviso = int(MessageKind::Warning);
    QTest::newRow("altura 1,75 aceita") << "altura"
                                        << "1,75" << -1 << "" << 0;
    QTest::newRow("altura 1 aceita") << "altura"
                                     << "1" << -1 << "" << 0;
    // Together these rows accept both 1 and 3 and refuse 0,9 and 3,5; heights use the decimal
    // comma.
    QTest::newRow("altura 3 aceita") << "altura"
                                     << "3" << -1 << "" << 0;
    QTest::newRow("altura 0,9") << "altura"
                                << "0,9" << erro << "A Altura informada não é válida!"
                                << int(CampoAvaliado::Altura);
    QTest::newRow("altura 3,5") << "altura"
                                << "3,5" << erro << "A Altura informada não é válida!"
                                << int(CampoAvaliado::Altura);
    // A comma alone is text that cannot be read as a number: an error, not the warning an empty
    // field gets.
    QTest::newRow("altura ilegível")
        << "altura"
        << "," << erro << "A Altura informada não é válida!" << int(CampoAvaliado::Altura);
    // An empty height only asks for a value (a warning), unlike the unreadable height above it.
    QTest::newRow("altura vazia") << "altura"
                                  << "" << aviso << "A Altura deve ser informada!"
                                  << int(CampoAvaliado::Altura);
    // A name of spaces only counts as empty.
    QTest::newRow("nome vazio") << "nome"
                                << "  " << aviso << "O Nome deve ser informado!"
                                << int(CampoAvaliado::Nome);
    // The date mask with no digits in it counts as an empty date, not as a wrong one.
    QTest::newRow("nascimento vazio")
        << "nascimento"
        << "  /  /    " << aviso << "A Data de Nascimento deve ser informada!"
        << int(CampoAvaliado::Nascimento);
    QTest::newRow("nascimento inválido") << "nascimento"
                                         << "31/02/1990" << erro << "A data informada não é válida!"
                                         << int(CampoAvaliado::Nascimento);
    // A date in the future is refused with the same text as an impossible date.
    QTest::newRow("nascimento futuro") << "nascimento"
                                       << "01/01/2990" << erro << "A data informada não é válida!"
                                       << int(CampoAvaliado::Nascimento);
    QTest::newRow("sexo vazio") << "sexo"
                                << "" << aviso << "O Sexo deve ser informado!"
                                << int(CampoAvaliado::Sexo);
}

void TstCadastros::avaliado()
{
    QFETCH(QString, campo);
    QFETCH(QString, valor);
    QFETCH(int, tipo);
    QFETCH(QString, mensagem);
    QFETCH(int, foco);
    EntradaAvaliado e = entradaValida();
    // campo names the one field to overwrite; any other name leaves the valid input unchanged.
    if (campo == "altura")
        e.altura = valor;
    else if (campo == "nome")
        e.nome = valor;
    else if (campo == "nascimento")
        e.nascimento = valor;
    else if (campo == "sexo")
        e.sexo = valor;
    AvaliadoLinha r;
    // On success the result is empty and r is filled; on failure it carries the kind, the text and
    // the field to focus.
    const auto falha = validarAvaliado(e, r);
    if (tipo < 0) {
        QVERIFY(!falha);
        return;
    }
    QVERIFY(falha);
    QCOMPARE(int(falha->tipo), tipo);
    QCOMPARE(falha->texto, mensagem);
    QCOMPARE(int(falha->campo), foco);
}

// Accepted input fills the row: texts in upper case, the nickname cut to the table's width, the
// date read as day/month/year, the sex stored as one letter and the height read with a decimal
// comma.
void TstCadastros::avaliadoAceitoPreencheRegistro()
{
    EntradaAvaliado e = entradaValida();
    e.apelido = QStringLiteral("joãozinho da silva"); // longer than the 15 the table holds
    e.sexo = Feminino;
    e.modalidade = QStringLiteral("natação");
    AvaliadoLinha r;
    // The code is set beforehand and checked afterwards, because validarAvaliado must leave it as
    // it is.
    r.Avaliado = 8;
    QVERIFY(!validarAvaliado(e, r));
    QCOMPARE(r.Avaliado, 8);
    QCOMPARE(r.NomeAval, QStringLiteral("JOÃO DA SILVA"));
    // The nickname in upper case has 18 characters; the first 15 are kept, up to "SI", and the
    // accented letter keeps its upper-case form.
    QCOMPARE(r.Apelido, QStringLiteral("JOÃOZINHO DA SI"));
    QCOMPARE(r.Nascimento, QDate(1990, 3, 15));
    QCOMPARE(r.Sexo, QStringLiteral("F"));
    QCOMPARE(r.Altura, 1.75);
    QCOMPARE(r.Modalidade, QStringLiteral("NATAÇÃO"));
    // sexoPorExtenso turns the stored letter back into the full value, for both letters.
    QCOMPARE(sexoPorExtenso(r.Sexo), Feminino);
    QCOMPARE(sexoPorExtenso(QStringLiteral("M")), Masculino);
}

// Every row is judged against the same fixed day passed to validarSaidaData, so the results do not
// depend on the clock.
void TstCadastros::saidaData_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("recusada");
    QTest::newRow("31/02/1990") << "31/02/1990" << true;
    // The 29th of February is refused in a year that is not a leap year and accepted in one that
    // is.
    QTest::newRow("29/02/1990") << "29/02/1990" << true;
    QTest::newRow("29/02/1992") << "29/02/1992" << false;
    // An untouched mask passes here; on leaving the field only a typed date is checked.
    QTest::newRow("máscara vazia") << "  /  /    " << false;
    // A date that is only partly typed is refused.
    QTest::newRow("incompleta") << "12/  /    " << true;
    // Nobody is born after today (15/06/2024 here): a later date is refused as invalid.
    QTest::newRow("hoje") << "15/06/2024" << false;
    QTest::newRow("amanhã") << "16/06/2024" << true;
    QTest::newRow("ano seguinte") << "01/01/2025" << true;
}

void TstCadastros::saidaData()
{
    QFETCH(QString, texto);
    QFETCH(bool, recusada);
    const auto falha = validarSaidaData(texto, QDate(2024, 6, 15));
    QCOMPARE(bool(falha), recusada);
    // Every refusal has the same kind and text, whether the date is impossible, incomplete or
    // later than today.
    if (falha) {
        QCOMPARE(falha->tipo, MessageKind::Error);
        QCOMPARE(falha->texto, QStringLiteral("A data informada não é válida!"));
    }
}

// A single space counts as no name, and an accented name is accepted.
void TstCadastros::grupoSemNome()
{
    const auto falha = validarGrupo(QStringLiteral(" "));
    QVERIFY(falha);
    QCOMPARE(falha->tipo, MessageKind::Warning);
    QCOMPARE(falha->texto, QStringLiteral("O Nome deve ser informado!"));
    QVERIFY(!validarGrupo(QStringLiteral("SELEÇÃO")));
}

// The texts are compared whole, spaces and line breaks included, so any change to their padding
// fails this test.
void TstCadastros::mensagensDeExclusao()
{
    QCOMPARE(mensagemAvaliadoEmUso(),
             QStringLiteral("Existem Avaliações deste Avaliado\nVocê deve excluí-las primeiro.   "
                            "\n\n    Exclusão Cancelada        "));
    QCOMPARE(mensagemGrupoEmUso(),
             QStringLiteral("Existem Avaliações deste Grupo\nVocê deve excluí-las primeiro.   "
                            "\n\n  Exclusão Cancelada        "));
    QCOMPARE(mensagemProtocoloEmUso(),
             QStringLiteral("Existem Avaliações com este Protocolo\n   Você deve excluí-las "
                            "primeiro.    \n\n         Exclusão Cancelada!         "));
}

void TstCadastros::buscaParaUmaVezEmCadaLinha()
{
    QCOMPARE(Busca::textoLinha({"1", "ANA SILVA", ""}),
             QStringLiteral("/[1]\\/[ANA SILVA]\\/[]\\"));
    const QStringList linhas = {
        Busca::textoLinha({"1", "ANA SOUZA", "SILVINHA"}),  // nickname contains SILV, not SILVA
        Busca::textoLinha({"2", "JOSE", "ZE", "SILVA FC"}), // in a later field
        Busca::textoLinha({"3", "MARIA"}),
        Busca::textoLinha({"4", "PEDRO SILVA"}),
        Busca::textoLinha({"4", "PEDRO SILVA"}), // same row text as the last hit: skipped
        Busca::textoLinha({"6", "silva"}),       // case-sensitive: no hit
    };
    // EstadoBusca keeps the word in upper case (SearchWord) and the text of the row of the last
    // hit (LastMatch).
    EstadoBusca e;
    Busca::iniciar(e, QStringLiteral("silva"));
    QCOMPARE(e.SearchWord, QStringLiteral("SILVA"));
    // The first search from row 0 finds SILVA in the last field of row 1; row 0 only has SILV.
    int atual = Busca::localizarProximo(e, linhas, 0);
    QCOMPARE(atual, 1);
    // "Localizar Próximo" starts at the current row, which is the last hit: it moves on.
    atual = Busca::localizarProximo(e, linhas, atual);
    QCOMPARE(atual, 3);
    QCOMPARE(e.LastMatch, linhas.at(3));
    // Row 4 has the same text as the last hit and is skipped, and row 5 is in lower case, so the
    // result is -1.
    QCOMPARE(Busca::localizarProximo(e, linhas, atual), -1);
    QCOMPARE(e.LastMatch, linhas.at(3)); // kept when nothing more matches
}

// iniciar stores the word in upper case and clears LastMatch, so a new search starts over even
// when the word is the same.
void TstCadastros::buscaNovaPalavraRecomecaEGuardaMaiusculas()
{
    const QStringList linhas = {Busca::textoLinha({"1", "ANA"}), Busca::textoLinha({"2", "ANA"})};
    EstadoBusca e;
    Busca::iniciar(e, QStringLiteral("ana"));
    QCOMPARE(Busca::localizarProximo(e, linhas, 0), 0);
    // Row 0 is now the last hit and is skipped; row 1 differs in its code, so it is found.
    QCOMPARE(Busca::localizarProximo(e, linhas, 0), 1);
    // The same word with other capitals still clears LastMatch, so row 0 is found again.
    Busca::iniciar(e, QStringLiteral("Ana"));
    QVERIFY(e.LastMatch.isEmpty());
    QCOMPARE(Busca::localizarProximo(e, linhas, 0), 0);
}

// Busca::estado returns a reference that keeps its value between calls, one object for each
// registry; the window tests depend on this.
void TstCadastros::estadoDeBuscaPorRegistro()
{
    Busca::estado(Registro::Avaliados).SearchWord = QStringLiteral("A");
    Busca::estado(Registro::Grupos).SearchWord = QStringLiteral("G");
    QCOMPARE(Busca::estado(Registro::Avaliados).SearchWord, QStringLiteral("A"));
    QCOMPARE(Busca::estado(Registro::Grupos).SearchWord, QStringLiteral("G"));
    QVERIFY(&Busca::estado(Registro::Protocolos) != &Busca::estado(Registro::Grupos));
}

// No widgets are needed here, so the GUI-less main is used.
QTEST_GUILESS_MAIN(TstCadastros)
#include "tst_cadastros.moc"

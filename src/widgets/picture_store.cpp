/*
 * Serves the program's SVG artwork by name from the imagens resource under :/imagens/. It can
 * check whether a name exists, report its natural size, render a pixmap at the screen's pixel
 * ratio, or draw straight into a painter. Each call builds a new QSvgRenderer, and every path
 * lookup first makes sure the resource is registered. Toolbar pictures map an index 0..11 to names
 * in a fixed table, and each one also has a greyed form for the disabled state.
 */
#include "widgets/picture_store.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library have to be registered by hand; the store does it on first use.
static void registrarRecursos()
{
    // The static local's initializer runs once, so the resource is registered only on the first
    // call.
    static const bool feito = [] {
        Q_INIT_RESOURCE(imagens);
        return true;
    }();
    Q_UNUSED(feito);
}

namespace
{
const char *const NomesAcao[TfrmImagens::NumImagensAcao] = {
    "acao00_avaliados",  "acao01_grupos",   "acao02_protocolos",  "acao03_nova",
    "acao04_visualizar", "acao05_imprimir", "acao06_comunicacao", "acao07_comunicacaofc",
    "acao08_parametros", "acao09_grafico",  "acao10_backup",      "acao11_fechar"};

QString caminho(const QString &nome)
{
    registrarRecursos();
    return QStringLiteral(":/imagens/") + nome;
}

QString nomeAcao(int indice, bool cinza)
{
    // An out-of-range index gives an empty name, which existe rejects, so imagem then returns a
    // null pixmap.
    if (indice < 0 || indice >= TfrmImagens::NumImagensAcao)
        return QString();
    QString nome = QString::fromLatin1(NomesAcao[indice]);
    // For example, index 5 greyed gives acao05_imprimir_cinza.
    if (cinza)
        nome += QStringLiteral("_cinza");
    return nome;
}

qreal escalaTela()
{
    return qApp ? qApp->devicePixelRatio() : 1.0;
}
} // namespace

bool TfrmImagens::existe(const QString &nome)
{
    return !nome.isEmpty() && QFile::exists(caminho(nome));
}

QSize TfrmImagens::tamanhoNatural(const QString &nome)
{
    if (!existe(nome))
        return QSize();
    QSvgRenderer svg(caminho(nome));
    return svg.defaultSize();
}

QPixmap TfrmImagens::imagem(const QString &nome, const QSize &tamanho)
{
    if (!existe(nome))
        return QPixmap();
    QSvgRenderer svg(caminho(nome));
    const QSize alvo = tamanho.isValid() ? tamanho : svg.defaultSize();
    // A zero width or height would give an unusable pixmap, so a null one is returned instead.
    if (alvo.isEmpty())
        return QPixmap();
    const qreal escala = escalaTela();
    // The pixmap is sized in device pixels while painting uses the logical rect: 32x32 at ratio 2
    // allocates 64x64.
    QPixmap pix(alvo * escala);
    pix.setDevicePixelRatio(escala);
    // The transparent fill keeps areas the SVG leaves unpainted see-through, since a new QPixmap's
    // contents are undefined.
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(alvo)));
    return pix;
}

void TfrmImagens::desenhar(QPainter &painter, const QString &nome, const QRectF &alvo)
{
    if (!existe(nome))
        return;
    QSvgRenderer svg(caminho(nome));
    svg.render(&painter, alvo);
}

QPixmap TfrmImagens::imagemAcao(int indice, bool cinza)
{
    return imagem(nomeAcao(indice, cinza), QSize(32, 32));
}

QIcon TfrmImagens::iconeAcao(int indice)
{
    QIcon icone;
    if (indice < 0 || indice >= NumImagensAcao)
        return icone;
    icone.addPixmap(imagemAcao(indice, false), QIcon::Normal);
    icone.addPixmap(imagemAcao(indice, true), QIcon::Disabled);
    return icone;
}

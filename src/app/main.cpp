// The program's entry point: one copy per user, Brazilian Portuguese, then the main window.
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/trazer_para_frente.h"
#include "backup/backup.h"
#include "core/messages.h"
#include "core/versao.h"
#include "data/database.h"
#include "widgets/message_boxes.h"
#include "widgets/picture_store.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <optional>

namespace
{
// --version and --help answer on the terminal before any window or display is needed.
std::optional<int> responderNoTerminal(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--version") {
            std::puts(linhaVersao(QStringLiteral("ventrix")).toUtf8().constData());
            return 0;
        }
        if (arg == "--help") {
            std::puts("uso: ventrix [--version] [--help]\n\n"
                      "Inicia o Ventrix. A linha de comando das avaliações é o ventrix-cli "
                      "(ventrix-cli --help).");
            return 0;
        }
    }
    return std::nullopt;
}
} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> saida = responderNoTerminal(argc, argv))
        return *saida;
    QApplication app(argc, argv);
    // Organisation and application name place the data folder (…/Tavrel/Ventrix60).
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Ventrix60"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication::setWindowIcon(QIcon(TfrmImagens::imagem(QStringLiteral("imMarca"))));

    // Qt's own texts (standard buttons, context menus) in Portuguese when the translation is
    // installed.
    QTranslator traducaoQt;
    if (traducaoQt.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&traducaoQt);

    installMessageBoxes();

    InstanciaUnica instancia(BancoDados::pastaDadosPadrao(), QStringLiteral("VENTRIX"));
    if (!instancia.primeira()) {
        if (instancia.erro().isEmpty())
            return 0; // the running copy comes to the front
        Messages::error(instancia.erro());
        return 1;
    }

    Backup::limparTemporarios(BancoDados::pastaDadosPadrao()); // of a killed backup or restore
    TfrmPrincipal janela;
    if (!janela.iniciado())
        return 1;
    QObject::connect(&instancia, &InstanciaUnica::ativacaoPedida, &janela,
                     [&janela] { trazerParaFrente(&janela); });
    janela.showMaximized();
    QTimer::singleShot(0, &janela, [&janela] { janela.recuperarTestesInterrompidos(); });
    return app.exec();
}

// The program's entry point: one copy per user, Brazilian Portuguese, then the main window.
#include "app/messages.h"
#include "app/ui/base/message_boxes.h"
#include "app/ui/base/picture_store.h"
#include "app/ui/main_window.h"
#include "app/ui/single_instance.h"
#include "app/ui/trazer_para_frente.h"
#include "data/database.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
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

    TfrmPrincipal janela;
    if (!janela.iniciado())
        return 1;
    QObject::connect(&instancia, &InstanciaUnica::ativacaoPedida, &janela,
                     [&janela] { trazerParaFrente(&janela); });
    janela.showMaximized();
    return app.exec();
}

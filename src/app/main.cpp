// The program's entry point; the main window is created by the application shell.
#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream(stderr) << "Ventrix: a janela principal ainda não está disponível nesta versão.\n";
    return 1;
}

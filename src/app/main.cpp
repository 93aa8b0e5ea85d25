// Entry point of the interface program.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Qor5"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QOR_VERSION_TEXT));
    QTextStream(stdout) << "Qor5 " << QCoreApplication::applicationVersion() << Qt::endl;
    return 0;
}

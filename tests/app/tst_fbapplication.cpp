#include "fbapplication.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

// Runs under FbApplication itself (see main below), as the program does.
class TestFbApplication : public QObject
{
    Q_OBJECT

private slots:
    void identity();
    void translationFallback_data();
    void translationFallback();
    void catalogueTexts_data();
    void catalogueTexts();
    void catalogueCounts();
    void routing_data();
    void routing();
    void routingFromAnotherThread();
    void utf8Bytes();
    void nestedMessageIsNotRoutedAgain();
    void removedHandlerStopsRouting();
    void startupMessagesReachTheLog();

private:
    static FbApplication *app() { return qobject_cast<FbApplication *>(qApp); }
};

void TestFbApplication::identity()
{
    QVERIFY(app());
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Quillfold"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Tarnwell"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("0.0.8"));
}

void TestFbApplication::translationFallback_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("found");
    QTest::newRow("russian of russia") << "ru_RU" << true;
    QTest::newRow("russian of ukraine falls back to ru") << "ru_UA" << true;
    QTest::newRow("bare language") << "ru" << true;
    QTest::newRow("english has no catalogue") << "en_US" << false;
    QTest::newRow("german has no catalogue") << "de_DE" << false;
    QTest::newRow("C locale") << "C" << false;
}

void TestFbApplication::translationFallback()
{
    QFETCH(QString, locale);
    QFETCH(bool, found);
    QTranslator translator;
    QCOMPARE(FbApplication::loadTranslation(&translator, locale), found);
    QCOMPARE(translator.isEmpty(), !found);
}

void TestFbApplication::catalogueTexts_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("disambiguation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file menu") << "FbMainWindow"
                               << "&File"
                               << "" << QStringLiteral("&Файл");
    QTest::newRow("help menu") << "FbMainWindow"
                               << "&Help"
                               << "" << QStringLiteral("&?");
    QTest::newRow("about caption") << "FbMainWindow"
                                   << "About Quillfold"
                                   << "" << QStringLiteral("О программе...");
    QTest::newRow("log title") << "FbMainWindow"
                               << "Message log"
                               << "" << QStringLiteral("Информационные сообщения");
    QTest::newRow("insert menu carries its disambiguation")
            << "FbMainWindow"
            << "&Insert"
            << "Main menu" << QStringLiteral("&Вставка");
    QTest::newRow("untranslated status tip shows English") << "FbMainWindow"
                                                           << "Create a new file"
                                                           << ""
                                                           << "Create a new file";
    QTest::newRow("untranslated write error shows English") << "FbMainWindow"
                                                            << "Cannot write file %1: %2."
                                                            << ""
                                                            << "Cannot write file %1: %2.";
    QTest::newRow("untranslated read error shows English") << "QObject"
                                                           << "Cannot read file %1: %2."
                                                           << ""
                                                           << "Cannot read file %1: %2.";
    QTest::newRow("same text, other context") << "QObject"
                                              << "&Bold"
                                              << "" << QStringLiteral("&Жирный");
    QTest::newRow("settings form") << "FbSetup"
                                   << "Settings"
                                   << "" << QStringLiteral("Настройки");
    QTest::newRow("trailing space kept") << "FbFind"
                                         << "&Case sensitive "
                                         << "" << QStringLiteral("&Учитывать регистр ");
    QTest::newRow("unknown context") << "FbNoSuchClass"
                                     << "&File"
                                     << ""
                                     << "&File";
}

void TestFbApplication::catalogueTexts()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, disambiguation);
    QFETCH(QString, expected);
    QTranslator translator;
    QVERIFY(FbApplication::loadTranslation(&translator, QStringLiteral("ru_RU")));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QByteArray c = context.toUtf8(), s = source.toUtf8(), d = disambiguation.toUtf8();
    const QString text = QCoreApplication::translate(c, s, d.isEmpty() ? nullptr : d.constData());
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(text, expected);
}

// The compiled catalogue, read back with Qt's own converter: every context with its number
// of entries, and how many of them are deliberately left empty.
void TestFbApplication::catalogueCounts()
{
    QString lconvert = QStandardPaths::findExecutable(QStringLiteral("lconvert"));
    if (lconvert.isEmpty())
        lconvert = QStandardPaths::findExecutable(QStringLiteral("lconvert"),
                                                  {QStringLiteral("/usr/lib/qt5/bin")});
    if (lconvert.isEmpty())
        QSKIP("lconvert is not installed; the catalogue cannot be read back.");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString qm = dir.filePath(QStringLiteral("ru.qm"));
    const QString ts = dir.filePath(QStringLiteral("ru.ts"));
    QVERIFY(QFile::copy(QStringLiteral(":ts/ru.qm"), qm));
    QCOMPARE(QProcess::execute(lconvert,
                               {QStringLiteral("-i"), qm, QStringLiteral("-of"),
                                QStringLiteral("ts"), QStringLiteral("-o"), ts}),
             0);
    QFile file(ts);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QMap<QString, int> perContext;
    QString context;
    int total = 0, empty = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            ++perContext[context];
            ++total;
        } else if (xml.name() == QLatin1String("translation")) {
            if (xml.readElementText().isEmpty())
                ++empty;
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    const QMap<QString, int> expected{
            {"FbAuthorDlg", 7},   {"FbCodeEdit", 1},  {"FbCodeFindDlg", 1}, {"FbFind", 9},
            {"FbHeadEdit", 3},    {"FbHeadItem", 18}, {"FbHeadModel", 5},   {"FbImgsModel", 3},
            {"FbMainWindow", 80}, {"FbNoteDlg", 4},   {"FbNotesModel", 3},  {"FbSetup", 1},
            {"FbTextEdit", 4},    {"FbTextPage", 1},  {"FbTreeView", 16},   {"QObject", 14}};
    QCOMPARE(perContext, expected);
    QCOMPARE(total, 170);
    QCOMPARE(empty, 22);
}

void TestFbApplication::routing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("debug") << int(QtDebugMsg) << "a debug line";
    QTest::newRow("warning") << int(QtWarningMsg) << "a warning";
    QTest::newRow("critical with cyrillic")
            << int(QtCriticalMsg) << QStringLiteral("Ошибка чтения");
    QTest::newRow("critical with CJK") << int(QtCriticalMsg) << QStringLiteral("书名 – ü");
}

void TestFbApplication::routing()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    FbApplication::installMessageHandler();
    QSignalSpy spy(app(), &FbApplication::logMessage);
    switch (type) {
    case QtDebugMsg:
        qDebug("%s", qUtf8Printable(text));
        break;
    case QtWarningMsg:
        qWarning("%s", qUtf8Printable(text));
        break;
    default:
        qCritical("%s", qUtf8Printable(text));
        break;
    }
    FbApplication::removeMessageHandler();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QtMsgType>(), QtMsgType(type));
    QCOMPARE(spy.at(0).at(1).toString(), text);
}

void TestFbApplication::routingFromAnotherThread()
{
    FbApplication::installMessageHandler();
    QObject receiver;
    QList<QThread *> threads;
    QStringList texts;
    connect(app(), &FbApplication::logMessage, &receiver, [&](QtMsgType, const QString &message) {
        threads.append(QThread::currentThread());
        texts.append(message);
    });
    QThread *worker = QThread::create([] { qWarning("%s", "from the reader: «текст»"); });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;
    QTRY_COMPARE(texts.size(), 1);
    FbApplication::removeMessageHandler();
    QCOMPARE(texts.first(), QStringLiteral("from the reader: «текст»"));
    QCOMPARE(threads.first(), QThread::currentThread());
}

void TestFbApplication::utf8Bytes()
{
    QSignalSpy spy(app(), &FbApplication::logMessage);
    const QByteArray bytes = QStringLiteral("Файл «книга».fb2").toUtf8();
    app()->handleMessage(QtCriticalMsg, bytes.constData());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Файл «книга».fb2"));
}

void TestFbApplication::nestedMessageIsNotRoutedAgain()
{
    FbApplication::installMessageHandler();
    int calls = 0;
    QObject receiver;
    connect(app(), &FbApplication::logMessage, &receiver, [&](QtMsgType, const QString &) {
        ++calls;
        if (calls < 50)
            qWarning("raised while a message is being logged");
    });
    qWarning("first");
    FbApplication::removeMessageHandler();
    QCOMPARE(calls, 1);
}

void TestFbApplication::removedHandlerStopsRouting()
{
    FbApplication::installMessageHandler();
    FbApplication::installMessageHandler();
    FbApplication::removeMessageHandler();
    QSignalSpy spy(app(), &FbApplication::logMessage);
    qWarning("after removal");
    QCOMPARE(spy.count(), 0);
}

void TestFbApplication::startupMessagesReachTheLog()
{
    FbApplication::holdStartupMessages();
    QSignalSpy spy(app(), &FbApplication::logMessage);
    qCritical("%s", "Cannot read file book.fb2: No such file or directory.");
    QCOMPARE(spy.count(), 0);
    FbApplication::installMessageHandler();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QtMsgType>(), QtCriticalMsg);
    QCOMPARE(spy.at(0).at(1).toString(),
             QStringLiteral("Cannot read file book.fb2: No such file or directory."));
    // Held messages are handed over once.
    qWarning("%s", "later");
    FbApplication::removeMessageHandler();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(1).toString(), QStringLiteral("later"));
}

int main(int argc, char **argv)
{
    FbApplication app(argc, argv);
    TestFbApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fbapplication.moc"

/*
 * Tests the application object of the program in three respects: who it says it is, how it finds
 * and applies the Russian translations, and how it turns Qt's log messages into its logMessage
 * signal. main builds the real FbApplication first, and QTest then runs the test slots against
 * that one instance. The compiled catalogue is examined in two ways: through a QTranslator, as the
 * interface sees it, and converted back to XML, which gives access to its entries for counting and
 * for comparing with their sources. Installed translators and the message handler belong to the
 * whole process, so what one test leaves installed is still there for the next.
 */
#include "fbapplication.h"

#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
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
    // QTest calls these slots in the order of declaration. A slot whose name ends in _data is not
    // a test itself: it fills the table for its namesake, which then runs once per row.
    void identity();
    void translationFallback_data();
    void translationFallback();
    void toolkitTranslation_data();
    void toolkitTranslation();
    void catalogueTexts_data();
    void catalogueTexts();
    void catalogueCounts();
    void catalogueForms_data();
    void catalogueForms();
    void pluralForms_data();
    void pluralForms();
    void routing_data();
    void routing();
    void routingFromAnotherThread();
    void utf8Bytes();
    void nestedMessageIsNotRoutedAgain();
    void removedHandlerStopsRouting();
    void startupMessagesReachTheLog();

private:
    // One message of the catalogue. The parser creates it as soon as the message element opens and
    // fills in the other fields as their elements follow.
    struct Entry
    {
        // Repeated in each entry, because the XML names a context once and then lists its
        // messages.
        QString context;
        QString source;
        // An untranslated plain text still has one element here, an empty string, so emptiness has
        // to be tested on the strings and not on the list.
        QStringList translations; // one per plural form, or the one translation
    };

    // Gives null when the running application object is of another class. identity() checks for
    // that first; the tests after it use the pointer unchecked.
    static FbApplication *app() { return qobject_cast<FbApplication *>(qApp); }
    // Appends to the list without clearing it, so the callers pass a new one. After an XML error
    // the entries read up to that point remain in it, which is why the callers look at the
    // returned reason before they use the entries.
    static QString readCatalogue(QList<Entry> *entries);
};

// The compiled catalogue, read back with Qt's own converter. Gives the reason when it
// cannot be read; an empty string otherwise.
QString TestFbApplication::readCatalogue(QList<Entry> *entries)
{
    // The search path is tried first, then Qt 5's own tool folder, which need not be on that path.
    QString lconvert = QStandardPaths::findExecutable(QStringLiteral("lconvert"));
    if (lconvert.isEmpty())
        lconvert = QStandardPaths::findExecutable(QStringLiteral("lconvert"),
                                                  {QStringLiteral("/usr/lib/qt5/bin")});
    // Both callers compare the start of this text to tell a missing tool, which skips the test,
    // from a real failure. Rewording it here alone would turn the skip into a failure.
    if (lconvert.isEmpty())
        return QStringLiteral("lconvert is not installed; the catalogue cannot be read back.");
    // Deletes itself with its contents on every return from here on. The QFile below is declared
    // later and so is destroyed, and closed, before the folder goes.
    QTemporaryDir dir;
    if (!dir.isValid())
        return QStringLiteral("no temporary folder");
    const QString qm = dir.filePath(QStringLiteral("ru.qm"));
    const QString ts = dir.filePath(QStringLiteral("ru.ts"));
    // The converter is a separate process and cannot open a path inside this program's resources,
    // so the catalogue is first written out as an ordinary file.
    if (!QFile::copy(QStringLiteral(":ts/ru.qm"), qm))
        return QStringLiteral("the compiled catalogue is not in the resources");
    // Blocks until the converter ends. The result is its exit code, or a negative number if it
    // could not be started or crashed, so the test against 0 catches all these cases.
    if (QProcess::execute(lconvert,
                          {QStringLiteral("-i"), qm, QStringLiteral("-of"), QStringLiteral("ts"),
                           QStringLiteral("-o"), ts})
        != 0)
        return QStringLiteral("lconvert failed");
    QFile file(ts);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        // Only opening tags steer this loop. The branches below consume their element up to its
        // closing tag, so the loop goes on behind it.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            // Stays in force for the messages that follow, until the next context's name replaces
            // it.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // The source and translation elements come later, inside this message, and are written
            // to the last entry of the list. The entry must therefore exist before they are read.
            entries->append({context, QString(), QStringList()});
        } else if (xml.name() == QLatin1String("source") && !entries->isEmpty()) {
            // The check for an empty list in the condition matters because last() must not be
            // called on a list without elements.
            entries->last().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && !entries->isEmpty()) {
            // A plural text holds its forms as children; a plain one only text.
            QStringList forms;
            // Collects the characters directly inside the element. In a plural entry that is just
            // the white space between the forms, and it is dropped below.
            QString text;
            // Reads up to the end of the translation element. readElementText() swallows the
            // closing tag of each form, so the first EndElement this loop sees is the
            // translation's own. Two form children "a" and "b" thus give the list a, b, while a
            // plain "a" leaves the list empty and ends up in text.
            while (!xml.atEnd()) {
                const QXmlStreamReader::TokenType token = xml.readNext();
                // The reader may deliver one text in several pieces, so they are appended and not
                // assigned.
                if (token == QXmlStreamReader::Characters)
                    text += xml.text();
                else if (token == QXmlStreamReader::StartElement)
                    forms.append(xml.readElementText());
                else if (token == QXmlStreamReader::EndElement)
                    break;
            }
            // An empty plain translation becomes a list holding one empty string.
            // catalogueCounts() counts it as untranslated and catalogueForms_data() passes over
            // it.
            entries->last().translations = forms.isEmpty() ? QStringList(text) : forms;
        }
    }
    // A parse error, a cut-off file included, also makes atEnd() true and so ends both loops
    // quietly. Without this check a partly read catalogue would pass for a complete one.
    return xml.hasError() ? xml.errorString() : QString();
}

void TestFbApplication::identity()
{
    // Checked before anything else, since later tests connect to this object and call it directly.
    QVERIFY(app());
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Quillfold"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Tarnwell"));
    // main sets none of these three values, so they have to be in place once FbApplication is
    // constructed. This number has to change together with the program's version.
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("0.0.8"));
}

void TestFbApplication::translationFallback_data()
{
    // The column names here must match those given to QFETCH in the test, and the types as well.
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
    // Checks the translator itself besides the returned flag: success must leave texts loaded, and
    // a locale without a catalogue must leave the translator empty.
    QCOMPARE(translator.isEmpty(), !found);
}

void TestFbApplication::toolkitTranslation_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("cancel"); // the toolkit's Cancel button; empty: no catalogue
    QTest::newRow("russian of russia") << "ru_RU" << QString::fromUtf8("Отмена");
    QTest::newRow("bare language") << "ru" << QString::fromUtf8("Отмена");
    QTest::newRow("C locale") << "C" << QString();
}

void TestFbApplication::toolkitTranslation()
{
    QFETCH(QString, locale);
    QFETCH(QString, cancel);
    // Looks where the Qt in use keeps its translations. Without the Russian file each row is
    // skipped, the C locale too, because the check does not depend on the row.
    if (!QFileInfo::exists(QLibraryInfo::location(QLibraryInfo::TranslationsPath)
                           + QStringLiteral("/qtbase_ru.qm")))
        QSKIP("The toolkit's translations are not installed (Debian's qttranslations5-l10n).");
    QTranslator translator;
    QCOMPARE(FbApplication::loadToolkitTranslation(&translator, locale), !cancel.isEmpty());
    // Reaching the expected word shows that Qt's own catalogue was loaded, since QPlatformTheme is
    // the context in which Qt keeps the captions of its standard buttons.
    if (!cancel.isEmpty())
        QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), cancel);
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
    // The disambiguation is part of the key a text is looked up by, so this row has to pass the
    // same one the catalogue was made with.
    QTest::newRow("insert menu carries its disambiguation")
            << "FbMainWindow"
            << "&Insert"
            << "Main menu" << QStringLiteral("&Вставка");
    // In this row and the other untranslated ones the expected text is the source itself: a text
    // without a translation must not come out blank.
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
    // The context is part of the key too. The same source may have one translation here and
    // another, or none, in a different class.
    QTest::newRow("same text, other context") << "QObject"
                                              << "&Bold"
                                              << "" << QStringLiteral("&Жирный");
    QTest::newRow("settings form") << "FbSetup"
                                   << "Settings"
                                   << "" << QStringLiteral("Настройки");
    // The space at the end belongs to both the key and the translation; trimming either would make
    // the row fail.
    QTest::newRow("trailing space kept") << "FbFind"
                                         << "&Case sensitive "
                                         << "" << QStringLiteral("&Учитывать регистр ");
    QTest::newRow("same text, other use: the undo step of a footnote")
            << "FbNotes"
            << "Insert footnote"
            << "" << QStringLiteral("Вставить сноску");
    QTest::newRow("same text, other use: the footnote dialog's title")
            << "FbNoteDlg"
            << "Insert footnote"
            << "" << QStringLiteral("Вставка сноски");
    QTest::newRow("note dialog's status tip stays English like the main window's")
            << "QObject"
            << "Cut the current selection's contents to the clipboard"
            << ""
            << "Cut the current selection's contents to the clipboard";
    QTest::newRow("reader message in the reader's context")
            << "FbReadHandler"
            << "The file is not an FB2 file."
            << "" << QStringLiteral("Файл не является книгой FB2.");
    QTest::newRow("a clean-up rule's title in the rule's own context")
            << "FbDashesRule"
            << "Dashes"
            << "" << QStringLiteral("Тире");
    QTest::newRow("a report rule's title, kept as data") << "FbReportRules"
                                                         << "No cover"
                                                         << "" << QStringLiteral("Нет обложки");
    // The source text is known under FbMainWindow, but the lookup does not search other contexts,
    // so the English text comes back.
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
    // translate() takes plain char pointers, so the converted strings are kept in named variables
    // that live through the call. An empty disambiguation is passed as null, which means that
    // there is none.
    const QByteArray c = context.toUtf8(), s = source.toUtf8(), d = disambiguation.toUtf8();
    const QString text = QCoreApplication::translate(c, s, d.isEmpty() ? nullptr : d.constData());
    // Taken out before the comparison, because a failing QCOMPARE returns from the function at
    // once and would leave the translator in force until its destructor runs.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(text, expected);
}

// Every context with its number of entries, and how many of them are deliberately left
// empty (the texts the program keeps in English).
void TestFbApplication::catalogueCounts()
{
    QList<Entry> entries;
    const QString problem = readCatalogue(&entries);
    // A missing tool says nothing about the catalogue, so it skips the test; any other problem
    // fails it in the next line.
    if (problem.startsWith(QLatin1String("lconvert is not installed")))
        QSKIP(qPrintable(problem));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QMap<QString, int> perContext;
    int empty = 0;
    for (const Entry &entry : qAsConst(entries)) {
        // The map creates a missing context with the value 0, so its first entry makes it 1.
        ++perContext[entry.context];
        // The forms are joined before the test, so a plural entry counts as empty only if all its
        // forms are.
        if (entry.translations.join(QString()).isEmpty())
            ++empty;
    }
    // The maps are compared as a whole, so a context missing here fails the test just as a wrong
    // number does. One new text in FbZip, for example, means 22 in place of 21 here and 1069 in
    // place of 1068 in the total below; if it stays untranslated, the count of empty texts goes up
    // by one as well.
    const QMap<QString, int> expected{{"FbAnnotDlg", 4},
                                      {"FbAuthorDlg", 7},
                                      {"FbAutosaver", 2},
                                      {"FbBlankBook", 5},
                                      {"FbBookBuilder", 7},
                                      {"FbBookInfo", 6},
                                      {"FbBookSaver", 2},
                                      {"FbCleanupDlg", 35},
                                      {"FbCleanupPage", 3},
                                      {"FbCleanupRule", 4},
                                      {"FbCodeEdit", 4},
                                      {"FbCodeFindDlg", 1},
                                      {"FbCommandLine", 67},
                                      {"FbCover", 8},
                                      {"FbDashesRule", 1},
                                      {"FbDocxImport", 7},
                                      {"FbEllipsisRule", 1},
                                      {"FbEmptyLinesRule", 1},
                                      {"FbEncodingDialog", 4},
                                      {"FbEpubImport", 9},
                                      {"FbEpubPackage", 4},
                                      {"FbEpubPlan", 7},
                                      {"FbEpubTree", 4},
                                      {"FbEpubWriter", 3},
                                      {"FbEpubXhtml", 4},
                                      {"FbFileWatch", 6},
                                      {"FbFind", 9},
                                      {"FbGenres", 1},
                                      {"FbHeadEdit", 11},
                                      {"FbHeadItem", 18},
                                      {"FbHeadModel", 11},
                                      {"FbHeadingRule", 1},
                                      {"FbHtmlImport", 1},
                                      {"FbHtmlMapper", 6},
                                      {"FbImageDlg", 16},
                                      {"FbImgScaleDlg", 7},
                                      {"FbImgsModel", 3},
                                      {"FbImgsWidget", 26},
                                      {"FbImportDialog", 25},
                                      {"FbImportLibrary", 10},
                                      {"FbImportZip", 9},
                                      {"FbImporter", 19},
                                      {"FbJoinRule", 1},
                                      {"FbLetterSpacingRule", 1},
                                      {"FbLibraryCheck", 1},
                                      {"FbLibraryOutput", 2},
                                      {"FbLibraryResume", 3},
                                      {"FbLibraryRun", 10},
                                      {"FbLibraryShard", 1},
                                      {"FbLibrarySource", 9},
                                      {"FbLibrarySummary", 6},
                                      {"FbLoadProgress", 3},
                                      {"FbLookAlikeRule", 1},
                                      {"FbMainDock", 20},
                                      {"FbMainWindow", 134},
                                      {"FbNbspRule", 1},
                                      {"FbNetworkAccessManager", 2},
                                      {"FbNodeDlg", 4},
                                      {"FbNodeEditDlg", 2},
                                      {"FbNoteDlg", 4},
                                      {"FbNoteMarkersDlg", 10},
                                      {"FbNoteWatch", 4},
                                      {"FbNotes", 7},
                                      {"FbNotesModel", 3},
                                      {"FbNotesWidget", 3},
                                      {"FbOdtImport", 5}, {"FbImportDepth", 1},
                                      {"FbOutputFile", 2},
                                      {"FbPictureDownload", 9},
                                      {"FbProblemsModel", 7},
                                      {"FbProblemsSession", 7},
                                      {"FbProblemsWidget", 23},
                                      {"FbQuotesRule", 2},
                                      {"FbReadHandler", 15},
                                      {"FbReadLimits", 4},
                                      {"FbRecoveryPrompt", 7},
                                      {"FbRecoveryStore", 8},
                                      {"FbRenumberDlg", 9},
                                      {"FbReplaceDlg", 24},
                                      {"FbReportRules", 90},
                                      {"FbResaveLibrary", 12},
                                      {"FbSaveDialog", 4},
                                      {"FbSaveHandler", 3},
                                      {"FbSaxReader", 4},
                                      {"FbSceneBreakRule", 1},
                                      {"FbSchemaHandler", 28},
                                      {"FbSectionEdit", 9},
                                      {"FbSetup", 15},
                                      {"FbSoftHyphenRule", 1},
                                      {"FbSpacesRule", 1},
                                      {"FbSpellSession", 10},
                                      {"FbSpeller", 1},
                                      {"FbTextEdit", 11},
                                      {"FbTextImport", 10},
                                      {"FbTextPage", 26},
                                      {"FbTitleNumbers", 4},
                                      {"FbTreeModel", 10},
                                      {"FbTreeView", 26},
                                      {"FbXmlDecoder", 6},
                                      {"FbXmlError", 17},
                                      {"FbXmlWriter", 5},
                                      {"FbZip", 21},
                                      {"QObject", 19}};
    QCOMPARE(perContext, expected);
    QCOMPARE(entries.size(), 1068);
    QCOMPARE(empty, 26);
}

// Each translated entry of the compiled catalogue, checked against its source text.
void TestFbApplication::catalogueForms_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    QList<Entry> entries;
    const QString problem = readCatalogue(&entries);
    if (problem.startsWith(QLatin1String("lconvert is not installed")))
        QSKIP(qPrintable(problem));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // An empty catalogue would produce no rows, and so no texts to check; that has to count as a
    // failure.
    QVERIFY(!entries.isEmpty());
    for (const Entry &entry : qAsConst(entries)) {
        // Each plural form gets a row of its own, so an argument lost in just one of them is
        // noticed.
        for (int i = 0; i < entry.translations.size(); ++i) {
            // Texts left in English have nothing to compare. An empty string set against "Cannot
            // write file %1: %2." would fail for want of its arguments.
            if (entry.translations.at(i).isEmpty())
                continue;
            const QString row = entry.translations.size() > 1
                    ? QStringLiteral("%1: %2 [form %3]").arg(entry.context, entry.source).arg(i)
                    : QStringLiteral("%1: %2").arg(entry.context, entry.source);
            QTest::newRow(qPrintable(row)) << entry.source << entry.translations.at(i);
        }
    }
}

namespace {

// The mnemonic markers of a menu or button text; "&&" is a literal ampersand.
int mnemonics(QString text)
{
    // The doubled ampersands must go before counting. "Cut && &Paste" becomes "Cut  &Paste" and
    // gives 1; counted as it stands it would give 3.
    text.remove(QStringLiteral("&&"));
    return text.count(QLatin1Char('&'));
}

// The argument markers %1..%99 and %n, each once.
QStringList placeholders(const QString &text)
{
    // Up to two digits are taken, so "%12" is one marker and not "%1" followed by a 2.
    QStringList found;
    QRegularExpressionMatchIterator it
            = QRegularExpression(QStringLiteral("%(?:n|\\d{1,2})")).globalMatch(text);
    while (it.hasNext())
        found.append(it.next().captured());
    found.removeDuplicates();
    // Sorting lets a translation change the word order: "%2: %1" and "%1: %2" both give %1, %2.
    found.sort();
    return found;
}

// The file name patterns of a file dialog filter, "*.fb2" or "*".
QStringList patterns(const QString &text)
{
    // Order and repetitions are kept here, unlike in placeholders(), so a translated filter must
    // list its patterns in the same order. "Books (*.fb2);;All (*)" gives "*.fb2", "*".
    QStringList found;
    QRegularExpressionMatchIterator it
            = QRegularExpression(QStringLiteral("\\*(?:\\.[\\w.]+)?")).globalMatch(text);
    while (it.hasNext())
        found.append(it.next().captured());
    return found;
}

// The white space at both ends with a bar between them, so that a space moved from one end to the
// other is noticed: "a " gives "| " and " a" gives " |". Line breaks and tabs count as well.
QString edges(const QString &text)
{
    const QRegularExpressionMatch lead = QRegularExpression(QStringLiteral("^\\s*")).match(text);
    const QRegularExpressionMatch tail = QRegularExpression(QStringLiteral("\\s*$")).match(text);
    return lead.captured() + QLatin1Char('|') + tail.captured();
}

} // namespace

// A translation that loses an argument shows a raw "%2" or drops a file name; one
// without the mnemonic loses the keyboard access of its menu entry; the white space at
// the ends is where texts are joined to others; a file dialog filter matches the files
// by the patterns in its text.
void TestFbApplication::catalogueForms()
{
    QFETCH(QString, source);
    QFETCH(QString, translation);
    // This holds for each plural form, so the form for one must contain %n too and cannot spell
    // the number out.
    QCOMPARE(placeholders(translation), placeholders(source));
    // Only the number of markers is compared, as the letter may differ: "&Help" and its
    // translation "&?" both give 1.
    QCOMPARE(mnemonics(translation), mnemonics(source));
    QCOMPARE(edges(translation), edges(source));
    QCOMPARE(patterns(translation), patterns(source));
}

void TestFbApplication::pluralForms_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    // The rows with this text visit the borders of the three forms: 1 and 21 take the first, 3 and
    // 22 the second, 0, 5, 11, 12 and 112 the third.
    const QString replacements = QStringLiteral("%n replacement(s)");
    QTest::newRow("one") << "FbReplaceDlg" << replacements << 1 << QStringLiteral("1 замена");
    QTest::newRow("two to four") << "FbReplaceDlg" << replacements << 3
                                 << QStringLiteral("3 замены");
    QTest::newRow("five and more")
            << "FbReplaceDlg" << replacements << 5 << QStringLiteral("5 замен");
    QTest::newRow("none") << "FbReplaceDlg" << replacements << 0 << QStringLiteral("0 замен");
    QTest::newRow("eleven is not one")
            << "FbReplaceDlg" << replacements << 11 << QStringLiteral("11 замен");
    QTest::newRow("twelve is not two")
            << "FbReplaceDlg" << replacements << 12 << QStringLiteral("12 замен");
    QTest::newRow("twenty-one ends in one")
            << "FbReplaceDlg" << replacements << 21 << QStringLiteral("21 замена");
    QTest::newRow("twenty-two ends in two")
            << "FbReplaceDlg" << replacements << 22 << QStringLiteral("22 замены");
    QTest::newRow("one hundred and twelve")
            << "FbReplaceDlg" << replacements << 112 << QStringLiteral("112 замен");
    // The verb agrees with the number as well.
    const QString found = QStringLiteral("%n change(s) found.");
    QTest::newRow("clean-up: one change found")
            << "FbCleanupDlg" << found << 1 << QStringLiteral("Найдена 1 правка.");
    QTest::newRow("clean-up: four changes found")
            << "FbCleanupDlg" << found << 4 << QStringLiteral("Найдено 4 правки.");
    QTest::newRow("clean-up: fourteen changes found")
            << "FbCleanupDlg" << found << 14 << QStringLiteral("Найдено 14 правок.");
    const QString words = QStringLiteral("%n words");
    QTest::newRow("word count: 21")
            << "FbProblemsSession" << words << 21 << QStringLiteral("21 слово");
    // The last digit is 3 and the last two are 03, not 13, so the second form applies. The number
    // is put in without a thousands separator.
    QTest::newRow("word count: 1,003")
            << "FbProblemsSession" << words << 1003 << QStringLiteral("1003 слова");
    QTest::newRow("word count: 111")
            << "FbProblemsSession" << words << 111 << QStringLiteral("111 слов");
    // After the preposition 21 needs the genitive singular, where the plain word count above has
    // the nominative for the same number. That is why this phrase is a text of its own and is not
    // put together from two.
    QTest::newRow("about a number of words takes the genitive")
            << "FbProblemsSession" << QStringLiteral("about %n words") << 21
            << QStringLiteral("около 21 слова");
    QTest::newRow("pictures not downloaded")
            << "FbImgsWidget" << QStringLiteral("%n picture(s) could not be downloaded:") << 2
            << QStringLiteral("Не удалось загрузить 2 рисунка:");
    QTest::newRow("note deletion offer") << "FbNoteWatch" << QStringLiteral("Delete %n note(s)")
                                         << 3 << QStringLiteral("Удалить 3 сноски");
    QTest::newRow("titles to renumber")
            << "FbRenumberDlg" << QStringLiteral("%n section(s) get numbered titles.") << 22
            << QStringLiteral("Нумерованные заголовки получат 22 раздела.");
    QTest::newRow("import summary: notes")
            << "FbBookBuilder" << QStringLiteral("%n note(s)") << 11 << QStringLiteral("11 сносок");
}

// Russian has three plural forms, chosen by the last digits of the number.
void TestFbApplication::pluralForms()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QTranslator translator;
    QVERIFY(FbApplication::loadTranslation(&translator, QStringLiteral("ru_RU")));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QByteArray c = context.toUtf8(), s = source.toUtf8();
    // The count does two things: it selects the form and replaces %n. A last digit of 1 selects
    // the first form and 2 to 4 the second, unless the last two digits are 11 to 14; everything
    // else gets the third. For 112 the last digit is 2, but the last two are 12, so the result is
    // "112 замен".
    const QString text = QCoreApplication::translate(c, s, nullptr, count);
    // Removed before the comparison for the same reason as in catalogueTexts().
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(text, expected);
}

void TestFbApplication::routing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("debug") << int(QtDebugMsg) << "a debug line";
    QTest::newRow("warning") << int(QtWarningMsg) << "a warning";
    QTest::newRow("critical with cyrillic")
            << int(QtCriticalMsg) << QStringLiteral("Ошибка чтения");
    // No single-byte encoding holds all these characters, so the text arrives whole only if it is
    // treated as Unicode all the way.
    QTest::newRow("critical with CJK") << int(QtCriticalMsg) << QStringLiteral("书名 – ü");
}

void TestFbApplication::routing()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    FbApplication::installMessageHandler();
    // The spy records the signal's arguments in order: the type at 0 and the text at 1.
    QSignalSpy spy(app(), &FbApplication::logMessage);
    switch (type) {
    case QtDebugMsg:
        // The text goes in as an argument and not as the format, so a percent sign in it would not
        // be interpreted.
        qDebug("%s", qUtf8Printable(text));
        break;
    case QtWarningMsg:
        qWarning("%s", qUtf8Printable(text));
        break;
    // Stands for QtCriticalMsg, the one type left in the table. A fatal message could not be
    // tested this way, as qFatal() ends the process.
    default:
        qCritical("%s", qUtf8Printable(text));
        break;
    }
    // Removed before the checks, so that a failing one does not leave the handler installed for
    // the tests that follow.
    FbApplication::removeMessageHandler();
    // Exactly one signal, and already there without an event loop having run: a message raised in
    // the application's own thread is delivered directly.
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
    // Because receiver is given as the context object, the lambda runs in the thread receiver
    // belongs to, which is this one, whatever thread the message comes from. That is what lets it
    // fill the two lists without a lock. The connection also ends with receiver when the function
    // is left.
    connect(app(), &FbApplication::logMessage, &receiver, [&](QtMsgType, const QString &message) {
        threads.append(QThread::currentThread());
        texts.append(message);
    });
    QThread *worker = QThread::create([] { qWarning("%s", "from the reader: «текст»"); });
    worker->start();
    // The thread must have finished before it is deleted; destroying a running QThread aborts the
    // program.
    QVERIFY(worker->wait(5000));
    delete worker;
    // The message crosses threads as a queued event and is delivered only when this thread's event
    // loop runs. QTRY_COMPARE runs it while it waits; a plain QCOMPARE right here could find the
    // list still empty.
    QTRY_COMPARE(texts.size(), 1);
    FbApplication::removeMessageHandler();
    QCOMPARE(texts.first(), QStringLiteral("from the reader: «текст»"));
    // The slot must have run in the test's own thread and not in the worker, since a log window
    // may only be touched from the former.
    QCOMPARE(threads.first(), QThread::currentThread());
}

void TestFbApplication::utf8Bytes()
{
    QSignalSpy spy(app(), &FbApplication::logMessage);
    const QByteArray bytes = QStringLiteral("Файл «книга».fb2").toUtf8();
    // Calls the handling step directly, with no handler installed, to check just the decoding: the
    // raw bytes must be read as UTF-8.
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
        // A limit for the failing case. If nested messages were routed, each would raise the next
        // without end; with it the recursion stops and the test reports 50 calls in place of 1.
        if (calls < 50)
            qWarning("raised while a message is being logged");
    });
    // The slot runs inside this call, so its own qWarning() is raised while the first message is
    // still being handled. It must not come back as a second signal.
    qWarning("first");
    FbApplication::removeMessageHandler();
    QCOMPARE(calls, 1);
}

void TestFbApplication::removedHandlerStopsRouting()
{
    FbApplication::installMessageHandler();
    // Installed twice on purpose: installations are not counted, and the single removal below must
    // be enough to stop the routing.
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
    // While messages are being held none is signalled, so a message raised before a log exists is
    // not lost on an audience that is not there yet.
    QCOMPARE(spy.count(), 0);
    FbApplication::installMessageHandler();
    // The held message is signalled during installMessageHandler() itself, with its type and text
    // unchanged. A receiver must therefore be connected before that call, as the spy is here.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<QtMsgType>(), QtCriticalMsg);
    QCOMPARE(spy.at(0).at(1).toString(),
             QStringLiteral("Cannot read file book.fb2: No such file or directory."));
    // Held messages are handed over once.
    qWarning("%s", "later");
    FbApplication::removeMessageHandler();
    // The total is 2: the held message once and the later one once. A third signal would mean that
    // the held one had been sent again.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(1).toString(), QStringLiteral("later"));
}

int main(int argc, char **argv)
{
    // Must exist before the tests run, because app() finds it through qApp, and it outlives the
    // test object, which is declared after it and so destroyed first.
    FbApplication app(argc, argv);
    TestFbApplication test;
    // The result is the number of failed tests, so the exit code is 0 only if none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fbapplication.moc"

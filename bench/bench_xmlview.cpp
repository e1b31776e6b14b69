// Switching a big book between the text view and the XML view, and checking it.
//
//     bench_xmlview [BOOK.fb2 [ROUNDS]]   (default /tmp/big.fb2, built by
//                                          python3 ../shared/tools/make-big-book.py /tmp/big.fb2)
//
// Open: the page's read() of the file until loadFinished, the reference for the switch.
// To XML: the text view writes the page as FB2 into a string, the XML view takes it with
// setPlainText (colouring every line happens inside) and the caret is placed as the
// document dock does. Back: the page reads the XML text until loadFinished.
// Check: the program's --check on the file (a process, as a user runs it) and the same
// check in this process, next to xmllint --noout --schema with the reference schema on
// the same file. Check in the XML view: the validation of the view's text (its copy to
// UTF-8 bytes apart), against the open; and the whole Check action with the copy and
// the listing of the findings.
// Every figure is the median of ROUNDS (default 3) runs, all in this one run.

#include "benchsupport.h"
#include "benchviews.h"
#include "fbcodeedit.h"
#include "fbschemahandler.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextStream>

#include <cstdio>

namespace {

// read() of a device or a text, until the page has loaded the book.
template<typename Input>
double readPage(FbTextEdit *edit, Input input)
{
    const double result = FbBench::timeUntil(edit->page(), &QWebPage::loadFinished,
                                             [&] { edit->page()->read(input); });
    if (result < 0)
        return -1;
    QTest::qWait(200);
    return result;
}

// Characters of the XML view that carry a colour, counted over the whole document.
int colouredBlocks(QTextDocument *doc)
{
    int coloured = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (!block.layout()->formats().isEmpty())
            ++coloured;
    }
    return coloured;
}

} // namespace

int main(int argc, char *argv[])
{
    FbBench::useOffscreen();
    QApplication app(argc, argv);
    const QString path = FbBench::bookArgument(argc, argv);
    const int rounds = FbBench::roundsArgument(argc, argv, 3);
    if (path.isEmpty())
        return 1;

    // The two views stacked as in a document window.
    FbBench::Views views;
    FbTextEdit *edit = views.edit;
    FbCodeEdit *code = views.code;

    QVector<double> opens, writes, shows, toXml, backs, checks, programs, lints, views_, actions;
    int lines = 0, coloured = 0;
    qint64 chars = 0;
    for (int round = 0; round < rounds; ++round) {
        views.showText();
        QFile *file = FbBench::openBook(path);
        if (!file)
            return 1;
        const double open = readPage(edit, static_cast<QIODevice *>(file));
        if (open < 0) {
            std::fprintf(stderr, "The book did not load.\n");
            return 1;
        }
        opens << open;

        // Into the XML view.
        QElapsedTimer clock;
        clock.start();
        QString text;
        int anchor = 0, focus = 0;
        if (!edit->save(&text, anchor, focus)) {
            std::fprintf(stderr, "The page could not be written.\n");
            return 1;
        }
        const double written = FbBench::msSince(clock);
        code->clear();
        code->setPlainText(text);
        QTextCursor cursor = code->textCursor();
        if (anchor > 0)
            cursor.setPosition(anchor);
        if (focus > 0)
            cursor.setPosition(focus, QTextCursor::KeepAnchor);
        code->setTextCursor(cursor);
        views.showXml();
        const double total = FbBench::msSince(clock);
        writes << written;
        shows << total - written;
        toXml << total;
        lines = code->blockCount();
        chars = text.size();
        coloured = colouredBlocks(code->document());
        QTest::qWait(200);

        // Check from the XML view: the validation alone, then the whole action.
        const QByteArray bytes = FbSchemaHandler::utf8Document(code->toPlainText());
        clock.restart();
        FbSchemaHandler handler;
        handler.validate(bytes);
        views_ << FbBench::msSince(clock);
        clock.restart();
        code->validate();
        actions << FbBench::msSince(clock);

        // And back to the text view.
        const double back = readPage(edit, code->toPlainText());
        views.showText();
        if (back < 0) {
            std::fprintf(stderr, "The XML text did not load back.\n");
            return 1;
        }
        backs << back;

        clock.restart();
        QString out;
        QTextStream stream(&out);
        const int status = FbSchemaHandler::checkFiles({path}, stream);
        checks << FbBench::msSince(clock);
        if (round == 0)
            std::printf("check: %s", qPrintable(out.section(QLatin1Char('\n'), 0, 0) + '\n'));
        Q_UNUSED(status)

        int exitCode = 0;
        const double program = FbBench::timeProgram(QStringLiteral(FB_BINARY_DIR "/app/quillfold"),
                                                    {QStringLiteral("--check"), path}, &exitCode);
        if (program >= 0)
            programs << program;

        const QString schema = QStringLiteral(FB_SHARED_DIR "/fb2-schema/FictionBook2.1.xsd");
        if (QFile::exists(schema)) {
            // A book the schema rejects is timed all the same.
            int exitCode = 0;
            const double lint = FbBench::timeProgram(
                    QStringLiteral("xmllint"),
                    {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, path},
                    &exitCode);
            if (lint >= 0)
                lints << lint;
        }
    }

    const double open = FbBench::median(opens);
    const double xml = FbBench::median(toXml);
    const double lint = FbBench::median(lints);
    std::printf("book: %s (%.1f MB; XML text %lld characters, %d lines, %d of them coloured), "
                "%d rounds, medians\n",
                qPrintable(path), QFileInfo(path).size() / 1048576.0, chars, lines, coloured,
                rounds);
    std::printf("open (read to loadFinished):            %8.0f ms\n", open);
    std::printf("to XML: write to string                 %8.0f ms\n", FbBench::median(writes));
    std::printf("        setPlainText with colouring     %8.0f ms\n", FbBench::median(shows));
    std::printf("        total                           %8.0f ms  = %.2f x open (goal <= 1.50)\n",
                xml, open > 0 ? xml / open : 0.0);
    std::printf("back (read XML text to loadFinished):   %8.0f ms  = %.2f x open\n",
                FbBench::median(backs), open > 0 ? FbBench::median(backs) / open : 0.0);
    const double check = FbBench::median(checks);
    const double program = FbBench::median(programs);
    if (lint > 0) {
        std::printf("check: quillfold --check %.0f ms = %.2f x xmllint (goal <= 1.20); in "
                    "process %.0f ms = %.2f x; xmllint --noout --schema %.0f ms\n",
                    program, program / lint, check, check / lint, lint);
    } else {
        std::printf("check: quillfold --check %.0f ms, in process %.0f ms (xmllint or the "
                    "reference schema missing)\n",
                    program, check);
    }
    const double inView = FbBench::median(views_);
    std::printf("Check in the XML view: validation %.0f ms = %.2f x open (goal <= 0.30); "
                "the whole action %.0f ms = %.2f x open\n",
                inView, open > 0 ? inView / open : 0.0, FbBench::median(actions),
                open > 0 ? FbBench::median(actions) / open : 0.0);
    return 0;
}

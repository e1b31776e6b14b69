#include "benchviews.h"

#include "benchsupport.h"
#include "fbcodeedit.h"
#include "fbnetworkaccessmanager.h"
#include "fbtextedit.h"
#include "fbtextframe.h"
#include "fbtextpage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLayout>
#include <QStackedWidget>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

namespace FbBench {

Views::Views()
    : stack(new QStackedWidget(&window))
    , frame(new FbTextFrame(stack))
    , edit(new FbTextEdit(frame, &window))
    , code(new FbCodeEdit(stack))
{
    frame->layout()->addWidget(edit);
    stack->addWidget(frame);
    stack->addWidget(code);
    window.setCentralWidget(stack);
    window.resize(1000, 800);
    window.show();
    QTest::qWait(300); // the initial empty document and the first layout
}

void Views::showText()
{
    stack->setCurrentWidget(frame);
}

void Views::showXml()
{
    stack->setCurrentWidget(code);
}

void caretAtEnd(FbTextEdit *edit, QWebElement element)
{
    element.setAttribute(QStringLiteral("id"), QStringLiteral("bench-caret"));
    edit->page()->mainFrame()->evaluateJavaScript(QStringLiteral(
            "var p = document.getElementById('bench-caret'); p.removeAttribute('id');"
            "p.scrollIntoView(); var s = window.getSelection(); s.removeAllRanges();"
            "var r = document.createRange(); r.selectNodeContents(p);"
            "r.collapse(false); s.addRange(r);"));
}

double readBook(FbTextEdit *edit, const QString &path)
{
    QFile *file = openBook(path);
    if (!file)
        return -1;
    return timeUntil(edit->page(), &QWebPage::loadFinished,
                     [&] { edit->page()->read(static_cast<QIODevice *>(file)); });
}

QVector<double> typeKeys(FbTextEdit *edit, int count)
{
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    QVector<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        clock.restart();
        QTest::keyClicks(edit, text.mid(i % text.size(), 1));
        QCoreApplication::processEvents();
        times << msSince(clock);
    }
    return times;
}

double loadPlain(FbTextEdit *edit, const QString &markup)
{
    double ms = -1;
    {
        QWebView plain;
        plain.page()->setNetworkAccessManager(edit->page()->manager());
        plain.page()->settings()->setUserStyleSheetUrl(FbTextPage::styleUrl());
        plain.resize(edit->size());
        plain.show();
        QTest::qWait(200);
        // Pictures decoded for the book's own load stay in the engine's cache under the
        // same addresses; the floor decodes them as an open does.
        QWebSettings::clearMemoryCaches();
        ms = FbBench::timeUntil(plain.page(), &QWebPage::loadFinished,
                                [&] { plain.setHtml(markup, edit->url()); });
        QTest::qWait(200);
    }
    // The engine lets go of the floor's document in a collection, as the program does
    // right after a page with a big book goes; it is not left to the next open.
    QWebSettings::clearMemoryCaches();
    QTest::qWait(200);
    return ms;
}

} // namespace FbBench

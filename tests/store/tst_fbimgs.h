#ifndef TST_FBIMGS_H
#define TST_FBIMGS_H

#include "../text/fbtestpage.h"
#include "fbstore.h"
#include "fbtextedit.h"
#include "fbtextpage.h"

#include <QApplication>
#include <QByteArray>
#include <QPair>
#include <QSignalSpy>
#include <QString>
#include <QTimer>
#include <QVector>
#include <QWebView>
#include <functional>

// Helpers shared by the tests of the pictures panel and the insert-picture dialog.
namespace FbImgsTest {

using Pictures = QVector<QPair<QString, QByteArray>>;

// Gives the view's page a one-paragraph document whose store holds `pictures`, in
// order, the way a finished read does, and waits until the view has loaded it.
inline bool loadDocument(FbTextEdit &view, const Pictures &pictures)
{
    FbStore *store = new FbStore;
    for (const auto &picture : pictures)
        store->binary(picture.first, picture.second);
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    view.page()->html(FbTestPage::markup(QStringLiteral(
                              "<fb:body><fb:section><p id=\"p\">text</p></fb:section></fb:body>")),
                      store);
    return !loaded.isEmpty() || loaded.wait(10000);
}

// The names of the binaries of a store, in store order.
inline QStringList names(const FbStore *store)
{
    QStringList result;
    for (const FbBinary *binary : *store)
        result << binary->name();
    return result;
}

// The natural width of the first picture in the view, once it has loaded; 0 while it
// has not (or could not) be loaded.
inline int pictureWidth(QWebView *view)
{
    return view->page()
            ->mainFrame()
            ->evaluateJavaScript(
                    QStringLiteral("document.images.length ? document.images[0].naturalWidth : 0"))
            .toInt();
}

// Runs `answer` on the next modal widget of type T as soon as it is shown.
template<class T>
void answerModal(std::function<void(T *)> answer)
{
    QTimer *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer]() {
        T *widget = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!widget)
            return;
        timer->deleteLater();
        timer->stop();
        answer(widget);
    });
    timer->start(10);
}

} // namespace FbImgsTest

#endif // TST_FBIMGS_H

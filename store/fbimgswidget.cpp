#include "fbimgswidget.h"

#include "fbimgsmodel.h"
#include "fblistview.h"
#include "fbtextbase.h"
#include "fbtextedit.h"
#include "fbtextframe.h"
#include "fbtextpage.h"

#include <QItemSelectionModel>
#include <QLayout>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

FbImgsWidget::FbImgsWidget(FbTextEdit *text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_list(nullptr)
    , m_view(nullptr)
{
    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    QSplitter *splitter = new QSplitter(Qt::Vertical, this);
    m_list = new FbListView(splitter);
    splitter->addWidget(m_list);
    FbTextFrame *frame = new FbTextFrame(splitter);
    splitter->addWidget(frame);
    m_view = new FbTextBase(frame);
    frame->layout()->addWidget(m_view);

    // "fb2:" URLs of the current document are answered by the text page's manager.
    m_view->page()->setNetworkAccessManager(m_text->page()->networkAccessManager());

    splitter->setSizes({100, 100});
    layout->addWidget(splitter);

    connect(m_text, &QWebView::loadFinished, this, &FbImgsWidget::loadFinished);
    connect(m_list, &FbListView::showCurrent, this, &FbImgsWidget::showCurrent);

    loadFinished();
}

QSize FbImgsWidget::sizeHint() const
{
    return QSize(200, 200);
}

QString FbImgsWidget::previewHtml(const QUrl &url)
{
    // The URL carries a picture name from the book: escaped, it stays one attribute.
    return QStringLiteral("<img src=\"%1\" valign=center align=center width=100%>")
            .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped());
}

void FbImgsWidget::showCurrent(const QString &name)
{
    // No current row (the list was just rebuilt): nothing to show rather than a
    // broken picture.
    if (name.isEmpty()) {
        m_view->setHtml(QString(), QUrl());
        return;
    }
    QUrl url = m_text->url();
    url.setFragment(name, QUrl::DecodedMode);
    m_view->setHtml(previewHtml(url), QUrl());
}

void FbImgsWidget::loadFinished()
{
    QItemSelectionModel *selection = m_list->selectionModel();
    if (QAbstractItemModel *old = m_list->model())
        old->deleteLater();
    m_view->load(QUrl());
    m_list->setModel(new FbImgsModel(m_text, this));
    // The view does not delete the selection model of the model it replaced.
    delete selection;
    m_list->reset();
    for (int column = 1; column < 4; ++column)
        m_list->resizeColumnToContents(column);
    m_list->setColumnHidden(0, true);
}

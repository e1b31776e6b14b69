#include "fbnoteswidget.h"

#include "fblistview.h"
#include "fbnetworkaccessmanager.h"
#include "fbnotes.h"
#include "fbnotesmodel.h"
#include "fbresources.h"
#include "fbtextbase.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextframe.h"
#include "fbtextpage.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QSplitter>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebFrame>
#include <QWebSettings>

namespace {

// The editing style sheet without the paragraph marks of the text view.
QUrl previewStyle()
{
    QFile file(QStringLiteral(":style.css"));
    if (!file.open(QIODevice::ReadOnly))
        return QUrl();
    return QUrl(QLatin1String("data:text/css;charset=utf-8;base64,")
                + QLatin1String(file.readAll().toBase64()));
}

// A link target "#id" as a selector of the element with that id. The id is written as
// a CSS string with every character that could end it escaped, so that no target of a
// book selects anything else, nor makes a selector the engine refuses.
QString idSelector(const QString &href)
{
    if (!href.startsWith(QLatin1Char('#')) || href.size() < 2)
        return QString();
    QString result = QStringLiteral("[id=\"");
    for (const QChar c : href.midRef(1)) {
        const ushort u = c.unicode();
        if (u == '"' || u == '\\' || u < 0x20 || u == 0x7F)
            result += QStringLiteral("\\%1 ").arg(u, 0, 16);
        else
            result += c;
    }
    result += QLatin1String("\"]");
    return result;
}

} // namespace

FbNotesWidget::FbNotesWidget(FbTextEdit *view, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_list(new FbListView)
    , m_text(new FbTextBase)
    , m_index(-1)
{
    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    QSplitter *splitter = new QSplitter(Qt::Vertical, this);
    m_list->header()->setDefaultSectionSize(50);
    splitter->addWidget(m_list);
    FbTextFrame *frame = new FbTextFrame(splitter);
    frame->layout()->addWidget(m_text);
    splitter->addWidget(frame);
    splitter->setSizes({100, 100});
    layout->addWidget(splitter);

    // The preview shows a piece of the book: its pictures come from the document's
    // store, nothing in it runs, and a click on a link in it goes nowhere.
    QWebPage *preview = m_text->page();
    if (FbTextPage *page = m_view->page())
        preview->setNetworkAccessManager(page->manager());
    preview->settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
    preview->settings()->setUserStyleSheetUrl(previewStyle());
    preview->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);

    connect(m_view, &QWebView::loadFinished, this, &FbNotesWidget::loadFinished);
    connect(m_list, &FbListView::showCurrent, this, &FbNotesWidget::showCurrent);
    connect(m_list, &QAbstractItemView::activated, this, &FbNotesWidget::activated);
    // The notes as a whole: numbered in the order they are referenced, or the unused
    // ones taken out; each one undo step.
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *renumber = new QAction(tr("Renumber Notes"), m_list);
    connect(renumber, &QAction::triggered, this, [this] { FbNotes::renumber(m_view->page()); });
    m_list->addAction(renumber);
    auto *renumberIds = new QAction(tr("Renumber Notes and Their Ids"), m_list);
    connect(renumberIds, &QAction::triggered, this,
            [this] { FbNotes::renumber(m_view->page(), true); });
    m_list->addAction(renumberIds);
    auto *unused = new QAction(tr("Remove Unused Notes"), m_list);
    connect(unused, &QAction::triggered, this, [this] { FbNotes::removeUnused(m_view->page()); });
    m_list->addAction(unused);
    m_refresh.setParent(this);
    m_refresh.setObjectName(QStringLiteral("linksRefresh"));
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(1000);
    connect(&m_refresh, &QTimer::timeout, this, &FbNotesWidget::refreshLinks);
    if (FbTextPage *page = m_view->page()) {
        m_index = page->undoStack()->index();
        connect(page->undoStack(), &QUndoStack::indexChanged, this, &FbNotesWidget::undoChanged);
        connect(page->undoStack(), &QUndoStack::indexChanged, this, &FbNotesWidget::pageChanged);
        connect(page, &QWebPage::contentsChanged, this, &FbNotesWidget::pageChanged);
    }

    loadFinished();
}

QWidget *FbNotesWidget::create(FbTextEdit *view, QWidget *owner)
{
    return new FbNotesWidget(view, owner);
}

QSize FbNotesWidget::sizeHint() const
{
    return QSize(200, 200);
}

void FbNotesWidget::loadFinished()
{
    m_refresh.stop();
    rebuild();
}

QString FbNotesWidget::linksKey() const
{
    static const QString script = readScript(QStringLiteral("links_key.js"));
    FbTextPage *page = m_view->page();
    return page ? page->mainFrame()->evaluateJavaScript(script).toString() : QString();
}

void FbNotesWidget::pageChanged()
{
    // Not restarted by later changes: while the user types, one look a second.
    if (!m_refresh.isActive())
        m_refresh.start();
}

void FbNotesWidget::refreshLinks()
{
    if (linksKey() == m_links)
        return;
    // The same link stays current when it is still there.
    const QModelIndex current = m_list->currentIndex();
    const QString href = current.isValid()
            ? m_list->model()->index(current.row(), 0).data().toString()
            : QString();
    const int row = current.row();
    rebuild();
    QAbstractItemModel *model = m_list->model();
    if (row < 0 || !model)
        return;
    int found = -1;
    for (int i = 0; i < model->rowCount() && found < 0; ++i) {
        if (model->index(i, 0).data().toString() == href)
            found = i;
    }
    if (found >= 0)
        m_list->setCurrentIndex(model->index(found, current.column()));
}

void FbNotesWidget::rebuild()
{
    m_links = linksKey();
    QAbstractItemModel *old = m_list->model();
    QItemSelectionModel *oldSelection = m_list->selectionModel();
    // Loading the empty URL leaves the old content in place; empty HTML clears it.
    m_text->setHtml(QString());
    m_list->setModel(new FbNotesModel(m_view->page(), this));
    m_list->reset();
    m_list->hideColumn(0);
    if (old)
        old->deleteLater();
    if (oldSelection)
        oldSelection->deleteLater();
}

void FbNotesWidget::undoChanged(int index)
{
    // Steps done or undone since the last look; a footnote insertion among them has
    // added or taken away a link and perhaps a note.
    QUndoStack *stack = m_view->page()->undoStack();
    const int from = qMin(index, m_index);
    const int to = qMax(index, m_index);
    m_index = index;
    for (int i = qMax(from, 0); i < to && i < stack->count(); ++i) {
        if (stack->text(i) == FbNotes::undoText()) {
            loadFinished();
            return;
        }
    }
}

void FbNotesWidget::showCurrent(const QString &name)
{
    QString inner;
    const QString selector = idSelector(name);
    if (!selector.isEmpty())
        inner = m_view->body().findFirst(selector).toInnerXml();
    const QString html = QLatin1String("<fb:body name=notes style='padding:0;margin:0;'>"
                                       "<fb:section id=0 style='border:0;padding:0;margin:0;'>")
            + inner + QLatin1String("</fb:section></fb:body>");
    // The document's own base URL: the note's pictures are named relative to it.
    m_text->setHtml(html, m_view->url());
}

void FbNotesWidget::activated(const QModelIndex &index)
{
    if (FbNotesModel *model = qobject_cast<FbNotesModel *>(m_list->model())) {
        FbTextElement link = model->element(index);
        if (link.isNull())
            return;
        link.select();
        m_view->setFocus();
    }
}

/*
 * Runs a modal editor over the markup of one element and writes the result back to the book. run()
 * looks up the annotation in a head model built on the text view, passes its inner markup to the
 * dialog's web page and, after acceptance, puts the edited markup back through the model.
 * loadFinished() takes the snapshot that isChanged() compares with; run() and reject() rely on
 * that answer to skip a needless write or a needless question.
 */
#include "fbannotdlg.h"

#include "fbheaditem.h"
#include "fbheadmodel.h"
#include "fbnetworkaccessmanager.h"
#include "fbtextbase.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWebElement>
#include <QWebFrame>

namespace {

// Looks at direct children only and stops at the first match in row order; an invalid index means
// there is none.
QModelIndex childNamed(const FbHeadModel &model, const QModelIndex &parent, const QString &name)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        if (model.item(child)->name() == name)
            return child;
    }
    return QModelIndex();
}

} // namespace

FbAnnotDlg::FbAnnotDlg(QWidget *parent, const QString &title, const QString &markup,
                       const QUrl &base, QNetworkAccessManager *manager)
    : QDialog(parent)
    , m_text(new QWebView(this))
    , m_toolbar(new QToolBar(this))
    , m_loaded(false)
{
    setWindowTitle(title);
    resize(520, 360);
    m_text->setObjectName(QStringLiteral("m_text"));
    m_toolbar->setIconSize(QSize(24, 24));

    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolbar);
    QFrame *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    QHBoxLayout *frameLayout = new QHBoxLayout(frame);
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_text);
    layout->addWidget(frame, 1);

    QDialogButtonBox *buttons
            = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    m_text->load(QUrl(QStringLiteral("about:blank")));
    FbTextPage *page = new FbTextPage(this);
    if (manager)
        page->setNetworkAccessManager(manager);
    m_text->setPage(page);
    page->setContentEditable(true);
    // Connected before setHtml() so that the load bringing in the content cannot finish unnoticed:
    // while m_loaded is false, edits count as no change.
    connect(m_text, &QWebView::loadFinished, this, &FbAnnotDlg::loadFinished);
    // The content is markup the page itself serialised, so it goes in as it stands.
    const QString content = markup.trimmed().isEmpty() ? FbTextPage::p() : markup;
    m_text->setHtml(QStringLiteral("<body>%1</body>").arg(content), base);

    FbTextBase::addEditActions(m_toolbar, m_text);
    // The engine would type Escape into the text; here it closes the editor.
    m_text->installEventFilter(this);
    m_text->setFocus();
}

bool FbAnnotDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString FbAnnotDlg::markup() const
{
    return m_text->page()->mainFrame()->findFirstElement(QStringLiteral("body")).toInnerXml();
}

// Cancel is the default button of the question, so a stray Enter keeps the editor open with its
// edits.
void FbAnnotDlg::reject()
{
    if (isChanged()
        && QMessageBox::question(this, windowTitle(), tr("Discard the changes?"),
                                 QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel)
                != QMessageBox::Discard)
        return;
    QDialog::reject();
}

bool FbAnnotDlg::isBlank() const
{
    // Plain text shows nothing of a picture or an empty table, so these are looked for separately:
    // a lone img is not blank, paragraphs of spaces are. The backslash keeps the colon in the tag
    // name instead of starting a pseudo-class.
    const QWebElement body = m_text->page()->mainFrame()->findFirstElement(QStringLiteral("body"));
    return body.toPlainText().trimmed().isEmpty()
            && body.findFirst(QStringLiteral("img, table, fb\\:poem, fb\\:cite")).isNull();
}

bool FbAnnotDlg::isChanged() const
{
    // Until the first load ends m_original is empty and would differ from nearly any markup, hence
    // the check of m_loaded.
    return m_loaded && markup() != m_original;
}

void FbAnnotDlg::loadFinished()
{
    // A later load must not replace the snapshot, or edits made by then would pass for the
    // original content.
    if (m_loaded)
        return;
    m_loaded = true;
    // What the engine made of the content: compared with at the end, so that an
    // editor accepted untouched changes nothing.
    m_original = markup();
    FbTextElement body = m_text->page()->mainFrame()->findFirstElement(QStringLiteral("body"));
    body.select();
}

QString FbAnnotDlg::run(FbTextEdit *view)
{
    if (!view || !view->page())
        return QString();
    FbTextPage *page = view->page();
    FbHeadModel model(view);
    const QModelIndex root = model.index(0, 0);
    if (!root.isValid()) {
        qWarning("%s", qUtf8Printable(tr("The book has no description.")));
        return QString();
    }
    QModelIndex info = childNamed(model, root, QStringLiteral("title-info"));
    // An invalid parent stands for the top level of a model, so without title-info the search is
    // skipped.
    const QModelIndex annotation = info.isValid()
            ? childNamed(model, info, QStringLiteral("annotation"))
            : QModelIndex();
    const QString markup
            = annotation.isValid() ? model.item(annotation)->element().toInnerXml() : QString();

    FbAnnotDlg dialog(view, tr("Book annotation"), markup, view->url(), page->manager());
    if (dialog.exec() != QDialog::Accepted || !dialog.isChanged())
        return QString();
    const QString edited = dialog.markup();
    // Blank content only stops the creation of a new annotation; an existing one can still be
    // emptied.
    if (!annotation.isValid() && dialog.isBlank())
        return QString();

    // The early returns all come before beginMacro(), so an abandoned edit leaves no empty undo
    // step and the macro is closed on every path.
    QUndoStack *stack = page->undoStack();
    stack->beginMacro(tr("Edit annotation"));
    if (!info.isValid())
        info = model.append(root, QStringLiteral("title-info"));
    QModelIndex target = annotation;
    if (!target.isValid() && info.isValid())
        target = model.append(info, QStringLiteral("annotation"));
    if (target.isValid())
        model.setMarkup(target, edited);
    stack->endMacro();
    return edited;
}

/*
 * Gathers the data of one footnote in a modal dialog and passes them to FbNotes. run() drives it:
 * it checks the caret, shows the dialog and, after OK, reads key(), title() and text() for
 * FbNotes::insert(). The constructor offers the document's note ids and gives m_text a page of its
 * own; the end of that page's load calls loadFinished(), which places the caret.
 */
#include "fbnotedlg.h"

#include "fbnetworkaccessmanager.h"
#include "fbnotes.h"
#include "fbresources.h"
#include "fbtextbase.h"
#include "fbtextedit.h"
#include "fbtextelement.h"
#include "fbtextpage.h"

#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QWebFrame>

FbNoteDlg::FbNoteDlg(QWidget *parent)
    : QDialog(parent)
    , m_key(new QComboBox(this))
    , m_text(new FbTextBase(this))
    , m_title(new QLineEdit(this))
    , m_toolbar(new QToolBar(this))
{
    setWindowTitle(tr("Insert footnote"));
    resize(460, 300);

    m_text->setObjectName(QStringLiteral("m_text"));
    m_title->setObjectName(QStringLiteral("m_title"));
    m_toolbar->setIconSize(QSize(24, 24));

    QGridLayout *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Identifier:"), this), 0, 0);
    layout->addWidget(m_key, 0, 1);
    layout->addWidget(new QLabel(tr("Title:"), this), 1, 0);
    layout->addWidget(m_title, 1, 1);
    layout->addWidget(m_toolbar, 2, 0, 1, 2);

    QFrame *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    QHBoxLayout *frameLayout = new QHBoxLayout(frame);
    frameLayout->setSpacing(0);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_text);
    layout->addWidget(frame, 3, 0, 1, 2);

    QDialogButtonBox *buttons
            = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons, 4, 0, 1, 2);

    // A new note, or a link to one the book already has.
    m_key->addItem(tr("<create new>"));
    // With a parent that is not a text view, the list keeps only its first entry and the new page
    // its own network manager.
    FbTextEdit *view = qobject_cast<FbTextEdit *>(parent);
    if (view) {
        for (const QString &id : FbNotes::ids(view->page()))
            m_key->addItem(id, id);
    }
    m_key->setCurrentIndex(0);
    m_title->setFocus();

    m_text->load(QUrl(QStringLiteral("about:blank")));
    FbTextPage *page = new FbTextPage(this);
    // The document's manager serves its pictures here as well.
    if (view && view->page())
        page->setNetworkAccessManager(view->page()->manager());
    m_text->setPage(page);
    page->setContentEditable(true);
    // Connected before setHtml(), so that the end of that load cannot be missed.
    connect(m_text, &QWebView::loadFinished, this, &FbNoteDlg::loadFinished);
    m_text->setHtml(QStringLiteral("<body><p><br></p></body>"), QUrl());

    FbTextBase::addEditActions(m_toolbar, m_text);
}

QString FbNoteDlg::key() const
{
    // The first entry was added without data, so it yields an empty string, which
    // FbNotes::insert() takes as a request for a new note; an entry "note2" yields "note2".
    return m_key->currentData().toString();
}

QString FbNoteDlg::title() const
{
    // Returned as typed; FbNotes::insert() collapses the white space, so a title of blanks counts
    // as empty there.
    return m_title->text();
}

QWebElement FbNoteDlg::text() const
{
    // The element refers to the live page and is no copy, so it must be used while the dialog
    // still exists, as run() does.
    return m_text->page()->mainFrame()->findFirstElement(QStringLiteral("body"));
}

void FbNoteDlg::loadFinished()
{
    // The caret goes into the text's empty paragraph.
    FbTextElement body = text();
    body.select();
}

QString FbNoteDlg::run(FbTextEdit *view)
{
    if (!view || !view->page())
        return QString();
    // Checked first, so that the user does not write a note that cannot go in.
    if (!FbNotes::canInsert(view->page())) {
        qWarning().noquote() << FbNotes::noPlaceText();
        return QString();
    }
    FbNoteDlg dialog(view);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return FbNotes::insert(view->page(), dialog.key(), dialog.title(), dialog.text());
}

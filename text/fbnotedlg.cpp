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

namespace {

struct ToolAction
{
    QWebPage::WebAction action; // -1 for a separator
    const char *icon;
    const char *text;
    QKeySequence::StandardKey shortcut;
    const char *tip;
};

// The editing buttons of the note's text; the texts are translated in the QObject
// context, like those of the main window's edit actions.
const ToolAction toolActions[] = {
        {QWebPage::Undo, "edit-undo", QT_TRANSLATE_NOOP("QObject", "&Undo"), QKeySequence::Undo,
         nullptr},
        {QWebPage::Redo, "edit-redo", QT_TRANSLATE_NOOP("QObject", "&Redo"), QKeySequence::Redo,
         nullptr},
        {QWebPage::NoWebAction, nullptr, nullptr, QKeySequence::UnknownKey, nullptr},
        {QWebPage::Cut, "edit-cut", QT_TRANSLATE_NOOP("QObject", "Cu&t"), QKeySequence::Cut,
         QT_TRANSLATE_NOOP("QObject", "Cut the current selection's contents to the clipboard")},
        {QWebPage::Copy, "edit-copy", QT_TRANSLATE_NOOP("QObject", "&Copy"), QKeySequence::Copy,
         QT_TRANSLATE_NOOP("QObject", "Copy the current selection's contents to the clipboard")},
        {QWebPage::Paste, "edit-paste", QT_TRANSLATE_NOOP("QObject", "&Paste"), QKeySequence::Paste,
         QT_TRANSLATE_NOOP("QObject", "Paste the clipboard's contents into the current selection")},
        {QWebPage::NoWebAction, nullptr, nullptr, QKeySequence::UnknownKey, nullptr},
        {QWebPage::ToggleBold, "format-text-bold", QT_TRANSLATE_NOOP("QObject", "&Bold"),
         QKeySequence::UnknownKey, nullptr},
        {QWebPage::ToggleItalic, "format-text-italic", QT_TRANSLATE_NOOP("QObject", "&Italic"),
         QKeySequence::UnknownKey, nullptr},
        {QWebPage::ToggleStrikethrough, "format-text-strikethrough",
         QT_TRANSLATE_NOOP("QObject", "&Strikethrough"), QKeySequence::UnknownKey, nullptr},
        {QWebPage::ToggleSuperscript, "format-text-superscript",
         QT_TRANSLATE_NOOP("QObject", "Su&perscript"), QKeySequence::UnknownKey, nullptr},
        {QWebPage::ToggleSubscript, "format-text-subscript",
         QT_TRANSLATE_NOOP("QObject", "Su&bscript"), QKeySequence::UnknownKey, nullptr},
};

} // namespace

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
    connect(m_text, &QWebView::loadFinished, this, &FbNoteDlg::loadFinished);
    m_text->setHtml(QStringLiteral("<body><p><br></p></body>"), QUrl());

    for (const ToolAction &entry : toolActions) {
        if (entry.action == QWebPage::NoWebAction) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction *action = m_text->pageAction(entry.action);
        if (!action)
            continue;
        action->setIcon(themeIcon(QLatin1String(entry.icon)));
        action->setText(QObject::tr(entry.text));
        // The edit commands (those with a shortcut) have low priority: a toolbar that
        // shows texts beside icons leaves theirs out.
        if (entry.shortcut != QKeySequence::UnknownKey) {
            action->setPriority(QAction::LowPriority);
            action->setShortcuts(entry.shortcut);
        }
        if (entry.tip)
            action->setStatusTip(QObject::tr(entry.tip));
        m_toolbar->addAction(action);
    }
}

QString FbNoteDlg::key() const
{
    return m_key->currentData().toString();
}

QString FbNoteDlg::title() const
{
    return m_title->text();
}

QWebElement FbNoteDlg::text() const
{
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

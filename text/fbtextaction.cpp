/*
 * Couples an action to one web action of a view's page: triggering it is relayed to the page's
 * action, whose enabled and checked state is copied back. connectAction() sets up both directions,
 * updateAction() does the copying, and disconnectAction() cuts them again.
 */
#include "fbtextaction.h"

#include <QWebView>

FbTextAction::FbTextAction(const QString &text, QWebPage::WebAction action, QObject *parent)
    : QAction(text, parent)
    , m_action(action)
    , m_view(qobject_cast<QWebView *>(parent))
{ }

FbTextAction::FbTextAction(const QIcon &icon, const QString &text, QWebPage::WebAction action,
                           QObject *parent)
    : QAction(icon, text, parent)
    , m_action(action)
    , m_view(qobject_cast<QWebView *>(parent))
{ }

QAction *FbTextAction::pageAction() const
{
    // m_view is null when the parent given to the constructor is not a QWebView.
    if (!m_view || m_action == QWebPage::NoWebAction)
        return nullptr;
    return m_view->pageAction(m_action);
}

void FbTextAction::connectAction()
{
    QAction *action = pageAction();
    if (!action) {
        if (isCheckable())
            setChecked(false);
        setEnabled(false);
        return;
    }
    // Relaying the signal (rather than calling trigger()) lets the page see its own
    // action as the sender, which is how it tells its web actions apart.
    connect(this, &QAction::triggered, action, &QAction::triggered, Qt::UniqueConnection);
    connect(action, &QAction::changed, this, &FbTextAction::updateAction, Qt::UniqueConnection);
    // The changed signal reports later changes only, so the present state is fetched once here.
    updateAction();
}

void FbTextAction::disconnectAction()
{
    // Looked up anew from the view's current page, so this has to run before the view gets another
    // page.
    QAction *action = pageAction();
    if (!action)
        return;
    disconnect(action, nullptr, this, nullptr);
    disconnect(this, nullptr, action, nullptr);
}

void FbTextAction::updateAction()
{
    QAction *action = pageAction();
    if (!action)
        return;
    if (isCheckable())
        setChecked(action->isChecked());
    setEnabled(action->isEnabled());
}

#ifndef FBTEXTACTION_H
#define FBTEXTACTION_H

#include <QAction>
#include <QWebPage>

class QWebView;

// An action of the main window that stands for one web action of the text view's page:
// while it is connected, triggering it runs the web action, and its checked and
// enabled state follow the page's own action.
class FbTextAction : public QAction
{
    Q_OBJECT

public:
    FbTextAction(const QString &text, QWebPage::WebAction action, QObject *parent);
    FbTextAction(const QIcon &icon, const QString &text, QWebPage::WebAction action,
                 QObject *parent);

    QAction *pageAction() const;
    void connectAction();
    void disconnectAction();

public slots:
    void updateAction();

private:
    QWebPage::WebAction m_action;
    QWebView *m_view;
};

#endif // FBTEXTACTION_H

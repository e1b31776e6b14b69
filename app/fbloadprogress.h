#ifndef FBLOADPROGRESS_H
#define FBLOADPROGRESS_H

#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;

// The status bar's note of a book on its way in or out: the phase ("Reading", "Laying
// out", "Saving"), a progress bar (a busy one while the amount is unknown) and a Cancel
// button. Hidden when nothing is going on.
class FbLoadProgress : public QWidget
{
    Q_OBJECT

public:
    explicit FbLoadProgress(QWidget *parent = nullptr);

public slots:
    // Shows the phase; `percent` -1 for an unknown amount; an empty phase hides the
    // widget. It is painted with the window's next paint.
    void setProgress(const QString &phase, int percent);
    // Whether the Cancel button is offered, for an open or (`saving`) for a save.
    void setCancellable(bool cancellable, bool saving = false);

signals:
    void cancel();

private:
    QLabel *m_phase;
    QProgressBar *m_bar;
    QToolButton *m_cancel;
};

#endif // FBLOADPROGRESS_H

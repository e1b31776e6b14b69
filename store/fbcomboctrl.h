#ifndef FBCOMBOCTRL_H
#define FBCOMBOCTRL_H

#include <QLineEdit>

class QIcon;
class QResizeEvent;
class QToolButton;

// A line edit with a button inside its right end (a browse button for a file path);
// the text never runs under the button. Clicking the button emits popup().
class FbComboCtrl : public QLineEdit
{
    Q_OBJECT

public:
    explicit FbComboCtrl(QWidget *parent = nullptr);

    void setIcon(const QIcon &icon);

signals:
    void popup();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_button;
};

#endif // FBCOMBOCTRL_H

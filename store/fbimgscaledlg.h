#ifndef FBIMGSCALEDLG_H
#define FBIMGSCALEDLG_H

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QSpinBox;
class QTimer;

// Asks how a picture is to be scaled down: its longest side and, for JPEG, the quality;
// shows the size in bytes the picture would then have, next to the size it has, before
// anything is applied.
class FbImgScaleDlg : public QDialog
{
    Q_OBJECT

public:
    // `image` is the decoded picture, `bytes` its size now; `jpeg` whether it is (or is
    // to become) a JPEG.
    FbImgScaleDlg(const QImage &image, qint64 bytes, bool jpeg, QWidget *parent = nullptr);

    int longestSide() const;
    int quality() const;
    // "JPEG" or "PNG".
    const char *format() const;
    // The picture as it would be written; computed when the values change.
    QByteArray result() const { return m_result; }

    // Longest sides above this are offered to be scaled when a picture is inserted.
    static constexpr int largeSide = 3000;
    static constexpr qint64 largeBytes = 1024 * 1024;

public slots:
    void accept() override;

private:
    void update();

    QImage m_image;
    qint64 m_bytes;
    QSpinBox *m_side;
    QSpinBox *m_quality;
    QComboBox *m_format;
    QLabel *m_size;
    QTimer *m_timer;
    QByteArray m_result;
};

#endif // FBIMGSCALEDLG_H

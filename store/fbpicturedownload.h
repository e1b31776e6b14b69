#ifndef FBPICTUREDOWNLOAD_H
#define FBPICTUREDOWNLOAD_H

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QHostAddress;
class QHostInfo;
class QNetworkAccessManager;
class QNetworkReply;

// Fetches one remote picture at the user's explicit request, and only that: an http or
// https URL whose host resolves to public addresses alone (no loopback, link-local,
// private, shared or multicast address), connected to the address that was checked (so
// a second lookup cannot lead elsewhere), following a redirect only to the same scheme
// and only after checking its host the same way, stopping at 20 MB and after 20 s, and
// keeping the bytes only when they decode as a raster picture (PNG, JPEG, GIF, WebP,
// BMP; an SVG could name files of its own). No proxy, cache or cookies are used.
class FbPictureDownload : public QObject
{
    Q_OBJECT

public:
    static const qint64 maxSize = 20 * 1024 * 1024;
    static const int maxRedirects = 5;

    explicit FbPictureDownload(QObject *parent = nullptr);
    ~FbPictureDownload() override;

    // Whether a picture may be fetched from `address`: a public unicast address.
    static bool isPublic(const QHostAddress &address);

    // Starts fetching `url`; finished() follows, also for a refused URL. One at a time.
    void start(const QUrl &url);
    // Stops the fetch under way; finished() follows with an error.
    void cancel();
    bool isBusy() const { return m_busy; }
    // The time allowed for one picture, redirects included (20 s unless set).
    void setTimeout(int ms) { m_timer.setInterval(ms); }

signals:
    // `data` is the picture, or empty with the reason in `error`.
    void finished(const QUrl &url, const QByteArray &data, const QString &error);

protected:
    // The address check; tests that serve pictures on the loopback address widen it.
    virtual bool allowed(const QHostAddress &address) const;

private:
    void fetch(const QUrl &url);
    void resolved(const QHostInfo &info);
    void received();
    void replyFinished();
    void done(const QByteArray &data, const QString &error);
    void dropReply();

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QUrl m_url;
    QUrl m_current;
    QByteArray m_data;
    int m_redirects = 0;
    int m_lookup = -1;
    bool m_busy = false;
};

#endif // FBPICTUREDOWNLOAD_H

/*
 * Answers whether a word is in the Hunspell dictionary of a language. load() picks the installed
 * dictionary, opens it once per dictionary code and returns a callback that shares the loaded
 * object with the cache; the object's own mutex lets callbacks run on several threads while the
 * answers are remembered.
 */
#include "fbcleanupdictionary.h"

#include "fbdictionaries.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QTextCodec>

#include <hunspell/hunspell.hxx>

#include <memory>

namespace {

struct Loaded
{
    std::unique_ptr<Hunspell> hunspell;
    QTextCodec *codec = nullptr;
    QMutex mutex;
    QHash<QString, bool> known;

    bool check(const QString &word)
    {
        // Held over the lookup, the spelling call and the insert: neither the Hunspell object nor
        // the hash may be used by two threads at once.
        QMutexLocker lock(&mutex);
        auto found = known.constFind(word);
        if (found != known.constEnd())
            return *found;
        const QByteArray bytes = codec->fromUnicode(word);
        // A word the dictionary's encoding cannot write is not in it.
        const bool ok = codec->toUnicode(bytes) == word && hunspell->spell(bytes.toStdString());
        known.insert(word, ok);
        return ok;
    }
};

} // namespace

FbCleanupRule::Dictionary FbCleanupDictionary::load(const QString &language)
{
    const QString code = FbDictionaries::choose(language);
    if (code.isEmpty())
        return nullptr;
    const QString dic = FbDictionaries::installed().value(code);
    const QString aff
            = QFileInfo(dic).absolutePath() + QLatin1Char('/') + code + QLatin1String(".aff");
    // Hunspell takes narrow file names and says nothing when it cannot read them.
    if (!QFileInfo(dic).isReadable() || !QFileInfo(aff).isReadable())
        return nullptr;
    // Loaded once for the program: a second Find need not wait for it again.
    static QMutex cacheMutex;
    static QHash<QString, std::shared_ptr<Loaded>> cache;
    QMutexLocker cacheLock(&cacheMutex);
    if (std::shared_ptr<Loaded> cached = cache.value(code))
        return [cached](const QString &word) { return cached->check(word); };
    auto loaded = std::make_shared<Loaded>();
    // The entry goes in before it is filled, which works because cacheLock is held until load()
    // returns: a second caller waits and gets the finished dictionary.
    cache.insert(code, loaded);
    loaded->hunspell.reset(
            new Hunspell(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData()));
    loaded->codec = QTextCodec::codecForName(
            QByteArray::fromStdString(loaded->hunspell->get_dict_encoding()));
    if (!loaded->codec)
        loaded->codec = QTextCodec::codecForName("UTF-8");
    return [loaded](const QString &word) { return loaded->check(word); };
}

/*
 * Checks words against a Hunspell dictionary and the user's personal list, and keeps that list on
 * disk. get() builds a speller on first use and hands out the same object afterwards. Words pass
 * through the dictionary's own encoding on their way to Hunspell, and isCorrect() remembers its
 * verdicts in a cache that holds until addWord() changes the list.
 */
#include "fbspeller.h"

#include "fbdictionaries.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextCodec>
#include <QTextStream>

#include <hunspell.hxx>

namespace {

const QChar smallYo(0x0451);
const QChar capitalYo(0x0401);
const QChar smallYe(0x0435);
const QChar capitalYe(0x0415);
// A word with more "е" than this is only looked up as written and with every "ё"
// written as "е": the variants grow as two to the number of letters.
const int maxYeVariants = 4;

QMap<QString, FbSpeller *> &spellers()
{
    static QMap<QString, FbSpeller *> map;
    return map;
}

} // namespace

FbSpeller *FbSpeller::get(const QString &code)
{
    if (code.isEmpty())
        return nullptr;
    // A failed attempt is not remembered, so a dictionary installed while the program runs is
    // found by a later call.
    if (FbSpeller *speller = spellers().value(code))
        return speller;
    const QString dic = FbDictionaries::installed().value(code);
    if (dic.isEmpty())
        return nullptr;
    const QString aff
            = QFileInfo(dic).absolutePath() + QLatin1Char('/') + code + QLatin1String(".aff");
    // Hunspell takes narrow file names and says nothing when it cannot read them.
    QFile check(dic);
    if (!check.open(QIODevice::ReadOnly) || !QFileInfo(aff).isReadable())
        return nullptr;
    check.close();
    std::unique_ptr<Hunspell> hunspell(
            new Hunspell(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData()));
    auto *speller = new FbSpeller(code, std::move(hunspell));
    // Lives as long as the program; the application object deletes it last.
    speller->setParent(QCoreApplication::instance());
    spellers().insert(code, speller);
    // Removes the entry with its speller, so that get() cannot return a dangling pointer.
    QObject::connect(speller, &QObject::destroyed, [code]() { spellers().remove(code); });
    return speller;
}

FbSpeller::FbSpeller(const QString &code, std::unique_ptr<Hunspell> hunspell)
    : m_code(code)
    , m_hunspell(std::move(hunspell))
    , m_codec(nullptr)
{
    m_codec = QTextCodec::codecForName(QByteArray::fromStdString(m_hunspell->get_dict_encoding()));
    if (!m_codec)
        m_codec = QTextCodec::codecForName("UTF-8");
    // Comes after the codec is set, because the words are encoded with it.
    loadPersonal();
}

// Defined here, where Hunspell is a complete type: the header only declares it, and the unique_ptr
// must be able to delete it.
FbSpeller::~FbSpeller() = default;

bool FbSpeller::lookup(const QString &word) const
{
    // Characters the encoding lacks are replaced on the way, so the word is converted back and
    // compared; otherwise a different word would be looked up.
    const QByteArray bytes = m_codec->fromUnicode(word);
    // A word the dictionary's encoding cannot write cannot be in it.
    if (m_codec->toUnicode(bytes) != word)
        return false;
    return m_hunspell->spell(bytes.toStdString());
}

bool FbSpeller::lookupYo(QString word, int from) const
{
    for (int i = from; i < word.size(); ++i) {
        const QChar c = word.at(i);
        if (c != smallYe && c != capitalYe)
            continue;
        // Tries the rest of the word with this letter kept, then with it changed, so each "е"
        // doubles the lookups. "еще" is looked up as "еще", then as "ещё", which ends the search
        // if the dictionary has it.
        if (lookupYo(word, i + 1))
            return true;
        word[i] = c == smallYe ? smallYo : capitalYo;
        return lookupYo(word, i + 1);
    }
    return lookup(word);
}

bool FbSpeller::isCorrect(const QString &word)
{
    const auto cached = m_cache.constFind(word);
    if (cached != m_cache.cend())
        return cached.value();
    bool correct = lookup(word);
    // Here all "ё" are replaced at once, so a single extra lookup is enough however many there
    // are.
    if (!correct && (word.contains(smallYo) || word.contains(capitalYo))) {
        QString ye = word;
        ye.replace(smallYo, smallYe).replace(capitalYo, capitalYe);
        correct = lookup(ye);
    }
    // With four "е" there are at most 16 lookups. Any "ё" in the word stays as written in these
    // variants.
    if (!correct && (word.contains(smallYe) || word.contains(capitalYe))
        && word.count(smallYe) + word.count(capitalYe) <= maxYeVariants)
        correct = lookupYo(word, 0);
    m_cache.insert(word, correct);
    return correct;
}

QStringList FbSpeller::suggestions(const QString &word, int count)
{
    QStringList result;
    const QByteArray bytes = m_codec->fromUnicode(word);
    for (const std::string &guess : m_hunspell->suggest(bytes.toStdString())) {
        // The limit counts the distinct, non-empty proposals kept, in Hunspell's order; a count of
        // 0 gives an empty list.
        if (result.size() >= count)
            break;
        const QString text = m_codec->toUnicode(QByteArray::fromStdString(guess));
        if (!text.isEmpty() && !result.contains(text))
            result.append(text);
    }
    return result;
}

QString FbSpeller::personalPath(const QString &code)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
            + QLatin1String("/dictionaries/") + code + QLatin1String(".txt");
}

void FbSpeller::loadPersonal()
{
    QFile file(personalPath(m_code));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString word = in.readLine().trimmed();
        // The list is both the record of what to save and the guard against doubles in the file. A
        // missing file is no error and leaves the list as it is.
        if (word.isEmpty() || m_personal.contains(word))
            continue;
        m_personal.append(word);
        m_hunspell->add(m_codec->fromUnicode(word).toStdString());
    }
}

void FbSpeller::addWord(const QString &word)
{
    const QString text = word.trimmed();
    // The file holds one word per line, so a line break inside a word would make two of it.
    if (text.isEmpty() || text.contains(QLatin1Char('\n')) || m_personal.contains(text))
        return;
    // Another instance of the program may have added words since this one read the list.
    const QStringList known = m_personal;
    // Merges file and memory: with a and b known here, a and c in the file and d being added, the
    // list becomes a, c, b, d. Saving just the words known here would drop c.
    m_personal.clear();
    loadPersonal();
    for (const QString &word : known) {
        if (!m_personal.contains(word))
            m_personal.append(word);
    }
    if (!m_personal.contains(text))
        m_personal.append(text);
    m_hunspell->add(m_codec->fromUnicode(text).toStdString());
    // The whole cache goes, not just this word: adding "ёж" also makes "еж" right, and the reload
    // may have brought in other words.
    m_cache.clear();

    const QString path = personalPath(m_code);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (written) {
        QTextStream out(&file);
        out.setCodec("UTF-8");
        for (const QString &known : qAsConst(m_personal))
            out << known << '\n';
        // The stream has its own buffer, which must reach the file before commit() puts it in
        // place of the old list. Without a commit the old list stays.
        out.flush();
        written = out.status() == QTextStream::Ok && file.commit();
    }
    if (!written)
        qWarning().noquote() << tr("Cannot save the personal word list %1: %2")
                                        .arg(QDir::toNativeSeparators(path), file.errorString());
    // Sent even when saving failed, since the word is accepted in this session all the same; it
    // stays in the list and is written with the next word added.
    emit wordsChanged();
}

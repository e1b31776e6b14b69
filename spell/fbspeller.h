#ifndef FBSPELLER_H
#define FBSPELLER_H

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>

class Hunspell;
class QTextCodec;

// One installed Hunspell dictionary with the user's personal word list of the same
// language. There is one speller per dictionary in the process, shared by all windows,
// so that a word added in one window is known in every other at once.
class FbSpeller : public QObject
{
    Q_OBJECT

public:
    // The speller of the dictionary `code` (see FbDictionaries); null when it is not
    // installed or cannot be read.
    static FbSpeller *get(const QString &code);

    ~FbSpeller() override;

    QString code() const { return m_code; }

    // Whether the dictionary or the personal list accepts the word (given in its lookup
    // form). Where one of "е" and "ё" is written for the other, the word is accepted
    // when the dictionary knows it either way.
    bool isCorrect(const QString &word);
    // Up to `count` replacements the dictionary proposes, best first.
    QStringList suggestions(const QString &word, int count = 7);

    // Adds a word to the personal list of this language, kept in the user's data folder.
    void addWord(const QString &word);
    QStringList personalWords() const { return m_personal; }
    // The file of the personal list of a dictionary.
    static QString personalPath(const QString &code);

signals:
    // The personal list changed: what was marked may be right now.
    void wordsChanged();

private:
    FbSpeller(const QString &code, std::unique_ptr<Hunspell> hunspell);
    bool lookup(const QString &word) const;
    bool lookupYo(QString word, int from) const;
    void loadPersonal();

    QString m_code;
    std::unique_ptr<Hunspell> m_hunspell;
    QTextCodec *m_codec;
    QStringList m_personal;
    QHash<QString, bool> m_cache;
};

#endif // FBSPELLER_H

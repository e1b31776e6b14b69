#include "fbreplacedlg.h"

#include "fbcodeedit.h"
#include "fbresources.h"
#include "fbtextpage.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUndoCommand>
#include <QVBoxLayout>
#include <QVariantList>
#include <QVector>
#include <QWebFrame>
#include <QWebView>

#include <algorithm>

// The text of one view as one string, with the selection and the edits expressed as
// offsets into it.
class FbReplaceDlg::Target
{
public:
    struct Edit
    {
        int start;
        int end;
        QString text;
    };

    virtual ~Target() = default;

    // Reads the text afresh; the other calls refer to the text last read.
    virtual QString text() = 0;
    // Whether a stretch of the text can be replaced by itself.
    virtual bool editable(int start, int end) const
    {
        Q_UNUSED(start)
        Q_UNUSED(end)
        return true;
    }
    // Where the stretch that can be replaced from `start` on ends at the latest.
    virtual int editableEnd(int start, int size) const
    {
        Q_UNUSED(start)
        return size;
    }
    virtual void selection(int *start, int *end) = 0;
    virtual void select(int start, int end) = 0;
    // Carries out the edits (in ascending order, none overlapping) as one undo step.
    virtual bool edit(const QVector<Edit> &edits, const QString &name) = 0;
    // Shows a message in the main window's status bar.
    virtual void status(const QString &text) = 0;
};

namespace {

// The XML view: its plain text, where offsets are the editor's cursor positions.
class CodeTarget : public FbReplaceDlg::Target
{
public:
    explicit CodeTarget(FbCodeEdit *edit)
        : m_edit(edit)
    { }

    QString text() override
    {
        if (!m_edit)
            return QString();
        // The raw text keeps every character (no-break spaces included) at its cursor
        // position; only the block separators are read as the line breaks they are.
        QString text = m_edit->document()->toRawText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return text;
    }

    void selection(int *start, int *end) override
    {
        const QTextCursor cursor = m_edit ? m_edit->textCursor() : QTextCursor();
        *start = cursor.selectionStart();
        *end = cursor.selectionEnd();
    }

    void select(int start, int end) override
    {
        if (!m_edit)
            return;
        QTextCursor cursor = m_edit->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        m_edit->setTextCursor(cursor);
    }

    bool edit(const QVector<Edit> &edits, const QString &name) override
    {
        Q_UNUSED(name)
        if (!m_edit)
            return false;
        // From the last edit back, so that the offsets of the others stay right.
        QTextCursor cursor(m_edit->document());
        cursor.beginEditBlock();
        for (auto it = edits.crbegin(); it != edits.crend(); ++it) {
            cursor.setPosition(it->start);
            cursor.setPosition(it->end, QTextCursor::KeepAnchor);
            cursor.insertText(it->text);
        }
        cursor.endEditBlock();
        return true;
    }

    void status(const QString &text) override
    {
        if (m_edit)
            emit m_edit->status(text);
    }

private:
    QPointer<FbCodeEdit> m_edit;
};

// What the page script reads the new texts from: the texts never go into a script.
class TextData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList changes READ changes)

public:
    QVariantList changes() const { return m_changes; }
    void setChanges(const QVariantList &changes) { m_changes = changes; }

private:
    QVariantList m_changes;
};

// A change of the texts of some text nodes; the page script keeps the nodes with their
// texts before and after under the record's number.
class TextReplaceCmd : public QUndoCommand
{
public:
    TextReplaceCmd(FbTextPage *page, int record)
        : m_page(page)
        , m_record(record)
    { }

    void redo() override { apply(true); }
    void undo() override { apply(false); }

private:
    void apply(bool forward)
    {
        if (!m_page)
            return;
        const QString script
                = QStringLiteral("window.fbReplace && typeof fbReplace.apply"
                                 " === 'function' && fbReplace.apply(%1, %2)")
                          .arg(m_record)
                          .arg(forward ? QStringLiteral("true") : QStringLiteral("false"));
        if (!m_page->mainFrame()->evaluateJavaScript(script).toBool()) {
            qWarning().noquote() << FbReplaceDlg::tr("The replaced text is no longer in the page.");
            return;
        }
        // Text in titles shows in the contents; whoever follows the page's changes
        // must hear of this one too.
        emit m_page->contentsChanged();
    }

    QPointer<FbTextPage> m_page;
    int m_record;
};

// The text view: the text nodes of the book's bodies, listed by the page script. Texts
// of one block (a paragraph with its inline formatting) follow each other directly;
// a line break stands between blocks, and an object replacement character where a link
// (a note reference, for one) starts or ends, whose text is no part of the words beside
// it. A match is only replaced when it lies inside one text node, or in text nodes side
// by side: a match running across formatting ("wo<b>rd</b>") is not, because changing it
// would mean changing the markup; the matcher then tries the text up to that boundary.
class TextTarget : public FbReplaceDlg::Target
{
public:
    explicit TextTarget(FbTextPage *page)
        : m_page(page)
    { }

    QString text() override
    {
        m_text.clear();
        m_starts.clear();
        m_lengths.clear();
        m_joined.clear();
        if (!install())
            return m_text;
        const QVariantList lists = evaluate(QStringLiteral("fbReplace.collect()")).toList();
        if (lists.size() != 4)
            return m_text;
        const QVariantList texts = lists.at(0).toList();
        const QVariantList breaks = lists.at(1).toList();
        const QVariantList joined = lists.at(2).toList();
        const QVariantList links = lists.at(3).toList();
        m_starts.reserve(texts.size());
        m_lengths.reserve(texts.size());
        m_joined.reserve(texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            if (i > 0 && breaks.value(i).toInt())
                m_text += QLatin1Char('\n');
            else if (i > 0 && links.value(i).toInt())
                m_text += QChar(QChar::ObjectReplacementCharacter);
            const QString text = texts.at(i).toString();
            m_starts.append(m_text.size());
            m_lengths.append(text.size());
            m_joined.append(i > 0 && !breaks.value(i).toInt() && joined.value(i).toInt());
            m_text += text;
        }
        return m_text;
    }

    // A stretch inside one text node, or running over text nodes that stand side by side
    // with no element between them.
    bool editable(int start, int end) const override
    {
        const int i = node(start);
        const int j = lastNode(end);
        if (i < 0 || j < i)
            return false;
        for (int k = i + 1; k <= j; ++k) {
            if (!m_joined.at(k))
                return false;
        }
        return true;
    }

    int editableEnd(int start, int size) const override
    {
        int i = node(start);
        if (i < 0)
            return start;
        while (i + 1 < m_joined.size() && m_joined.at(i + 1))
            ++i;
        return qMin(size, m_starts.at(i) + m_lengths.at(i));
    }

    void selection(int *start, int *end) override
    {
        *start = *end = 0;
        const QVariantList points = evaluate(QStringLiteral("fbReplace.selection()")).toList();
        if (points.size() != 4)
            return;
        *start = offset(points.at(0).toInt(), points.at(1).toInt());
        *end = offset(points.at(2).toInt(), points.at(3).toInt());
    }

    void select(int start, int end) override
    {
        if (!editable(start, end))
            return;
        const int i = node(start);
        const int j = lastNode(end);
        evaluate(QStringLiteral("fbReplace.select(%1, %2, %3, %4)")
                         .arg(i)
                         .arg(start - m_starts.at(i))
                         .arg(j)
                         .arg(end - m_starts.at(j)));
    }

    bool edit(const QVector<Edit> &edits, const QString &name) override
    {
        if (!m_page || edits.isEmpty())
            return false;
        // One new text for every node that changes: its text with the edits inside it.
        QVariantList changes;
        int i = -1;
        QString text;
        int done = 0; // how much of the node's old text has gone into `text`
        const auto finish = [&]() {
            if (i < 0)
                return;
            text += m_text.midRef(m_starts.at(i) + done, m_lengths.at(i) - done);
            changes << i << text;
        };
        const auto enter = [&](int n) {
            if (n == i)
                return;
            finish();
            i = n;
            text.clear();
            done = 0;
        };
        for (const Edit &e : edits) {
            if (!editable(e.start, e.end))
                return false;
            const int first = node(e.start);
            const int last = lastNode(e.end);
            // The new text goes into the first node; the matched text of the nodes after
            // it is taken out of them.
            enter(first);
            text += m_text.midRef(m_starts.at(i) + done, e.start - m_starts.at(i) - done);
            text += e.text;
            done = last == first ? e.end - m_starts.at(i) : m_lengths.at(i);
            for (int n = first + 1; n <= last; ++n) {
                enter(n);
                done = n == last ? e.end - m_starts.at(n) : m_lengths.at(n);
            }
        }
        finish();

        m_data.setChanges(changes);
        m_page->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("fbReplaceData"), &m_data);
        const QVariant record = evaluate(QStringLiteral("fbReplace.prepare()"));
        m_data.setChanges(QVariantList());
        bool ok = false;
        const int id = record.toInt(&ok);
        if (!ok || id < 0) {
            qWarning().noquote() << FbReplaceDlg::tr("The page did not take the new text.");
            return false;
        }
        m_page->push(new TextReplaceCmd(m_page, id), name);
        return true;
    }

    void status(const QString &text) override
    {
        if (m_page)
            emit m_page->status(text);
    }

private:
    QVariant evaluate(const QString &script) const
    {
        return m_page ? m_page->mainFrame()->evaluateJavaScript(script) : QVariant();
    }

    bool install() const
    {
        static const QString script = readScript(QStringLiteral("replace.js"));
        if (!evaluate(script).toBool()) {
            qWarning().noquote() << FbReplaceDlg::tr("The page cannot search its text.");
            return false;
        }
        return true;
    }

    // The node whose text holds the offset (its end included), or -1.
    int node(int offset) const
    {
        const auto it = std::upper_bound(m_starts.cbegin(), m_starts.cend(), offset);
        if (it == m_starts.cbegin())
            return -1;
        const int i = int(it - m_starts.cbegin()) - 1;
        return offset <= m_starts.at(i) + m_lengths.at(i) ? i : -1;
    }

    // The node whose text holds the end of a stretch that ends at the offset, or -1.
    int lastNode(int offset) const
    {
        const auto it = std::lower_bound(m_starts.cbegin(), m_starts.cend(), offset);
        if (it == m_starts.cbegin())
            return -1;
        const int i = int(it - m_starts.cbegin()) - 1;
        return offset <= m_starts.at(i) + m_lengths.at(i) ? i : -1;
    }

    // The offset of k characters into node i; past the last node, the end of the text.
    int offset(int i, int k) const
    {
        if (i < 0 || i >= m_starts.size())
            return m_text.size();
        return m_starts.at(i) + qBound(0, k, m_lengths.at(i));
    }

    QPointer<FbTextPage> m_page;
    TextData m_data;
    QString m_text;
    QVector<int> m_starts;
    QVector<int> m_lengths;
    // Whether node i stands right after node i - 1, with no element between them.
    QVector<bool> m_joined;
};

// The text as the matcher sees it: a lone surrogate (broken UTF-16, which a book may
// hold) becomes U+FFFD. Every offset stays, and the matcher can be told not to check
// the whole text again on each call, which would make a search through a book quadratic.
QString searchable(QString text)
{
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// The next match at or after `position` that is not empty and can be replaced; a
// match without a result when there is none.
QRegularExpressionMatch nextMatch(const QRegularExpression &expression, const QString &text,
                                  int position, const FbReplaceDlg::Target &target)
{
    // Never between the halves of a pair.
    if (position > 0 && position < text.size() && text.at(position).isLowSurrogate()
        && text.at(position - 1).isHighSurrogate())
        ++position;
    while (position <= text.size()) {
        const QRegularExpressionMatch match
                = expression.match(text, position, QRegularExpression::NormalMatch,
                                   QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!match.hasMatch())
            return match;
        const int start = match.capturedStart();
        const int end = match.capturedEnd();
        if (end > start && target.editable(start, end))
            return match;
        // A match that runs past the text it may change ("Облонских" and the formatting
        // after it) may have a shorter one within that text.
        const int limit = target.editableEnd(start, text.size());
        if (end > start && limit > start && limit < end) {
            const QRegularExpressionMatch inner
                    = expression.match(text.leftRef(limit), start, QRegularExpression::NormalMatch,
                                       QRegularExpression::DontCheckSubjectStringMatchOption);
            if (inner.hasMatch() && inner.capturedEnd() > inner.capturedStart()
                && target.editable(inner.capturedStart(), inner.capturedEnd()))
                return inner;
        }
        // A later match may start inside this one.
        position = start + 1;
        if (position < text.size() && text.at(position).isLowSurrogate()
            && text.at(start).isHighSurrogate())
            ++position;
    }
    return QRegularExpressionMatch();
}

} // namespace

FbReplaceDlg::FbReplaceDlg(QWidget *parent)
    : QDialog(parent)
{
    if (FbCodeEdit *edit = qobject_cast<FbCodeEdit *>(parent)) {
        m_target.reset(new CodeTarget(edit));
    } else if (QWebView *view = qobject_cast<QWebView *>(parent)) {
        if (FbTextPage *page = qobject_cast<FbTextPage *>(view->page()))
            m_target.reset(new TextTarget(page));
    }

    setWindowTitle(tr("Find and Replace"));

    QLabel *labelFind = new QLabel(tr("&Find what:"), this);
    m_editFind = new QLineEdit(this);
    m_editFind->setObjectName(QStringLiteral("editFind"));
    labelFind->setBuddy(m_editFind);
    QLabel *labelReplace = new QLabel(tr("Replace &with:"), this);
    m_editReplace = new QLineEdit(this);
    m_editReplace->setObjectName(QStringLiteral("editReplace"));
    labelReplace->setBuddy(m_editReplace);

    QGroupBox *groupOptions = new QGroupBox(tr("Options"), this);
    m_checkCase = new QCheckBox(tr("&Match case"), groupOptions);
    m_checkCase->setObjectName(QStringLiteral("checkCase"));
    m_checkWords = new QCheckBox(tr("Whole w&ords"), groupOptions);
    m_checkWords->setObjectName(QStringLiteral("checkWords"));
    m_checkRegExp = new QCheckBox(tr("Regular e&xpression"), groupOptions);
    m_checkRegExp->setObjectName(QStringLiteral("checkRegExp"));
    QVBoxLayout *options = new QVBoxLayout(groupOptions);
    options->addWidget(m_checkCase);
    options->addWidget(m_checkWords);
    options->addWidget(m_checkRegExp);

    QGroupBox *groupDirect = new QGroupBox(tr("Direction"), this);
    m_radioUp = new QRadioButton(tr("&Up"), groupDirect);
    m_radioUp->setObjectName(QStringLiteral("radioUp"));
    m_radioDown = new QRadioButton(tr("&Down"), groupDirect);
    m_radioDown->setObjectName(QStringLiteral("radioDown"));
    m_radioDown->setChecked(true);
    QVBoxLayout *direct = new QVBoxLayout(groupDirect);
    direct->addWidget(m_radioUp);
    direct->addWidget(m_radioDown);
    direct->addStretch(1);

    m_btnFind = new QPushButton(tr("Find &next"), this);
    m_btnFind->setObjectName(QStringLiteral("btnFind"));
    m_btnFind->setDefault(true);
    m_btnReplace = new QPushButton(tr("&Replace"), this);
    m_btnReplace->setObjectName(QStringLiteral("btnReplace"));
    m_btnReplaceAll = new QPushButton(tr("Replace &all"), this);
    m_btnReplaceAll->setObjectName(QStringLiteral("btnReplaceAll"));
    m_btnClose = new QPushButton(tr("Close"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    QVBoxLayout *buttons = new QVBoxLayout;
    buttons->addWidget(m_btnFind);
    buttons->addWidget(m_btnReplace);
    buttons->addWidget(m_btnReplaceAll);
    buttons->addWidget(m_btnClose);
    buttons->addStretch(1);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);

    QGridLayout *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    grid->addWidget(labelFind, 0, 0);
    grid->addWidget(m_editFind, 0, 1, 1, 2);
    grid->addWidget(labelReplace, 1, 0);
    grid->addWidget(m_editReplace, 1, 1, 1, 2);
    grid->addWidget(groupOptions, 2, 0, 1, 2);
    grid->addWidget(groupDirect, 2, 2);
    grid->addWidget(m_message, 3, 0, 1, 3);
    grid->addLayout(buttons, 0, 3, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);

    connect(m_btnFind, &QPushButton::clicked, this, &FbReplaceDlg::findNext);
    connect(m_btnReplace, &QPushButton::clicked, this, &FbReplaceDlg::replace);
    connect(m_btnReplaceAll, &QPushButton::clicked, this, &FbReplaceDlg::replaceAll);
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

FbReplaceDlg::~FbReplaceDlg() = default;

QRegularExpression FbReplaceDlg::pattern(const QString &text, bool matchCase, bool wholeWords,
                                         bool regExp)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (regExp) {
        options |= QRegularExpression::MultilineOption;
        // A pattern that is not valid by itself is reported as the user wrote it.
        const QRegularExpression own(text, options);
        if (!own.isValid())
            return own;
    }
    QString core = regExp ? text : QRegularExpression::escape(text);
    if (wholeWords)
        core = QStringLiteral("(?<![\\p{L}\\p{N}])(?:%1)(?![\\p{L}\\p{N}])").arg(core);
    return QRegularExpression(core, options);
}

QString FbReplaceDlg::expand(const QString &replacement, const QRegularExpressionMatch &match,
                             bool regExp)
{
    if (!regExp)
        return replacement;
    QString result;
    result.reserve(replacement.size());
    const int n = replacement.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = replacement.at(i);
        const QChar next = i + 1 < n ? replacement.at(i + 1) : QChar();
        const bool digit = next >= QLatin1Char('0') && next <= QLatin1Char('9');
        if ((c == QLatin1Char('\\') || c == QLatin1Char('$')) && digit) {
            result += match.captured(next.unicode() - '0');
            ++i;
        } else if (c == QLatin1Char('\\') && next == QLatin1Char('\\')) {
            result += QLatin1Char('\\');
            ++i;
        } else if (c == QLatin1Char('\\') && next == QLatin1Char('$')) {
            result += QLatin1Char('$');
            ++i;
        } else if (c == QLatin1Char('\\') && next == QLatin1Char('n')) {
            result += QLatin1Char('\n');
            ++i;
        } else if (c == QLatin1Char('\\') && next == QLatin1Char('t')) {
            result += QLatin1Char('\t');
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

bool FbReplaceDlg::valid(QRegularExpression *expression)
{
    const QString text = m_editFind->text();
    if (text.isEmpty() || !m_target) {
        showMessage(QString());
        return false;
    }
    *expression = pattern(text, m_checkCase->isChecked(), m_checkWords->isChecked(),
                          m_checkRegExp->isChecked());
    if (!expression->isValid()) {
        showMessage(tr("Invalid regular expression: %1 (at character %2)")
                            .arg(expression->errorString())
                            .arg(expression->patternErrorOffset() + 1));
        return false;
    }
    return true;
}

bool FbReplaceDlg::findFrom(const QRegularExpression &expression, const QString &text, int position)
{
    int start = -1;
    int end = -1;
    if (m_radioUp->isChecked()) {
        // The last match that ends before the position.
        for (QRegularExpressionMatch m = nextMatch(expression, text, 0, *m_target);
             m.hasMatch() && m.capturedEnd() <= position;
             m = nextMatch(expression, text, m.capturedEnd(), *m_target)) {
            start = m.capturedStart();
            end = m.capturedEnd();
        }
    } else {
        const QRegularExpressionMatch m = nextMatch(expression, text, position, *m_target);
        if (m.hasMatch()) {
            start = m.capturedStart();
            end = m.capturedEnd();
        }
    }
    if (start < 0) {
        showMessage(tr("Not found"));
        return false;
    }
    m_target->select(start, end);
    showMessage(QString());
    return true;
}

bool FbReplaceDlg::findNext()
{
    QRegularExpression expression;
    if (!valid(&expression))
        return false;
    const QString text = searchable(m_target->text());
    int start = 0;
    int end = 0;
    m_target->selection(&start, &end);
    return findFrom(expression, text, m_radioUp->isChecked() ? start : end);
}

bool FbReplaceDlg::replace()
{
    QRegularExpression expression;
    if (!valid(&expression))
        return false;
    QString text = searchable(m_target->text());
    int start = 0;
    int end = 0;
    m_target->selection(&start, &end);
    const bool up = m_radioUp->isChecked();
    int position = up ? start : end;

    bool replaced = false;
    if (start < end) {
        // The selection is replaced when it is the match Find next selects there.
        const QRegularExpressionMatch match = nextMatch(expression, text, start, *m_target);
        if (match.hasMatch() && match.capturedStart() == start && match.capturedEnd() == end) {
            const QString value = expand(m_editReplace->text(), match, m_checkRegExp->isChecked());
            if (m_target->edit({{start, end, value}}, tr("Replace"))) {
                replaced = true;
                text = searchable(m_target->text());
                position = up ? start : start + value.size();
            }
        }
    }
    if (!findFrom(expression, text, position) && replaced)
        showMessage(tr("Replaced; no further match"));
    return replaced;
}

int FbReplaceDlg::replaceAll()
{
    QRegularExpression expression;
    if (!valid(&expression))
        return 0;
    const QString text = searchable(m_target->text());
    const bool regExp = m_checkRegExp->isChecked();
    const QString replacement = m_editReplace->text();
    QVector<Target::Edit> edits;
    for (QRegularExpressionMatch m = nextMatch(expression, text, 0, *m_target); m.hasMatch();
         m = nextMatch(expression, text, m.capturedEnd(), *m_target))
        edits.append({m.capturedStart(), m.capturedEnd(), expand(replacement, m, regExp)});

    if (!edits.isEmpty() && !m_target->edit(edits, tr("Replace all"))) {
        showMessage(tr("The text could not be changed."));
        return 0;
    }
    const QString message = tr("%n replacement(s)", nullptr, edits.size());
    showMessage(message);
    m_target->status(message);
    return edits.size();
}

void FbReplaceDlg::showMessage(const QString &text)
{
    m_message->setText(text);
}

#include "fbreplacedlg.moc"
